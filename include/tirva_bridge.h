// The bridge between a continuous runtime record and the discrete side of
// its hybrid trajectory. A record carries four containers for it:
//   bridgeEvents       condition atoms that a validity split made true or
//                      false, for the scheduler (vk_bridge_events.h posts them);
//   bridgeConds        atoms of the new discrete state with their truth, for
//                      the record's conditions;
//   bridgeTransitions  fired transitions that carry mapping functions;
//   bridgeConflicts    groups of atoms of the conditions that fault isolation
//                      suspects, for the diagnosis.
// The continuous runtime posts the events and builds the conflict groups
// (vk_bridge_events.h); the operations here are the discrete side's. A
// record without one of the containers gets an empty one when the bridge
// first writes into it. A null record is left alone.
#pragma once

#include "vesk-runt.h"
#include "vk_bridge_events.h"

class Atom;
class Transition;

// Hands every entry of rt's bridgeEvents to the scheduler sMM: an atom that
// no transition guard mentions becomes a continuous event of the next step;
// a true atom that guards transitions becomes a pending command; a false
// one of those is dropped. The entries stay.
void bridgeIncEvents(s_runtime* rt);
// Appends t to rt's bridgeTransitions when t carries mapping functions
// (a non-empty mf); any other transition has nothing to map and is left out.
void addBridgeTrans(Transition* t, s_runtime* rt);
// Records that atom a has the truth value sign (repeated entries remain).
void addBridgeCond(Atom* a, bool sign, s_runtime* rt);
// Gives the record's conditions tied to the "Cond", "Mode" and "Dependent"
// atoms of bridgeConds the truth of their entries.
void bridgeConditions(s_runtime* rt);
// rt's condition i gets the truth v; an index outside the record's
// conditions is reported and changes nothing.
void setRTCondVal(s_runtime* rt, int i, bool v);
