// The example's behaviour on the hand-built thermostat and room: the
// variables' starting values, the room's command input and the sixteen
// transitions, built in the order and form the behaviour pass gives them.
#pragma once

#include "therm_room.h"

// Sets the starting values (off, none, c10, closed), makes the room's
// command-input list and adds the thermostat's eleven and the room's five
// transitions in creation order.
void addExampleBehaviour(ThermRoom& m);
