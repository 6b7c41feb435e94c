// The successor search: successors built from the completions of a
// transition's guard and effect, aborted transitions, and on the example the
// candidates that a conflict admits under a rank bound, once per search for
// an uncommanded "Fail" transition.
#include <functional>
#include <map>
#include <set>

#include "diagnoser_support.h"

namespace {

using diagnoser_test::diagnoser;
using diagnoser_test::Example;
using diagnoser_test::occurrences;
using diagnoser_test::release;
using diagnoser_test::trueIds;
using itms_test::MiniModel;

int liveTrajectories() { return Trajectory::traj_created - Trajectory::traj_del; }

// Plain atoms: the guard g of transition T needs x or y, its target p needs
// u, v or w. Steps 0 and 1 hold every atom false.
struct Completions : ::testing::Test {
  Completions() : other("o"), k("k") {
    for (const char* name : {"g", "x", "y", "p", "u", "v", "w"}) a[name] = k.atom(name);
    k.clause({{true, a["g"]}, {false, a["x"]}, {false, a["y"]}});
    k.clause({{true, a["p"]}, {false, a["u"]}, {false, a["v"]}, {false, a["w"]}});
    T = k.transition(a["g"], a["p"], 0.5);
    State* s0 = k.start({});
    k.traj->addCopyState(1, s0, true);
  }
  TrajectorySet* construct(std::string* trace = nullptr) {
    auto* cand = new likelyTransition(T);
    cand->startStep = 0;
    auto* succs = new TrajectorySet();
    std::string err = captureStderr([&] {
      captureStdout([&] { diagnoser().constructSuccessors(cand, k.traj, 1, succs, 0.0); });
    });
    if (trace != nullptr) *trace = err;
    return succs;
  }
  const char* id(const char* name) { return a[name]->getId(); }

  MiniModel other;  // destroyed after k, whose transitions may refer to it
  MiniModel k;
  std::map<std::string, Atom*> a;
  Transition* T;
};

TEST_F(Completions, TwoGuardAndThreeEffectCompletionsGiveSixSuccessors) {
  std::string trace;
  TrajectorySet* succs = construct(&trace);
  ASSERT_EQ(succs->size(), 6u);
  EXPECT_NE(trace.find("construct size : 6\n\n"), std::string::npos);
  std::set<std::pair<std::set<std::string>, std::set<std::string> > > seen;
  for (const auto& entry : *succs) {
    Trajectory* s = entry.second;
    EXPECT_EQ(entry.first, 0.0);
    EXPECT_EQ(s->currentTime, 1);
    std::set<std::string> pre = trueIds(s->getState(0));
    std::set<std::string> post = trueIds(s->getState(1));
    EXPECT_EQ(pre.size(), 2u);
    EXPECT_EQ(pre.count(id("g")), 1u);
    EXPECT_EQ(post.size(), 2u);
    EXPECT_EQ(post.count(id("p")), 1u);
    EXPECT_EQ(s->getState(1)->getElt(id("p"))->prevTrans, T);
    EXPECT_EQ(s->getState(0)->getElt(id("g"))->nextTrans->count(T->trans_id), 1u);
    ASSERT_NE(s->faultTrans, nullptr);
    ASSERT_EQ(s->faultTrans->size(), 1u);
    EXPECT_EQ(s->faultTrans->begin()->first, 1);
    EXPECT_EQ(s->faultTrans->begin()->second, T);
    seen.insert(std::make_pair(pre, post));
  }
  EXPECT_EQ(seen.size(), 6u);
  // The searched trajectory keeps its own States as they were.
  EXPECT_TRUE(trueIds(k.traj->getState(0)).empty());
  EXPECT_TRUE(trueIds(k.traj->getState(1)).empty());
  EXPECT_EQ(k.traj->faultTrans, nullptr);
  release(succs);
}

TEST_F(Completions, GuardThatCannotBeAssertedAbortsTheTransition) {
  struct Case {
    const char* name;
    std::function<void()> setUp;
  } cases[] = {
      {"its completions are held false",
       [&] {
         for (const char* n : {"x", "y"}) k.traj->getState(0)->getElt(id(n))->lock = 4;
       }},
      {"its atom is in no kept step",
       [&] {
         Atom* z = other.atom("z");
         T = k.transition(z, a["p"], 0.5);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    State* s0 = k.start({});
    k.traj->addCopyState(1, s0, true);
    c.setUp();
    std::string trace;
    TrajectorySet* succs = construct(&trace);
    EXPECT_TRUE(succs->empty());
    EXPECT_NE(trace.find(">>>>> Transition aborted : \n"), std::string::npos);
    EXPECT_EQ(trace.find("construct size"), std::string::npos);
    EXPECT_TRUE(trueIds(k.traj->getState(0)).empty());
    release(succs);
  }
}

// ---- Candidates on the example ------------------------------------------------

// The thermostat, off at steps 0 to 2 while the room is in its middle band,
// is found unknown at step 2: its idle transition's target is false there.
class OffFoundUnknown : public Example {
 protected:
  Trajectory* conflicting() {
    atom("room.c1=c10")->label = "false";
    atom("room.c1=c11")->label = "true";
    Trajectory* traj = quietRun(2);
    State* s2 = traj->getState(2);
    s2->getElt("thermostat.mode=off")->label = "false";
    s2->getElt("thermostat.mode=unknown")->label = "true";
    return traj;
  }
  // Runs the successor search on the post conflicts at step 2.
  TrajectorySet* search(Trajectory* traj, double bound, std::string& trace) {
    TrajectorySet* results = nullptr;
    trace = captureStderr([&] {
      captureStdout([&] {
        ConflictMap* conflicts = d.getConflicts(traj, 2, true);
        EXPECT_EQ(conflicts->size(), 1u);
        results = d.immediateSuccessors(conflicts, traj, 2, bound, new TrajectorySet(), true);
        Diagnoser::deleteConflicts(conflicts);
      });
    });
    return results;
  }
};

// Transitions 0-3 are the thermostat's "Fail" transitions; 4, 5, 6, 8 and 10
// the "Nominal" ones into its other values. A failure is refused to a branch
// that already took it, not to every branch once any admitted it: the
// search's record of admitted failures only grows.
TEST_F(OffFoundUnknown, RankBoundAndFailuresTakenBeforeDecideTheAdmittedTransitions) {
  struct Case {
    const char* name;
    double bound;
    bool sameSearch;  // the failures admitted by the row before are still recorded
    bool tookFailures;  // the searched trajectory already took failures 0-3
    size_t outOfRank;
    std::set<int> recorded;  // redux_diag afterwards
    std::set<int> taken;     // the transitions of the successors at step 2
  } cases[] = {
      {"bound at the rank", 0.0, false, false, 4, {}, {8, 10}},
      {"bound one above", 1.0, false, false, 0, {0, 1, 2, 3}, {0, 1, 2, 3, 4, 5, 6, 8, 10}},
      {"failures admitted in another branch of this search", 1.0, true, false, 0, {0, 1, 2, 3},
       {0, 1, 2, 3, 4, 5, 6, 8, 10}},
      {"failures this branch took before", 1.0, false, true, 4, {}, {4, 5, 6, 8, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.sameSearch) Diagnoser::redux_diag->clear();
    int live = liveTrajectories();
    Trajectory* searched = conflicting();
    if (c.tookFailures) {
      searched->faultTrans = new std::multimap<int, Transition*>();
      for (int id = 0; id <= 3; ++id) searched->faultTrans->insert(std::make_pair(1, trans(id)));
    }
    std::string trace;
    TrajectorySet* results = search(searched, c.bound, trace);
    EXPECT_EQ(occurrences(trace, "[immediateSuccessors] --> transition chosen : \n"), 9u);
    EXPECT_EQ(occurrences(trace, "out of rank !\n"), c.outOfRank);
    std::string line = "out of rank !\ncurrent rank : 0 -- rank : " + std::to_string(int(c.bound));
    if (c.outOfRank != 0) {
      EXPECT_NE(trace.find(line + "\n"), std::string::npos);
    }
    std::set<int> recorded;
    for (const auto& entry : *Diagnoser::redux_diag) recorded.insert(entry.first);
    EXPECT_EQ(recorded, c.recorded);
    std::set<int> taken;
    for (const auto& entry : *results) {
      Trajectory* r = entry.second;
      ASSERT_NE(r->faultTrans, nullptr);
      ASSERT_EQ(r->faultTrans->count(2), 1u);
      Transition* tr = r->faultTrans->find(2)->second;
      EXPECT_EQ(r->rank, tr->type == "Fail" ? 1.0 : 0.0) << tr->trans_id;
      EXPECT_EQ(entry.first, r->getLastState()->proba);
      taken.insert(tr->trans_id);
    }
    EXPECT_EQ(taken, c.taken);
    // The searched trajectory was consumed; only the results remain.
    EXPECT_EQ(liveTrajectories(), live + static_cast<int>(results->size()));
    release(results);
  }
}

// A conflict on a negated guard literal names no transition to take.
TEST_F(OffFoundUnknown, NegatedGuardConflictGivesNoCandidate) {
  Trajectory* traj = conflicting();
  auto* conflicts = new ConflictMap();
  TrajEl* c12 = traj->getState(1)->getElt("room.c1=c12");
  conflicts->insert(std::make_pair(c12->getId(), new disConflict(c12, 1, false)));
  int live = liveTrajectories();
  TrajectorySet* results = nullptr;
  std::string trace = captureStderr([&] {
    captureStdout([&] {
      results = d.immediateSuccessors(conflicts, traj, 2, 1.0, new TrajectorySet(), false);
    });
  });
  EXPECT_TRUE(results->empty());
  EXPECT_EQ(trace.find("curr_at : "), std::string::npos);
  EXPECT_EQ(liveTrajectories(), live - 1);
  Diagnoser::deleteConflicts(conflicts);
  release(results);
}

TEST_F(Example, DeadEndsAreUncommandedFailuresAdmittedBefore) {
  trans(2)->commanded = true;
  struct Case {
    int trans;
    bool deadEnd;
  } cases[] = {
      {1, false},               // an uncommanded failure, admitted now
      {1, true},                // the same again
      {0, false},               // another one
      {2, false},               // a commanded failure is never recorded
      {2, false}, {10, false},  // a nominal transition
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trans);
    EXPECT_EQ(d.checkForDeadEnd(trans(c.trans)), c.deadEnd);
  }
  std::set<int> recorded;
  for (const auto& entry : *Diagnoser::redux_diag) recorded.insert(entry.first);
  EXPECT_EQ(recorded, (std::set<int>{0, 1}));
  // The extended test also looks at the failures a trajectory was given.
  Trajectory* traj = quietRun(1);
  EXPECT_FALSE(d.checkForDeadEndExt(trans(3), traj));
  traj->faultTrans = new std::multimap<int, Transition*>();
  traj->faultTrans->insert(std::make_pair(1, trans(0)));
  EXPECT_TRUE(d.checkForDeadEndExt(trans(3), traj));
  EXPECT_EQ(Diagnoser::redux_diag->count(3), 0u);
  delete traj;
}

}  // namespace
