// Cover tracking: observations inserted into a trajectory as they are, and
// the search by rank for the trajectories that explain an observation,
// on the example and on two small hand-made components. Every search
// consumes its input trajectory and leaves no trajectory behind but its
// results.
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <tuple>

#include "Scheduler.h"
#include "diagnoser_support.h"
#include "hybTrajectory.h"
#include "runtime_record_fixture.h"
#include "tirva_globals.h"
#include "tirva_misb.h"
#include "vk_copy.h"

namespace {

using diagnoser_test::diagnoser;
using diagnoser_test::Example;
using diagnoser_test::release;
using diagnoser_test::trueIds;
using itms_test::MiniModel;

int liveTrajectories() { return Trajectory::traj_created - Trajectory::traj_del; }

// The "Fail" transitions a trajectory was given, with their steps.
std::set<std::pair<int, int> > failures(Trajectory* t) {
  std::set<std::pair<int, int> > found;
  if (t->faultTrans != nullptr)
    for (const auto& entry : *t->faultTrans)
      if (entry.second->type == "Fail") found.insert(std::make_pair(entry.second->trans_id, entry.first));
  return found;
}

struct Search {
  TrajectorySet* results = nullptr;
  double rankOut = -1.0;
  std::string trace;

  void run(Trajectory* traj, double lo, double hi, SignedAtoms* obs) {
    trace = captureStderr([&] {
      captureStdout([&] { results = diagnoser().coverTrack3(traj, lo, hi, obs, 0, rankOut); });
    });
  }
  ~Search() {
    if (results != nullptr) release(results);
  }
};

// ---- Observation insertion on the example -----------------------------------

TEST_F(Example, ObservationsInsertedAsTheyAre) {
  struct Case {
    const char* name;
    std::vector<std::pair<bool, const char*> > obs;
    bool nominalMode;
    std::vector<std::set<std::string> > completions;  // true room.mode atom of each result
    double keys;                                      // the sum of the results' keys
  } cases[] = {
      // A single result is keyed 1.
      {"the predicted value observed",
       {{true, "room.mode=closed"}},
       true,
       {{"room.mode=closed"}},
       1.0},
      {"the predicted value observed false",
       {{false, "room.mode=closed"}},
       false,
       {{"room.mode=open"}, {"room.mode=unknown"}},
       1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trajectory* traj = quietRun(1);
    State* before = traj->getState(1);
    std::map<std::string, std::string> labels = itms_test::labels(before);
    SignedAtoms obs;
    for (const auto& o : c.obs) obs.insert(std::make_pair(o.first, atom(o.second)));
    int live = liveTrajectories();
    TrajectorySet* results = nullptr;
    std::string trace = captureStderr([&] {
      captureStdout([&] { results = d.observationResults(&obs, traj, 1, 0.0, c.nominalMode); });
    });
    ASSERT_EQ(results->size(), c.completions.size());
    EXPECT_EQ(liveTrajectories(), live + static_cast<int>(c.completions.size()));
    EXPECT_NE(trace.find("results from observations computed : " +
                         std::to_string(c.completions.size()) + "\n"),
              std::string::npos);
    double keys = 0.0;
    std::set<std::set<std::string> > found;
    for (const auto& entry : *results) {
      EXPECT_FALSE(std::isnan(entry.first));
      keys += entry.first;
      State* s = entry.second->getState(1);
      ASSERT_NE(s, nullptr);
      EXPECT_NE(s, before);
      EXPECT_TRUE(s->observed);
      EXPECT_EQ(entry.second->currentTime, 1);
      std::set<std::string> room;
      for (const std::string& id : trueIds(s))
        if (id.rfind("room.mode=", 0) == 0) room.insert(id);
      found.insert(room);
      for (const auto& o : c.obs) {
        TrajEl* e = s->getElt(o.second);
        EXPECT_EQ(e->label, o.first ? "true" : "false");
        EXPECT_NE(e->lock, 2);
        if (!o.first) {  // an atom observed false is listed among the State's false atoms
          ASSERT_EQ(s->obsAtoms->size(), 1u);
          EXPECT_EQ(s->obsAtoms->front(), atom(o.second));
        }
      }
    }
    EXPECT_DOUBLE_EQ(keys, c.keys);
    EXPECT_EQ(found, std::set<std::set<std::string> >(c.completions.begin(), c.completions.end()));
    // The trajectory given is left as it was.
    EXPECT_EQ(traj->getState(1), before);
    EXPECT_EQ(itms_test::labels(before), labels);
    release(results);
    delete traj;
  }
}

// A step whose State holds a "Fail" previous transition is counted once in
// the rank of the trajectories made from it.
TEST_F(Example, InsertionCountsTheFaultsOfTheStepOnce) {
  Trajectory* traj = quietRun(1);
  State* s1 = traj->getState(1);
  s1->getElt("thermostat.mode=off")->label = "false";
  s1->getElt("thermostat.mode=off")->prevTrans = nullptr;
  s1->getElt("thermostat.mode=stuck_off")->label = "true";
  s1->getElt("thermostat.mode=stuck_off")->prevTrans = trans(3);
  traj->rank = 1.0;
  SignedAtoms obs;
  obs.insert(std::make_pair(true, atom("thermostat.mode=stuck_off")));
  TrajectorySet* results = nullptr;
  captureStderr(
      [&] { captureStdout([&] { results = d.observationResults(&obs, traj, 1, 1.0, true); }); });
  ASSERT_EQ(results->size(), 1u);
  EXPECT_EQ(results->begin()->second->rank, 1.0);
  release(results);
  delete traj;
}

// ---- The search on two small components ---------------------------------------

// Component a: mode m (ok, f1, f2), ok idle, "Fail" transitions from ok to f1
// (0.02) and f2 (0.01), both uncommanded. Component b: one mode n0, idle,
// imported by nobody. Steps 0..2 hold ok and n0, step 0 held for good.
struct TwoFaults : ::testing::Test {
  TwoFaults() : b("b"), a("a") {
    b.idBase = 100;
    m = a.variable("m", "Mode", {"ok", "f1", "f2"});
    n0 = b.variable("n", "Mode", {"n0"}).front();
    for (size_t i = 0; i + 1 < m.size(); ++i)
      for (size_t j = i + 1; j < m.size(); ++j) a.clause({{true, m[j]}, {true, m[i]}}, true);
    a.clause({{false, m[2]}, {false, m[1]}, {false, m[0]}}, true);
    b.clause({{false, n0}}, true);
    idleOk = idle(a, m[0], 0.9);
    idle(a, m[1], 1.0);
    idle(a, m[2], 1.0);
    idleN = idle(b, n0, 1.0);
    toF1 = a.transition(m[0], m[1], 0.02, "Fail");
    toF2 = a.transition(m[0], m[2], 0.01, "Fail");
    toF1->commanded = false;
    toF2->commanded = false;

    State* s0 = a.start({{m[0], "true"}});
    b.addElements(s0, {{n0, "true"}});
    s0->proba = 1.0;
    for (int t = 1; t <= 2; ++t) {
      a.traj->addCopyState(t, s0, true);
      State* s = a.traj->getState(t);
      s->locked = false;
      s->getElt(m[0]->getId())->prevTrans = idleOk;
      s->getElt(n0->getId())->prevTrans = idleN;
      a.traj->computeStateProb(t);
    }
    for (Atom* x : {m[0], n0}) diagnoser().lockTrajElsPerm(s0->getElt(x->getId()), s0);
  }
  Transition* idle(MiniModel& k, Atom* x, double p) {
    auto* t = new Transition(new StateFormula(x), new StateFormula(x), "Nominal", p, 0.0, true);
    t->trans_id = static_cast<int>(k.comp->transitions->size()) + k.idBase;
    k.comp->addTransitionToC(t);
    return t;
  }
  // The trajectory handed over to a search (a gives it up).
  Trajectory* take() {
    Trajectory* t = a.traj;
    a.traj = nullptr;
    return t;
  }

  MiniModel b;  // destroyed after a, whose States hold b's elements
  MiniModel a;
  std::vector<Atom*> m;
  Atom* n0;
  Transition *idleOk, *idleN, *toF1, *toF2;
};

// Either failure explains the observation, taken in the last step or in
// the one before it (then followed by the failed mode's idle transition);
// each branch takes its failure once. The failure one step earlier is the
// more probable: it avoids the idle transition of 0.9.
TEST_F(TwoFaults, ExplanationsAtTheLowestRankWithProbabilitiesSummingToOne) {
  SignedAtoms obs;
  obs.insert(std::make_pair(false, m[0]));
  int live = liveTrajectories();
  Search search;
  search.run(take(), 1.0, 11.0, &obs);

  ASSERT_EQ(search.results->size(), 4u);
  EXPECT_EQ(search.rankOut, 1.0);
  EXPECT_EQ(liveTrajectories(), live - 1 + 4);  // the input consumed, the results kept
  EXPECT_TRUE(Diagnoser::redux_diag->empty());
  EXPECT_NE(search.trace.find("Rank : 1/11 ("), std::string::npos);
  EXPECT_EQ(search.trace.find("Rank : 2/11"), std::string::npos);
  EXPECT_NE(search.trace.find("res's size : 4\n"), std::string::npos);

  // (failure, its step) -> probability of the explanation
  std::map<std::pair<int, int>, double> found;
  double sum = 0.0;
  for (const auto& entry : *search.results) {
    Trajectory* r = entry.second;
    EXPECT_EQ(r->rank, 1.0);
    EXPECT_EQ(r->currentTime, 2);
    EXPECT_EQ(entry.first, r->getLastState()->proba);
    EXPECT_GT(r->proba, 0.0);
    sum += r->proba;
    for (const auto& f : failures(r)) found[f] = r->proba;
  }
  EXPECT_DOUBLE_EQ(sum, 1.0);
  double total = 0.02 + 0.9 * 0.02 + 0.01 + 0.9 * 0.01;
  std::map<std::pair<int, int>, double> expected = {
      {{toF1->trans_id, 1}, 0.02 / total},
      {{toF1->trans_id, 2}, 0.9 * 0.02 / total},
      {{toF2->trans_id, 1}, 0.01 / total},
      {{toF2->trans_id, 2}, 0.9 * 0.01 / total},
  };
  ASSERT_EQ(found.size(), expected.size());
  for (const auto& e : expected) {
    SCOPED_TRACE(std::to_string(e.first.first) + " at " + std::to_string(e.first.second));
    ASSERT_EQ(found.count(e.first), 1u);
    EXPECT_NEAR(found[e.first], e.second, 1e-12);
  }
  // Most probable first.
  EXPECT_EQ(failures(search.results->begin()->second),
            (std::set<std::pair<int, int> >{{toF1->trans_id, 1}}));
  EXPECT_EQ(trueIds(search.results->begin()->second->getState(2)).count(m[1]->getId()), 1u);
}

TEST_F(TwoFaults, NoPassWhenTheLowerBoundIsAboveTheUpperOne) {
  SignedAtoms obs;
  obs.insert(std::make_pair(false, m[0]));
  int live = liveTrajectories();
  Search search;
  search.run(take(), 3.0, 2.0, &obs);
  EXPECT_TRUE(search.results->empty());
  EXPECT_EQ(search.rankOut, 2.0);
  EXPECT_EQ(search.trace.find("Rank : "), std::string::npos);
  EXPECT_EQ(liveTrajectories(), live - 1);
}

// ---- The search on the example ------------------------------------------------

// The thermostat, off while the room is in its middle band, is observed
// neither off nor on: it failed to stuck_off or to unknown in the last step,
// or to unknown in the step before. The probabilities of the explanations
// sum to 1 and the most probable comes first.
TEST_F(Example, ThermostatObservedNeitherOffNorOn) {
  atom("room.c1=c10")->label = "false";
  atom("room.c1=c11")->label = "true";
  SignedAtoms obs;
  obs.insert(std::make_pair(false, atom("thermostat.mode=off")));
  obs.insert(std::make_pair(false, atom("thermostat.mode=on")));
  int live = liveTrajectories();
  Search search;
  search.run(quietRun(2), 1.0, 11.0, &obs);

  EXPECT_EQ(search.rankOut, 1.0);
  EXPECT_EQ(liveTrajectories(), live + static_cast<int>(search.results->size()));
  // (failure, its step, the thermostat's mode at the observation step)
  std::set<std::tuple<int, int, std::string> > explanations;
  double sum = 0.0;
  for (const auto& entry : *search.results) {
    Trajectory* r = entry.second;
    EXPECT_EQ(r->rank, 1.0);
    std::string mode;
    for (const std::string& id : trueIds(r->getState(2)))
      if (id.rfind("thermostat.mode=", 0) == 0) mode = id;
    for (const auto& f : failures(r)) explanations.insert(std::make_tuple(f.first, f.second, mode));
    EXPECT_FALSE(std::isnan(entry.first));
    EXPECT_GT(r->proba, 0.0);
    sum += r->proba;
  }
  EXPECT_DOUBLE_EQ(sum, 1.0);
  EXPECT_EQ(explanations, (std::set<std::tuple<int, int, std::string> >{
                              {1, 2, "thermostat.mode=unknown"},
                              {1, 1, "thermostat.mode=unknown"},
                              {3, 2, "thermostat.mode=stuck_off"}}));
  EXPECT_EQ(failures(search.results->begin()->second),
            (std::set<std::pair<int, int> >{{3, 2}}));
  EXPECT_TRUE(Diagnoser::redux_diag->empty());
}

// A trajectory that keeps a single step has no earlier step to walk back to.
// The observation contradicts the transition recorded at that step (the
// thermostat off, kept off): the conflict names the step before, where no
// failure can be asserted, so every candidate is aborted, every pass drops
// the trajectory, and the search ends empty at its upper bound.
TEST_F(Example, SearchOnATrajectoryOfOneStepEnds) {
  atom("room.c1=c10")->label = "false";
  atom("room.c1=c11")->label = "true";
  auto* traj = new Trajectory(DataManager::active_atoms);
  SignedAtoms obs;
  obs.insert(std::make_pair(true, atom("thermostat.mode=stuck_off")));
  int live = liveTrajectories();
  Search search;
  search.run(traj, 1.0, 3.0, &obs);
  EXPECT_TRUE(search.results->empty());
  EXPECT_NE(search.trace.find("Rank : 3/3"), std::string::npos);
  EXPECT_NE(search.trace.find("conf_pos : -1\n"), std::string::npos);
  EXPECT_NE(search.trace.find("startstep : -1\n"), std::string::npos);
  EXPECT_NE(search.trace.find(">>>>> Transition aborted : \n"), std::string::npos);
  EXPECT_EQ(search.trace.find("too high rank found"), std::string::npos);
  EXPECT_EQ(search.rankOut, 3.0);
  EXPECT_EQ(liveTrajectories(), live - 1);
}

// An observation that the trajectory already explains, without conflict, is
// a result of the pass whose bound is the trajectory's rank.
TEST_F(Example, ConsistentObservationIsAResultAtItsOwnRank) {
  SignedAtoms obs;
  obs.insert(std::make_pair(true, atom("room.mode=closed")));
  Search search;
  search.run(quietRun(2), 0.0, 10.0, &obs);
  ASSERT_EQ(search.results->size(), 1u);
  EXPECT_EQ(search.rankOut, 0.0);
  EXPECT_EQ(search.results->begin()->second->rank, 0.0);
  EXPECT_EQ(search.results->begin()->second->faultTrans, nullptr);
}

// ---- Passes given again -------------------------------------------------------

// What one search wrote and did: the body of each pass (what it wrote after
// its "Rank : " line up to the next pass or the summary, its clock readings
// masked), everything on the standard output, the reasoner's calls (its
// benchmark lines), the candidates counted and the trajectories made.
struct Passes {
  std::vector<std::string> bodies;
  std::string out;
  unsigned reasonerCalls = 0;
  int checked = 0;
  int made = 0;
  size_t results = 0;
};

Passes searchPasses(Trajectory* traj, double lo, double hi, SignedAtoms* obs) {
  Passes p;
  const unsigned calls = DataManager::itms_calls;
  const int made = Trajectory::traj_created;
  TrajectorySet* results = nullptr;
  double rankOut = 0.0;
  std::string err;
  p.out = captureStdout(
      [&] { err = captureStderr([&] { results = diagnoser().coverTrack3(traj, lo, hi, obs, 0, rankOut); }); });
  p.reasonerCalls = DataManager::itms_calls - calls;
  p.checked = DataManager::transitions_checked;
  p.made = Trajectory::traj_created - made;
  p.results = results->size();
  release(results);
  std::istringstream in(err);
  bool inPass = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Rank : ", 0) == 0) {
      p.bodies.emplace_back();
      inPass = true;
      continue;
    }
    if (line.rfind("res's size : ", 0) == 0) inPass = false;
    if (!inPass) continue;
    if (line.rfind("Time : ", 0) == 0) line = "Time : ";
    p.bodies.back() += line + "\n";
  }
  return p;
}

// A search over the bounds lo to hi reads as the searches of one pass at
// each of its bounds, run alone on copies of the same trajectory: the same
// lines pass by pass, the same standard output, as many calls of the
// reasoner and candidates counted. Returns how many trajectories the whole
// search made beside the searches alone, to tell whether passes were given
// again from the record of an earlier one.
std::pair<int, int> expectPassesAsAlone(Trajectory* source, double lo, double hi, SignedAtoms* obs) {
  auto copy = [&] { return new Trajectory(source, source->currentTime + 1); };
  Passes whole = searchPasses(copy(), lo, hi, obs);
  Passes alone;
  for (size_t k = 0; k < whole.bodies.size(); ++k) {
    SCOPED_TRACE("pass " + std::to_string(k + 1));
    const double bound = lo + static_cast<double>(k);
    Passes one = searchPasses(copy(), bound, bound, obs);
    EXPECT_EQ(one.bodies.size(), 1u);
    if (one.bodies.size() != 1u) break;
    EXPECT_EQ(whole.bodies[k], one.bodies[0]);
    alone.out += one.out;
    alone.reasonerCalls += one.reasonerCalls;
    alone.checked += one.checked;
    alone.made += one.made;
    alone.results = one.results;
  }
  EXPECT_EQ(whole.out, alone.out);
  EXPECT_EQ(whole.reasonerCalls, alone.reasonerCalls);
  EXPECT_EQ(whole.checked, alone.checked);
  EXPECT_EQ(whole.results, alone.results);
  return std::make_pair(whole.made, alone.made);
}

// In the pass at bound 0 the rank bound decides: the reasoner may not make
// a failed mode true to resolve the observed mode's clause, or refuses the
// observation of a failed mode outright. Its outcome rested on its bound,
// and the pass at bound 1 runs and finds the explanations.
TEST_F(TwoFaults, APassThatItsBoundLimitedIsRunAgain) {
  for (const std::pair<bool, Atom*>& observed : {std::make_pair(false, m[0]), std::make_pair(true, m[1])}) {
    SCOPED_TRACE(observed.second->getId());
    SignedAtoms obs;
    obs.insert(observed);
    const std::pair<int, int> made = expectPassesAsAlone(a.traj, 0.0, 2.0, &obs);
    EXPECT_EQ(made.first, made.second);
  }
}

// Every candidate of the one-step trajectory is aborted whatever the
// bound: the passes at bounds 2 and 3 are those at 1 given again, and make
// no trajectory.
TEST_F(Example, EmptyPassesThatNoBoundLimitedAreGivenAgain) {
  atom("room.c1=c10")->label = "false";
  atom("room.c1=c11")->label = "true";
  SignedAtoms obs;
  obs.insert(std::make_pair(true, atom("thermostat.mode=stuck_off")));
  auto* traj = new Trajectory(DataManager::active_atoms);
  const Passes first = searchPasses(new Trajectory(traj, traj->currentTime + 1), 1.0, 1.0, &obs);
  ASSERT_GT(first.made, 0);
  const std::pair<int, int> made = expectPassesAsAlone(traj, 1.0, 3.0, &obs);
  EXPECT_EQ(made.first, first.made);
  EXPECT_EQ(made.second, 3 * first.made);
  delete traj;
}

// The room observed not closed in a quiet run: its transitions need
// commands the run never gave, and the one to unknown is held by the
// observation; every pass finds nothing, as the searches of a detection
// for the room's conflict group do, and those at bounds 2 and 3 are the
// first given again.
TEST_F(Example, RoomThatNoTransitionExplainsIsSearchedOncePerBound) {
  atom("room.c1=c10")->label = "false";
  atom("room.c1=c11")->label = "true";
  SignedAtoms obs;
  obs.insert(std::make_pair(false, atom("room.mode=closed")));
  Trajectory* traj = quietRun(2);
  const std::pair<int, int> made = expectPassesAsAlone(traj, 1.0, 3.0, &obs);
  EXPECT_GT(made.first, 0);
  EXPECT_EQ(made.second, 3 * made.first);
  delete traj;
}

// ---- Diagnosis of one hybrid trajectory -----------------------------------

// Never destroyed, like every object of the class chain.
Scheduler& scheduler() {
  static Scheduler* s = new Scheduler("diagnose");
  return *s;
}

struct Diagnosis {
  HybTrajectorySet results;
  std::string trace;

  void run(Trajectory* traj, s_runtime* rt, SignedAtoms* obs) {
    trace = captureStderr(
        [&] { captureStdout([&] { scheduler().Diagnose(traj, rt, obs, &results); }); });
  }
  ~Diagnosis() {
    for (auto& entry : results) delete entry.second;
  }
};

TEST_F(TwoFaults, DiagnoseKeepsAnObservationThatAgreesWithoutSearching) {
  SignedAtoms obs;
  obs.insert(std::make_pair(true, m[0]));
  State* last = a.traj->getState(2);
  int live = liveTrajectories();
  scheduler().rankBound = 5.0;
  Diagnosis diagnosis;
  diagnosis.run(a.traj, nullptr, &obs);
  ASSERT_EQ(diagnosis.results.size(), 1u);
  EXPECT_EQ(diagnosis.results.begin()->first, 1.0);
  hybTrajectory* h = diagnosis.results.begin()->second;
  EXPECT_EQ(h->rt, nullptr);
  EXPECT_EQ(h->traj->currentTime, 2);
  EXPECT_EQ(h->traj->getState(2)->getElt(m[0]->getId())->lock, 3);
  EXPECT_EQ(diagnosis.trace.find("---------> Diagnosing...\n"), std::string::npos);
  EXPECT_NE(diagnosis.trace.find("[Scheduler] --> updating tracked trajectories with "
                                 "observations (2)\n"),
            std::string::npos);
  EXPECT_EQ(scheduler().rankBound, 0.0);
  // The trajectory given is the caller's, as it was; nothing else is left.
  EXPECT_EQ(a.traj->getState(2), last);
  EXPECT_EQ(last->getElt(m[0]->getId())->lock, 2);
  EXPECT_EQ(liveTrajectories(), live + 1);
}

TEST_F(TwoFaults, DiagnoseSearchesWhenTheObservationContradicts) {
  record_fixture::TankRecord record;
  SignedAtoms obs;
  obs.insert(std::make_pair(false, m[0]));
  int live = liveTrajectories();
  scheduler().rankBound = 0.0;
  Diagnosis diagnosis;
  diagnosis.run(a.traj, record.rt, &obs);
  EXPECT_NE(diagnosis.trace.find("---------> Diagnosing...\n"), std::string::npos);
  EXPECT_NE(diagnosis.trace.find("Rank : 1/3 ("), std::string::npos);
  ASSERT_EQ(diagnosis.results.size(), 4u);
  EXPECT_EQ(scheduler().rankBound, 1.0);
  std::set<s_runtime*> records;
  double total = 0.0;
  for (const auto& entry : diagnosis.results) {
    hybTrajectory* h = entry.second;
    EXPECT_EQ(h->traj->rank, 1.0);
    EXPECT_EQ(entry.first, h->traj->getLastState()->proba);
    total += h->traj->proba;
    ASSERT_NE(h->rt, nullptr);
    EXPECT_NE(h->rt, record.rt);
    EXPECT_EQ(record_fixture::dump(h->rt), record_fixture::dump(record.rt));
    records.insert(h->rt);
  }
  EXPECT_EQ(records.size(), 4u);  // each explanation has its own record
  EXPECT_DOUBLE_EQ(total, 1.0);
  EXPECT_EQ(failures(diagnosis.results.begin()->second->traj),
            (std::set<std::pair<int, int> >{{toF1->trans_id, 1}}));
  EXPECT_EQ(liveTrajectories(), live + 4);
}

// What the searches of a tracked trajectory's conflict groups make, each
// group on its own copies of the trajectory and the record, as a search of
// the record's groups is meant to run: the explanations in order, their
// probabilities, failures and records, the records' numbers included.
struct GroupSearches {
  HybTrajectorySet results;
  ~GroupSearches() {
    for (auto& entry : results) delete entry.second;
  }
};

// A trajectory and a record whose conflict groups are `groups`.
hybTrajectory* withGroups(Trajectory* traj, const s_runtime* record, const std::vector<std::vector<Atom*> >& groups) {
  auto* h = new hybTrajectory();
  h->traj = new Trajectory(traj, traj->currentTime + 1);
  h->rt = vk_copyRuntime(const_cast<s_runtime*>(record));
  freeBridgeConflicts(h->rt->bridgeConflicts);
  h->rt->bridgeConflicts = new std::vector<std::vector<Atom*>*>();
  for (const std::vector<Atom*>& g : groups) h->rt->bridgeConflicts->push_back(new std::vector<Atom*>(g));
  return h;
}

std::string described(const HybTrajectorySet& set) {
  std::ostringstream text;
  for (const auto& entry : set) {
    const hybTrajectory* h = entry.second;
    text << entry.first << " rank " << h->traj->rank << " proba " << h->traj->proba << " record "
         << (h->rt != nullptr ? h->rt->num : -1) << " failures";
    for (const auto& f : failures(h->traj)) text << " " << f.first << "@" << f.second;
    text << "\n";
  }
  return text.str();
}

// Whether `group` holds every atom of another group of `groups` (a smaller
// one, or an equal one listed before it).
bool holdsAnother(const std::vector<std::vector<Atom*> >& groups, const std::vector<Atom*>& group) {
  for (const std::vector<Atom*>& other : groups) {
    if (&other == &group || (other.size() == group.size() && &other > &group)) continue;
    bool all = true;
    for (Atom* x : other) all = all && std::find(group.begin(), group.end(), x) != group.end();
    if (all) return true;
  }
  return false;
}

// insertDiagnosis searches each group of the record's conflicts, but for
// those that hold every atom of another (the search of the smaller one
// finds their explanations); its last search takes the trajectory and the
// record given instead of copies of them. Whatever it takes, it makes what
// searches of copies make, with records of the same values and numbers.
TEST_F(TwoFaults, GroupSearchesMakeWhatSearchesOfCopiesMake) {
  record_fixture::TankRecord record;
  Scheduler* before = sMM;
  sMM = &scheduler();
  const std::vector<std::vector<std::vector<Atom*> > > cases = {
      {{m[0]}}, {{m[0]}, {m[1]}}, {{m[1]}, {m[0]}}, {{m[0]}, {m[0], m[1]}}};
  for (const auto& groups : cases) {
    SCOPED_TRACE(groups.size());
    GroupSearches searched, copied;
    const long from = rt_num + 100;
    hybTrajectory* h = withGroups(a.traj, record.rt, groups);
    rt_num = from;
    captureStderr([&] { captureStdout([&] { insertDiagnosis(h, &searched.results); }); });
    const long afterSearched = rt_num;

    hybTrajectory* g = withGroups(a.traj, record.rt, groups);
    rt_num = from;
    captureStderr([&] {
      captureStdout([&] {
        for (const std::vector<Atom*>& group : groups) {
          if (holdsAnother(groups, group)) continue;
          auto* obs = new SignedAtoms();
          for (Atom* x : group) obs->insert(std::make_pair(false, x));
          auto* traj = new Trajectory(g->traj, g->traj->currentTime + 1);
          sMM->Diagnose(traj, vk_copyRuntime(g->rt), obs, &copied.results, true);
          sMM->runtime = nullptr;
          delete obs;
        }
      });
    });
    delete g;

    ASSERT_FALSE(searched.results.empty());
    EXPECT_EQ(described(searched.results), described(copied.results));
    EXPECT_EQ(afterSearched, rt_num);
    std::set<const s_runtime*> records;
    for (auto s = searched.results.begin(), c = copied.results.begin(); s != searched.results.end();
         ++s, ++c) {
      records.insert(s->second->rt);
      EXPECT_EQ(record_fixture::dump(s->second->rt), record_fixture::dump(c->second->rt));
    }
    EXPECT_EQ(records.size(), searched.results.size());  // each its own
  }
  sMM = before;
}

}  // namespace
