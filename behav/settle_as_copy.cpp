// A trajectory that goes on unchanged where a copy of it would have taken
// its place: it is made to read exactly as its own whole copy
// (Trajectory(this, currentTime + 1), States copied with their locks)
// without copying one element. Every field, flag and container order that a
// copy would give is given; only the entries whose place a copy changes are
// moved, and elements are never duplicated.
#include <initializer_list>
#include <vector>

#include "State.h"
#include "TrajEl.h"
#include "Trajectory.h"
#include "copy_order.h"

namespace {

void dropEmptyEntries(TrajEl::NextTransitions* m) {
  if (m->empty()) return;
  for (auto it = m->begin(); it != m->end();) it = it->second == nullptr ? m->erase(it) : std::next(it);
}

}  // namespace

// Elements are keyed by their own atom's id, as a copy keys them.
void State::settleAsCopy() {
  locked = true;
  if (elts != nullptr) {
    // The State's own elements are marked: a dependent among them is its
    // own element under its id without a look-up.
    const unsigned long long mark = nextWalkMark();
    for (const auto& entry : *elts) entry.second->copiedIn = mark;
    copy_order::orderAsCopy(elts, false, [this, mark](const std::pair<const char* const, TrajEl*>& entry) {
      TrajEl* e = entry.second;
      dropEmptyEntries(e->nextTrans);
      dropEmptyEntries(e->nextTransNeg);
      // A copy's dependents are the State's own elements of the same ids;
      // an id the State does not hold is left out.
      TrajEl::Dependents& deps = *e->dependents;
      size_t kept = 0;
      for (TrajEl* d : deps) {
        TrajEl* own = d->copiedIn == mark ? d : getElt(d->getId());
        if (own != nullptr) deps[kept++] = own;
      }
      deps.resize(kept);
    });
  }
  copy_order::orderAsCopy(comps, true);
  copy_order::orderAsCopy(postProbs, true);
  copy_order::orderAsCopy(condProbs, true);
  sortedPostProbs->settleAsCopy();
}

void Trajectory::settleAsCopy() { settleAsCopy(currentTime + 1); }

// The replaced steps are released where the copy would leave them out.
void Trajectory::settleAsCopy(std::initializer_list<int> replaced) {
  if (leavesOutReplaced())
    for (int k : replaced)
      if (State* s = getState(k)) {
        s->clear();
        delete s;
        states->erase(k);
      }
  settleAsCopy();
}

void Trajectory::settleAsCopy(int t) {
  if (t > currentTime + 1) t = currentTime + 1;
  // A copy holds the States of the steps before t only.
  std::vector<int> beyond;
  for (const auto& entry : *states)
    if (entry.first >= t) beyond.push_back(entry.first);
  for (int k : beyond) {
    State* s = getState(k);
    s->clear();
    delete s;
    states->erase(k);
  }
  copy_order::orderAsCopy(states, false);
  for (const auto& entry : *states) entry.second->settleAsCopy();
  currentTime = t - 1;
  consistTime = t - 1;
}
