// The replay of a failure (or of failures of several components) struck at
// one time step: the run's trajectory and record moved back to a step
// before it, then stepped again up to the detection as the run steps them
// (the continuous half, the validity split, the discrete half with the
// scenario's commands and the record's condition events, the mapping
// functions), the failure struck in its own time step in place of its
// component's moves, every later command acting on the failed component as
// the model says. Each step's measures are compared with its predictions.
// Internal to the hybrid tracking library.
#pragma once

#include <set>
#include <utility>
#include <vector>

#include "Diagnoser.h"  // HybTrajectorySet

class Transition;
class hybTrajectory;
struct s_runtime;

namespace failure_replay {

// A measure of the row of one step: (step, index of the measure).
using Miss = std::pair<long, long>;

// What the run's own rows deviated at, from its record's alarm windows; a
// deviation isolated in its row is one whose rows before and after agree.
class RunDeviations {
 public:
  RunDeviations(const s_runtime* rt, double now);
  bool deviated(long step, long measure) const;
  bool isolated(long step, long measure) const;
  // The first step from `from` on whose row deviates other than in an
  // isolated deviation; the detection's step past the last one.
  long firstDeviation(long from) const;
  // The deviations of the steps from `from` to `to`.
  std::vector<Miss> deviationsFrom(long from, long to) const;
  long last() const { return last_; }

 private:
  const s_runtime* rt_;
  long last_;
};

// One branch of a replay (a split forks it): its trajectory with its own
// record, and the misses it made that may be noisy rows.
struct Branch {
  hybTrajectory* h;
  std::set<Miss> missed;
};

// What the replay of one failure gave.
struct Replayed {
  bool fired = false;            // the failure could be struck at its time
  std::vector<Branch> branches;  // those that reached the detection missing nothing but possible noisy rows
  std::set<Miss> held;           // the deviations of the run that a branch held
  long replays = 0;              // the record steps it took
};

// Replays the failures struck together at step `at` of the misbehaving
// trajectory h (its time at·ts; one per component: a single failure, or
// failures of several components at one step), from step `start` (its
// row the run's) to the detection at step `last`; the rows from `first`
// to `start` are the run's own, their deviations missed alike. A branch
// goes at its first miss that cannot be a noisy row (see checkRow); the
// others reach the detection. h stays as it was; the branches belong
// to the caller. A side that the tracking dropped has a record that ends
// before the detection, at `recordNow`: it is moved back from there, and
// every step takes its inputs and measures from `data`, a record that
// reached the detection (by default h's own, ending at the detection).
Replayed replayFailure(const hybTrajectory* h, const std::vector<Transition*>& failures, long first, long start,
                       long at, long last, long threshold, const RunDeviations& run, s_runtime* data = nullptr,
                       double recordNow = -1.0);

// The earliest step a replay of h can start at: its trajectory keeps a
// State there, and its record's windows, which end at step `last`, reach
// back to it; -1 when none.
long earliestStart(const hybTrajectory* h, long last);

// Whether a transition with mapping functions fired into a step of h's
// trajectory at step k's time: a replay does not start from such a row.
bool mappedAt(const hybTrajectory* h, long k);

}  // namespace failure_replay
