// Reset and initial values of a continuous record. A variable is determined
// (deter 1) once it holds a value for the current step: an initialisation,
// a measure, or a value computed from its causes. A variable's initial value
// needs its causes' values, so every node first settles its undetermined
// causes (a measured one takes its measure), in the order of the causal
// graph, whatever the kind of its influences. A loop of the graph (through a
// dynamic, integral or delayed influence, round to the variable itself) is
// not followed: a cause still being settled contributes the value it holds.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "endpoint_hull.h"
#include "vk_condition.h"
#include "vk_init.h"
#include "vk_interval.h"
#include "vk_step.h"
#include "vk_window_store.h"

using vk_endpoints::blend;
using vk_endpoints::coefBounds;
using vk_endpoints::Hull;
using vk_endpoints::realValue;
using vk_endpoints::recurrence;

void vk_updateDico(s_runtime* rt) {
  for (long i = 0; i < rt->nvar; ++i) {
    s_Variable* v = rt->dico[i];
    if (v->cst != 0) continue;
    v->deter = 0;
    vk_ownHisto(v);
    for (long k = 0; k < v->histoLn; ++k) {
      v->histo[k]->type = OBJ_REAL;
      v->histo[k]->val = 0.0;
    }
    if (vk_isMeasure(rt, v)) {
      vk_ownHistoMes(v);
      for (long k = 0; k < v->histoLn; ++k) {
        v->histoLowAlrm[k] = 0;
        v->histoHighAlrm[k] = 0;
      }
      resetVarAlarms(v);
    }
  }
}

namespace {

// Set while values are computed in the middle of a run (after a mapping):
// the histories then hold the values of the steps before, which a delayed
// influence and a move back to a fault still read. Each influence takes
// part as its condition reads the record's present conditions, those of
// the discrete state the step reached, and that truth replaces the step's
// entry of its condition history (not moved): the new modes act in the
// mapped row, and the history tells what computed it.
bool keepHistories = false;

void settle(s_Variable* v, s_Objet* value) {
  vk_putObjet(value, v->oldVal);
  if (!keepHistories) vk_fillHisto(v);
  v->deter = 1;
}

// An influence takes part when it has no condition or its condition holds;
// asking moves the condition history, but for a computation in the middle
// of a run, which rewrites the step's entry.
bool active(s_Influence* i, s_runtime* rt) {
  if (i->cd == nullptr) return true;
  if (!keepHistories) return vk_pushCond(i, rt) != 0;
  const bool truth = vk_evalCond(i->cd, rt) != 0;
  if (i->act_cond_array != nullptr && i->length_act_cond_hist > 0) i->act_cond_array[0] = truth ? BV_TRUE : BV_FALSE;
  i->cd->val = truth ? BV_TRUE : BV_FALSE;
  return truth;
}

// acc += value * coef, on a copy of value.
void addProduct(s_Objet* acc, s_Objet* value, s_Objet* coef) {
  s_Objet p{};
  vk_putObjet(value, &p);
  vk_mulObjet(&p, coef);
  vk_addObjet(acc, &p);
}

// The cell one step before oldVal; a variable without window has only oldVal.
s_Objet* previous(s_Variable* v) { return v->histoLn > 0 ? v->histo[0] : v->oldVal; }

// The variables whose initial value is being computed, innermost last.
std::vector<s_Variable*> settling;

// An undetermined cause takes its value before its effect reads it: a
// measured one its measure (its window is filled at start-up), any other
// its value computed from its own causes, unless it is being settled
// already (a loop).
void settleCause(s_runtime* rt, s_Variable* c) {
  if (c->deter != 0 || c->cst != 0) return;
  if (vk_isMeasure(rt, c)) {
    vk_putObjet(c->mesVal, c->oldVal);
    c->deter = 1;
  } else if (std::find(settling.begin(), settling.end(), c) == settling.end()) {
    vk_compInitVar(rt, c);
  }
}

// In the middle of a run, a static influence with a delay reads its cause
// of the steps before, as the step did: the row computed again keeps those
// values and only the influences without delay read the values of the row.
bool readsPast(const s_Influence* i) { return keepHistories && i->delsup > 0; }

s_Objet* pastCause(s_runtime* rt, s_Influence* i) {
  vk_loadMovedCauseValue(rt, i);
  return TMP2;
}

}  // namespace

void vk_compInitVar(s_runtime* rt, s_Variable* v) {
  s_CGraph* node = v->node;
  long n = node != nullptr ? node->ncause : 0;
  if (n == 0) return;
  s_Influence* last = node->vcause[n - 1];
  settling.push_back(v);
  for (long k = 0; k < n; ++k)
    if (!readsPast(node->vcause[k])) settleCause(rt, node->vcause[k]->cause);
  settling.pop_back();
  s_Objet acc = realValue(0.0);
  switch (node->ti) {
    case INFL_DYNAMIC:
      for (long k = 0; k < n; ++k) {
        s_Influence* i = node->vcause[k];
        if (active(i, rt)) addProduct(&acc, i->cause->oldVal, i->gain);
      }
      vk_putObjet(&acc, TMP1);
      vk_evalInitDynInfl(last);
      vk_putObjet(TMP1, &acc);
      break;
    case INFL_DYNAMIC2:
      for (long k = 0; k < n; ++k) {
        s_Influence* i = node->vcause[k];
        if (!active(i, rt)) continue;
        addProduct(&acc, i->cause->oldVal, i->b);
        addProduct(&acc, previous(i->cause), i->b2);
      }
      vk_putObjet(&acc, TMP1);
      vk_evalInitDynInfl(last);
      vk_putObjet(TMP1, &acc);
      break;
    case INFL_INTEGRAL:
      for (long k = 0; k < n; ++k) {
        s_Influence* i = node->vcause[k];
        if (active(i, rt)) addProduct(&acc, i->cause->oldVal, i->b);
      }
      vk_addObjet(&acc, last->effet->oldVal);
      break;
    case INFL_STATIC:
    case INFL_CONSTANT:  // b is 1: the value of its causes
      for (long k = 0; k < n; ++k) {
        s_Influence* i = node->vcause[k];
        if (active(i, rt)) addProduct(&acc, readsPast(i) ? pastCause(rt, i) : i->cause->oldVal, i->b);
      }
      break;
    default: break;
  }
  settle(v, &acc);
}

void vk_compStepVar(s_runtime* rt, s_Variable* v) {
  keepHistories = true;
  vk_compInitVar(rt, v);
  keepHistories = false;
}

void vk_evalInitDynInfl(s_Influence* infl) {
  s_Variable* e = infl->effet;
  s_Objet* x0 = e->oldVal;
  if (infl->it != INFL_DYNAMIC2) {
    // A = a^10, the weight of the starting value after ten steps.
    vk_putObjet(infl->a, TMP2);
    vk_logObjet(TMP2);
    vk_mulObjet(TMP2, objDix);
    vk_expObjet(TMP2);
    s_Objet A{};
    vk_putObjet(TMP2, &A);
    if (A.type == OBJ_REAL) {
      vk_putObjet(objUn, TMP2);
      vk_subObjet(TMP2, &A);
      vk_mulObjet(TMP1, TMP2);
      vk_putObjet(&A, TMP2);
      vk_mulObjet(TMP2, x0);
      vk_addObjet(TMP1, TMP2);
      return;
    }
    double alpha[2];
    coefBounds(&A, alpha);
    Hull h;
    for (double al : alpha) {
      s_Objet r = blend(al, TMP1, x0);
      h.add(&r);
    }
    h.storeInto(TMP1);
    return;
  }
  // One step of the second-order recurrence from the current values.
  s_Objet* x1 = previous(e);
  if (infl->a->type == OBJ_REAL && infl->a2->type == OBJ_REAL) {
    vk_putObjet(infl->a, TMP2);
    vk_mulObjet(TMP2, x0);
    s_Objet t{};
    vk_putObjet(infl->a2, &t);
    vk_mulObjet(&t, x1);
    vk_addObjet(TMP2, &t);
    vk_addObjet(TMP1, TMP2);
    return;
  }
  // Uncertain a or a2: the hull over the corners of their bounds (a real
  // coefficient gives its value at both corners).
  double alpha[2], beta[2];
  coefBounds(infl->a, alpha);
  coefBounds(infl->a2, beta);
  s_Objet sum{};
  vk_putObjet(TMP1, &sum);
  Hull h;
  for (double al : alpha)
    for (double be : beta) {
      s_Objet r = recurrence(al, be, x0, x1, &sum);
      h.add(&r);
    }
  h.storeInto(TMP1);
}

void vk_initVars(s_runtime* rt) {
  for (long i = 0; i < rt->nit; ++i) settle(rt->iv[i]->var, rt->iv[i]->val);
  for (long i = 0; i < rt->nmes; ++i) {
    s_Variable* m = rt->mes[i];
    if (m->deter == 0) settle(m, m->mesVal);
  }
  for (long i = 0; i < rt->ntemp; ++i)
    if (rt->temp[i]->deter == 0) vk_compInitVar(rt, rt->temp[i]);
  for (long i = 0; i < rt->nuntemp; ++i)
    if (rt->untemp[i]->deter == 0) vk_compInitVar(rt, rt->untemp[i]);
  // The equations give their variables a value before any condition reads it.
  if (rt->runGC != 0) vk_initGlobalConstraints(rt);
  if (vk_initValSpc(rt) != 1) std::fputs("Error while splitting init state\n", stdout);
  rt->inited = 1;
}
