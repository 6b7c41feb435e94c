// Entry points of the continuous runtime for its host: preparing a record
// for a run, one cycle of the hybrid tracking, one stand-alone cycle with
// detection and isolation, and the measure checks with their alarms.
//
// Modes of the cycles: 0 simulate; 1 simulate, then, once the displays
// hold the predictions, replace every measured prediction by its measure; 2 simulate and check the measures; 3, 4, 5
// simulate, check and isolate (isolation modes 1, 2, 3); 6, 7, 8 isolate
// from the misbehaviours and conditions that the host gives (vesk_doCycle
// only). Modes 0 and 1 set every measure in low alarm first, so that no
// current measure stands in for its prediction.
#pragma once

#include "vesk-runt.h"
#include "vk_exchange.h"

// Prepares rt for a run from the current inputs and measures (inps, meas):
// reset, coefficients, initial values, global constraints when global is
// non-zero ("global: <n>" on the standard error stream), full windows,
// displays, a first measure check with threshold 2 and its alarms. The
// record's diagnosis text becomes diagBuf: the shell's buffer (diagOut) is
// used as it is and never freed; any other buffer is copied into one the
// record owns; a buffer the record owned before is released. With measures
// and a non-zero window, every measured variable gets a fresh misbehaviour
// window of that many cycles (cumTime).
void vesk_initialize(s_runtime* rt, long global, double precision, char* diagBuf, long window);

// One step for the hybrid cycle (no measure check; the threshold is not
// used). Returns -1 when no influence of rt is active, else the number of
// failed exchanges.
long vesk_doCycle2(s_runtime* rt, long mode, long threshold);
// One stand-alone cycle: the step with the validity split, displays and,
// by mode, the measure checks of every record of nrt and the isolation on
// rt; or, in modes 6 to 8, the isolation from the host's data only. Returns
// -1 when no influence is active, else the number of failed exchanges.
long vesk_doCycle(s_runtime* rt, long mode, long threshold);
// For mode above 2: isolation with mode - 2 and the text sent to the host.
// Its suspects are the influences active on the misbehaving measures'
// causal paths and the inactive ones there that a mode can switch on (a
// pump that does not stop, a valve that does not close), or whose effect
// keeps what they gave it while active: a failure may act through either.
void vk_detectAndIsolate(s_runtime* rt, long mode, long unused);
// For mode above 2: the isolation again (the misbehaviour window does not
// move), every measure that deviates now counted as misbehaving, whether
// or not its alarm reached the threshold: failures whose measures reach
// the alarm at different steps. The measures' flags are as before after
// it. Whether it counted a measure that the last isolation did not.
bool vk_isolateDeviating(s_runtime* rt, long mode);
// Releases what the isolation set up.
void vesk_close(s_runtime* rt);

// Measure check of every measured variable against its prediction (oldVal),
// with the record's relative precision prec. An agreeing measure clears the
// variable's five alarm fields; a deviation below (above) counts in lowalarm
// (highalarm), and the threshold-th deviation on one side since the last
// agreement sets lowmisb (highmisb) and misb. A counter saturates at the
// threshold, and at 1 for a threshold below 1, so that a deviating measure
// always carries an alarm. A measure on an open bound of its prediction
// changes nothing; with predictedOnly, neither does one that the step did
// not predict (vk_predicted). Returns 1.
long vk_checkMs(s_runtime* rt, long threshold, bool predictedOnly = false);
// Whether the step predicted v: it has no causes (it holds a value), it
// carries a state (an integral or a dynamic variable holds or settles), or
// an influence whose effect it is was active in the step. A static or
// constant variable whose causes were all inactive is the sum of nothing:
// its value says nothing of its measure.
bool vk_predicted(const s_Variable* v);
// The number of measured variables that the step predicted (all of them
// with `unpredictedToo`) whose measure deviates from the prediction as
// vk_checkMs judges it; nothing is changed.
long vk_countDeviations(const s_runtime* rt, bool unpredictedToo = false);
// Whether measured variable v's measure deviates from its prediction as
// vk_checkMs judges it with relative precision prec; nothing is changed.
bool vk_measureDeviates(const s_Variable* v, double prec);
// Whether v's measure lies within its prediction: equal to a real one, in
// a range (with its bounds' own closure).
bool vk_measureWithin(const s_Variable* v);
// Every measured variable's oldVal becomes a copy of its mesVal.
void vk_resetMs(s_runtime* rt);
// Every measured variable's lowalarm becomes 1, and so does every alarm of
// its measure window: a simulation reads no measure.
void vk_setAlarms(s_runtime* rt);
