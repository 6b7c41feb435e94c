// A step opened inside a trajectory, for a failure placed between two of
// its discrete events: the later steps are renumbered one on, with every
// step number they carry.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Comp.h"
#include "State.h"
#include "TrajEl.h"
#include "Trajectory.h"

void Trajectory::openStep(int after, double time) {
  if (after > currentTime) after = currentTime;
  for (int t = currentTime; t > after; --t) {
    State* s = getState(t);
    if (s == nullptr) continue;
    states->erase(t);
    (*states)[t + 1] = s;
    if (s->elts == nullptr) continue;
    for (auto& entry : *s->elts) {
      TrajEl* e = entry.second;
      if (e->step > after) ++e->step;
      // A transition that left step `after` now leaves the opened step,
      // which holds the same values.
      if (e->transStart >= after) ++e->transStart;
    }
  }
  auto* opened = new State();
  (*states)[after + 1] = opened;
  if (after < currentTime) {
    // Later steps follow: the opened step holds every component an earlier
    // step holds, each mode in its idle transition, so that a conflict of a
    // later step can be resolved at it. A last step is left empty: the
    // diagnosis enters components into it as it reads them.
    std::vector<Comp*> present;
    std::set<std::string> names;
    for (int t = firstTime; t <= after; ++t) {
      State* s = getState(t);
      if (s == nullptr) continue;
      for (const auto& entry : *s->comps)
        if (names.insert(entry.first).second) present.push_back(entry.second);
    }
    for (Comp* c : present) addComp(c, opened, after + 1, true, false);
  }
  if (faultTrans != nullptr) {
    std::multimap<int, Transition*> moved;
    for (const auto& entry : *faultTrans)
      moved.insert(std::make_pair(entry.first > after ? entry.first + 1 : entry.first, entry.second));
    faultTrans->swap(moved);
  }
  if (timeCorr == nullptr) timeCorr = new std::vector<std::pair<int, double> >();
  for (auto& p : *timeCorr)
    if (p.first > after) ++p.first;
  timeCorr->push_back(std::make_pair(after + 1, time));
  std::stable_sort(timeCorr->begin(), timeCorr->end(),
                   [](const std::pair<int, double>& a, const std::pair<int, double>& b) { return a.first < b.first; });
  ++currentTime;
  ++consistTime;
  keepWindow();
}
