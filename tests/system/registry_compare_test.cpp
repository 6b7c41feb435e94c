// Comparison of trajectories by the labels of their kept States, on the
// thermostat and room example.
#include <memory>

#include <gtest/gtest.h>

#include "DataManager.h"
#include "State.h"
#include "TrajEl.h"
#include "Trajectory.h"
#include "capture.h"
#include "therm_fixture.h"

namespace {

// Checks that trajectories are compared by the labels their States hold, first on two States
// directly and then through the printed report on a whole set. The trajectories in a test are
// built over the same atoms, so they start out identical and a test makes a difference by
// overwriting one label.
class CompareTrajs : public ::testing::Test {
 protected:
  CompareTrajs() : atoms(model.activeAtoms()) { model.setInitialLabels(); }
  // Declared before atoms, because members are initialised in declaration order and atoms is built
  // from the model.
  therm_fixture::ThermModel model;
  std::unique_ptr<cstr_hash_map<Atom*>> atoms;
  DataManager registry;
};

TEST_F(CompareTrajs, StatesCompareLabelsBothWays) {
  Trajectory a(atoms.get()), b(atoms.get());
  State* sa = a.getState(0);
  State* sb = b.getState(0);
  EXPECT_TRUE(registry.compareTrajsStates(sa, sb));
  sb->getElt("room.mode=open")->label = "unknown";
  EXPECT_FALSE(registry.compareTrajsStates(sa, sb));
  EXPECT_FALSE(registry.compareTrajsStates(sb, sa));
}

TEST_F(CompareTrajs, ReportsEveryIdenticalPair) {
  TrajectorySet set;
  Trajectory t1(atoms.get()), t2(atoms.get()), t3(atoms.get());
  // The equal keys keep all three entries, so three trajectories give the pairs 1-2, 1-3 and 2-3.
  set.insert(std::make_pair(0.5, &t1));
  set.insert(std::make_pair(0.5, &t2));
  set.insert(std::make_pair(0.5, &t3));
  std::string out = captureStdout([&] { registry.compareTrajs(&set); });
  for (const char* pair : {"Traj 1 is the same as Traj 2 !!!\n", "Traj 1 is the same as Traj 3 !!!\n",
                           "Traj 2 is the same as Traj 3 !!!\n"})
    EXPECT_NE(out.find(pair), std::string::npos) << pair;
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(out.rfind("Trajectories comparison :\ncomparing traj 1 and 2\n", 0), 0u);
  EXPECT_EQ(out.substr(out.size() - 2), "\n\n");
}

TEST_F(CompareTrajs, DifferentLabelsAreNotReported) {
  TrajectorySet set;
  Trajectory t1(atoms.get()), t2(atoms.get());
  t2.getState(0)->getElt("thermostat.mode=on")->label = "unknown";
  set.insert(std::make_pair(0.9, &t1));
  set.insert(std::make_pair(0.1, &t2));
  EXPECT_EQ(captureStdout([&] { registry.compareTrajs(&set); }),
            "Trajectories comparison :\ncomparing traj 1 and 2\n\n");
}

}  // namespace
