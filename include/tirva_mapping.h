// Mapping functions: assignments that a fired transition makes to the
// continuous variables of the record of its trajectory. The discrete step
// collects the fired transitions that carry them in the record's
// bridgeTransitions; these operations walk those transitions in order, each
// transition's functions in order, each function's assignments in order.
// An assignment names a variable of the record by its nom and the index,
// in the record's own mfc, of the expression whose value it receives.
#pragma once

#include "vesk-runt.h"

// The mapping of the discrete step at time 0: the assigned values become
// the variables' values and fill their histories, the other variables are
// initialised from them, and the first validity space is built again
// ("Error while splitting init state\n" on the standard output when that
// fails). Returns the validity space's result: 1, or another value after
// the message.
long tirva_initMappingFuncs(s_runtime* rt);
// One assignment of val to v during a run: v's value takes it (the hull
// of both for a range onto a range), measured or not; a measure is left as
// it is. v is determined afterwards.
void applyMFBounds(s_runtime* rt, s_Variable* v, s_Objet* val);
// The mapping of a step: the functions whose condition holds are
// applied, the other variables initialised from the mapped ones, and every
// measured variable gets its current measure back. time is not used.
// Returns whether some assignment was applied.
bool tirva_applyMappingFuncs(s_runtime* rt, double time);
// Re-initialisation of a record after its discrete step fired transitions
// with mapping functions: mapping, then the measure check (threshold 1
// right after a mapping), alarms and displays. Returns isMisb(rt). The
// mapping is the same in every mode, so that a detection or a replay
// predicts what a simulation of the same transitions gives; the mode is
// not used.
long tirva_reinitialize(s_runtime*& rt, const double& time, const long& mode, const long& threshold);

// A guard of a mapping function is one of the template's conditions: the
// record evaluates its own copy, at the condition's position in the
// template's table (c itself when it has none). A part's record registers
// the positions of its conditions in its own table.
s_Condition* tirva_recordCondition(s_runtime* rt, s_Condition* c);
void tirva_setConditionPosition(const s_Condition* c, long i);
