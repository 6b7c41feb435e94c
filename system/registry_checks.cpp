// Comparisons of trajectories, the joint guard-probability check of the
// model and the registry's error messages.
#include <iostream>

#include "Comp.h"
#include "DataManager.h"
#include "State.h"
#include "TrajEl.h"
#include "Trajectory.h"
#include "Transition.h"

namespace {

// Every element of a has an element of the same id and label in b.
bool labelsIncluded(State* a, State* b) {
  // Elements that only b holds go unnoticed here, so equality needs a second call with the
  // arguments swapped, as both callers make.
  for (const auto& e : *a->elts) {
    TrajEl* other = b->getElt(e.first);
    if (other == nullptr || other->label != e.second->label) return false;
  }
  return true;
}

// The steps of a drive the walk: one that a has no State for is skipped, while one that only b
// lacks makes the two differ. If no step of a holds a State, kept stays false and the answer is
// false rather than an empty match.
bool sameTrajectory(Trajectory* a, Trajectory* b) {
  if (a->states->empty()) return false;
  bool kept = false;
  for (int k = a->firstTime; k <= a->currentTime; ++k) {
    State* sa = a->getState(k);
    if (sa == nullptr) continue;
    kept = true;
    State* sb = b->getState(k);
    if (sb == nullptr || !labelsIncluded(sa, sb) || !labelsIncluded(sb, sa)) return false;
  }
  return kept;
}

const char* const kDataMessages[] = {"component doesn't exist."};

}  // namespace

bool DataManager::compareTrajsStates(State* a, State* b) {
  return labelsIncluded(a, b) && labelsIncluded(b, a);
}

void DataManager::compareTrajs(TrajectorySet* m) {
  std::cout << "Trajectories comparison :\n";
  std::vector<Trajectory*> trajs;
  for (const auto& e : *m) trajs.push_back(e.second);
  for (size_t i = 0; i < trajs.size(); ++i) {
    // Starting at i + 1 takes each pair once and never a trajectory with itself: three
    // trajectories give 1-2, 1-3 and 2-3. The numbers printed are positions in the set's iteration
    // order, not its keys.
    for (size_t j = i + 1; j < trajs.size(); ++j) {
      std::cout << "comparing traj " << i + 1 << " and " << j + 1 << "\n";
      if (sameTrajectory(trajs[i], trajs[j])) {
        std::cout << "Traj " << i + 1 << " is the same as Traj " << j + 1 << " !!!\n";
        trajs[i]->showTrajectoryTransitions();
        std::cout << "\n";
      }
    }
  }
  std::cout << "\n";
}

// Joint guard probabilities of one transition per component, components in
// registry order: entry k*p + i of the grown table is T[i] * guardProba(k).
void DataManager::testTransitionsProbas() {
  std::cout << "[testTransitionsProbas] --> testing...\n";
  size_t n = 1;
  // Components with 3 and 2 transitions give 6, the size the table below ends with.
  for (const auto& e : *active_comps) n *= e.second->transitions->size();
  std::cout << "[testTransitionsProbas] --> tabd size : " << n << "\n";
  // The single 1.0 is the neutral start: the first component's products are just its own guard
  // probabilities.
  std::vector<double> table(1, 1.0);
  for (const auto& e : *active_comps) {
    const std::vector<Transition*>& trans = *e.second->transitions;
    std::vector<double> grown(table.size() * trans.size());
    // With a table of {0.9, 0.1} and guards {0.5, 0.5}, grown becomes {0.45, 0.05, 0.45, 0.05}.
    for (size_t k = 0; k < trans.size(); ++k)
      for (size_t i = 0; i < table.size(); ++i)
        grown[k * table.size() + i] = table[i] * trans[k]->guardProba;
    table.swap(grown);
  }
  // The sum of all the products equals the product of each component's own sum, so it comes to 1,
  // up to rounding, when every component's guard probabilities add up to 1.
  double sum = 0.0;
  for (double p : table) {
    std::cout << p << " ";
    sum += p;
  }
  std::cout << "test of transitions probabilities : " << sum << "\n";
}

void DataManager::dataError(long kind, long code) {
  long count = static_cast<long>(sizeof kDataMessages / sizeof kDataMessages[0]);
  // Codes count from 1 and the limit follows the array's length, so a message added to the array
  // is accepted with no change here. Other codes return without printing.
  if (code < 1 || code > count) return;
  const char* m = kDataMessages[code - 1];
  if (kind == 0)
    std::cerr << "Request error.\n ..." << m << "\n";
  else if (kind == 1)
    std::cerr << "Warning.\n  ..." << m << "\n";
}
