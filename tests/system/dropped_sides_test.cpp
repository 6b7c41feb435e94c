// The misbehaving split sides kept for a run's diagnosis: at most the
// latest 32 of a part, handed over the latest dropped first and once,
// those dropped before the oldest step the tracked trajectories keep
// released, each part's apart from the others', every one released when
// the run forgets them.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Comp.h"
#include "Trajectory.h"
#include "cstr_hash_map.h"
#include "hybTrajectory.h"
#include "tirva_dropped_sides.h"
#include "tirva_parts.h"

namespace {

// A trajectory without record whose oldest kept step is at time t: its
// first step, at time 0, is let go of.
hybTrajectory* sideAt(cstr_hash_map<Atom*>& atoms, double t) {
  auto* h = new hybTrajectory();
  h->traj = new Trajectory(&atoms);
  h->traj->addCopyState(1, h->traj->getState(0), false);
  h->traj->setTimeCorr(t);
  h->traj->firstTime = 1;
  return h;
}

// Keeps one side dropped at each of the times given, the tracked set's
// oldest kept step at time `oldest` (0 when none is given).
void dropAt(cstr_hash_map<Atom*>& atoms, const std::vector<double>& times, const std::vector<double>& oldest = {}) {
  for (size_t i = 0; i < times.size(); ++i) {
    HybTrajectorySet tracked;
    tracked.insert(std::make_pair(1.0, sideAt(atoms, i < oldest.size() ? oldest[i] : 0.0)));
    HybTrajectorySet misb;
    misb.insert(std::make_pair(1.0, sideAt(atoms, times[i])));
    tirva_keepDroppedSides(&misb, times[i], &tracked);
    EXPECT_TRUE(misb.empty());
    delete tracked.begin()->second;
  }
}

std::vector<double> takenTimes() {
  std::vector<double> times;
  for (DroppedSide& d : tirva_takeDroppedSides()) {
    times.push_back(d.time);
    delete d.h;
  }
  return times;
}

TEST(DroppedSides, TheLatestAreKeptAndTakenOnceLatestFirst) {
  cstr_hash_map<Atom*> atoms;
  struct Case {
    const char* what;
    std::vector<double> dropped;
    std::vector<double> oldest;  // the tracked trajectories' oldest kept step at each
    std::vector<double> taken;
  };
  std::vector<double> forty, latest;
  for (int t = 1; t <= 40; ++t) forty.push_back(t);
  for (int t = 40; t > 8; --t) latest.push_back(t);
  const Case cases[] = {
      {"a few", {3, 5, 8}, {}, {8, 5, 3}},
      {"past the bound", forty, {}, latest},
      // The tracked trajectories let go of their steps before 4 at 7.
      {"dropped before the oldest step kept", {1, 2, 4, 6, 7}, {0, 0, 0, 0, 4}, {7, 6, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dropAt(atoms, c.dropped, c.oldest);
    EXPECT_EQ(takenTimes(), c.taken);
    EXPECT_TRUE(takenTimes().empty());
  }
}

TEST(DroppedSides, EachPartKeepsItsOwnAndTheRunReleasesThemAll) {
  cstr_hash_map<Atom*> atoms;
  const std::set<const Comp*> first, second;
  const int deletedBefore = Trajectory::traj_del;
  tirva_partComps = &first;
  dropAt(atoms, {7});
  tirva_partComps = &second;
  dropAt(atoms, {9, 10});
  EXPECT_EQ(takenTimes(), (std::vector<double>{10, 9}));
  tirva_partComps = &first;
  dropAt(atoms, {11});
  tirva_partComps = &second;
  EXPECT_TRUE(takenTimes().empty());
  // Released: the four tracked sets' trajectories, the two sides taken
  // and the two of the first part left.
  tirva_forgetDroppedSides();
  tirva_partComps = &first;
  EXPECT_TRUE(takenTimes().empty());
  tirva_partComps = nullptr;
  EXPECT_EQ(Trajectory::traj_del - deletedBefore, 8);
}

}  // namespace
