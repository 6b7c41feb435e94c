// How many past steps of each influence's activation condition the runtime
// keeps: walking back from every measured variable, an influence needs the
// lag of the walk that reaches it, and each influence crossed adds its delay
// in time steps (rounded up) plus 1 when it is not static. Delays are always
// counted in steps, so no history is read past its end at any time step.
#include <cmath>

#include "vk_cgraph.h"
#include "vk_listvesk.h"

namespace {

bool inList(const s_variable* v, const s_listveskVar* list) {
  for (; list != nullptr; list = list->next)
    if (list->var == v) return true;
  return false;
}

// The backward walk from v with lag L along the path P (the variables it
// went through, compared by pointer).
void backWalk(s_variable* v, long lag, const LISTVESK& path, double timeStep) {
  if (v->cGraph == nullptr || isPresent(v, path, nullptr)) return;
  LISTVESK here;
  assign(&here, path);
  addRight(v, &here);
  const node* n = v->cGraph;
  for (long i = 0; i < n->ncause; ++i) {
    s_influence* infl = n->vcause[i];
    if (lag > infl->condHistoLn) infl->condHistoLn = lag;
    s_variable* cause = infl->cause;
    if (inList(cause, measureListvesk) || inList(cause, inputListvesk)) continue;
    long k = inflDelaySteps(infl, timeStep) + (infl->it != INFL_S ? 1 : 0);
    backWalk(cause, lag + k, here, timeStep);
  }
  liberate(&here);
}

}  // namespace

long delaySteps(double delay, double timeStep) {
  if (!(timeStep > 0.0)) timeStep = 1.0;
  if (!(delay > 0.0)) return 0;
  double steps = std::ceil(delay / timeStep - 1e-9);
  if (!(steps < static_cast<double>(kMaxDelaySteps))) return kMaxDelaySteps;
  return steps > 0.0 ? static_cast<long>(steps) : 0;
}

long inflDelaySteps(const s_influence* infl, double timeStep) {
  const s_objet* d = infl->delay;
  if (d == nullptr) return 0;
  if (d->type == OBJ_REAL) return delaySteps(objReal(d), timeStep);
  if (d->type == OBJ_RANGE) return delaySteps(objRange(d)->high, timeStep);
  return 0;
}

void actCondArrayLength(double timeStep) {
  LISTVESK path;
  createEmpty(&path);
  for (s_listveskVar* l = measureListvesk; l != nullptr; l = l->next)
    backWalk(l->var, 0, path, timeStep);
}
