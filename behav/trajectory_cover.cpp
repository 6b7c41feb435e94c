// Probabilities and cover of a trajectory's States: a State's probability is
// its observation factor times the product of its previous transitions'
// probabilities times the probability of the step before; the cover adds the
// post probability of a transition weighted by the guards it relies on.
#include <set>

#include "State.h"
#include "TrajEl.h"
#include "Trajectory.h"
#include "Transition.h"

void Trajectory::computePrevTransSetProb(int t) {
  State* s = getState(t);
  if (s != nullptr) s->computePrevTransProb();
}

// The oldest kept step is the fixed start: its probability never changes.
void Trajectory::computeStateProb(int t) {
  if (t <= firstTime) return;
  State* s = getState(t);
  State* before = getState(t - 1);
  if (s == nullptr || before == nullptr) return;
  s->computePrevTransProb();
  s->proba = s->obsCond * s->prevTransProb * before->proba;
}

// Recomputes from the first locked State on, in increasing step order.
void Trajectory::updateStatesProb() {
  int start = firstTime;
  while (start <= currentTime) {
    State* s = getState(start);
    if (s != nullptr && s->locked) break;
    ++start;
  }
  for (int t = start; t <= currentTime; ++t) computeStateProb(t);
}

void Trajectory::updateCover(State* s, Transition* tr) {
  s->cover += s->getTransitionPostProb(tr) * s->computePrevTransGuard();
}

// g multiplies the post probabilities in b of the distinct transitions taken
// from a's elements whose mode variable is next present at step t2.
void Trajectory::updateCover(State* a, State* b, int t, int t2, Transition* tr) {
  double g = 1.0;
  std::set<int> ids;
  if (a->elts != nullptr)
    for (const auto& entry : *a->elts)
      for (const auto& next : *entry.second->nextTrans) {
        Transition* x = next.second;
        if (x == nullptr || ids.count(x->trans_id) != 0) continue;
        if (getNext(x->modeVar, t) != t2) continue;
        ids.insert(x->trans_id);
        g *= b->getTransitionPostProb(x);
      }
  b->cover += b->getTransitionPostProb(tr) * g;
}
