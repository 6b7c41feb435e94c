// Merging of tracked trajectories on copies of the small "tank" record:
// overlap of measured predictions, the envelope of two records with their
// display histories, and the merge of a set by equal discrete states.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "Scheduler.h"
#include "vk_display_history.h"
#include "State.h"
#include "StateFormula.h"
#include "TrajEl.h"
#include "Trajectory.h"
#include "Transition.h"
#include "capture.h"
#include "cstr_hash_map.h"
#include "hybTrajectory.h"
#include "runtime_record_fixture.h"
#include "tirva_cycle.h"
#include "tirva_globals.h"
#include "tirva_misb.h"
#include "vesk-runt.h"
#include "vk_copy.h"
#include "vk_release.h"
#include "vk_window_store.h"

namespace {

using record_fixture::H;
using record_fixture::QOUT;
using record_fixture::TankRecord;

void setRange(s_Objet* o, double inf, double sup) {
  o->type = OBJ_RANGE;
  o->rng = {inf, sup, 1, 1};
}
void setReal(s_Objet* o, double v) {
  o->type = OBJ_REAL;
  o->val = v;
}
std::string text(const s_Objet* o) {
  char buf[64];
  if (o->type == OBJ_REAL)
    std::snprintf(buf, sizeof buf, "%g", o->val);
  else
    std::snprintf(buf, sizeof buf, "[%g, %g]", o->rng.inf, o->rng.sup);
  return buf;
}

// Two copies of the tank record, released at the end.
struct TwoRecords {
  TankRecord tank;
  s_runtime* a = vk_copyRuntime(tank.rt);
  s_runtime* b = vk_copyRuntime(tank.rt);
  ~TwoRecords() {
    freeRuntime(a);
    freeRuntime(b);
  }
};

// Measured predictions overlap when they intersect or are equal; the first
// record's prediction then becomes the hull of both.
TEST(MergeRecords, MeasuredPredictionsOverlap) {
  struct Case {
    const char* name;
    void (*a)(s_Objet*);
    void (*b)(s_Objet*);
    bool overlap;
    const char* after;
  } cases[] = {
      {"intersecting ranges", [](s_Objet* o) { setRange(o, 3, 8); }, [](s_Objet* o) { setRange(o, 5, 10); },
       true, "[3, 10]"},
      {"disjoint ranges", [](s_Objet* o) { setRange(o, 3, 4); }, [](s_Objet* o) { setRange(o, 5, 10); },
       false, "[3, 4]"},
      {"equal reals", [](s_Objet* o) { setReal(o, 5); }, [](s_Objet* o) { setReal(o, 5); }, true, "5"},
      {"real inside a range", [](s_Objet* o) { setReal(o, 6); }, [](s_Objet* o) { setRange(o, 5, 10); },
       true, "[5, 10]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TwoRecords r;
    c.a(r.a->dico[H]->oldVal);
    c.b(r.b->dico[H]->oldVal);
    r.a->dico[H]->deter = 0;
    EXPECT_EQ(intersectObsRt(r.a, r.b), c.overlap);
    EXPECT_EQ(text(r.a->dico[H]->oldVal), c.after);
    EXPECT_EQ(r.a->dico[H]->deter, c.overlap ? 1 : 0);
  }
}

// Only measured variables count: equal unmeasured values do not merge.
TEST(MergeRecords, UnmeasuredValuesNeverOverlap) {
  TwoRecords r;
  setRange(r.a->dico[H]->oldVal, 0, 1);
  setRange(r.b->dico[H]->oldVal, 2, 3);
  setReal(r.a->dico[QOUT]->oldVal, 4);
  setReal(r.b->dico[QOUT]->oldVal, 4);
  EXPECT_FALSE(intersectObsRt(r.a, r.b));
}

// The envelope: every value becomes the hull of both, and the display rows
// written so far (steps 1 to the current one) take the lower of the lower
// bounds and the higher of the upper bounds; later rows are left alone.
TEST(MergeRecords, EnvelopeOfValuesAndDisplayHistory) {
  TwoRecords r;
  setRange(r.a->dico[QOUT]->oldVal, 1, 2);
  setRange(r.b->dico[QOUT]->oldVal, 4, 5);
  ASSERT_EQ(r.a->ndispall, 8);  // 2 rows of 2 displayed variables
  const double a[8] = {1, 2, 10, 20, 7, 8, 70, 80};
  const double b[8] = {0, 3, 11, 19, 0, 99, 0, 99};
  for (int i = 0; i < 8; ++i) {
    vk_dispPut(&r.a->dispall, 4, i, a[i]);
    vk_dispPut(&r.b->dispall, 4, i, b[i]);
  }
  captureStderr([&] { mergeRuntimes(r.a, r.b, 1.0); });
  EXPECT_EQ(text(r.a->dico[QOUT]->oldVal), "[1, 5]");
  const double expected[8] = {0, 3, 10, 20, 7, 8, 70, 80};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(vk_dispAt(r.a->dispall, 4, i), expected[i]) << i;
}

// A tracked trajectory over `atoms` from State 0, its record a copy of the
// tank's with h in [inf, sup].
hybTrajectory* tracked(cstr_hash_map<Atom*>& atoms, TankRecord& tank, double inf, double sup) {
  auto* h = new hybTrajectory();
  h->traj = new Trajectory(&atoms);
  h->rt = vk_copyRuntime(tank.rt);
  setRange(h->rt->dico[H]->oldVal, inf, sup);
  return h;
}

// A set of first, other and same, in that key order, merged: first and
// same (in one discrete state, with overlapping h) become first, whose h
// is their hull; other stays as it was.
void expectFirstAndSameMerge(hybTrajectory* first, hybTrajectory* other, hybTrajectory* same) {
  const std::string otherBefore = text(other->rt->dico[H]->oldVal);
  HybTrajectorySet set;
  set.insert({3.0, first});
  set.insert({2.0, other});
  set.insert({1.0, same});
  captureStderr([&] { vk_reduxTrajs(&set, 1.0); });
  ASSERT_EQ(set.size(), 2u);
  EXPECT_EQ(set.begin()->second, first);
  EXPECT_EQ(std::next(set.begin())->second, other);
  EXPECT_EQ(text(first->rt->dico[H]->oldVal), "[0, 9]");
  EXPECT_EQ(text(other->rt->dico[H]->oldVal), otherBefore);
  for (auto& e : set) delete e.second;
}

// The last States tell the trajectories apart: other's holds the atom with
// another label.
TEST(MergeSets, EqualLastStatesAndOverlapMergeIntoTheEarlier) {
  if (sMM == nullptr) captureStdout([] { sMM = new Scheduler("tank"); });
  TankRecord tank;
  cstr_hash_map<Atom*> atoms;
  atoms[tank.high->getId()] = tank.high;
  auto make = [&](const char* label, double inf, double sup) {
    hybTrajectory* h = tracked(atoms, tank, inf, sup);
    h->traj->getLastState()->getElt(tank.high->getId())->label = label;
    return h;
  };
  expectFirstAndSameMerge(make("true", 0, 5), make("false", 0, 5), make("true", 4, 9));
}

// A State holds only the components that took a transition into it: two
// trajectories whose last States agree but whose earlier States left an
// atom with another label are in different discrete states and stay apart,
// however their predictions overlap.
TEST(MergeSets, AModeReachedEarlierKeepsTrajectoriesApart) {
  if (sMM == nullptr) captureStdout([] { sMM = new Scheduler("tank"); });
  TankRecord tank;
  cstr_hash_map<Atom*> atoms;
  atoms[tank.high->getId()] = tank.high;
  atoms[tank.low->getId()] = tank.low;
  auto make = [&](const char* highLabel, double inf, double sup) {
    hybTrajectory* h = tracked(atoms, tank, inf, sup);
    h->traj->getState(0)->getElt(tank.high->getId())->label = highLabel;
    auto* last = new State();
    last->addElt(h->traj->getState(0)->getElt(tank.low->getId()), false);
    h->traj->addState(1, last);
    return h;
  };
  expectFirstAndSameMerge(make("true", 0, 5), make("false", 1, 4), make("true", 4, 9));
}

// Two trajectories in one discrete state with overlapping predictions merge
// only when they missed the same measures; otherwise the one that missed
// more goes, whichever comes first, and two that missed as many others
// both stay as they were.
TEST(MergeSets, AlarmsDecideWhetherTrajectoriesMergeOrOneGoes) {
  if (sMM == nullptr) captureStdout([] { sMM = new Scheduler("tank"); });
  TankRecord tank;
  cstr_hash_map<Atom*> atoms;
  atoms[tank.high->getId()] = tank.high;
  struct Misses {
    long low2, high2;  // history entry 2 of h's alarms, on top of the record's own
  };
  struct Case {
    const char* name;
    Misses first, second;
    size_t left;            // trajectories left
    const char* firstAfter;  // first's h afterwards; "" when it went
  } cases[] = {
      {"the same measures", {1, 0}, {1, 0}, 1, "[0, 9]"},
      {"the second missed one more", {0, 0}, {1, 0}, 1, "[0, 5]"},
      {"the first missed one more", {0, 1}, {0, 0}, 1, ""},
      {"as many others", {1, 0}, {0, 1}, 2, "[0, 5]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto make = [&](Misses m, double inf, double sup) {
      hybTrajectory* h = tracked(atoms, tank, inf, sup);
      s_Variable* v = h->rt->dico[H];
      vk_ownHistoMes(v);  // the copies share the windows until one writes
      v->histoLowAlrm[2] = m.low2;
      v->histoHighAlrm[2] = m.high2;
      return h;
    };
    hybTrajectory* first = make(c.first, 0, 5);
    hybTrajectory* second = make(c.second, 4, 9);
    HybTrajectorySet set;
    set.insert({2.0, first});
    set.insert({1.0, second});
    captureStderr([&] { vk_reduxTrajs(&set, 1.0); });
    ASSERT_EQ(set.size(), c.left);
    if (*c.firstAfter == '\0') {
      EXPECT_EQ(set.begin()->second, second);
      EXPECT_EQ(text(second->rt->dico[H]->oldVal), "[4, 9]");
    } else {
      EXPECT_EQ(set.begin()->second, first);
      EXPECT_EQ(text(first->rt->dico[H]->oldVal), c.firstAfter);
    }
    for (auto& e : set) delete e.second;
  }
}

}  // namespace

namespace {

// The inputs and measures of a replay step come from the diagnosed record's
// histories: at the current time its current values, one time step earlier
// history entry 0, and so on, at a time step of 1 as of 0.5.
TEST(ReplayData, InputsAndMeasuresFromTheHistories) {
  TankRecord tank;
  s_runtime* rt = tank.rt;
  ASSERT_EQ(rt->nin, 1);
  ASSERT_EQ(rt->nmes, 1);
  struct Case {
    double ts;
    double t;  // the step's time; now is step 10
    long step;  // the step whose values it gets
  } cases[] = {
      {1.0, 10.0, 10}, {1.0, 9.0, 9}, {1.0, 7.0, 7},
      {0.5, 5.0, 10},  {0.5, 4.5, 9}, {0.5, 4.0, 8}, {0.5, 3.5, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.t) + " at step " + std::to_string(c.ts));
    rt->ts = c.ts;
    double in = -1, mes = -1;
    tirva_diagGetInputs(rt, c.t, 10 * c.ts, &in);
    tirva_diagGetMeasures(rt, c.t, 10 * c.ts, &mes);
    EXPECT_EQ(in, record_fixture::value(record_fixture::QIN, static_cast<int>(c.step)));
    EXPECT_EQ(mes, 1000 + c.step);
  }
}

// A misbehaving trajectory whose isolation suspected nothing is dropped
// without a diagnosis search.
TEST(Diagnosis, NoConflictGroupNoSearch) {
  TankRecord tank;
  cstr_hash_map<Atom*> atoms;
  HybTrajectorySet results;
  for (bool emptyGroups : {false, true}) {
    auto* h = new hybTrajectory();
    h->traj = new Trajectory(&atoms);
    h->rt = vk_copyRuntime(tank.rt);
    freeBridgeConflicts(h->rt->bridgeConflicts);
    h->rt->bridgeConflicts = emptyGroups ? new std::vector<std::vector<Atom*>*>() : nullptr;
    insertDiagnosis(h, &results);  // h is deleted: the leak checker sees it
    EXPECT_TRUE(results.empty());
  }
}

}  // namespace

namespace {

// When no misbehaving trajectory yields a diagnosis the run cannot go on:
// the error and the status 255, after the behaving set was released.
TEST(DiagnosisDeathTest, NothingExplainsTheFault) {
  EXPECT_EXIT(
      {
        auto* good = new HybTrajectorySet();
        auto* misb = new HybTrajectorySet();
        handleMisbTrajs(good, misb, 3, 3, 5.0);
      },
      ::testing::ExitedWithCode(255), "Diagnosis completed\n\\[Error\\]: Can't find any diagnose for this fault.\n");
}

}  // namespace

namespace {

// Diagnosed trajectories over the tank record, for the replay: State 0,
// then one State per given time (step k at times[k - 1]), a fault
// transition at faultStep (none for -1), and a record whose current
// discrete step is the trajectory's.
hybTrajectory* diagnosed(TankRecord& tank, cstr_hash_map<Atom*>& atoms, const std::vector<double>& times,
                         int faultStep, double rank) {
  auto* h = new hybTrajectory();
  h->traj = new Trajectory(&atoms);
  for (double t : times) {
    h->traj->addCopyState(h->traj->currentTime + 1, h->traj->getState(0), false);
    h->traj->setTimeCorr(t);
  }
  if (faultStep >= 0) {
    h->traj->faultTrans = new std::multimap<int, Transition*>();
    h->traj->faultTrans->insert(std::make_pair(faultStep, tank.fill));
  }
  h->traj->rank = rank;
  h->rt = vk_copyRuntime(tank.rt);
  h->rt->dts = h->traj->currentTime;
  return h;
}

// The replay drops only the diagnoses it cannot reach, each with a message
// that names it, and goes on with the others; the current time is 10, the
// record keeps 300 time units and histories of 6 steps. (A fault at the
// current time is restarted there and not stepped: the tank record is no
// model to simulate.)
TEST(Replay, DiagnosesBeyondWhatIsKeptAreDroppedAndTheOthersReplayed) {
  TankRecord tank;
  cstr_hash_map<Atom*> atoms;
  inps = tank.inputs;
  meas = tank.measures;
  struct Case {
    const char* what;
    std::vector<double> times;
    int faultStep;
    double rank;
    const char* dropped;  // the message naming it; null when it is kept
  } cases[] = {
      {"fault step beyond the kept States", {}, 3, 5,
       "[verifyAndUpdateTrajs] --> diagnosis dropped: Nominal at step 3, rank 5, proba 0: "
       "The fault isn't in the discrete temporal window !\n"},
      {"fault deeper than the histories", {2.0, 3.0}, 1, 4,
       "[verifyAndUpdateTrajs] --> diagnosis dropped: Nominal at step 1 (time 2), rank 4, proba 0: "
       "The fault isn't in the history of tank.Qin !\n"},
      {"fault at the current time", {5.0, 10.0}, 2, 3, nullptr},
      {"no fault transition", {}, -1, 2, nullptr},
  };
  tracked_trajs = new HybTrajectorySet();
  for (const Case& c : cases)
    tracked_trajs->insert(std::make_pair(c.rank, diagnosed(tank, atoms, c.times, c.faultStep, c.rank)));
  std::string err = captureStderr([] { captureStdout([] { verifyAndUpdateTrajs(10.0, 3, 3); }); });
  std::vector<double> kept;
  for (const auto& e : *tracked_trajs) kept.push_back(e.first);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool isKept = std::find(kept.begin(), kept.end(), c.rank) != kept.end();
    EXPECT_EQ(isKept, c.dropped == nullptr);
    if (c.dropped != nullptr) {
      EXPECT_NE(err.find(c.dropped), std::string::npos) << err;
    }
  }
  EXPECT_EQ(kept.size(), 2u);
  clearMultiTrajs(tracked_trajs);
  inps = meas = nullptr;
}

// An explanation that takes a nominal transition before its failure is
// placed at its failure: the replay line names the failure's step, not the
// nominal transition's, where the replay starts. Without a failure the
// first fault transition places it.
TEST(Replay, AnExplanationIsPlacedAtItsFailure) {
  TankRecord tank;
  cstr_hash_map<Atom*> atoms;
  inps = tank.inputs;
  meas = tank.measures;
  auto* fail = new Transition(new StateFormula(), new StateFormula(), "Fail", 0.01, 0.0, false);
  hybTrajectory* nominalOnly = diagnosed(tank, atoms, {9.0, 10.0}, 1, 0);
  EXPECT_EQ(tirva_placedStep(nominalOnly->traj), 1);
  delete nominalOnly;
  hybTrajectory* h = diagnosed(tank, atoms, {10.0, 10.0}, 1, 1);
  h->traj->faultTrans->insert(std::make_pair(2, fail));
  EXPECT_EQ(tirva_placedStep(h->traj), 2);
  ReplayResult r;
  std::string err = captureStderr([&] { captureStdout([&] { r = tirva_replay(h, 10.0, 3, 3, -1); }); });
  EXPECT_NE(err.find("[verifyAndUpdateTrajs] --> replaying Fail at step 2 (time 10), rank 1"), std::string::npos)
      << err;
  EXPECT_EQ(err.find("at step 1"), std::string::npos) << err;
  ASSERT_NE(r.replayed, nullptr);
  EXPECT_EQ(r.placed, 10.0);
  clearMultiTrajs(r.replayed);
  delete fail;
  inps = meas = nullptr;
}

// A placed copy without a record replays from the record it stands for
// exactly as a copy with its own copy of that record: the same trace, the
// same result, records of the same values and numbers, and the same
// numbers taken; the record it stands for is left as the copy's replay
// leaves it (the host's input and measure arrays, which every copy
// shares, hold the replay's last step; they are set back between the
// two). Where the copy is itself the result (no fault transition), it
// takes a copy of the record with the number taken for it.
TEST(Replay, APlacedCopyReplaysFromTheRecordItStandsFor) {
  TankRecord tank;
  cstr_hash_map<Atom*> atoms;
  inps = tank.inputs;
  meas = tank.measures;
  const struct {
    const char* what;
    std::vector<double> times;
    int faultStep;
  } cases[] = {
      {"fault at the current time", {5.0, 10.0}, 2},
      {"no fault transition", {5.0}, -1},
      {"fault deeper than the histories", {2.0, 3.0}, 1},
  };
  struct Seen {
    std::string out, err;
    ReplayResult r;
    std::vector<std::pair<long, std::string> > records;  // number and values of each replayed record
    long numAfter;
    std::string source;  // the values of the record stood for, after
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    hybTrajectory* e = diagnosed(tank, atoms, c.times, c.faultStep, 1);
    const std::vector<double> in(e->rt->inval, e->rt->inval + e->rt->nin);
    const std::vector<double> measured(e->rt->mesval, e->rt->mesval + e->rt->nmes);
    const long numBefore = rt_num;
    auto replay = [&](bool ownRecord) {
      rt_num = numBefore;
      std::copy(in.begin(), in.end(), e->rt->inval);
      std::copy(measured.begin(), measured.end(), e->rt->mesval);
      Seen seen;
      auto* h = new hybTrajectory();
      h->traj = new Trajectory(e->traj, e->traj->currentTime + 1);
      ReplaySource source{e->rt, 0};
      if (ownRecord)
        h->rt = vk_copyRuntime(e->rt);
      else
        source.num = rt_num++;
      seen.err = captureStderr([&] {
        seen.out = captureStdout([&] { seen.r = tirva_replay(h, 10.0, 3, 3, -1, &source); });
      });
      if (seen.r.replayed != nullptr)
        for (const auto& entry : *seen.r.replayed)
          seen.records.emplace_back(entry.second->rt->num, record_fixture::dump(entry.second->rt));
      seen.numAfter = rt_num;
      seen.source = record_fixture::dump(e->rt);
      if (seen.r.replayed != nullptr) clearMultiTrajs(seen.r.replayed);
      return seen;
    };
    const Seen own = replay(true), placed = replay(false);
    EXPECT_EQ(placed.err, own.err);
    EXPECT_EQ(placed.out, own.out);
    EXPECT_EQ(placed.r.replayed == nullptr, own.r.replayed == nullptr);
    EXPECT_EQ(placed.r.placed, own.r.placed);
    EXPECT_EQ(placed.r.departed, own.r.departed);
    EXPECT_EQ(placed.r.missed, own.r.missed);
    EXPECT_EQ(placed.r.missedAfter, own.r.missedAfter);
    EXPECT_EQ(placed.r.cut, own.r.cut);
    EXPECT_EQ(placed.records, own.records);
    EXPECT_EQ(placed.numAfter, own.numAfter);
    EXPECT_EQ(placed.source, own.source);
    delete e;
  }
  inps = meas = nullptr;
}

// When every diagnosis is dropped the tracked set is left empty, for the
// diagnosis to end the run with its error.
TEST(Replay, NothingLeftWhenEveryDiagnosisIsDropped) {
  TankRecord tank;
  cstr_hash_map<Atom*> atoms;
  tracked_trajs = new HybTrajectorySet();
  tracked_trajs->insert(std::make_pair(1.0, diagnosed(tank, atoms, {}, 3, 1)));
  std::string err = captureStderr([] { captureStdout([] { verifyAndUpdateTrajs(10.0, 3, 3); }); });
  EXPECT_NE(err.find("diagnosis dropped"), std::string::npos) << err;
  ASSERT_NE(tracked_trajs, nullptr);
  EXPECT_TRUE(tracked_trajs->empty());
  clearMultiTrajs(tracked_trajs);
}

}  // namespace
