// Next-state prediction: commands fire their transitions, targets build the
// next State, commands and later targets are scheduled, continuous events
// are locked and asserted, and the hybrid step of one trajectory. On the
// example model and on small hand-made models.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scheduler_support.h"
#include "tirva_bridge.h"

namespace {

using sched_test::HandModel;
using sched_test::labels;

size_t occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A record with the example's 14 conditions; it releases the bridge
// containers the prediction filled.
struct Record {
  Record() : conds(14) {
    for (s_Condition& c : conds) pointers.push_back(&c);
    rt.ncondi = 14;
    rt.condi = pointers.data();
    rt.dts = -1.0;
  }
  ~Record() {
    delete rt.bridgeEvents;
    delete rt.bridgeConds;
    delete rt.bridgeTransitions;
  }
  std::multimap<std::string, bool> conds_() const {
    std::multimap<std::string, bool> out;
    if (rt.bridgeConds != nullptr)
      for (const auto& e : *rt.bridgeConds) out.insert(std::make_pair(e.second->id, e.first));
    return out;
  }
  s_runtime rt{};
  std::vector<s_Condition> conds;
  std::vector<s_Condition*> pointers;
};

class Prediction : public ::testing::Test {
 protected:
  void SetUp() override {
    sched_test::forgetModel();
    discretemdl = false;
    Scheduler::simTime = 0.0;  // a hybrid run dates scheduled commands from it
    s.runtime = nullptr;
  }
  void TearDown() override {
    delete traj;
    sched_test::forgetModel();
    discretemdl = false;
  }
  // Registers the model and starts the trajectory at step 0.
  void start() { traj = sched_test::firstTrajectory(); }
  std::string predict(std::vector<Atom*> commands) {
    TransitionProgress progress;
    std::string out = captureStdout([&] {
      captureStderr([&] { s.constructNextNominalStateLarge(traj, &commands, &progress); });
    });
    for (auto& e : progress) delete e.second;
    return out;
  }
  TrajEl* el(int step, const char* id) { return traj->getElt(step, id); }
  std::string label(int step, const char* id) {
    TrajEl* e = el(step, id);
    return e != nullptr ? e->label : "(none)";
  }

  Scheduler& s = sched_test::scheduler();
  Trajectory* traj = nullptr;
};

class ExamplePrediction : public Prediction {
 protected:
  void SetUp() override {
    Prediction::SetUp();
    sched_test::registerExample(m);
    start();
  }
  Atom* atom(const char* id) { return s.getAtom(id); }
  therm_fixture::ThermModel m;
};

TEST_F(ExamplePrediction, CommandFiresItsNominalTransition) {
  Scheduler::simTime = 2.5;
  State* before = traj->getState(0);
  std::string out = predict({atom("room.cmdin=open")});

  ASSERT_EQ(traj->currentTime, 1);
  EXPECT_EQ(traj->firstTime, 0);
  EXPECT_EQ(traj->rank, 0.0);
  EXPECT_EQ(traj->getTimeCorr(1), 2.5);
  EXPECT_EQ(label(1, "room.mode=open"), "true");
  EXPECT_EQ(label(1, "room.mode=closed"), "false");
  EXPECT_EQ(el(1, "room.mode=open")->prevTrans, m.R1->room_t15);
  EXPECT_EQ(el(1, "room.mode=open")->transStart, 0);
  State* s1 = traj->getState(1);
  EXPECT_EQ(s1->comps->size(), 1u);  // only the component the targets needed
  EXPECT_EQ(occurrences(out, "room.mode=closed --------> room.mode=open\n"), 1u);

  // The command, asserted on step 0, is held there for good.
  State* s0 = traj->getState(0);
  EXPECT_NE(s0, before);  // the reasoner's solution replaced the old State
  EXPECT_TRUE(s0->locked);
  EXPECT_EQ(label(0, "room.cmdin=open"), "true");
  EXPECT_EQ(label(0, "room.cmdin=none"), "false");
  EXPECT_EQ(el(0, "room.cmdin=open")->lock, 3);
  EXPECT_EQ(el(0, "room.cmdin=none")->lock, 4);
  EXPECT_EQ(el(0, "room.cmdin=close")->lock, 4);
  // The guard's elements record the transition taken from them.
  for (const char* id : {"room.cmdin=open", "room.mode=closed"})
    EXPECT_EQ(el(0, id)->nextTrans->count(m.R1->room_t15->trans_id), 1u) << id;
  EXPECT_EQ((*DataManager::states_cover)[1], 0.0);
}

TEST_F(ExamplePrediction, HybridStepReportsToTheRecordUnlessDiscreteOnly) {
  MapFunc map;
  m.R1->room_t15->mf = new std::vector<MapFunc*>(1, &map);
  struct Case {
    bool discreteOnly;
    std::multimap<std::string, bool> conds;
    size_t transitions;
  };
  const std::vector<Case> cases = {
      {false, {{"room.mode=closed", false}, {"room.mode=open", true}}, 1},
      {true, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.discreteOnly);
    delete traj;
    start();
    Record record;
    s.runtime = &record.rt;
    discretemdl = c.discreteOnly;
    predict({atom("room.cmdin=open")});
    EXPECT_EQ(record.conds_(), c.conds);
    size_t n = record.rt.bridgeTransitions != nullptr ? record.rt.bridgeTransitions->size() : 0;
    EXPECT_EQ(n, c.transitions);
    s.runtime = nullptr;
  }
  m.R1->room_t15->mf->clear();
}

TEST_F(ExamplePrediction, CommandsWithoutConsistentStateLeaveTheTrajectoryAsItWas) {
  State* before = traj->getState(0);
  std::map<std::string, std::string> old = labels(before);
  TransitionProgress progress;
  std::vector<Atom*> commands = {atom("room.cmdin=open"), atom("room.cmdin=close")};
  std::string err;
  captureStdout([&] {
    err = captureStderr([&] { s.constructNextNominalStateLarge(traj, &commands, &progress); });
  });
  EXPECT_NE(err.find("Error update the current state: no valid state found.\n"), std::string::npos);
  EXPECT_EQ(traj->currentTime, 0);
  EXPECT_EQ(traj->getState(0), before);
  EXPECT_EQ(labels(before), old);
  EXPECT_EQ(el(0, "room.cmdin=open")->lock, 2);
}

// Continuous events: a true one holds its element and its siblings for
// good and marks the State locked; a false one holds only its element.
TEST_F(ExamplePrediction, ContinuousEventsAreLockedAndAsserted) {
  struct Case {
    const char* name;
    std::vector<std::pair<bool, const char*>> events;
    std::map<std::string, int> locks;
    std::map<std::string, std::string> labels;
    bool locked;
    std::vector<std::string> pending;
  };
  const std::vector<Case> cases = {
      {"false event",
       {{false, "room.c1=c11"}},
       {{"room.c1=c11", 4}, {"room.c1=c10", 2}, {"room.c1=c12", 2}},
       {{"room.c1=c11", "false"}, {"room.c1=c10", "true"}},
       false,
       {}},
      {"true event",
       {{true, "room.c1=c12"}},
       {{"room.c1=c12", 3}, {"room.c1=c10", 4}, {"room.c1=c11", 4}},
       {{"room.c1=c12", "true"}, {"room.c1=c10", "false"}},
       true,
       {"room.c1=c12"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    delete traj;
    start();
    traj->getState(0)->locked = false;
    s.pendingCommands->clear();
    for (const auto& e : c.events) s.contEvents->insert(std::make_pair(e.first, atom(e.second)));
    captureStdout([&] { s.addContEvents(traj); });
    EXPECT_TRUE(s.contEvents->empty());
    EXPECT_EQ(traj->currentTime, 0);
    for (const auto& l : c.locks) EXPECT_EQ(el(0, l.first.c_str())->lock, l.second) << l.first;
    for (const auto& l : c.labels) EXPECT_EQ(label(0, l.first.c_str()), l.second) << l.first;
    EXPECT_EQ(traj->getState(0)->locked, c.locked);
    EXPECT_EQ(sched_test::ids(s.pendingCommands), c.pending);
  }
}

TEST_F(ExamplePrediction, ContinuousEventsWithoutConsistentStateEndTheProgram) {
  s.contEvents->insert(std::make_pair(true, atom("room.c1=c12")));
  s.contEvents->insert(std::make_pair(true, atom("room.c1=c10")));
  EXPECT_EXIT(
      {
        captureStdout([&] { s.addContEvents(traj); });
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "Error adding continuous events: no valid state found.");
}

TEST_F(ExamplePrediction, SyncOpensAStepAfterALockedState) {
  Scheduler::simTime = 4.0;
  State* s0 = traj->getState(0);
  s0->locked = false;
  EXPECT_EQ(s.syncPreviousState(traj), 0);
  EXPECT_EQ(traj->currentTime, 0);
  s0->locked = true;
  EXPECT_EQ(s.syncPreviousState(traj), 1);
  EXPECT_EQ(traj->currentTime, 1);
  EXPECT_TRUE(traj->getState(1)->elts->empty());
  EXPECT_EQ(traj->getTimeCorr(1), 4.0);
  EXPECT_EQ(s.syncPreviousState(traj), 0);  // an empty State opens nothing
  EXPECT_EQ(traj->currentTime, 1);
}

// The hybrid step of one trajectory at one time.
TEST_F(ExamplePrediction, CycleAppliesCommandEventsOfItsTimeAndPendingCommands) {
  Record record;
  auto cycle = [&](double time) {
    std::string err;
    captureStdout([&] { err = captureStderr([&] { s.doCycle(traj, &record.rt, 1, time); }); });
    return err;
  };
  record.rt.ts = 1.0;
  s.events->insert(std::make_pair(1.6, new scenarEvent(true, new std::vector<Atom*>{
                                                                 atom("room.cmdin=open")})));
  s.events->insert(std::make_pair(
      3.0, new scenarEvent(false, new std::vector<Atom*>{atom("room.mode=closed")})));

  // Nothing since the previous cycle, nothing pending: no prediction, the
  // step is noted.
  EXPECT_EQ(cycle(4.0), "");
  EXPECT_EQ(traj->currentTime, 0);
  EXPECT_EQ(record.rt.dts, 0.0);
  // An observation event holds the pending commands back.
  s.pendingCommands->push_back(atom("thermostat.mode=on"));
  cycle(3.0);
  EXPECT_EQ(traj->currentTime, 0);
  EXPECT_EQ(s.pendingCommands->size(), 1u);
  s.pendingCommands->clear();

  // The command event dated since the previous cycle (1.6, between 1 and
  // 2): step 0 is locked, so a new step opens for the commands, and the
  // transition fires into the step after.
  std::string err = cycle(2.0);
  EXPECT_EQ(err, "room.cmdin=open\n");
  EXPECT_EQ(traj->currentTime, 2);
  EXPECT_EQ(label(2, "room.mode=open"), "true");
  EXPECT_EQ(label(1, "room.cmdin=open"), "true");
  EXPECT_EQ(traj->getTimeCorr(2), 2.0);
  EXPECT_EQ(record.rt.dts, 2.0);
  EXPECT_EQ(record.conds_(),
            (std::multimap<std::string, bool>{{"room.mode=closed", false}, {"room.mode=open", true}}));
  ASSERT_EQ(s.events->count(1.6), 1u);
  EXPECT_EQ(sched_test::ids(s.events->find(1.6)->second->atoms),
            std::vector<std::string>{"room.cmdin=open"});  // the event is not changed

  // Pending commands alone make a command step, and are used up.
  s.pendingCommands->push_back(atom("room.cmdin=close"));
  err = cycle(5.0);
  EXPECT_EQ(err, "room.cmdin=close\n");
  EXPECT_TRUE(s.pendingCommands->empty());
  EXPECT_EQ(label(traj->currentTime, "room.mode=closed"), "true");
  EXPECT_EQ(record.rt.dts, traj->currentTime);
}

TEST_F(ExamplePrediction, CycleAssertsConditionEventsFirst) {
  Record record;
  traj->getState(0)->locked = false;
  s.contEvents->insert(std::make_pair(true, atom("room.c1=c12")));
  captureStdout([&] { captureStderr([&] { s.doCycle(traj, &record.rt, 1, 1.0); }); });
  // c12 guards thermostat transitions: it becomes a command of the same
  // cycle. The true event locked step 0, so the commands open step 1; no
  // thermostat transition holds while the thermostat is off.
  EXPECT_TRUE(s.contEvents->empty());
  EXPECT_TRUE(s.pendingCommands->empty());
  EXPECT_EQ(label(0, "room.c1=c12"), "true");
  EXPECT_EQ(el(0, "room.c1=c12")->lock, 3);
  EXPECT_TRUE(traj->getState(0)->locked);
  EXPECT_EQ(traj->currentTime, 1);
  EXPECT_EQ(label(1, "room.c1=c12"), "true");
  EXPECT_EQ(label(1, "thermostat.mode=off"), "(none)");
}

// Hand-made valve: a command, a mode, and transitions of each kind that the
// command reaches with their guards holding.
class Valve : public Prediction {
 protected:
  Valve() : v("valve") {
    cmd = v.variable("cmd", "Command", {"none", "open"});
    mode = v.variable("mode", "Mode", {"closed", "open", "stuck"});
  }
  HandModel v;
  std::vector<Atom*> cmd, mode;
};

TEST_F(Valve, FailAndIdleTransitionsNeverFire) {
  Transition* nominal = v.transition({cmd[1], mode[0]}, {mode[1]}, "Nominal", 0.9);
  Transition* fail = v.transition({cmd[1], mode[0]}, {mode[2]}, "Fail", 0.1);
  Transition* idle = v.transition({cmd[1], mode[0]}, {mode[0]}, "Nominal", 0.5, true);
  sched_test::setUpQuietly(v);
  start();
  std::string out = predict({cmd[1]});
  ASSERT_EQ(traj->currentTime, 1);
  EXPECT_EQ(label(1, "valve.mode=open"), "true");
  EXPECT_EQ(label(1, "valve.mode=stuck"), "false");
  EXPECT_EQ(el(1, "valve.mode=open")->prevTrans, nominal);
  // Reached from the command and from the changed command element: tested
  // and fired once.
  EXPECT_EQ(occurrences(out, "valve.mode=closed --------> valve.mode=open\n"), 1u);
  for (Transition* t : {fail, idle}) EXPECT_EQ(el(0, "valve.cmd=open")->nextTrans->count(t->trans_id), 0u);
}

// A mode that a Fail transition also enters is a nominal target like any
// other: the commanded transition fires, costs no failure, and the mode
// stays a failure for the diagnosis, whichever transition was made first.
TEST_F(Valve, ANominalTransitionEntersAModeThatAFailureAlsoEnters) {
  for (int k = 0; k < 4; ++k) {
    const bool failFirst = k < 2, numbered = k % 2 == 1;
    SCOPED_TRACE(std::string(failFirst ? "Fail transition first" : "nominal transition first") +
                 (numbered ? ", numbered target" : ""));
    delete traj;
    traj = nullptr;
    sched_test::HandModel w("valve");
    std::vector<Atom*> c = w.variable("cmd", "Command", {"none", "open"});
    std::vector<Atom*> m = w.variable("mode", "Mode", {"closed", "open", "stuck"});
    if (failFirst) w.transition({m[0]}, {m[2]}, "Fail", 0.1);
    Transition* nominal = numbered ? w.numbered({c[1], m[0]}, {{1, m[2]}}, "Nominal", 0.9)
                                   : w.transition({c[1], m[0]}, {m[2]}, "Nominal", 0.9);
    if (!failFirst) w.transition({m[0]}, {m[2]}, "Fail", 0.1);
    sched_test::setUpQuietly(w);
    start();
    predict({c[1]});
    ASSERT_EQ(traj->currentTime, 1);
    EXPECT_EQ(label(1, "valve.mode=stuck"), "true");
    EXPECT_EQ(el(1, "valve.mode=stuck")->prevTrans, nominal);
    EXPECT_EQ(traj->rank, 0.0);
    EXPECT_TRUE(m[2]->fault);
    delete traj;
    traj = nullptr;
    sched_test::forgetModel();
  }
}

TEST_F(Valve, AStepInWhichNothingFiresLeavesTheTrajectoryAsItWas) {
  v.transition({cmd[1], mode[0]}, {mode[2]}, "Fail", 0.1);
  v.transition({cmd[1], mode[0]}, {mode[0]}, "Nominal", 0.5, true);
  sched_test::setUpQuietly(v);
  start();
  // A full window: a step added and removed again would drop the oldest.
  for (int k = 1; k < Trajectory::twd; ++k) traj->addCopyState(k, traj->getState(0), true);
  size_t pairs = traj->timeCorr->size();
  predict({cmd[1]});
  EXPECT_EQ(traj->currentTime, Trajectory::twd - 1);
  EXPECT_EQ(traj->firstTime, 0);
  EXPECT_EQ(traj->states->size(), static_cast<size_t>(Trajectory::twd));
  EXPECT_EQ(traj->timeCorr->size(), pairs);
}

TEST_F(Valve, CommandTargetsAreScheduledForTheNextStep) {
  std::vector<Atom*> out = v.variable("out", "Command", {"none", "on"});
  v.transition({cmd[1], mode[0]}, {mode[1], out[1]}, "Nominal", 0.9);
  sched_test::setUpQuietly(v);
  start();
  predict({cmd[1]});
  ASSERT_EQ(traj->currentTime, 1);
  EXPECT_EQ(label(1, "valve.mode=open"), "true");
  EXPECT_EQ(label(1, "valve.out=on"), "false");  // scheduled, not asserted
  ASSERT_EQ(s.events->size(), 1u);
  EXPECT_EQ(s.events->begin()->first, 1.0);
  EXPECT_TRUE(s.events->begin()->second->isCommand);
  EXPECT_EQ(sched_test::ids(s.events->begin()->second->atoms), std::vector<std::string>{"valve.out=on"});
}

// A target due k steps after the firing is scheduled at step t + k of a
// discrete-only run, and k cycles on (the cycle's time + k ts) in a hybrid
// run, whatever the trajectory's discrete step.
TEST_F(Valve, ScheduledTargetsAreDatedByStepsOrByCycles) {
  std::vector<Atom*> out = v.variable("out", "Command", {"none", "on"});
  std::vector<Atom*> level = v.variable("level", "Cond", {"low", "high"});
  v.transition({cmd[1], mode[0]}, {mode[1], out[1]}, "Nominal", 0.9);
  v.numbered({level[1], mode[0]}, {{1, mode[1]}, {3, mode[2]}}, "Nominal", 0.9);
  sched_test::setUpQuietly(v);
  struct Case {
    bool discrete;
    double time, ts;
    bool numbered;  // the level's transition, whose target is 3 steps on
    double key;
  } cases[] = {
      {false, 3.0, 0.5, false, 3.5}, {false, 4.0, 2.0, false, 6.0}, {false, 0.3, 0.1, false, 0.4},
      {true, 3.0, 0.5, false, 1.0},  {false, 3.0, 0.5, true, 4.5},  {true, 3.0, 0.5, true, 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.time) + " " + std::to_string(c.ts) + (c.discrete ? " discrete" : ""));
    delete traj;
    start();
    s.raz();
    Record record;
    record.rt.ts = c.ts;
    s.runtime = &record.rt;
    discretemdl = c.discrete;
    Scheduler::simTime = c.time;
    predict({c.numbered ? level[1] : cmd[1]});
    s.runtime = nullptr;
    ASSERT_EQ(s.events->size(), 1u);
    EXPECT_EQ(s.events->begin()->first, c.key);
    EXPECT_EQ(sched_test::ids(s.events->begin()->second->atoms),
              std::vector<std::string>{c.numbered ? "valve.mode=stuck" : "valve.out=on"});
  }
}

TEST_F(Valve, NumberedTargetsAreAssertedWhenDueAndScheduledOtherwise) {
  std::vector<Atom*> level = v.variable("level", "Cond", {"low", "high"});
  Transition* slow = v.numbered({level[1], mode[0]}, {{1, mode[1]}, {3, mode[2]}}, "Nominal", 0.9);
  sched_test::setUpQuietly(v);
  start();
  TransitionProgress progress;
  std::vector<Atom*> commands = {level[1]};
  std::string out = captureStdout([&] {
    captureStderr([&] { s.constructNextNominalStateLarge(traj, &commands, &progress); });
  });
  ASSERT_EQ(traj->currentTime, 1);
  EXPECT_EQ(label(1, "valve.mode=open"), "true");
  EXPECT_EQ(el(1, "valve.mode=open")->prevTrans, slow);
  EXPECT_EQ(el(1, "valve.mode=open")->transStart, 0);
  ASSERT_EQ(s.events->size(), 1u);
  EXPECT_EQ(s.events->begin()->first, 3.0);
  EXPECT_EQ(sched_test::ids(s.events->begin()->second->atoms), std::vector<std::string>{"valve.mode=stuck"});
  EXPECT_TRUE(progress.empty());  // its guard names no command
  EXPECT_EQ(out.find("-------->"), std::string::npos);  // no move printed
}

TEST_F(Valve, CommandedNumberedTransitionsAreFollowedUntilTheirEnd) {
  Transition* slow = v.numbered({cmd[1], mode[0]}, {{1, mode[1]}, {2, mode[2]}}, "Nominal", 0.9);
  sched_test::setUpQuietly(v);
  start();
  TransitionProgress progress;
  std::vector<Atom*> commands = {cmd[1]};
  captureStdout([&] { captureStderr([&] { s.constructNextNominalStateLarge(traj, &commands, &progress); }); });
  ASSERT_EQ(traj->currentTime, 1);
  EXPECT_EQ(label(1, "valve.mode=open"), "true");
  ASSERT_EQ(progress.size(), 1u);
  transitionCM* record = progress.begin()->second;
  EXPECT_EQ(record->trans, slow);
  EXPECT_EQ(record->start, 0);
  EXPECT_EQ(record->cmd, cmd[1]);
  EXPECT_FALSE(record->getEnd(1));
  EXPECT_TRUE(record->getEnd(2));
  ASSERT_EQ(s.events->count(2.0), 1u);
  EXPECT_EQ(sched_test::ids(s.events->find(2.0)->second->atoms), std::vector<std::string>{"valve.mode=stuck"});

  // At the next step the record's command joins the commands; a record
  // that ends at this step is printed and released.
  record->start = -1;
  std::vector<Atom*> none;
  std::string out =
      captureStdout([&] { captureStderr([&] { s.constructNextNominalStateLarge(traj, &none, &progress); }); });
  EXPECT_EQ(sched_test::ids(&none), std::vector<std::string>{"valve.cmd=open"});
  EXPECT_TRUE(progress.empty());
  EXPECT_NE(out.find("Nominal (0.9)"), std::string::npos);
  EXPECT_EQ(el(1, "valve.cmd=open")->lock, 3);
}


// The start commands given at the cycle of time 1 are taken whatever their
// order and whatever the other pump does: every part of each start is at
// its own step (as a plain simulation of the pumps has it), with no
// firing dropped and no target moved on. A pump stuck before the commands
// stays stuck while the other starts.
TEST_F(Prediction, TiedComponentsWhoseMovesTakeSeveralStepsEachMove) {
  struct Case {
    bool numbered;
    std::vector<int> started;  // pumps, in the order of the commands
    bool firstStuck;           // pa is stuck from step 0
  };
  const Case cases[] = {
      {true, {0, 1}, false}, {true, {1, 0}, false}, {true, {0}, false},  {true, {1}, false},
      {true, {0, 1}, true},  {true, {1, 0}, true},  {false, {0, 1}, false}, {false, {1, 0}, false},
      {false, {1}, false},   {false, {0, 1}, true},
  };
  for (const Case& c : cases) {
    std::string name = c.numbered ? "two-step starts:" : "one-step starts:";
    for (int p : c.started) name += p == 0 ? " pa" : " pb";
    SCOPED_TRACE(name + (c.firstStuck ? ", pa stuck" : ""));
    std::unique_ptr<sched_test::TiedPumps> made;
    captureStdout([&] { made.reset(new sched_test::TiedPumps(s, c.numbered)); });
    sched_test::TiedPumps& pumps = *made;
    start();
    if (c.firstStuck)
      for (Atom* x : pumps.mode[0]) {
        TrajEl* e = el(0, x->getId());
        e->label = x == pumps.mode[0][3] ? "true" : "false";
        e->prevTrans = x == pumps.mode[0][3] ? x->idle_trans : nullptr;
      }
    std::vector<Atom*> commands;
    for (int p : c.started) commands.push_back(pumps.cmd[static_cast<size_t>(p)][1]);
    s.events->insert(std::make_pair(1.0, new scenarEvent(true, new std::vector<Atom*>(commands))));
    Record record;
    record.rt.ts = 1.0;
    std::string err;
    for (int k = 1; k <= 5; ++k)
      captureStdout([&] { err += captureStderr([&] { s.doCycle(traj, &record.rt, 1, k); }); });
    EXPECT_EQ(err.find("no valid state"), std::string::npos) << err;
    EXPECT_EQ(err.find("interfere"), std::string::npos) << err;

    // The plant: a pump started at the cycle of time 1 (step 1) is
    // "starting" at step 2 and "on" from step 3, or "on" from step 2.
    auto modeAt = [&](size_t p, int step) -> std::string {
      if (p == 0 && c.firstStuck) return "stuck";
      bool started = false;
      for (int q : c.started) started = started || static_cast<size_t>(q) == p;
      if (!started || step < 2) return "off";
      return c.numbered && step == 2 ? "starting" : "on";
    };
    const int last = c.numbered ? 3 : 2;
    ASSERT_EQ(traj->currentTime, last);
    for (int k = 0; k <= last; ++k) {
      SCOPED_TRACE("step " + std::to_string(k));
      std::vector<std::string> modes;
      for (size_t p = 0; p < 2; ++p) {
        std::string m = modeAt(p, k);
        modes.push_back(m);
        std::string id = std::string(p == 0 ? "pa" : "pb") + ".m=" + m;
        if (el(k, id.c_str()) != nullptr) {
          EXPECT_EQ(label(k, id.c_str()), "true") << id;
        }
      }
      const bool tied = modes[0] != "off" && modes[1] != "off";
      if (k > 1) {
        EXPECT_EQ(label(k, tied ? "pa.d=hi" : "pa.d=lo"), "true");
      }
    }
    // Each started pump's later part is taken at its own step, held by
    // nothing but the move.
    for (int p : c.started) {
      std::string id = std::string(p == 0 ? "pa" : "pb") + ".m=" + modeAt(static_cast<size_t>(p), last);
      ASSERT_NE(traj->getState(last)->getElt(id.c_str()), nullptr) << id;
      if (c.numbered && !(p == 0 && c.firstStuck)) {
        EXPECT_EQ(el(2, (std::string(p == 0 ? "pa" : "pb") + ".m=starting").c_str())->prevTrans,
                  pumps.start[static_cast<size_t>(p)]);
      }
    }
    s.raz();
    delete traj;
    traj = nullptr;
    sched_test::forgetModel();
  }
}

}  // namespace
