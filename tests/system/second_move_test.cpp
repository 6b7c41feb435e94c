// A component takes one transition in a time step: an explanation whose
// failure follows (or precedes) its own component's transition of the same
// time, in another step of that time, is no trajectory of the model. Its
// failure in that transition's place is one, and so are the transitions of
// other components in the same time step and those of later time steps.
#include <memory>
#include <string>

#include "scheduler_support.h"
#include "tirva_misb.h"

namespace {

class SecondMove : public ::testing::Test {
 protected:
  SecondMove() {
    m.setInitialLabels();
    atoms.reset(m.activeAtoms());
    traj = std::make_unique<Trajectory>(atoms.get());
    traj->setTimeCorr(0.0);
  }

  // A next step at `time` in which each transition has moved its mode
  // variable from its source to its target; with `fault`, each is entered
  // as a fault transition of that step.
  void step(double time, std::initializer_list<Transition*> moves, bool fault = false) {
    auto* next = new State(traj->getLastState(), true);
    for (Transition* tr : moves) {
      next->getElt(tr->from->getId())->setLabel("false");
      next->getElt(tr->to->getId())->setLabel("true");
    }
    traj->addState(traj->getCurrentTime() + 1, next);
    traj->setTimeCorr(time);
    if (!fault) return;
    if (traj->faultTrans == nullptr) traj->faultTrans = new std::multimap<int, Transition*>();
    for (Transition* tr : moves) traj->faultTrans->insert(std::make_pair(traj->getCurrentTime(), tr));
  }

  therm_fixture::ThermModel m;
  std::unique_ptr<cstr_hash_map<Atom*>> atoms;
  std::unique_ptr<Trajectory> traj;
};

// The thermostat, off at first, is switched on at time 10 (a nominal
// transition) and sticks on in a step after it.
TEST_F(SecondMove, AFailureAfterItsComponentsTransitionOfTheSameTime) {
  auto* T = m.T1;
  step(10.0, {T->therm_t10});
  step(10.0, {T->therm_t2}, true);
  EXPECT_EQ(tirva_secondMoveInTimeStep(traj.get()), 1);
}

// A copy cut to start at the switch's step keeps no step before it: the
// move into that step is read on the trajectory it was cut from.
TEST_F(SecondMove, AMoveIntoTheFirstStepOfACutCopyIsReadOnItsSource) {
  auto* T = m.T1;
  step(10.0, {T->therm_t10});
  step(10.0, {T->therm_t2}, true);
  Trajectory cut(traj.get(), traj->getCurrentTime() + 1);
  cut.reduceTrajectory();
  ASSERT_EQ(cut.firstTime, 1);
  EXPECT_EQ(tirva_secondMoveInTimeStep(&cut), -1);
  EXPECT_EQ(tirva_secondMoveInTimeStep(&cut, traj.get()), 1);
}

TEST_F(SecondMove, OneTransitionOfTheComponentInEachTimeStep) {
  auto* T = m.T1;
  auto* R = m.R1;
  const struct {
    const char* name;
    double firstTime, failureTime;
    bool roomMovesFirst;  // the room moves in the first step, not the thermostat
  } cases[] = {
      {"switched on, stuck on at the next time step", 10.0, 11.0, false},
      {"another component moved before it in the same time step", 10.0, 10.0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    traj = std::make_unique<Trajectory>(atoms.get());
    traj->setTimeCorr(0.0);
    if (c.roomMovesFirst) {
      step(c.firstTime, {R->room_t15});
      step(c.failureTime, {T->therm_t3}, true);
    } else {
      step(c.firstTime, {T->therm_t10});
      step(c.failureTime, {T->therm_t2}, true);
    }
    EXPECT_EQ(tirva_secondMoveInTimeStep(traj.get()), -1);
  }
  // The failure in place of the switch, in the switch's own step, and a
  // step of the same time after it in which the thermostat stays.
  traj = std::make_unique<Trajectory>(atoms.get());
  traj->setTimeCorr(0.0);
  step(10.0, {T->therm_t3}, true);
  step(10.0, {});
  EXPECT_EQ(tirva_secondMoveInTimeStep(traj.get()), -1);
  Trajectory cut(traj.get(), traj->getCurrentTime() + 1);
  cut.reduceTrajectory();
  EXPECT_EQ(tirva_secondMoveInTimeStep(&cut, traj.get()), -1);
}

// A failure that follows its component's move of the same time step is
// put in that move's place, from the mode the move left into the same
// failed mode, where the model has such a failure; otherwise the
// trajectory is left as it was.
TEST_F(SecondMove, AFailureAfterItsComponentsMoveTakesThatMovesPlace) {
  auto* T = m.T1;
  const struct {
    const char* name;
    double failureTime;
    Transition* failure;
    Transition* instead;  // null: left as it was
    Transition* stay;
  } cases[] = {
      {"switched on, then unknown in the same time step", 10.0, T->therm_t0, T->therm_t1, T->therm_t6},
      {"no failure from off into stuck on", 10.0, T->therm_t2, nullptr, nullptr},
      {"the failure at the next time step", 11.0, T->therm_t0, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    traj = std::make_unique<Trajectory>(atoms.get());
    traj->setTimeCorr(0.0);
    step(10.0, {T->therm_t10});
    step(c.failureTime, {c.failure}, true);
    const bool expected = c.instead != nullptr;
    EXPECT_EQ(tirva_failInPlaceOfMove(traj.get()), expected);
    ASSERT_EQ(traj->faultTrans->size(), 1u);
    const auto fault = *traj->faultTrans->begin();
    EXPECT_EQ(fault.first, expected ? 1 : 2);
    EXPECT_EQ(fault.second, expected ? c.instead : c.failure);
    if (!expected) {
      EXPECT_EQ(traj->getState(1)->getElt(T->therm_t10->to->getId())->label, "true");
      continue;
    }
    EXPECT_EQ(tirva_secondMoveInTimeStep(traj.get()), -1);
    for (int k = 1; k <= 2; ++k) {
      TrajEl* failed = traj->getState(k)->getElt(c.failure->to->getId());
      EXPECT_EQ(failed->label, "true");
      EXPECT_EQ(failed->prevTrans, k == 1 ? c.instead : c.stay);
      EXPECT_EQ(traj->getState(k)->getElt(T->therm_t10->to->getId())->label, "false");
    }
  }
  // A copy cut to start at the switch's step reads the mode left on its
  // source.
  traj = std::make_unique<Trajectory>(atoms.get());
  traj->setTimeCorr(0.0);
  step(10.0, {T->therm_t10});
  step(10.0, {T->therm_t0}, true);
  Trajectory cut(traj.get(), traj->getCurrentTime() + 1);
  cut.reduceTrajectory();
  ASSERT_EQ(cut.firstTime, 1);
  EXPECT_TRUE(tirva_failInPlaceOfMove(&cut, traj.get()));
  ASSERT_EQ(cut.faultTrans->size(), 1u);
  EXPECT_EQ(cut.faultTrans->begin()->first, 1);
  EXPECT_EQ(cut.faultTrans->begin()->second, T->therm_t1);
}

// The diagnosis search walks back from the detection: once it has settled
// a move of a component into a step, it takes no other move of that
// component into an earlier step of the same time (two command steps of
// one push, at a time step that holds several discrete steps, say).
TEST_F(SecondMove, AMoveSettledLaterInTheTimeStepBarsAnotherOfItsComponent) {
  auto* T = m.T1;
  auto* R = m.R1;
  const struct {
    const char* name;
    double laterTime;     // the time of the step in which the thermostat switches on
    Transition* asked;    // the move asked for into the step before it
    bool barred;
  } cases[] = {
      {"the thermostat's own failure, same time", 10.0, T->therm_t2, true},
      {"the thermostat's switch again, same time", 10.0, T->therm_t10, true},
      {"the room's move, same time", 10.0, R->room_t15, false},
      {"the thermostat staying stuck on, same time", 10.0, T->therm_t4, false},
      {"the thermostat's failure, the next time step", 11.0, T->therm_t2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    traj = std::make_unique<Trajectory>(atoms.get());
    traj->setTimeCorr(0.0);
    step(10.0, {});
    step(c.laterTime, {T->therm_t10});
    EXPECT_EQ(tirva_movesLaterInTimeStep(traj.get(), c.asked, 1), c.barred);
    // Nothing follows the last step.
    EXPECT_FALSE(tirva_movesLaterInTimeStep(traj.get(), c.asked, 2));
  }
}

}  // namespace
