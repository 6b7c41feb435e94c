// Hybrid trajectories on the example's discrete model and the small "tank"
// record: what each constructor copies and what it takes over, and what
// each release gives back.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "State.h"
#include "TrajEl.h"
#include "Trajectory.h"
#include "hybTrajectory.h"
#include "runtime_record_fixture.h"
#include "therm_fixture.h"
#include "tirva_globals.h"
#include "vk_copy.h"

namespace {

using record_fixture::TankRecord;
using record_fixture::allocatedBytes;
using record_fixture::dump;
using therm_fixture::ThermModel;

class HybridTrajectory : public ::testing::Test {
 protected:
  HybridTrajectory() {
    model.setInitialLabels();
    atoms.reset(model.activeAtoms());
    rt_num = 0;
  }
  // A trajectory of three States (steps 0, 1 and 2).
  Trajectory* threeSteps() {
    auto* t = new Trajectory(atoms.get());
    t->addCopyState(1, t->getState(0), true);
    t->addCopyState(2, t->getState(1), true);
    return t;
  }
  ThermModel model;
  std::unique_ptr<cstr_hash_map<Atom*>> atoms;
  TankRecord tank;
};

TEST_F(HybridTrajectory, DiscreteOnlyFromTheAtoms) {
  int deleted = Trajectory::traj_del;
  auto* h = new hybTrajectory(atoms.get(), nullptr);
  ASSERT_NE(h->traj, nullptr);
  EXPECT_EQ(h->rt, nullptr);
  EXPECT_EQ(h->traj->states->size(), 1u);
  EXPECT_EQ(h->traj->getState(0)->elts->size(), atoms->size());
  delete h;
  EXPECT_EQ(Trajectory::traj_del - deleted, 1);
}

// The first hybrid trajectory of a run copies the template, which stays
// as it was when the hybrid trajectory goes.
TEST_F(HybridTrajectory, FromTheAtomsWithACopyOfTheTemplate) {
  const std::string origin = dump(tank.rt);
  rt_num = 3;
  auto* h = new hybTrajectory(atoms.get(), tank.rt);
  ASSERT_NE(h->rt, nullptr);
  EXPECT_NE(h->rt, tank.rt);
  EXPECT_EQ(h->rt->num, 3);
  EXPECT_EQ(rt_num, 4);
  EXPECT_EQ(dump(h->rt), origin);
  EXPECT_NE(h->rt->dico[0], tank.rt->dico[0]);
  delete h;
  EXPECT_EQ(dump(tank.rt), origin);
}

// A split record is taken over as it is; the trajectory is a copy that a
// later change of the source does not reach.
TEST_F(HybridTrajectory, FromASplitRecordTakesTheRecordOver) {
  std::unique_ptr<Trajectory> source(threeSteps());
  s_runtime* split = vk_copyRuntime(tank.rt);
  hybTrajectory h(source.get(), split);
  EXPECT_EQ(h.rt, split);
  ASSERT_NE(h.traj, source.get());
  EXPECT_EQ(h.traj->currentTime, 2);
  EXPECT_EQ(h.traj->states->size(), 3u);

  const char* id = atoms->begin()->first;
  std::string label = h.traj->getState(2)->getElt(id)->label;
  source->getState(2)->getElt(id)->label = label == "true" ? "false" : "true";
  source->addCopyState(3, source->getState(2), true);
  EXPECT_EQ(h.traj->getState(2)->getElt(id)->label, label);
  EXPECT_EQ(h.traj->currentTime, 2);
  EXPECT_EQ(h.traj->getState(3), nullptr);
}

// Restarting a hypothesis from an earlier step: the States before that step
// and a deep copy of the record under a new number.
TEST_F(HybridTrajectory, FromAnEarlierHypothesis) {
  hybTrajectory h;  // filled by hand, as the diagnosis insertion does
  h.traj = threeSteps();
  h.rt = vk_copyRuntime(tank.rt);
  struct Case {
    int t;
    int currentTime;
    size_t states;
  };
  for (const Case& k : {Case{3, 2, 3u}, Case{2, 1, 2u}, Case{1, 0, 1u}}) {
    long next = rt_num;
    hybTrajectory r(&h, k.t);
    ASSERT_NE(r.traj, nullptr);
    EXPECT_EQ(r.traj->currentTime, k.currentTime) << k.t;
    EXPECT_EQ(r.traj->states->size(), k.states) << k.t;
    ASSERT_NE(r.rt, nullptr);
    EXPECT_NE(r.rt, h.rt);
    EXPECT_EQ(r.rt->num, next);
    EXPECT_EQ(dump(r.rt), dump(h.rt));
  }
  hybTrajectory discrete(atoms.get(), nullptr);
  hybTrajectory restarted(&discrete, 1);
  EXPECT_EQ(restarted.rt, nullptr);
  EXPECT_NE(restarted.traj, nullptr);
}

TEST_F(HybridTrajectory, ReleasesTakeOnlyTheirPart) {
  int deleted = Trajectory::traj_del;

  auto* h = new hybTrajectory(atoms.get(), tank.rt);
  h->delTraj();
  EXPECT_EQ(h->traj, nullptr);
  EXPECT_NE(h->rt, nullptr);
  EXPECT_EQ(Trajectory::traj_del - deleted, 1);
  delete h;  // the record only
  EXPECT_EQ(Trajectory::traj_del - deleted, 1);

  h = new hybTrajectory(atoms.get(), tank.rt);
  h->delRuntime();
  EXPECT_EQ(h->rt, nullptr);
  ASSERT_NE(h->traj, nullptr);
  EXPECT_EQ(h->traj->states->size(), 1u);
  delete h;  // the trajectory only
  EXPECT_EQ(Trajectory::traj_del - deleted, 2);

  delete new hybTrajectory();  // nothing to release
  hybTrajectory empty;
  EXPECT_EQ(empty.traj, nullptr);
  EXPECT_EQ(empty.rt, nullptr);
}

// Whatever a hybrid trajectory made or took over goes back with it.
TEST_F(HybridTrajectory, DeletingGivesBackEveryByte) {
  delete new hybTrajectory(atoms.get(), tank.rt);  // first-use allocations
  const long before = allocatedBytes();
  {
    hybTrajectory first(atoms.get(), tank.rt);
    hybTrajectory split(first.traj, vk_copyRuntime(first.rt));
    hybTrajectory restarted(&split, 1);
  }
  EXPECT_EQ(allocatedBytes(), before);
}

}  // namespace
