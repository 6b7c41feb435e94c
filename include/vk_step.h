// One simulation step of a continuous record over its updating sequence.
//
// While step t is computed a variable's oldVal holds its value at t - 1,
// histo[k] its value at t - 2 - k, and newVal receives its value at t. Each
// variable with causes gets its newVal written once; oldVal and the windows
// change only when the new values are made current (vk_moveAllOld). Where a
// measure agrees with its prediction (no alarm), the step reads the measure
// instead of the prediction. The working values TMP1, TMP2, TMP3, TMP5 and
// the corner sums TMPII, TMPIS, TMPSI, TMPSS are meaningful only inside one
// vk_updateVariable.
#pragma once

#include "vesk-runt.h"

// vk_updateVariable of temp[0..ntemp-1], resp. untemp[0..nuntemp-1], in order.
void vk_doStepTempo(s_runtime* rt);
void vk_doStepUntemp(s_runtime* rt);

// The next value of v into its newVal; a variable without causes keeps its
// newVal. Every visit of a conditioned influence moves its condition history.
void vk_updateVariable(s_runtime* rt, s_Variable* v);

// The delayed value of infl's cause into TMP2 and, for a second-order
// influence, the value one step older into TMP5. A static influence reads
// its cause at t - d, any other kind at t - 1 - d; a delay range gives the
// hull of the cause's values over the range.
void vk_loadCauseValue(s_runtime* rt, s_Influence* infl);

// The value of a delayed static influence's cause that the step just made
// current read (as vk_loadCauseValue did for it), into TMP2: once the values
// are moved, a value of j steps before sits in histo[j - 1] and its measure
// in histoMes[j - 1]. For a row of that step computed again (a mapped step).
void vk_loadMovedCauseValue(s_runtime* rt, s_Influence* infl);
// Turns the input sum in TMP1 into the next value of infl's effect (first
// order or second order). For a second-order influence whose b is a range
// the sum is read from the four corner sums.
void vk_evalDynInfl(s_runtime* rt, s_Influence* infl);

// For every variable of dico that is neither a constant nor an input:
// vk_new2OldValue, then deter 1. A variable without causes keeps its value.
void vk_moveAllOld(s_runtime* rt);
// vk_pushHisto, then oldVal takes newVal narrowed to the domain (unclipped
// when the new value lies wholly outside it).
void vk_new2OldValue(s_runtime* rt, s_Variable* v);
