// Measure checks: each measured variable's measure against its prediction,
// with deviation counters per side and misbehaviour flags. A deviating
// measure always leaves a non-zero counter, so the step never reads it in
// place of its prediction; only an agreeing check clears the counters. A
// measured variable that is the sum of its causes (static or constant),
// all of them inactive in the step, has no prediction there: the checks of
// an explanation pass it by.
#include <algorithm>
#include <cmath>

#include "interval_bounds.h"
#include "vk_cycle.h"
#include "vk_interval.h"
#include "vk_window_store.h"

namespace {

enum Verdict { AGREES, LOW, HIGH, UNDECIDED };

Verdict compare(double m, s_Objet* p, double prec) {
  if (p->type == OBJ_REAL) {
    double q = p->val;
    if (m == 0.0 && q == 0.0) return AGREES;
    double r = std::fabs(m - q) / (std::fabs(m) + std::fabs(q));
    if (r < prec) return AGREES;
    return m > q ? HIGH : LOW;
  }
  const range& r = p->rng;
  if (vk_bounds::contains(r, m)) return AGREES;
  if (m > r.sup) return HIGH;
  if (m < r.inf) return LOW;
  return UNDECIDED;  // on an open bound
}

// One more deviation on a side: the counter saturates at the threshold (at
// least 1) and reaching it declares the side misbehaving.
void deviate(long* counter, long* flag, long threshold) {
  long top = threshold < 1 ? 1 : threshold;
  bool reached = *counter >= top - 1;
  *counter = reached ? top : *counter + 1;
  if (reached) *flag = 1;
}

// Whether every entry of a window of n alarms is set. Each simulation
// cycle asks it of windows that are nearly always all set, so it is read
// whole: std::find walks four entries a round.
bool allSet(const long* alarms, long n) { return n <= 0 || std::find(alarms, alarms + n, 0L) == alarms + n; }

}  // namespace

bool vk_predicted(const s_Variable* v) {
  const s_CGraph* node = v->node;
  if (node == nullptr || node->ncause == 0 || node->vcause == nullptr) return true;
  // An integral or a dynamic variable carries its state on: without an
  // active cause it holds or settles, as the model says it does.
  if (node->ti != INFL_STATIC && node->ti != INFL_CONSTANT) return true;
  for (long k = 0; k < node->ncause; ++k)
    if (const s_Influence* i = node->vcause[k]) {
      if (i->cd == nullptr) return true;
      if (i->act_cond_array != nullptr && i->length_act_cond_hist > 0 ? i->act_cond_array[0] != 0 : i->cd->val != 0)
        return true;
    }
  return false;
}

long vk_checkMs(s_runtime* rt, long threshold, bool predictedOnly) {
  for (long i = 0; i < rt->nmes; ++i) {
    s_Variable* v = rt->mes[i];
    if (v->mesVal == nullptr || v->oldVal == nullptr) continue;  // nothing to compare
    if (predictedOnly && !vk_predicted(v)) continue;
    double m = v->mesVal->type == OBJ_REAL ? v->mesVal->val : v->mesVal->rng.inf;
    switch (compare(m, v->oldVal, rt->prec)) {
      case AGREES: resetVarAlarms(v); break;
      case HIGH:
        deviate(&v->highalarm, &v->highmisb, threshold);
        if (v->lowmisb || v->highmisb) v->misb = 1;
        break;
      case LOW:
        deviate(&v->lowalarm, &v->lowmisb, threshold);
        if (v->lowmisb || v->highmisb) v->misb = 1;
        break;
      case UNDECIDED: break;
    }
  }
  return 1;
}

bool vk_measureWithin(const s_Variable* v) {
  if (v->mesVal == nullptr || v->oldVal == nullptr) return false;
  const double m = v->mesVal->type == OBJ_REAL ? v->mesVal->val : v->mesVal->rng.inf;
  if (v->oldVal->type == OBJ_REAL) return m == v->oldVal->val;
  return v->oldVal->type == OBJ_RANGE && vk_bounds::contains(v->oldVal->rng, m);
}

bool vk_measureDeviates(const s_Variable* v, double prec) {
  if (v->mesVal == nullptr || v->oldVal == nullptr) return false;
  double m = v->mesVal->type == OBJ_REAL ? v->mesVal->val : v->mesVal->rng.inf;
  Verdict d = compare(m, v->oldVal, prec);
  return d == LOW || d == HIGH;
}

long vk_countDeviations(const s_runtime* rt, bool unpredictedToo) {
  long n = 0;
  for (long i = 0; i < rt->nmes; ++i) {
    s_Variable* v = rt->mes[i];
    if (!unpredictedToo && !vk_predicted(v)) continue;
    if (vk_measureDeviates(v, rt->prec)) ++n;
  }
  return n;
}

void vk_resetMs(s_runtime* rt) {
  for (long i = 0; i < rt->nmes; ++i)
    if (rt->mes[i]->mesVal != nullptr) vk_putObjet(rt->mes[i]->mesVal, rt->mes[i]->oldVal);
}

void vk_setAlarms(s_runtime* rt) {
  for (long i = 0; i < rt->nmes; ++i) {
    s_Variable* v = rt->mes[i];
    v->lowalarm = 1;
    // Nor is a measure of the window read: not even those it was filled
    // with at the start, which a delayed influence reads in the first steps.
    if (v->histoLowAlrm == nullptr || allSet(v->histoLowAlrm, v->histoLn)) continue;
    vk_ownHistoMes(v);  // the window may lie in a store another record shares
    for (long k = 0; k < v->histoLn; ++k) v->histoLowAlrm[k] = 1;
  }
}
