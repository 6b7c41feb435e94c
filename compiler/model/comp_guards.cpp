// What a component's transitions add up to for the reasoner: the nominal
// cover (mean probability of its "Nominal" transitions, 0 without one) and
// the guard counters of the source atoms and mode variables, from which
// transition numbering derives guard probabilities. Counters only grow.
#include "Atom.h"
#include "Comp.h"
#include "StateFormula.h"
#include "StateVar.h"
#include "Transition.h"

void Comp::computeNominalCover() {
  int count = 0;
  for (Transition* t : *transitions) {
    if (t->type != "Nominal") continue;
    nominalCover += t->proba;
    ++count;
  }
  // Without a "Nominal" transition there is nothing to average: 0, not NaN.
  nominalCover = count > 0 ? nominalCover / count : 0.0;
}

// A transition of probability exactly 1.0 counts once; any other counts once
// per later transition with an equal guard. A transition whose guard has no
// positive "Mode" literal has no counters to raise and is skipped.
void Comp::getTransitionsGuards() {
  for (size_t i = 0; i < transitions->size(); ++i) {
    Transition* t = (*transitions)[i];
    if (t->source == nullptr || t->modeVar == nullptr) continue;
    if (t->proba == 1.0) {
      ++t->source->guard_count;
      ++t->modeVar->guard_count;
      continue;
    }
    for (size_t j = i + 1; j < transitions->size(); ++j) {
      Transition* u = (*transitions)[j];
      if (u->pre == nullptr || !t->pre->eq(u->pre)) continue;
      ++t->source->guard_count;
      ++t->modeVar->guard_count;
    }
  }
}
