// Trajectories: the window of `twd` States and what the dropped State hands
// on, copies, element searches across steps, step-to-time correspondence,
// rank, probabilities, cover and the listings.
#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "Comprt.h"
#include "State.h"
#include "TrajEl.h"
#include "Trajectory.h"
#include "capture.h"
#include "therm_fixture.h"

namespace {

using therm_fixture::ThermModel;

class ExampleTrajectory : public ::testing::Test {
 protected:
  ExampleTrajectory() {
    model.setInitialLabels();
    atoms.reset(model.activeAtoms());
  }
  ThermModel model;
  std::unique_ptr<cstr_hash_map<Atom*>> atoms;
};

TEST_F(ExampleTrajectory, InitialTrajectory) {
  int created = Trajectory::traj_created;
  int deleted = Trajectory::traj_del;
  {
    Trajectory traj(atoms.get());
    EXPECT_EQ(traj.states->size(), 1u);
    EXPECT_EQ(traj.getCurrentTime(), 0);
    EXPECT_EQ(traj.firstTime, 0);
    EXPECT_EQ(traj.consistTime, 0);
    EXPECT_EQ(traj.rank, 0.0);
    EXPECT_EQ(traj.proba, 0.0);
    EXPECT_EQ(traj.faultTrans, nullptr);
    EXPECT_EQ(*traj.timeCorr, (std::vector<std::pair<int, double>>{{0, 0.0}}));
    EXPECT_DOUBLE_EQ(traj.getLastState()->proba, 0.99);
    EXPECT_EQ(traj.getState(1), nullptr);
    EXPECT_EQ(traj.states->count(1), 0u);  // the look-up added nothing
  }
  EXPECT_EQ(Trajectory::traj_created - created, 1);
  EXPECT_EQ(Trajectory::traj_del - deleted, 1);
}

// Step 1 is a free copy without components; steps 2 to 7 copy their
// predecessor. Each State added beyond the window of 5 drops the oldest one,
// which first hands the room on to the new oldest State, then holds that
// State's true values for good.
TEST_F(ExampleTrajectory, WindowKeepsTheLastFiveStates) {
  ASSERT_EQ(Trajectory::twd, 5);
  Trajectory traj(atoms.get());
  std::string trace = captureStdout([&] {
    for (int t = 1; t <= 7; ++t) {
      traj.addState(t, new State(traj.getLastState(), t > 1));
      traj.setTimeCorr(t * 1.5);
    }
  });
  EXPECT_EQ(trace,
            "[addComp] --> timestep : 1 -- room\n"
            "[addComp] --> timestep : 2 -- room\n"
            "[addComp] --> timestep : 3 -- room\n");
  EXPECT_EQ(traj.states->size(), 5u);
  for (int t = 0; t <= 2; ++t) EXPECT_EQ(traj.getState(t), nullptr) << t;
  for (int t = 3; t <= 7; ++t) EXPECT_NE(traj.getState(t), nullptr) << t;
  EXPECT_EQ(traj.firstTime, 3);
  EXPECT_EQ(traj.getCurrentTime(), 7);
  EXPECT_EQ(traj.consistTime, 7);
  std::vector<std::pair<int, double>> corr = {{3, 4.5}, {4, 6.0}, {5, 7.5}, {6, 9.0}, {7, 10.5}};
  EXPECT_EQ(*traj.timeCorr, corr);

  State* oldest = traj.getState(3);
  EXPECT_TRUE(oldest->locked);
  struct Expect {
    const char* id;
    int lock;
  };
  const Expect locks[] = {
      {"thermostat.mode=off", 3}, {"thermostat.mode=on", 4}, {"thermostat.mode=unknown", 4},
      {"room.c1=c10", 3},         {"room.c1=c12", 4},        {"room.cmdin=none", 3},
      {"room.cmdin=close", 4},    {"room.mode=closed", 3},   {"room.mode=open", 4},
  };
  for (const Expect& e : locks) EXPECT_EQ(oldest->getElt(e.id)->lock, e.lock) << e.id;
  ASSERT_EQ(oldest->comps->size(), 1u);
  EXPECT_EQ(oldest->comps->find("room")->second, model.R1);
  EXPECT_EQ(oldest->getElt("room.mode=closed")->prevTrans, model.R1->room_t13);
  EXPECT_EQ(oldest->getElt("thermostat.mode=off")->prevTrans, nullptr);
  for (int t = 4; t <= 7; ++t) {
    EXPECT_EQ(traj.getState(t)->getElt("room.mode=closed")->lock, 2) << t;
    EXPECT_TRUE(traj.getState(t)->comps->empty()) << t;
  }
  EXPECT_EQ(traj.rank, 0.0);
}

TEST_F(ExampleTrajectory, WindowFollowsTwd) {
  int saved = Trajectory::twd;
  Trajectory::twd = 2;
  Trajectory traj(atoms.get());
  captureStdout([&] {
    for (int t = 1; t <= 4; ++t) traj.addCopyState(t, traj.getLastState(), true);
  });
  Trajectory::twd = saved;
  EXPECT_EQ(traj.states->size(), 2u);
  EXPECT_EQ(traj.firstTime, 3);
  EXPECT_EQ(traj.getCurrentTime(), 4);
  EXPECT_TRUE(traj.timeCorr->empty());
}

// With a span of time to keep, States past the window stay while the one
// after the oldest lies within the span of the latest time: two steps per
// time step keep the span's time steps, not the window's count; a step far
// on lets the window shrink back, the oldest kept still reaching the span.
TEST_F(ExampleTrajectory, WindowKeepsItsSpanOfTime) {
  const int savedWindow = Trajectory::twd;
  const double savedSpan = Trajectory::keepSpan;
  Trajectory::twd = 2;
  Trajectory::keepSpan = 3.0;
  Trajectory traj(atoms.get());
  // (first step, its time, States) after each step.
  std::vector<std::tuple<int, double, size_t>> kept;
  captureStdout([&] {
    for (int t = 1; t <= 14; ++t) {
      traj.addCopyState(t, traj.getLastState(), true);
      traj.setTimeCorr(t <= 12 ? (t + 1) / 2 : 20.0);
      kept.push_back(std::make_tuple(traj.firstTime, traj.getTimeCorr(traj.firstTime), traj.states->size()));
    }
  });
  Trajectory::twd = savedWindow;
  Trajectory::keepSpan = savedSpan;
  // At step 12 (time 6) the oldest kept is the last step at time 3.
  EXPECT_EQ(kept[11], std::make_tuple(6, 3.0, size_t{7}));
  // Step 13 at time 20 is added before its time is known; at step 14 the
  // steps of times 3 to 5 go, the one of time 6 stays.
  EXPECT_EQ(kept[12], std::make_tuple(6, 3.0, size_t{8}));
  EXPECT_EQ(kept[13], std::make_tuple(12, 6.0, size_t{3}));
  EXPECT_EQ(traj.getCurrentTime(), 14);
  for (int t = 12; t <= 14; ++t) EXPECT_NE(traj.getState(t), nullptr) << t;
}

TEST_F(ExampleTrajectory, ReplacingAStepWithAddStateAndAddCopyState) {
  Trajectory traj(atoms.get());
  State* first = new State(traj.getLastState(), true);
  traj.addState(1, first);
  int deleted = State::state_del;
  State* replacement = new State(first, false);
  traj.addState(1, replacement);
  EXPECT_EQ(traj.getCurrentTime(), 1);
  EXPECT_EQ(traj.consistTime, 1);
  EXPECT_EQ(traj.getState(1), replacement);
  EXPECT_EQ(State::state_del, deleted);  // the replaced State is the caller's
  first->clear();
  delete first;

  deleted = State::state_del;
  traj.addCopyState(1, traj.getState(0), true);
  EXPECT_EQ(State::state_del - deleted, 1);  // addCopyState deletes what it replaces
  EXPECT_NE(traj.getState(1), replacement);
  EXPECT_EQ(traj.getCurrentTime(), 1);

  traj.removeLastState();
  EXPECT_EQ(traj.getCurrentTime(), 0);
  EXPECT_EQ(traj.consistTime, 1);
  EXPECT_EQ(traj.getState(1), nullptr);
  traj.removeLastState();
  EXPECT_EQ(traj.states->size(), 0u);
  EXPECT_EQ(captureStdout([&] { traj.removeLastState(); }),
            "[removeLastState] --> no state at timestep -1 !\n");
}

TEST_F(ExampleTrajectory, StateRankCountsFailTransitionsOfElements) {
  auto* t = model.T1;
  Trajectory traj(atoms.get());
  State empty;
  EXPECT_EQ(traj.getStateRank(&empty), 0.0);
  State* s = new State(traj.getLastState(), true);
  s->setPrevTrans("thermostat.mode=stuck_on", t->therm_t2);
  s->setPrevTrans("thermostat.mode=on", t->therm_t2);
  s->setPrevTrans("thermostat.mode=off", t->therm_t7);
  EXPECT_EQ(traj.getStateRank(s), 2.0);
  traj.addState(1, s);
  EXPECT_EQ(traj.rank, 2.0);
  std::unique_ptr<std::vector<Transition*>> moves(traj.getStateTransitions(1));
  EXPECT_EQ(moves->size(), 4u);  // t2 twice, t7, and the room's t13
  std::unique_ptr<std::vector<Transition*>> none(traj.getStateTransitions(9));
  EXPECT_TRUE(none->empty());
  s->setUnknown();
  traj.addCopyState(2, s, true);
  EXPECT_EQ(traj.rank, 4.0);
  EXPECT_TRUE(traj.isUnknown());
  empty.clear();
}

// A trajectory is unknown when the discrete state it reached, its last
// State, is undetermined: marked unknown, or a mode at its "unknown" value.
// Such a State earlier in its course does not make it so.
TEST_F(ExampleTrajectory, UnknownWhenTheLastStateIsUnknown) {
  struct Case {
    const char* name;
    std::vector<bool> unknownSteps;  // steps 1, 2, ...: is the State unknown
    bool roomUnknown;                // the room's mode is "unknown" at the last step
    bool expected;
  } cases[] = {
      {"only the first State", {}, false, false},
      {"last State unknown", {false, true}, false, true},
      {"earlier State unknown, last known", {true, false}, false, false},
      {"every State unknown", {true, true}, false, true},
      {"a mode at its unknown value in the last State", {false, false}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trajectory traj(atoms.get());
    int t = 1;
    for (bool unknown : c.unknownSteps) {
      State* s = new State(traj.getLastState(), true);
      s->unknown = unknown;
      traj.addState(t++, s);
    }
    if (c.roomUnknown) {
      State* last = traj.getLastState();
      for (const char* id : {"room.mode=closed", "room.mode=open"}) {
        TrajEl* e = last->getElt(id);
        if (e != nullptr) e->label = "false";
      }
      TrajEl* unknownMode = last->getElt("room.mode=unknown");
      ASSERT_NE(unknownMode, nullptr);
      unknownMode->label = "true";
    }
    EXPECT_EQ(traj.isUnknown(), c.expected);
  }
}

TEST_F(ExampleTrajectory, CopiesBeforeAStep) {
  Trajectory o(atoms.get());
  for (int t = 1; t <= 3; ++t) {
    o.addCopyState(t, o.getLastState(), true);
    o.setTimeCorr(t);
  }
  o.rank = 1.0;
  o.proba = 0.3;
  o.faultTrans = new std::multimap<int, Transition*>{{2, model.T1->therm_t3}};
  o.getState(1)->getElt("room.mode=closed")->lock = 0;

  Trajectory all(&o, 4);
  EXPECT_EQ(all.states->size(), 4u);
  EXPECT_EQ(all.getCurrentTime(), 3);
  Trajectory part(&o, 2);
  EXPECT_EQ(part.states->size(), 2u);
  EXPECT_EQ(part.getCurrentTime(), 1);
  EXPECT_EQ(part.consistTime, 1);
  EXPECT_EQ(part.firstTime, 0);
  EXPECT_EQ(part.rank, 1.0);
  EXPECT_EQ(part.proba, 0.3);
  EXPECT_EQ(*part.faultTrans, *o.faultTrans);
  EXPECT_NE(part.faultTrans, o.faultTrans);
  EXPECT_EQ(*part.timeCorr, *o.timeCorr);
  EXPECT_NE(part.getState(1), o.getState(1));
  EXPECT_EQ(part.getState(1)->getElt("room.mode=closed")->lock, 0);
  EXPECT_TRUE(part.getState(1)->locked);
  // A step past the last State copies everything and stays on the last State.
  Trajectory beyond(&o, 10);
  EXPECT_EQ(beyond.getCurrentTime(), 3);
  EXPECT_NE(beyond.getLastState(), nullptr);
  Trajectory empty;
  Trajectory none(&empty, 1);  // from an empty trajectory: no fault map, no time pairs
  EXPECT_EQ(none.faultTrans, nullptr);
  EXPECT_EQ(none.timeCorr, nullptr);
}

// A copy that leaves out the States its caller replaces reads, once they
// are put in, as the whole copy does after the same replacements: the same
// steps in the same map order (steps 1 and 194 share a bucket), the same
// States and rank; it copies only the States that stay.
TEST_F(ExampleTrajectory, CopiesLeavingOutReplacedSteps) {
  Trajectory o(atoms.get());
  for (int t = 1; t <= 3; ++t) o.addCopyState(t, o.getLastState(), true);
  o.addState(194, new State(o.getState(2), true));
  o.currentTime = o.consistTime = 194;
  o.getState(194)->getElt("room.mode=closed")->lock = 0;
  State replacement(o.getState(0), false);
  replacement.getElt("room.mode=open")->proba = 0.125;
  auto listing = [](const Trajectory& t) {
    std::vector<int> steps;
    std::string text = captureStdout([&] {
      for (const auto& entry : *t.states) {
        steps.push_back(entry.first);
        t.showTrajectory(entry.first);
      }
    });
    return std::make_pair(steps, text);
  };
  const std::vector<std::vector<int>> cases = {{1, 194}, {194, 1}, {2, 2}, {3}, {0, 194}, {7}, {}};
  for (const std::vector<int>& replaced : cases) {
    SCOPED_TRACE(::testing::PrintToString(replaced));
    Trajectory whole(&o, 195);
    for (int t : replaced) whole.addCopyState(t, &replacement, true);
    const int created = State::state_created;
    std::unique_ptr<Trajectory> part;
    if (replaced.size() == 2)
      part.reset(new Trajectory(&o, 195, {replaced[0], replaced[1]}));
    else if (replaced.size() == 1)
      part.reset(new Trajectory(&o, 195, {replaced[0]}));
    else
      part.reset(new Trajectory(&o, 195, {}));
    int left = 0;
    for (const auto& entry : *o.states)
      left += std::find(replaced.begin(), replaced.end(), entry.first) != replaced.end() ? 1 : 0;
    EXPECT_EQ(State::state_created - created, static_cast<int>(o.states->size()) - left);
    for (int t : replaced) part->addCopyState(t, &replacement, true);
    EXPECT_EQ(listing(*part), listing(whole));
    EXPECT_EQ(part->rank, whole.rank);
    EXPECT_EQ(part->getCurrentTime(), whole.getCurrentTime());
    EXPECT_EQ(part->consistTime, whole.consistTime);
  }
  replacement.clear();
}

// A step opened inside the trajectory moves every later step one on, with
// the step numbers it carries, and reads as the step before it; one opened
// after the last step is empty; the window still holds twd States.
TEST_F(ExampleTrajectory, OpeningAStep) {
  ASSERT_EQ(Trajectory::twd, 5);
  Trajectory traj(atoms.get());
  captureStdout([&] {
    for (int t = 1; t <= 3; ++t) {
      traj.addCopyState(t, traj.getLastState(), true);
      traj.setTimeCorr(t);
    }
  });
  traj.faultTrans = new std::multimap<int, Transition*>{{1, model.T1->therm_t3}, {2, model.T1->therm_t3}};
  State* second = traj.getState(2);
  TrajEl* moved = second->getElt("room.mode=closed");
  moved->step = 2;
  moved->transStart = 1;
  TrajEl* older = traj.getState(3)->getElt("room.mode=closed");
  older->transStart = 0;
  traj.getState(1)->getElt("room.mode=closed")->label = "unknown";

  captureStdout([&] { traj.openStep(1, 1.5); });
  EXPECT_EQ(traj.getCurrentTime(), 4);
  EXPECT_EQ(traj.consistTime, 4);
  EXPECT_EQ(traj.getState(3), second);
  EXPECT_EQ(moved->step, 3);
  EXPECT_EQ(moved->transStart, 2);  // it now leaves the opened step
  EXPECT_EQ(older->transStart, 0);
  EXPECT_EQ(*traj.faultTrans,
            (std::multimap<int, Transition*>{{1, model.T1->therm_t3}, {3, model.T1->therm_t3}}));
  std::vector<std::pair<int, double>> corr = {{0, 0.0}, {1, 1.0}, {2, 1.5}, {3, 2.0}, {4, 3.0}};
  EXPECT_EQ(*traj.timeCorr, corr);
  State* opened = traj.getState(2);
  ASSERT_NE(opened, nullptr);
  ASSERT_NE(opened->getElt("room.mode=closed"), nullptr);
  EXPECT_EQ(opened->getElt("room.mode=closed")->label, "unknown");
  EXPECT_EQ(opened->comps->size(), traj.getState(1)->comps->size());
  EXPECT_EQ(traj.rank, 0.0);

  captureStdout([&] { traj.openStep(4, 3.5); });
  EXPECT_EQ(traj.getCurrentTime(), 5);
  EXPECT_TRUE(traj.getLastState()->elts->empty());
  EXPECT_EQ(traj.getTimeCorr(5), 3.5);
  EXPECT_EQ(traj.states->size(), 5u);
  EXPECT_EQ(traj.firstTime, 1);
  EXPECT_EQ(traj.getState(0), nullptr);
}

TEST_F(ExampleTrajectory, ElementSearchesAcrossSteps) {
  Trajectory traj(atoms.get());
  State* one = new State();
  State* two = new State(traj.getLastState(), true);
  traj.addState(1, one);
  traj.addState(2, two);
  TrajEl* at0 = traj.getState(0)->getElt("room.mode=open");
  TrajEl* at2 = two->getElt("room.mode=open");
  int step = -1;
  EXPECT_EQ(traj.getElt(1, "room.mode=open"), nullptr);
  EXPECT_EQ(traj.getElt("room.mode=open"), at2);
  EXPECT_EQ(traj.getElt("room.mode=open", -1), at0);  // step 1 lacks it
  EXPECT_EQ(traj.getElt("room.mode=open", 2, -1), at0);
  EXPECT_EQ(traj.getElt("room.mode=open", 1, 0, step), at0);
  EXPECT_EQ(step, 0);
  EXPECT_EQ(captureStdout([&] { EXPECT_EQ(traj.getElt(0, "room.mode=none"), nullptr); }), "");
  EXPECT_EQ(captureStdout([&] { EXPECT_EQ(traj.getElt("room.mode=none"), nullptr); }),
            "Error: atom not found... room.mode=none\n");
  EXPECT_EQ(captureStdout([&] { EXPECT_EQ(traj.getElt("room.mode=open", 0, -1), nullptr); }),
            "Error: atom not found... room.mode=open\n");
  EXPECT_EQ(traj.getLastNonEmptyState(), two);
  traj.removeLastState();
  EXPECT_EQ(traj.getLastNonEmptyState(), traj.getState(0));

  // getNext: the first later step where the variable's component is present.
  traj.addCopyState(2, traj.getState(0), false);
  EXPECT_EQ(traj.getNext(model.R1->room_mode, 0), 2);
  EXPECT_EQ(traj.getNext(model.R1->room_mode, 2), 0);
  EXPECT_EQ(traj.getNext(nullptr, 0), 0);
}

TEST_F(ExampleTrajectory, TimeCorrespondence) {
  Trajectory traj(atoms.get());
  traj.addCopyState(1, traj.getLastState(), true);
  traj.setTimeCorr(0.5);
  traj.setTimeCorr(0.75);
  EXPECT_EQ(traj.getTimeCorr(1), 0.5);  // the first pair of the step
  EXPECT_EQ(traj.getTimeCorr(0), 0.0);
  EXPECT_EQ(traj.getTimeCorr(2), 9999.0);
  EXPECT_EQ(traj.getDiscTimeCorr(0.75), 1);
  EXPECT_EQ(traj.getDiscTimeCorr(0.7500001), 9999);
  Trajectory bare;
  EXPECT_EQ(bare.getTimeCorr(0), 9999.0);
  EXPECT_EQ(bare.getDiscTimeCorr(0.0), 9999);
}

TEST_F(ExampleTrajectory, ComponentsAndElementsMovedBetweenStates) {
  auto* r = model.R1;
  Trajectory traj(atoms.get());
  TrajEl* closed0 = traj.getState(0)->getElt("room.mode=closed");
  TrajEl* open0 = traj.getState(0)->getElt("room.mode=open");
  closed0->dependents->push_back(open0);
  closed0->dependents->push_back(traj.getState(0)->getElt("thermostat.mode=off"));
  closed0->lock = 0;
  State* s = new State();
  traj.addState(1, s);
  std::string out = captureStdout([&] { traj.addComp(r, s, 1, true, true); });
  EXPECT_EQ(out, "[addComp] --> timestep : 1 -- room (locked)\n");
  EXPECT_EQ(s->elts->size(), 9u);
  TrajEl* closed1 = s->getElt("room.mode=closed");
  EXPECT_EQ(closed1->lock, 0);
  EXPECT_EQ(closed1->prevTrans, r->room_t13);
  EXPECT_EQ(closed0->nextTrans->count(13), 1u);
  EXPECT_EQ(s->getElt("room.mode=open")->prevTrans, nullptr);
  // Only dependents of the same component are linked among the copies.
  EXPECT_EQ(*closed1->dependents, TrajEl::Dependents{s->getElt("room.mode=open")});
  EXPECT_EQ(s->comps->find("room")->second, r);

  traj.removeComp(r, 1);
  EXPECT_TRUE(s->elts->empty());
  EXPECT_TRUE(s->comps->empty());

  traj.insertElt(closed0, 0, 1, true);
  EXPECT_EQ(s->elts->size(), 3u);  // the element and its two dependents
  EXPECT_EQ(s->getElt("room.mode=closed")->prevTrans, r->room_t13);
  EXPECT_EQ(s->getElt("room.mode=closed")->lock, 2);
  EXPECT_EQ(s->getElt("thermostat.mode=off")->prevTrans, model.T1->therm_t7);
  EXPECT_EQ(s->getElt("room.mode=open")->prevTrans, nullptr);
  EXPECT_EQ(captureStdout([&] { traj.insertElt(closed0, 0, 5, false); }),
            "[insertElt] --> no state at timestep 5 !\n");
}

TEST_F(ExampleTrajectory, ProbabilitiesFromTheFirstLockedState) {
  Trajectory traj(atoms.get());
  for (int t = 1; t <= 3; ++t) traj.addCopyState(t, traj.getLastState(), false);
  traj.getState(1)->setPrevTrans("room.mode=closed", model.R1->room_t13);
  traj.getState(2)->setPrevTrans("room.mode=closed", model.R1->room_t13);
  traj.getState(2)->obsCond = 0.5;
  traj.getState(0)->locked = false;
  traj.updateStatesProb();  // nothing locked: nothing changes
  EXPECT_EQ(traj.getState(1)->proba, 0.0);

  traj.getState(0)->proba = 0.8;
  traj.computeStateProb(0);  // the oldest kept step never changes
  EXPECT_EQ(traj.getState(0)->proba, 0.8);
  traj.getState(1)->proba = 0.4;
  traj.getState(2)->locked = true;
  traj.updateStatesProb();  // from the locked step 2 on; step 1 is kept
  EXPECT_EQ(traj.getState(1)->proba, 0.4);
  EXPECT_DOUBLE_EQ(traj.getState(2)->proba, 0.5 * 0.99 * 0.4);
  traj.getState(0)->locked = true;
  traj.updateStatesProb();
  EXPECT_DOUBLE_EQ(traj.getState(1)->proba, 0.8 * 0.99);
  EXPECT_DOUBLE_EQ(traj.getState(2)->proba, 0.5 * 0.99 * 0.8 * 0.99);
  EXPECT_DOUBLE_EQ(traj.getState(3)->proba, 0.5 * 0.99 * 0.8 * 0.99);  // no previous transition
  traj.getState(3)->prevTransProb = 7.0;
  traj.computePrevTransSetProb(3);
  EXPECT_EQ(traj.getState(3)->prevTransProb, 1.0);
}

TEST_F(ExampleTrajectory, Cover) {
  auto* t = model.T1;
  auto* r = model.R1;
  Trajectory traj(atoms.get());
  for (int k = 1; k <= 2; ++k) traj.addCopyState(k, traj.getLastState(), true);
  State* a = traj.getState(0);
  State* b = traj.getState(1);
  (*b->postProbs)[13] = 0.5;
  (*b->postProbs)[10] = 0.25;
  (*b->postProbs)[15] = 0.2;
  traj.updateCover(b, r->room_t15);  // 0.2 × guard of b's previous t13 (0.5)
  EXPECT_DOUBLE_EQ(b->cover, 0.1);

  b->cover = 0.0;
  a->getElt("thermostat.mode=off")->addToNextTrans(t->therm_t10);
  a->getElt("room.c1=c10")->addToNextTrans(t->therm_t10);  // once only
  a->getElt("room.mode=closed")->addToNextTrans(r->room_t13);
  // Both mode variables are next present at step 1.
  traj.updateCover(a, b, 0, 1, r->room_t15);
  EXPECT_DOUBLE_EQ(b->cover, 0.2 * 0.25 * 0.5);
  // Nothing is next present at step 2 after step 0.
  b->cover = 0.0;
  traj.updateCover(a, b, 0, 2, r->room_t15);
  EXPECT_DOUBLE_EQ(b->cover, 0.2);
}

// A taken transition without mode variable (its guard has no positive
// "Mode" literal) is simply never next present.
TEST_F(ExampleTrajectory, CoverWithATransitionWithoutModeVariable) {
  auto* r = model.R1;
  auto* guard = new StateFormula(r->room_c1_c10);
  Transition odd(guard, new StateFormula(r->room_c1_c11), "Nominal", 0.5);
  odd.trans_id = 20;
  ASSERT_EQ(odd.modeVar, nullptr);
  Trajectory traj(atoms.get());
  traj.addCopyState(1, traj.getLastState(), true);
  State* b = traj.getState(1);
  (*b->postProbs)[20] = 0.3;
  (*b->postProbs)[15] = 0.2;
  traj.getState(0)->getElt("room.c1=c10")->addToNextTrans(&odd);
  traj.updateCover(traj.getState(0), b, 0, 0, r->room_t15);
  EXPECT_DOUBLE_EQ(b->cover, 0.2 * 0.3);  // getNext of no variable is 0
}

TEST_F(ExampleTrajectory, Listings) {
  auto* r = model.R1;
  Trajectory traj;
  State* s = new State();
  s->cover = 0.5;
  TrajEl e(r->room_mode_closed, r->room_t13, nullptr, "true");
  s->addElt(&e, true);
  traj.addState(0, s);
  traj.rank = 1;
  traj.proba = 0.25;
  EXPECT_EQ(captureStdout([&] { traj.showTrajectory(0); }),
            "******** trajectory->timestep 0 *********\n"
            "proba : 0\ncover : 0.5\nroom.mode=closed --true (0)  -- 2\n");
  std::string full = captureStdout([&] { traj.showTrajectoryFull(0); });
  EXPECT_EQ(full.rfind("******** trajectory->timestep 0 *********\n--- Atom n\xB0# ---\n", 0), 0u);
  EXPECT_EQ(captureStdout([&] { traj.showTrajectoryLight(); }),
            captureStdout([&] { traj.showTrajectory(0); }));
  EXPECT_EQ(captureStdout([&] { traj.showTrajectoryTransitions(); }),
            ">>>>>>>>>>> viewing Trajectory (1)<<<<<<<<<<<\n"
            "current time: 0\n"
            "proba : 0.25\n"
            "************** timestep 0 (cover : 0.5) **************\n"
            "Nominal (0.99) (idle) : (room.mode=closed  ) =>O  and (room.mode=closed  ) -- 13\n"
            "\n");
  // Every step's transitions in turn, each line as it reads now: a field
  // changed since the last listing shows.
  State* s1 = new State();
  s1->cover = 0.125;
  TrajEl moved(r->room_mode_open, r->room_t15, nullptr, "true");
  TrajEl unmoved(r->room_mode_closed, nullptr, nullptr, "false");
  s1->addElt(&moved, true);
  s1->addElt(&unmoved, true);
  traj.addState(1, s1);
  traj.currentTime = 1;
  r->room_t13->proba = 0.5;
  EXPECT_EQ(captureStdout([&] { traj.showTrajectoryTransitions(); }),
            ">>>>>>>>>>> viewing Trajectory (1)<<<<<<<<<<<\n"
            "current time: 1\n"
            "proba : 0.25\n"
            "************** timestep 0 (cover : 0.5) **************\n"
            "Nominal (0.5) (idle) : (room.mode=closed  ) =>O  and (room.mode=closed  ) -- 13\n"
            "************** timestep 1 (cover : 0.125) **************\n"
            "Nominal (0.99) : (room.mode=closed and room.cmdin=open and ) =>O  and (room.mode=open  ) -- 15\n"
            "\n");
}

}  // namespace
