// What the continuous runtime takes from its host before a step and yields
// to it after: inputs and measures of the step (the hybrid cycle's arrays
// inps and meas), display bounds, conditions of influences, alarms and the
// diagnosis text, through the host's vesk_* callbacks (tirva_globals.h).
#pragma once

#include "vesk-runt.h"

// Current bounds of every displayed variable into dispinfval/dispsupval (a
// real gives the same value twice). The second argument is not used.
// Returns 1.
long vk_yieldDisplays(s_runtime* rt, long unused);

// Inputs of the step: inval = inps; each input's newVal becomes the real
// inps[i] and its deter 1. Returns 1; 0, after a message on the standard
// error stream, when the record has inputs and inps is missing.
long vk_enterInputs(s_runtime* rt);
// vk_new2OldValue of every input; returns nin.
long vk_moveInputs(s_runtime* rt);
// Measures of the step: mesval = meas; for each measured variable its
// measured window moves (vk_pushHistoMes), then its mesVal becomes the real
// meas[i]. Returns 1; 0, after a message, when meas is missing.
long vk_enterMeasures(s_runtime* rt);
// The same, the measure going into oldVal instead of mesVal.
long vk_enterMeasuresOld(s_runtime* rt);

// condout of every influence: 1 without condition, else its condition's
// val. Returns 2 when no influence is active (none at all included), else 1.
long vk_yieldConds(s_runtime* rt);
// The validity split of rt (every record decided goes into nrt), then the
// condout of each record of nrt in key order. Returns 2 when the first
// record of nrt has no active influence, else 1.
long vk_yieldMRTConds(s_runtime* rt);
// Condition values from the host (vesk_getConds into condin), pushed into
// the condition history of every conditioned influence. Returns 2 when no
// influence is active, 0 when the host gives no values, else the host's
// result.
long vk_enterConds(s_runtime* rt);

// The five alarm fields of each measured variable into the record's arrays
// (index: position in mes), then vesk_setAlarms; 1 without measures.
long vk_yieldAlarms(s_runtime* rt);
// vesk_sendDiagnosis with the record's text ("" when it has none yet).
long vk_yieldDiags(s_runtime* rt);
// Misbehaviour flags from the host (vesk_getMisbs into misb) into each
// measured variable's misb (0/1); 1 without measures, else the host's result.
long vk_enterMisbs(s_runtime* rt);
