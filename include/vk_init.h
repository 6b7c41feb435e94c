// Initialisation of a continuous record and its windows of past values.
//
// The reset clears a record's values and alarms; the initial values come
// from the model's initialisations, then from the first measures, then from
// the causes of each variable in updating order. Windows (histo, histoMes,
// histoLowAlrm, histoHighAlrm of a variable, act_cond_array of an
// influence) hold their newest entry at index 0 and move by copying contents
// between their existing cells: nothing here allocates. Constants are never
// reset, initialised, moved or filled.
#pragma once

#include "vesk-runt.h"
#include "vk_roles.h"

// Resets every non-constant variable of dico: deter 0, every histo cell real
// 0.0; for a measured variable also both alarm windows and its five alarm
// fields 0. oldVal, newVal, mesVal and histoMes keep their contents.
void vk_updateDico(s_runtime* rt);

// Gives every variable its initial value: initialisations (iv, in order),
// then the first measures of the variables still undetermined, then the
// variables of temp and untemp still undetermined, from their causes. Then
// builds the first validity space ("Error while splitting init state\n" on
// standard output when that fails) and sets inited.
void vk_initVars(s_runtime* rt);

// Initial value of v from its causes (nothing for a variable without
// causes). A static node first initialises its undetermined causes (a
// measured one takes its measure). Every visit of a conditioned influence
// moves its condition history. Each variable given a value has its whole
// history filled with it, as at start-up.
void vk_compInitVar(s_runtime* rt, s_Variable* v);

// vk_compInitVar in the middle of a run (after a mapping): the values are
// computed alike, but every history keeps the values the steps wrote, a
// static influence with a delay reads its cause of the steps before as the
// step did (vk_loadMovedCauseValue), and
// an influence takes part as its condition holds on the record's present
// conditions (the discrete state the step reached), which replaces the
// step's entry of its condition history (not moved).
void vk_compStepVar(s_runtime* rt, s_Variable* v);

// On entry TMP1 holds the input sum of infl's effect; on exit its initial
// value: the first-order value after ten steps from the effect's oldVal, or
// one step of the second-order recurrence. Uses TMP1 and TMP2.
void vk_evalInitDynInfl(s_Influence* infl);

// Every cell of histo (resp. histoMes) becomes a copy of oldVal (resp.
// mesVal); filling histoMes also clears both alarm windows.
void vk_fillHisto(s_Variable* v);
void vk_fillHistoMes(s_Variable* v);
void vk_fillAllHistos(s_runtime* rt);    // every non-constant of dico
void vk_fillAllHistosMes(s_runtime* rt);  // every measured variable

// One step of the predicted window: histo[k] takes histo[k-1], histo[0]
// takes oldVal.
void vk_pushHisto(s_Variable* v);
// One step of the measured and alarm windows: histoMes[0] takes mesVal and
// the alarm entries 0 take the current lowalarm/highalarm (low wins when
// both are set). Call it before storing a new measure.
void vk_pushHistoMes(s_Variable* v);

// One step of infl's condition history, the new entry 0 being the truth of
// its condition now (vk_evalCond), also stored in the condition's val.
// Returns it (0 or 1). An influence without condition is always active: it
// records and returns 1.
long vk_pushCond(s_Influence* infl, s_runtime* rt);
// The same move, with a truth value given by the host.
void vk_pushExternCond(s_Influence* infl, boolVal value);
