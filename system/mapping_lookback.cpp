// Mapping functions of a detection step or a replay. The fired transitions'
// assignments are applied twice: to a copy of the record moved back one
// time step, which is then stepped to predict the current step from the
// mapped previous state, and to the record itself; the record's values
// become the hull of both, and its histories are filled with them. The
// functions' conditions are not tested here: the discrete step that fired
// the transitions already decided them. The copy lives only during the call.
#include <cmath>
#include <vector>

#include "MapFunc.h"
#include "Trajectory.h"
#include "Transition.h"
#include "tirva_mapping.h"
#include "vk_condition.h"
#include "vk_copy.h"
#include "vk_init.h"
#include "vk_interval.h"
#include "vk_release.h"
#include "vk_roles.h"
#include "vk_step.h"

namespace {

// Every assignment of rt's fired transitions, unconditionally: f(variable
// of rt, the assignment). Assignments naming no variable or no expression
// of rt are passed over.
template <typename F>
void forEveryAssignment(s_runtime* rt, F f) {
  if (rt == nullptr || rt->bridgeTransitions == nullptr) return;
  for (Transition* t : *rt->bridgeTransitions) {
    if (t == nullptr || t->mf == nullptr) continue;
    for (MapFunc* m : *t->mf) {
      if (m == nullptr || m->mvs == nullptr) continue;
      for (s_mapfVar* a : *m->mvs) {
        s_Variable* v = vk_getVarDico(rt, a->name);
        if (v == nullptr || rt->mfc == nullptr || a->mfcIndex < 0 || a->mfcIndex >= rt->nmfc) continue;
        f(v, a);
      }
    }
  }
}

// Applies every assignment to rt, each value evaluated on rt. Returns
// whether one was applied.
bool mapAll(s_runtime* rt) {
  bool applied = false;
  forEveryAssignment(rt, [&](s_Variable* v, s_mapfVar* a) {
    vk_loadGVarValues(rt);  // the leaves read the present values
    applyMFBounds(rt, v, vk_evalExpr(rt, rt->mfc[a->mfcIndex]));
    applied = true;
  });
  return applied;
}

}  // namespace

bool tirva_applyMappingFuncs2(s_runtime* rt, double time) {
  // The look-back copy ends the program when the previous time step lies
  // outside the record's continuous windows. It reads no discrete State, so
  // its discrete step is the record's current one, always in the window
  // (step 0 would lie outside it once the window has filled).
  double previous = time - (rt->ts > 0.0 ? rt->ts : 1.0);
  int step = static_cast<int>(rt->dts);
  s_runtime* back = vk_copyPartialFaultyRt(rt, step, previous, time, Trajectory::twd);
  bool applied = mapAll(back);
  vk_doStepTempo(back);
  vk_doStepUntemp(back);

  if (mapAll(rt)) applied = true;
  // Depth 0 follows from the previous step, which the mapping did not
  // change: it keeps the step's values. The rest follows from the mapped
  // values.
  for (long i = 0; i < rt->ntemp; ++i)
    if (rt->temp[i]->deter == 0) rt->temp[i]->deter = 1;
  for (long i = 0; i < rt->nuntemp; ++i)
    if (rt->untemp[i]->deter == 0) vk_compInitVar(rt, rt->untemp[i]);

  // A mapped measured variable gets its current measure back; the others
  // keep theirs.
  forEveryAssignment(rt, [&](s_Variable* v, s_mapfVar*) {
    if (rt->mesval == nullptr) return;
    for (long j = 0; j < rt->nmes; ++j)
      if (rt->mes[j] == v && v->mesVal != nullptr) {
        v->mesVal->type = OBJ_REAL;
        v->mesVal->val = rt->mesval[j];
      }
  });

  // Both predictions of the current step stand: the record's values become
  // their hull, and its histories start from it. The record's own
  // prediction is its current value after the mapping and the
  // re-initialisation from the causes: the newVal of a variable that the
  // mapping reached only through its causes still holds the step's
  // prediction from before the mapping.
  for (long k = 0; k < rt->nvar && k < back->nvar; ++k) {
    s_Variable* v = rt->dico[k];
    if (v->cst != 0 || v->newVal == nullptr || v->oldVal == nullptr) continue;
    vk_putObjet(v->oldVal, v->newVal);
    if (back->dico[k]->newVal != nullptr) vk_uniObjet(v->newVal, back->dico[k]->newVal);
    vk_putObjet(v->newVal, v->oldVal);
    vk_fillHisto(v);
  }
  freeRuntime(back);
  return applied;
}
