// The scratch trajectory of the implicant search: the state built from the
// atoms (labels, supports, enabled idle transitions), full and free copies
// whose dependents point among the copies, the copy below a step, and
// element look-ups that never add an entry.
#include <gtest/gtest.h>

#include "Clause.h"
#include "Transition.h"
#include "plant_model.h"
#include "scratch_trajectory.h"
#include "therm_room.h"

namespace {

size_t entries(const State* s) { return s->elts->size(); }

// The state reads each atom's idle_trans while it is being constructed, so the transitions must be
// attached to the atoms first. Only a transition whose condition holds in the atoms' labels
// counts.
TEST(ScratchState, BuiltFromTheAtoms) {
  PlantModel m;
  // An idle transition that holds (M=ok) and one that does not (M=bad).
  Transition okIdle(formula({{m.at("M=ok"), true}}), formula({{m.at("M=ok"), true}}), "Nominal", 0.5,
                    0.0, true);
  Transition badIdle(formula({{m.at("M=bad"), true}}), formula({{m.at("M=bad"), true}}), "Nominal",
                     0.5, 0.0, true);
  m.at("M=ok")->idle_trans = &okIdle;
  m.at("M=bad")->idle_trans = &badIdle;
  State s(DataManager::active_atoms);

  EXPECT_EQ(entries(&s), DataManager::active_atoms->size());
  for (const auto& entry : *DataManager::active_atoms) {
    TrajEl* e = s.getElt(entry.first);
    ASSERT_NE(e, nullptr) << entry.first;
    EXPECT_EQ(e->label, entry.second->label) << entry.first;
    EXPECT_EQ(e->support, entry.second->support) << entry.first;
    // A fresh element starts with lock 2 and pn 0, whatever its label; the free copy in the next
    // test goes back to this lock.
    EXPECT_EQ(e->lock, 2);
    EXPECT_EQ(e->pn, 0);
  }
  EXPECT_EQ(s.getElt("P1.M=ok")->prevTrans, &okIdle);
  EXPECT_EQ(s.getElt("P1.M=bad")->prevTrans, nullptr);
  // Two idle transitions are attached but only okIdle is enabled, so the count is 1 and both
  // probabilities below equal its 0.5.
  EXPECT_EQ(s.idleCount, 1);
  ASSERT_EQ(s.comps->size(), 1u);
  EXPECT_EQ(s.comps->begin()->second, m.comp);
  EXPECT_DOUBLE_EQ(s.prevTransProb, 0.5);
  EXPECT_DOUBLE_EQ(s.proba, 0.5);
  EXPECT_TRUE(s.locked);
  // The atoms must not keep pointers to these local transitions, which are destroyed before the
  // model. The reset also gives the second state below atoms without idle transitions.
  m.at("M=ok")->idle_trans = nullptr;
  m.at("M=bad")->idle_trans = nullptr;
  s.clear();

  State plain(DataManager::active_atoms);
  EXPECT_EQ(plain.idleCount, 0);
  EXPECT_TRUE(plain.comps->empty());
  plain.clear();
}

TEST(ScratchState, CopiesRebuildDependentsAmongTheCopies) {
  PlantModel m;
  Transition idle(formula({{m.at("M=ok"), true}}), formula({{m.at("M=ok"), true}}), "Nominal", 0.5,
                  0.0, true);
  m.at("M=ok")->idle_trans = &idle;
  State s(DataManager::active_atoms);
  // The state holds its own pointer in prevTrans, so detaching the transition from the atom leaves
  // the state as built.
  m.at("M=ok")->idle_trans = nullptr;
  TrajEl* ok = s.getElt("P1.M=ok");
  TrajEl* hi = s.getElt("P1.D=hi");
  // These values differ from those of a fresh element (lock 2, pn 0), so the checks can tell a
  // copied field from a reset one.
  ok->dependents->push_back(hi);
  ok->lock = 0;
  ok->pn = 3;
  s.faults = 2.0;

  // Both kinds of copy keep labels, supports, pn and dependents. The free one drops the
  // transitions, components and faults and sets lock back to 2.
  for (bool full : {true, false}) {
    SCOPED_TRACE(full ? "full copy" : "free copy");
    State c(&s, full);
    TrajEl* cok = c.getElt("P1.M=ok");
    ASSERT_NE(cok, ok);
    ASSERT_EQ(cok->dependents->size(), 1u);
    // A dependent still pointing at hi would let work on the copy change the source state.
    EXPECT_EQ(cok->dependents->front(), c.getElt("P1.D=hi"));
    EXPECT_NE(cok->dependents->front(), hi);
    EXPECT_EQ(cok->label, ok->label);
    EXPECT_EQ(cok->support, ok->support);
    EXPECT_EQ(cok->pn, 3);
    EXPECT_EQ(c.locked, full);
    EXPECT_EQ(cok->lock, full ? 0 : 2);
    EXPECT_EQ(cok->prevTrans, full ? &idle : nullptr);
    EXPECT_DOUBLE_EQ(c.faults, full ? 2.0 : 0.0);
    EXPECT_EQ(c.idleCount, full ? 1 : 0);
    EXPECT_EQ(c.comps->size(), full ? 1u : 0u);
    c.clear();
  }
  s.clear();
}

TEST(ScratchTrajectory, CopyBelowAStepAndLookUpsThatAddNothing) {
  PlantModel m;
  Trajectory fake(DataManager::active_atoms);
  EXPECT_EQ(fake.getCurrentTime(), 0);
  fake.getLastState()->getElt("P1.K=on")->lock = 1;

  // The second argument is an exclusive bound: 1 copies step 0 alone, and 0 further down copies no
  // step.
  Trajectory copy(&fake, 1);
  EXPECT_EQ(copy.getCurrentTime(), 0);
  EXPECT_EQ(copy.currentTime, 0);
  State* s = copy.getLastState();
  ASSERT_NE(s, nullptr);
  EXPECT_NE(s, fake.getLastState());
  EXPECT_TRUE(s->locked);
  EXPECT_EQ(entries(s), DataManager::active_atoms->size());
  EXPECT_EQ(s->getElt("P1.K=on")->lock, 1);

  Trajectory none(&fake, 0);
  EXPECT_EQ(none.getLastState(), nullptr);
  EXPECT_EQ(none.getElt("P1.K=on"), nullptr);

  // Counted before the failed look-ups, since one that inserted a null entry for the unknown id
  // would make the map grow.
  size_t before = entries(fake.getLastState());
  EXPECT_EQ(fake.getElt("P1.nowhere=x"), nullptr);
  EXPECT_EQ(fake.getElt("P1.nowhere=x", 0, 0), nullptr);
  EXPECT_EQ(fake.getElt("P1.nowhere=x", 3, -1), nullptr);
  EXPECT_EQ(fake.getLastState()->getElt("P1.nowhere=x"), nullptr);
  EXPECT_EQ(entries(fake.getLastState()), before);
  EXPECT_EQ(fake.getElt("P1.K=on"), fake.getLastState()->getElt("P1.K=on"));
  EXPECT_EQ(fake.getElt("P1.K=on", 0, -1), nullptr);  // from step -1: nothing before step 0
}

}  // namespace
