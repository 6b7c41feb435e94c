// Diagnosis of one hybrid trajectory: the observations are inserted into its
// last State as they are; only when that gives anything but one completion
// free of post conflicts does the rank-deepening search run. Every
// explanation becomes a new hybrid trajectory with its own copy of the
// record. The trajectory given stays as it was and stays the caller's; every
// trajectory made here ends either in the results or released. A search
// asked for explanations of several failures (tirva_searchRanks) skips the
// rank of a single failure, whose answers were replayed already, and goes
// as deep as the failures asked for.
#include <algorithm>
#include <ctime>
#include <iostream>

#include "Diagnoser.h"
#include "Scheduler.h"
#include "State.h"
#include "Trajectory.h"
#include "hybTrajectory.h"
#include "tirva_globals.h"
#include "tirva_misb.h"
#include "vk_copy.h"
#include "vk_release.h"

namespace {

double seconds(std::clock_t start) { return static_cast<double>(std::clock() - start) / 1000000.0; }

// The failures more than the trajectory holds that the running
// diagnosis's searches look for: from the fewest to the most.
constexpr int FIRST_RANKS = 3;
int fewestMore = 1;
int mostMore = FIRST_RANKS;

void releaseAll(TrajectorySet* set) {
  if (set == nullptr) return;
  for (auto& entry : *set) delete entry.second;
  delete set;
}

}  // namespace

void tirva_searchRanks(int fewest, int most) {
  fewestMore = fewest > 1 ? fewest : 1;
  mostMore = fewest > 1 ? std::max(fewestMore, most) : FIRST_RANKS;
}

void Scheduler::Diagnose(Trajectory* traj, s_runtime* rt, SignedAtoms* obs,
                         HybTrajectorySet* results, bool takes) {
  runtime = rt;
  std::clock_t start = std::clock();
  rankBound = traj->rank;
  auto* copy = new Trajectory(traj, traj->currentTime + 1);
  std::cerr << "[Scheduler] --> updating tracked trajectories with observations ("
            << traj->currentTime << ")\n";
  // Observed before its last step, the trajectory keeps its later steps,
  // whose transitions must still hold after what the observation changed.
  const int at = tirva_observationStep(traj);
  const bool earlier = at < traj->currentTime;  // traj may be taken below
  TrajectorySet* inserted = observationResults(obs, traj, at, 0.0, true, takes && !earlier);
  if (earlier) {
    for (auto& entry : *inserted) tirva_appendLaterSteps(entry.second, traj, at);
    if (takes) delete traj;
  }

  TrajectorySet* answer = nullptr;
  if (inserted->size() == 1 && fewestMore == 1) {
    Trajectory* only = inserted->begin()->second;
    ConflictMap* conflicts = getConflicts(only, at, true);
    bool consistent = conflicts->empty();
    deleteConflicts(conflicts);
    for (int k = at + 1; consistent && k <= only->currentTime; ++k) {
      conflicts = getConflicts(only, k, false);
      consistent = conflicts->empty();
      deleteConflicts(conflicts);
    }
    if (consistent) answer = inserted;
  }
  std::cerr << "[Scheduler] --> elapsed time (observations insertion) : " << seconds(start) << "\n";

  if (answer == nullptr) {
    releaseAll(inserted);
    std::cerr << "---------> Diagnosing...\n";
    tirva_searchRecord(rt);
    answer = coverTrack3(copy, rankBound + fewestMore, copy->rank + mostMore, obs, 0, rankBound);
    tirva_searchRecord(nullptr);
    std::cerr << "[Scheduler] --> elapsed time : " << seconds(start) << "\n";
  } else {
    delete copy;
  }

  size_t left = answer->size();
  for (const auto& entry : *answer) {
    auto* h = new hybTrajectory();
    h->traj = entry.second;
    if (takes && --left == 0) {
      // The record goes on in place of its last copy, with the number the
      // copy would take.
      rt->num = rt_num++;
      h->rt = rt;
      rt = nullptr;
    } else {
      h->rt = vk_copyRuntime(rt);
    }
    results->insert(std::make_pair(entry.first, h));
  }
  delete answer;
  if (takes && rt != nullptr) freeRuntime(rt);
}
