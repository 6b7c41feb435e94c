// Estimation of unmeasured causes by two bounded minimisations, and the
// output range of a second-order influence. The estimation reads the
// activity of influences that the step has just recorded (it does not move
// their condition histories again). It never widens a value, never writes a
// value that is not a number, and leaves every value as it was when the
// values it needs are missing or unbounded, when the response is undefined,
// or when the narrowed causes cannot reproduce the target.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "nelder.h"
#include "vk_estimation.h"
#include "vk_print.h"
#include "vk_roles.h"
#include "vk_step.h"

namespace {

// Active in the current step: no condition, or its condition held when the
// step recorded it.
bool activeNow(const s_Influence* i) {
  if (i->cd == nullptr) return true;
  if (i->act_cond_array != nullptr && i->length_act_cond_hist > 0) return i->act_cond_array[0] != 0;
  return i->cd->val != 0;
}

// A real, or a range with finite bounds in order: something a box can hold.
bool bounded(const s_Objet* o) {
  if (o == nullptr) return false;
  if (o->type == OBJ_REAL) return std::isfinite(o->val);
  if (o->type != OBJ_RANGE) return false;
  return std::isfinite(o->rng.inf) && std::isfinite(o->rng.sup) && o->rng.inf > -DBL_MAX &&
         o->rng.sup < DBL_MAX && o->rng.inf <= o->rng.sup;
}

bool secondOrderCoefsReady(const s_Influence* i) {
  return bounded(i->n1) && bounded(i->n2) && bounded(i->d0) && bounded(i->d1) && bounded(i->d2) &&
         bounded(i->gain);
}

double lowerOf(const s_Objet* o) { return o->type == OBJ_RANGE ? o->rng.inf : o->val; }
double upperOf(const s_Objet* o) { return o->type == OBJ_RANGE ? o->rng.sup : o->val; }

bool contains(const s_Objet* o, double t) { return lowerOf(o) <= t && t <= upperOf(o); }

// The measure of var in this step, when var is one of rt's measures.
bool measureOf(s_runtime* rt, s_Variable* var, double* value) {
  for (long k = 0; rt->mes != nullptr && k < rt->nmes; ++k) {
    if (rt->mes[k] != var) continue;
    if (rt->mesval != nullptr)
      *value = rt->mesval[k];
    else if (var->mesVal != nullptr && var->mesVal->type == OBJ_REAL)
      *value = var->mesVal->val;
    else
      return false;
    return std::isfinite(*value);
  }
  return false;
}

// The value object the step reads for infl's cause.
s_Objet* valueRead(const s_Influence* infl) {
  s_Variable* c = infl->cause;
  long d = infl->delsup - (infl->it == INFL_STATIC ? 1 : 0);
  if (d > 0) return c->histo != nullptr && d - 1 < c->histoLn ? c->histo[d - 1] : nullptr;
  return d == 0 ? c->oldVal : c->newVal;
}

bool writable(s_runtime* rt, const s_Variable* c) {
  s_Variable* v = const_cast<s_Variable*>(c);
  return c->cst == 0 && !vk_isMeasure(rt, v) && !vk_isInput(rt, v) && c->lowalarm == 0 && c->highalarm == 0;
}

bool allFinite(const std::vector<double>& v) {
  for (double x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

// One minimisation from its own copy of the start point.
std::vector<double> minimise(vk_costFunction cost, std::vector<double> x, std::vector<double>& lo,
                             std::vector<double>& hi, ObserverData& data, int* status) {
  int n = static_cast<int>(x.size());
  opt_nelder(cost, &n, x.data(), lo.data(), hi.data(), reinterpret_cast<double*>(&data), nullptr, status);
  return x;
}

// A narrowed value and what it held before, to undo a narrowing.
struct Narrowed {
  s_Objet* value;
  s_Objet before;
};

}  // namespace

s_Objet* opti_static_eval(int ncause, s_CGraph* node, s_runtime* rt) {
  s_Objet* sum = mkObjReal(0.0);
  for (int k = 0; node != nullptr && node->vcause != nullptr && k < ncause; ++k) {
    s_Influence* i = node->vcause[k];
    if (i == nullptr || !activeNow(i)) continue;
    vk_loadCauseValue(rt, i);
    s_Objet term = *TMP2;
    vk_mulObjet(&term, i->b);
    vk_addObjet(sum, &term);
  }
  return sum;
}

s_Objet* opti_integral_eval(int ncause, s_CGraph* node, s_Objet* y, s_runtime* rt) {
  std::fputs("y: ", stdout);
  vk_printObjet(stdout, y);
  std::fputs("\n", stdout);
  s_Objet* sum = copyObjet(y);
  if (ncause > 0 && node != nullptr && node->vcause != nullptr && node->vcause[0] != nullptr) {
    s_Influence* i = node->vcause[0];
    vk_loadCauseValue(rt, i);
    s_Objet term = *TMP2;
    vk_mulObjet(&term, i->b);
    vk_addObjet(sum, &term);
  }
  return sum;
}

void call_nelder_second(s_Influence* infl, s_runtime* rt, s_Objet* y1, s_Objet* y2, s_Objet* pred) {
  if (infl == nullptr || rt == nullptr || pred == nullptr || !secondOrderCoefsReady(infl) || !bounded(y1) ||
      !bounded(y2))
    return;
  vk_loadCauseValue(rt, infl);
  if (!bounded(TMP2) || !bounded(TMP5)) return;
  std::vector<double> x(10), lo(10), hi(10);
  mean2ndOrderCoefs(infl, x.data(), lo.data(), hi.data());
  meanCoef(y1, x.data(), lo.data(), hi.data(), 5);
  meanCoef(y2, x.data(), lo.data(), hi.data(), 6);
  meanCoef(TMP2, x.data(), lo.data(), hi.data(), 7);
  meanCoef(TMP5, x.data(), lo.data(), hi.data(), 8);
  if (!std::isfinite(vk_secondOrderResponse(x.data(), rt->ts))) return;

  ObserverData data{rt->ts, 0.0, 0.0};
  int lowStatus = 0, highStatus = 0;
  std::vector<double> low = minimise(opti_second_order_ptr, x, lo, hi, data, &lowStatus);
  data.side = 1.0;
  std::vector<double> high = minimise(opti_second_order_ptr, x, lo, hi, data, &highStatus);
  if (lowStatus == -99 || highStatus == -99 || !allFinite(low) || !allFinite(high)) return;
  double ymin = vk_secondOrderResponse(low.data(), rt->ts);
  double ymax = vk_secondOrderResponse(high.data(), rt->ts);
  if (!std::isfinite(ymin) || !std::isfinite(ymax)) return;

  pred->rng.inf = ymin;
  pred->rng.sup = ymax;
  setNelderResult(y1, low[5], high[5]);
  setNelderResult(y2, low[6], high[6]);
}

void call_nelder_obs(s_Variable* var, s_runtime* rt, s_Objet* t1, s_Objet* t2, s_Objet* pred, influType kind,
                     bool useMeasure) {
  if (var == nullptr || rt == nullptr || pred == nullptr || var->node == nullptr) return;
  s_CGraph* node = var->node;
  if (node->vcause == nullptr || node->ncause <= 0) return;
  vk_costFunction cost = nullptr;
  std::vector<double> x, lo, hi;
  // Per cause of the node: the entry of its estimates, or -1.
  std::vector<int> entryOf(static_cast<size_t>(node->ncause), -1);

  switch (kind) {
    case INFL_STATIC: {
      for (long k = 0; k < node->ncause; ++k) {
        s_Influence* i = node->vcause[k];
        if (i == nullptr || !activeNow(i)) continue;
        vk_loadCauseValue(rt, i);
        if (!bounded(TMP2) || !bounded(i->b)) return;
        int e = static_cast<int>(x.size());
        x.resize(x.size() + 2);
        lo.resize(x.size());
        hi.resize(x.size());
        meanCoef(TMP2, x.data(), lo.data(), hi.data(), e);
        meanCoef(i->b, x.data(), lo.data(), hi.data(), e + 1);
        entryOf[k] = e;
      }
      if (x.empty()) return;
      cost = opti_static_obs_ptr;
      break;
    }
    case INFL_INTEGRAL: {
      s_Influence* i = node->vcause[0];
      if (i == nullptr || !activeNow(i) || !bounded(t1) || !bounded(i->gain)) return;
      vk_loadCauseValue(rt, i);
      if (!bounded(TMP2)) return;
      x.assign(3, 0.0);
      lo = hi = x;
      meanCoef(t1, x.data(), lo.data(), hi.data(), 0);
      meanCoef(TMP2, x.data(), lo.data(), hi.data(), 1);
      meanCoef(i->gain, x.data(), lo.data(), hi.data(), 2);
      entryOf[0] = 1;
      cost = opti_integral_obs_ptr;
      break;
    }
    case INFL_DYNAMIC2: {
      s_Influence* i = node->vcause[0];
      if (i == nullptr || !activeNow(i) || !secondOrderCoefsReady(i) || !bounded(t1) || !bounded(t2)) return;
      vk_loadCauseValue(rt, i);
      if (!bounded(TMP2) || !bounded(TMP5)) return;
      x.assign(10, 0.0);
      lo = hi = x;
      mean2ndOrderCoefs(i, x.data(), lo.data(), hi.data());
      meanCoef(t1, x.data(), lo.data(), hi.data(), 5);
      meanCoef(t2, x.data(), lo.data(), hi.data(), 6);
      meanCoef(TMP2, x.data(), lo.data(), hi.data(), 7);
      meanCoef(TMP5, x.data(), lo.data(), hi.data(), 8);
      if (!std::isfinite(vk_secondOrderResponse(x.data(), rt->ts))) return;
      // The cause's estimates are those of its own delayed value.
      entryOf[0] = 7;
      cost = opti_second_order_obs_ptr;
      break;
    }
    default:
      std::printf("default: %d\n", static_cast<int>(kind));
      return;
  }

  ObserverData data{rt->ts, 0.0, 0.0};
  if (useMeasure) {
    if (!measureOf(rt, var, &data.target)) return;
  } else {
    if (!bounded(pred)) return;
    data.target = lowerOf(pred);
  }
  int lowStatus = 0, highStatus = 0;
  std::vector<double> low = minimise(cost, x, lo, hi, data, &lowStatus);
  data.side = 1.0;
  if (!useMeasure && kind != INFL_DYNAMIC2) data.target = upperOf(pred);
  std::vector<double> high = minimise(cost, x, lo, hi, data, &highStatus);
  if (lowStatus == -99 || highStatus == -99 || !allFinite(low) || !allFinite(high)) return;

  // Write back: the causes the estimation may narrow, each within its box.
  std::vector<Narrowed> narrowed;
  for (long k = 0; k < node->ncause; ++k) {
    s_Influence* i = node->vcause[k];
    int e = entryOf[k];
    if (e < 0 || i == nullptr || i->cause == nullptr || !writable(rt, i->cause)) continue;
    s_Objet* value = valueRead(i);
    if (value == nullptr || value->type != OBJ_RANGE) continue;
    narrowed.push_back(Narrowed{value, *value});
    setNelderResult(value, std::min(std::max(low[e], lo[e]), hi[e]), std::min(std::max(high[e], lo[e]), hi[e]));
  }

  if (kind == INFL_DYNAMIC2) {
    call_nelder_second(node->vcause[0], rt, t1, t2, pred);
    return;
  }
  s_Objet* again = kind == INFL_STATIC ? opti_static_eval(static_cast<int>(node->ncause), node, rt)
                                       : opti_integral_eval(static_cast<int>(node->ncause), node, t1, rt);
  if (bounded(again) && contains(again, data.target)) {
    vk_putObjet(again, pred);
  } else {
    // The narrowed causes cannot give the target: they keep what they held.
    for (Narrowed& n : narrowed) *n.value = n.before;
  }
  std::free(again);
}
