// One time step over the updating sequence: each variable's next value from
// its causes' delayed values and the discrete-time coefficients, then the
// move that makes the new values current. A measure that agrees with its
// prediction (no alarm) is read instead of the prediction, so the step stays
// anchored on consistent observations. Range coefficients are evaluated at
// their bounds and the results joined (endpoint_hull.h).
#include "endpoint_hull.h"
#include "tirva_globals.h"
#include "vk_estimation.h"
#include "vk_init.h"
#include "vk_interval.h"
#include "vk_step.h"
#include "window_cells.h"

using vk_endpoints::blend;
using vk_endpoints::coefBounds;
using vk_endpoints::Hull;
using vk_endpoints::realValue;
using vk_endpoints::recurrence;
using vk_cells::cell;
using vk_cells::usableCell;

namespace {

// Whether the step's measures are in: the variables that read the
// step's own values are being computed (vk_doStepUntemp).
bool measuresIn = false;

// A measured variable whose current measure raised no alarm.
bool usableMeasure(s_runtime* rt, s_Variable* v) {
  return v->lowalarm == 0 && v->highalarm == 0 && vk_isMeasure(rt, v) != 0;
}

bool active(s_Influence* i, s_runtime* rt) { return i->cd == nullptr || vk_pushCond(i, rt) != 0; }

bool isReal(const s_Objet* o) { return o->type == OBJ_REAL; }

// The estimation of a dynamic influence reads its transfer function
// (n1, n2, d0, d1, d2); influences given otherwise have none to estimate.
bool hasTransferFunction(const s_Influence* i) {
  return i->n1 != nullptr && i->n2 != nullptr && i->d0 != nullptr && i->d1 != nullptr &&
         i->d2 != nullptr;
}

void estimateDynamic(s_runtime* rt, s_Influence* infl, s_Objet* x0, s_Objet* x1) {
  if (!env_opti || !infl->inf_fct || !hasTransferFunction(infl)) return;
  s_Variable* e = infl->effet;
  if (vk_isMeasure(rt, e))
    call_nelder_obs(e, rt, x0, x1, TMP1, INFL_DYNAMIC2, true);
  else
    call_nelder_second(infl, rt, x0, x1, TMP1);
}

// The dynamic part of the next value. With useCorners the input sum of a
// second-order node is held by the four corner sums (range b or b2).
void evalDynamic(s_runtime* rt, s_Influence* infl, bool useCorners) {
  s_Variable* e = infl->effet;
  bool measured = usableMeasure(rt, e);
  s_Objet* x0 = measured ? e->mesVal : e->oldVal;
  s_Objet* x1 = measured ? cell(e, e->histoMes, 0, e->mesVal) : cell(e, e->histo, 0, e->oldVal);
  if (infl->it != INFL_DYNAMIC2) {
    if (isReal(infl->a)) {
      vk_putObjet(objUn, TMP2);
      vk_subObjet(TMP2, infl->a);
      vk_mulObjet(TMP1, TMP2);
      vk_putObjet(infl->a, TMP2);
      vk_mulObjet(TMP2, x0);
      vk_addObjet(TMP1, TMP2);
      return;
    }
    double alpha[2];
    coefBounds(infl->a, alpha);
    Hull h;
    for (double al : alpha) {
      s_Objet r = blend(al, TMP1, x0);
      h.add(&r);
    }
    h.storeInto(TMP1);
    estimateDynamic(rt, infl, x0, x1);
    return;
  }
  bool realA = isReal(infl->a) && isReal(infl->a2);
  if (realA && !useCorners) {
    vk_putObjet(infl->a, TMP2);
    vk_mulObjet(TMP2, x0);
    s_Objet t{};
    vk_putObjet(infl->a2, &t);
    vk_mulObjet(&t, x1);
    vk_addObjet(TMP2, &t);
    vk_addObjet(TMP1, TMP2);
    return;
  }
  if (realA) {
    s_Objet g = recurrence(infl->a->val, infl->a2->val, x0, x1, objZero);
    Hull h;
    for (s_Objet* s : {TMPII, TMPIS, TMPSI, TMPSS}) {
      vk_addObjet(s, &g);
      h.add(s);
    }
    h.storeInto(TMP1);
    estimateDynamic(rt, infl, x0, x1);
    return;
  }
  // Uncertain a or a2: every corner of their bounds with every input sum (a
  // real coefficient gives its value at both corners).
  double alpha[2], beta[2];
  coefBounds(infl->a, alpha);
  coefBounds(infl->a2, beta);
  s_Objet sums[4];
  long nsums = 0;
  if (useCorners) {
    for (s_Objet* s : {TMPII, TMPIS, TMPSI, TMPSS}) vk_putObjet(s, &sums[nsums++]);
  } else {
    vk_putObjet(TMP1, &sums[nsums++]);
  }
  Hull h;
  for (double al : alpha)
    for (double be : beta)
      for (long k = 0; k < nsums; ++k) {
        s_Objet r = recurrence(al, be, x0, x1, &sums[k]);
        h.add(&r);
      }
  h.storeInto(TMP1);
}

// value := value * coef; sum += value.
void addScaled(s_Objet* sum, s_Objet* value, s_Objet* coef) {
  vk_mulObjet(value, coef);
  vk_addObjet(sum, value);
}

// The input sum of a second-order node. Causes with real b and b2 are
// summed in TMP1; a cause with a range b or b2 adds, to each corner sum, its
// terms at one pair of bounds (lower/upper of b, then of b2). When some
// cause used the corners, the real part is added to each of them and the
// result is true.
bool secondOrderSum(s_runtime* rt, s_CGraph* node) {
  bool useCorners = false;
  for (s_Objet* s : {TMPII, TMPIS, TMPSI, TMPSS}) vk_putObjet(objZero, s);
  for (long k = 0; k < node->ncause; ++k) {
    s_Influence* i = node->vcause[k];
    bool realB = isReal(i->b) && isReal(i->b2);
    if (!active(i, rt)) continue;
    vk_loadCauseValue(rt, i);
    if (realB) {
      addScaled(TMP1, TMP2, i->b);
      addScaled(TMP1, TMP5, i->b2);
      continue;
    }
    useCorners = true;
    double b[2], b2[2];
    coefBounds(i->b, b);
    coefBounds(i->b2, b2);
    s_Objet* const c[4] = {TMPII, TMPIS, TMPSI, TMPSS};
    for (int x = 0; x < 2; ++x)
      for (int y = 0; y < 2; ++y) {
        s_Objet t = realValue(b2[y]);
        vk_mulObjet(&t, TMP5);
        s_Objet u = realValue(b[x]);
        vk_mulObjet(&u, TMP2);
        vk_addObjet(&t, &u);
        vk_addObjet(c[2 * x + y], &t);
      }
  }
  if (useCorners)
    for (s_Objet* s : {TMPII, TMPIS, TMPSI, TMPSS}) vk_addObjet(s, TMP1);
  return useCorners;
}

}  // namespace

void vk_loadCauseValue(s_runtime* rt, s_Influence* infl) {
  s_Variable* c = infl->cause;
  long L = infl->delinf, U = infl->delsup;
  if (infl->it == INFL_STATIC) {
    --L;
    --U;
  }
  bool second = infl->it == INFL_DYNAMIC2;
  // The variables that read this step's values are computed once the
  // step's measures are in (the current one in mesVal, the one before at
  // entry 0 of the measure window): there a measure of k steps before sits
  // one entry further back than for the variables computed before they
  // come in, and one step back is entry 0, not the current measure.
  const long late = infl->it == INFL_STATIC && measuresIn ? 1 : 0;
  if (U >= 1) {
    bool fromMeasures = usableCell(rt, c, U - 1 + late);
    s_Objet** window = fromMeasures ? c->histoMes : c->histo;
    s_Objet* fallback = fromMeasures ? c->mesVal : c->oldVal;
    vk_putObjet(cell(c, window, U - 1 + (fromMeasures ? late : 0), fallback), TMP2);
    if (second) vk_putObjet(cell(c, window, U, fallback), TMP5);
    // A delay range: the hull over every step of the range, from the
    // predicted window (index -1 being oldVal).
    for (long k = U - 2; k >= L - 1; --k)
      vk_uniObjet(TMP2, k < 0 ? c->oldVal : cell(c, c->histo, k, c->oldVal));
  } else if (U == 0 && late != 0) {
    vk_putObjet(usableCell(rt, c, 0) ? cell(c, c->histoMes, 0, c->mesVal) : c->oldVal, TMP2);
  } else if (U == 0) {
    if (usableMeasure(rt, c)) {
      vk_putObjet(c->mesVal, TMP2);
      if (second) vk_putObjet(cell(c, c->histoMes, 0, c->mesVal), TMP5);
    } else {
      vk_putObjet(c->oldVal, TMP2);
      if (second) vk_putObjet(cell(c, c->histo, 0, c->oldVal), TMP5);
    }
  } else {
    // A static influence without delay reads the value of this step.
    s_Objet* now = usableMeasure(rt, c) ? c->mesVal : c->cst != 0 ? c->oldVal : c->newVal;
    vk_putObjet(now, TMP2);
  }
}

void vk_evalDynInfl(s_runtime* rt, s_Influence* infl) {
  bool useCorners = infl->it == INFL_DYNAMIC2 && !(isReal(infl->b) && isReal(infl->b2));
  evalDynamic(rt, infl, useCorners);
}

void vk_updateVariable(s_runtime* rt, s_Variable* v) {
  s_CGraph* node = v->node;
  long n = node != nullptr ? node->ncause : 0;
  if (n == 0) return;
  s_Influence* last = node->vcause[n - 1];
  vk_putObjet(objZero, TMP1);
  switch (node->ti) {
    case INFL_DYNAMIC:
      for (long k = 0; k < n; ++k) {
        s_Influence* i = node->vcause[k];
        if (!active(i, rt)) continue;
        vk_loadCauseValue(rt, i);
        addScaled(TMP1, TMP2, i->gain);
      }
      evalDynamic(rt, last, false);
      break;
    case INFL_INTEGRAL:
      for (long k = 0; k < n; ++k) {
        s_Influence* i = node->vcause[k];
        if (!active(i, rt)) continue;
        vk_loadCauseValue(rt, i);
        addScaled(TMP1, TMP2, i->b);
      }
      vk_addObjet(TMP1, usableMeasure(rt, v) ? v->mesVal : v->oldVal);
      break;
    case INFL_STATIC:
    case INFL_CONSTANT:  // b is 1: the value of its causes
      for (long k = 0; k < n; ++k) {
        s_Influence* i = node->vcause[k];
        if (!active(i, rt)) continue;
        vk_loadCauseValue(rt, i);
        addScaled(TMP1, TMP2, i->b);
      }
      if (node->ti == INFL_STATIC && env_opti && last->inf_fct && usableMeasure(rt, v))
        call_nelder_obs(v, rt, v->mesVal, nullptr, TMP1, INFL_STATIC, true);
      break;
    case INFL_DYNAMIC2: evalDynamic(rt, last, secondOrderSum(rt, node)); break;
    default: break;
  }
  vk_putObjet(TMP1, v->newVal);
}

void vk_doStepTempo(s_runtime* rt) {
  for (long i = 0; i < rt->ntemp; ++i) vk_updateVariable(rt, rt->temp[i]);
}

void vk_doStepUntemp(s_runtime* rt) {
  measuresIn = true;
  for (long i = 0; i < rt->nuntemp; ++i) vk_updateVariable(rt, rt->untemp[i]);
  measuresIn = false;
}

void vk_new2OldValue(s_runtime*, s_Variable* v) {
  vk_pushHisto(v);
  vk_putObjet(v->newVal, v->oldVal);
  // An empty intersection leaves the unclipped value.
  if (v->dom != nullptr) vk_interObjet(v->oldVal, v->dom);
}

void vk_moveAllOld(s_runtime* rt) {
  for (long i = 0; i < rt->nvar; ++i) {
    s_Variable* v = rt->dico[i];
    if (v->cst != 0 || vk_isInput(rt, v)) continue;
    // No step writes the newVal of a variable without causes: it keeps the
    // value it was given (initialisation, measure, mapping).
    bool caused = v->node != nullptr && v->node->ncause > 0;
    if (!caused && v->newVal != nullptr) vk_putObjet(v->oldVal, v->newVal);
    vk_new2OldValue(rt, v);
    v->deter = 1;
  }
}
