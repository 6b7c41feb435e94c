// Mapping functions, alike in simulation, detection and replay: the values that fired transitions
// assign to continuous variables are written into the record, and the
// variables that no assignment names and that follow the step's values are
// initialised again from their causes (those that follow the previous step,
// integral and dynamic ones, keep their values), each influence taking part
// as its condition holds on the conditions the step's discrete half handed
// to the record: the row of a mapped step shows the new modes' static
// influences (a step without a mapping shows them from the next step). A
// measured variable is mapped as any other and keeps its measure: mapping
// never hides a measure. A guard is the record's own copy of the function's
// condition.
#include <cstdio>

#include "MapFunc.h"
#include "Transition.h"
#include "tirva_cycle.h"
#include "tirva_mapping.h"
#include "vk_condition.h"
#include "vk_cycle.h"
#include "vk_exchange.h"
#include "vk_init.h"
#include "vk_interval.h"

namespace {

// Calls f(variable, value) for every assignment of rt's fired transitions,
// of the functions whose condition holds when testConditions is set (of
// every function otherwise). The value is the shared scratch object of the
// expression evaluation: f reads it at once. Conditions and expressions
// read the variables' present values, those that earlier assignments gave
// included. Returns whether f was called.
template <typename F>
bool forEachAssignment(s_runtime* rt, bool testConditions, F f) {
  bool applied = false;
  if (rt == nullptr || rt->bridgeTransitions == nullptr) return false;
  for (Transition* t : *rt->bridgeTransitions) {
    if (t == nullptr || t->mf == nullptr) continue;
    for (MapFunc* m : *t->mf) {
      if (m == nullptr || m->mvs == nullptr) continue;
      vk_loadGVarValues(rt);
      if (testConditions && m->condition != nullptr &&
          vk_evalCond(tirva_recordCondition(rt, m->condition), rt) == 0)
        continue;
      for (s_mapfVar* a : *m->mvs) {
        s_Variable* v = vk_getVarDico(rt, a->name);
        if (v == nullptr || a->mfcIndex < 0 || a->mfcIndex >= rt->nmfc || rt->mfc == nullptr) {
          std::fprintf(stderr, "Mapping function: no variable %s or no expression %ld in the record !\n",
                       a->name != nullptr ? a->name : "(null)", a->mfcIndex);
          continue;
        }
        vk_loadGVarValues(rt);
        f(v, vk_evalExpr(rt, rt->mfc[a->mfcIndex]));
        applied = true;
      }
    }
  }
  return applied;
}

// The variables of the updating sequence that no assignment determined are
// initialised from their causes, in sequence order. Those at depth 0 follow
// from the previous step alone, which no mapping changes: they keep the
// value of the step (initialising them from their causes would step them a
// second time). In the middle of a run the histories keep the values of
// the steps before.
void initUndetermined(s_runtime* rt, bool midRun) {
  for (long i = 0; i < rt->ntemp; ++i)
    if (rt->temp[i]->deter == 0) rt->temp[i]->deter = 1;
  for (long i = 0; i < rt->nuntemp; ++i) {
    if (rt->untemp[i]->deter != 0) continue;
    if (midRun)
      vk_compStepVar(rt, rt->untemp[i]);
    else
      vk_compInitVar(rt, rt->untemp[i]);
  }
}

void setReal(s_Objet* o, double v) {
  o->type = OBJ_REAL;
  o->val = v;
}

}  // namespace

long tirva_initMappingFuncs(s_runtime* rt) {
  forEachAssignment(rt, true, [&](s_Variable* v, s_Objet* x) {
    vk_putObjet(x, v->oldVal);
    vk_fillHisto(v);
    v->deter = 1;
  });
  initUndetermined(rt, false);
  long r = vk_initValSpc(rt);
  if (r != 1) std::printf("Error while splitting init state\n");
  return r;
}

void applyMFBounds(s_runtime*, s_Variable* v, s_Objet* val) {
  // A measured variable is mapped as any other: its prediction takes the
  // value, so that the step of the mapping shows it and the measure is
  // checked against it; its measure stays what was measured.
  s_Objet* old = v->oldVal;
  if (old != nullptr && old->type == OBJ_REAL) {
    setObjType(old, OBJ_REAL);
    vk_putObjet(val, old);
    if (v->newVal != nullptr) {
      setObjType(v->newVal, OBJ_REAL);
      vk_putObjet(val, v->newVal);
    }
  } else if (old != nullptr && old->type == OBJ_RANGE && val->type == OBJ_REAL) {
    setObjType(old, OBJ_REAL);
    vk_putObjet(val, old);
  } else if (old != nullptr && old->type == OBJ_RANGE && val->type == OBJ_RANGE) {
    // The hull of both ranges; each bound keeps the flag of the range it
    // comes from (closed on a tie), so a point that either range holds
    // stays inside, and a point mapped onto itself stays [v, v].
    s_Objet hull = *old;
    vk_uniObjet(&hull, val);
    setObjType(old, OBJ_RANGE);
    setObjRangeVal(old, hull.rng);
  }
  v->deter = 1;
}

bool tirva_applyMappingFuncs(s_runtime* rt, double) {
  bool applied = forEachAssignment(rt, true, [&](s_Variable* v, s_Objet* x) { applyMFBounds(rt, v, x); });
  initUndetermined(rt, true);
  if (rt->mesval != nullptr)
    for (long j = 0; j < rt->nmes; ++j)
      if (rt->mes[j]->mesVal != nullptr) setReal(rt->mes[j]->mesVal, rt->mesval[j]);
  return applied;
}

long tirva_reinitialize(s_runtime*& rt, const double& time, const long&, const long& threshold) {
  for (long i = 0; i < rt->nvar; ++i)
    if (rt->dico[i]->cst == 0) rt->dico[i]->deter = 0;
  // The histories stay as the steps wrote them: a delayed influence still
  // carries the values from before the mapping.
  bool applied = tirva_applyMappingFuncs(rt, time);
  vk_checkMs(rt, applied ? 1 : threshold, diag_flag);
  vk_yieldAlarms(rt);
  vk_yieldDisplays(rt, 0);
  return isMisb(rt);
}
