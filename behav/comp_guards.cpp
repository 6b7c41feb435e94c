// What a component's transitions add up to: the nominal cover (mean
// probability of its "Nominal" transitions) and the guard counts on the
// source atoms and mode variables, from which the reasoner derives each
// transition's guard probability. Counts only ever grow.
#include "Atom.h"
#include "Comp.h"
#include "StateFormula.h"
#include "StateVar.h"
#include "Transition.h"

// A component without "Nominal" transitions has a cover of 0.
void Comp::computeNominalCover() {
  double sum = 0.0;
  int count = 0;
  for (Transition* t : *transitions) {
    if (t->type != "Nominal") continue;
    sum += t->proba;
    ++count;
  }
  nominal_cover = count > 0 ? sum / count : 0.0;
}

// A transition of probability exactly 1.0 counts once; any other counts once
// per later transition whose guard includes its own. A transition without a
// source mode atom (no positive "Mode" literal in its guard) has nothing to
// count on and is skipped.
void Comp::getTransitionsGuards() {
  for (size_t i = 0; i < transitions->size(); ++i) {
    Transition* ti = (*transitions)[i];
    if (ti->from == nullptr || ti->modeVar == nullptr) continue;
    if (ti->proba == 1.0) {
      ++ti->from->guard_count;
      ++ti->modeVar->guard_count;
      continue;
    }
    if (ti->pre == nullptr) continue;
    for (size_t j = i + 1; j < transitions->size(); ++j) {
      Transition* tj = (*transitions)[j];
      if (tj->pre == nullptr || !ti->pre->eq(tj->pre)) continue;
      ++ti->from->guard_count;
      ++ti->modeVar->guard_count;
    }
  }
}
