// Condition changes that a record posts for the discrete side: an entry
// (sign, atom) of the record's bridgeEvents means that the atom takes the
// truth value of the sign. One entry per atom at most.
#pragma once

#include "vesk-runt.h"

// Unless the atom is already posted (same pointer), posts (sign, a) and sets
// the condition's truth to sign. A record without a bridgeEvents container
// gets an empty one first.
void addBridgeEvent(s_Condition* c, Atom* a, bool sign, s_runtime* rt);
// Erases the first entry whose atom is a and sets the condition's truth to
// 0; nothing changes when the atom is not posted.
void removeBridgeEvent(s_Condition* c, Atom* a, s_runtime* rt);
