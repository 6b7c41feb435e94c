// The continuous runtime's entry points: a record is prepared once per run,
// then advanced one time step per cycle (temporal variables, new inputs and
// measures, untemporal variables, the move to the new values), with the
// measure checks and the fault isolation that the mode asks for. A measure
// reset comes after the step's displays: the row of a reset step holds the
// predictions, and the next step starts from the measures. The
// record's diagnosis text is either the shell's buffer, which the runtime
// never frees, or a buffer that the record owns.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tirva_globals.h"
#include "vk_condition.h"
#include "vk_cycle.h"
#include "vk_diagnosis.h"
#include "vk_estimation.h"
#include "vk_influence_coefs.h"
#include "vk_init.h"
#include "vk_isolation.h"
#include "vk_step.h"

namespace {

// The record's text becomes diagBuf: the shell's buffer as it is, any other
// one as a copy that the record owns. A buffer the record owned before goes.
void adoptDiagBuffer(s_runtime* rt, char* diagBuf) {
  char* owned = vk_ownsDiagBuf(rt) ? rt->diagOut : nullptr;
  rt->diagOut = diagBuf == nullptr || diagBuf == ::diagOut ? diagBuf : mkString(diagBuf);
  vk_releaseDiagText(owned);
}

// A fresh misbehaviour window of `window` cycles for every measured variable.
void resizeMisbWindows(s_runtime* rt, long window) {
  for (long i = 0; i < rt->nmes; ++i) {
    s_Variable* v = rt->mes[i];
    if (v->histoMisb != nullptr)
      new_free(v->histoMisb, static_cast<size_t>(rt->cumTime * sizeof(long)));
    v->histoMisb = static_cast<long*>(new_calloc(static_cast<size_t>(window), sizeof(long)));
  }
  rt->cumTime = window;
}

// Isolation on rt with isolation mode isoMode, after the misbehaviour window
// (prepare) or a bare fresh text; the text goes to the host. Counts failures.
long isolate(s_runtime* rt, int isoMode, bool prepare) {
  long failures = 0;
  if (faultIsolationSetup(rt, 1) == 0) ++failures;
  if (prepare)
    vk_prepareDiag(rt);
  else
    vk_razDiagBuf(rt);
  if (hittingSetDiagnosis(rt, isoMode) == 0) ++failures;
  if (vk_yieldDiags(rt) == 0) ++failures;
  return failures;
}

// A variable that no step computes (no causes, not an input) holds its
// value: this step's value, which a static influence without delay reads in
// newVal, is the one it holds, whatever gave it (an initialisation, a
// measure at start-up, a mapping, an equation).
void holdUncaused(s_runtime* rt) {
  for (long i = 0; i < rt->nvar; ++i) {
    s_Variable* v = rt->dico[i];
    bool caused = v->node != nullptr && v->node->ncause > 0;
    if (v->cst != 0 || caused || v->newVal == nullptr || v->oldVal == nullptr || vk_isInput(rt, v)) continue;
    vk_putObjet(v->oldVal, v->newVal);
  }
}

}  // namespace

void vesk_initialize(s_runtime* rt, long global, double precision, char* diagBuf, long window) {
  long n = rt->nmes;
  vk_step = 0;
  // The equations are propagated within the initial values (vk_initVars),
  // before the first validity space reads them.
  rt->runGC = global != 0 ? 1 : 0;
  vk_updateDico(rt);
  vk_evalInfluCoefs(rt, rt->ts);
  vk_enterInputs(rt);
  vk_enterMeasures(rt);
  // The initial values are computed from the first inputs, not from the
  // values the inputs held before the run.
  vk_moveInputs(rt);
  vk_initVars(rt);
  vk_moveInputs(rt);
  std::fprintf(stderr, "global: %ld\n", global);
  vk_fillAllHistos(rt);
  vk_fillAllHistosMes(rt);
  vk_yieldDisplays(rt, 0);
  rt->prec = precision;
  vk_checkMs(rt, 2);  // the first check always waits for a second deviation
  vk_yieldAlarms(rt);
  adoptDiagBuffer(rt, diagBuf);
  if (n != 0 && window > 0) resizeMisbWindows(rt, window);
  init_nelder();
}

long vesk_doCycle2(s_runtime* rt, long mode, long) {
  long failures = 0;
  bool noInfluence = false;
  if (mode <= 1) vk_setAlarms(rt);
  if (mode <= 5) {
    holdUncaused(rt);
    vk_doStepTempo(rt);
    if (vk_enterInputs(rt) == 0) ++failures;
    if (vk_enterMeasures(rt) == 0) ++failures;
    vk_doStepUntemp(rt);
    vk_moveAllOld(rt);
    if (vk_yieldConds(rt) == 2) noInfluence = true;
  }
  // The inputs take the values of the step before the equations read them.
  vk_moveInputs(rt);
  if (rt->runGC != 0) vk_globalConstraints(rt);
  if (vk_yieldDisplays(rt, 0) == 0) ++failures;
  // A reset step's row holds the predictions; the next step starts from the
  // measures.
  if (mode == 1) vk_resetMs(rt);
  return noInfluence ? -1 : failures;
}

long vesk_doCycle(s_runtime* rt, long mode, long threshold) {
  long failures = 0;
  if (mode <= 1) vk_setAlarms(rt);
  if (mode > 5) {
    if (vk_enterMisbs(rt) == 0) ++failures;
    long conds = vk_enterConds(rt);
    if (conds == 2) return -1;
    if (conds == 0) ++failures;
    return failures + isolate(rt, static_cast<int>(mode - 5), false);
  }
  holdUncaused(rt);
  vk_doStepTempo(rt);
  if (vk_enterInputs(rt) == 0) ++failures;
  if (vk_enterMeasures(rt) == 0) ++failures;
  vk_doStepUntemp(rt);
  vk_moveAllOld(rt);
  vk_moveInputs(rt);
  // The split puts rt and each of its copies into nrt; each record is
  // visited once, in key order, even when the host left older entries.
  bool noInfluence = vk_yieldMRTConds(rt) == 2;
  std::vector<s_runtime*> records;
  if (nrt != nullptr)
    for (const auto& entry : *nrt)
      if (std::find(records.begin(), records.end(), entry.second) == records.end())
        records.push_back(entry.second);
  for (s_runtime* r : records) {
    if (r->runGC != 0) vk_globalConstraints(r);
    if (vk_yieldDisplays(r, 0) == 0) ++failures;
  }
  if (mode == 1) vk_resetMs(rt);
  if (mode >= 2)
    for (s_runtime* r : records) {
      vk_checkMs(r, threshold);
      if (vk_yieldAlarms(r) == 0) ++failures;
    }
  if (mode > 2) failures += isolate(rt, static_cast<int>(mode - 2), true);
  return noInfluence ? -1 : failures;
}

void vk_detectAndIsolate(s_runtime* rt, long mode, long) {
  if (mode <= 2) return;
  vk_suspectInactiveInfluences(true);
  isolate(rt, static_cast<int>(mode - 2), true);
  vk_suspectInactiveInfluences(false);
}

bool vk_isolateDeviating(s_runtime* rt, long mode) {
  if (mode <= 2 || rt == nullptr) return false;
  std::vector<long> misb(static_cast<size_t>(rt->nmes));
  bool more = false;
  for (long k = 0; k < rt->nmes; ++k) {
    s_Variable* v = rt->mes[k];
    misb[static_cast<size_t>(k)] = v->misb;
    if (v->misb == 0 && (v->lowalarm != 0 || v->highalarm != 0)) {
      v->misb = 1;
      more = true;
    }
  }
  if (more) {
    vk_suspectInactiveInfluences(true);
    isolate(rt, static_cast<int>(mode - 2), false);
    vk_suspectInactiveInfluences(false);
  }
  for (long k = 0; k < rt->nmes; ++k) rt->mes[k]->misb = misb[static_cast<size_t>(k)];
  return more;
}

void vesk_close(s_runtime* rt) { faultIsolationEnd(rt); }
