// Merging of tracked trajectories on copies of the small "tank" record:
// overlap of measured predictions, the envelope of two records with their
// display histories, and the merge of a set by equal last States.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "Scheduler.h"
#include "State.h"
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
    r.a->dispall[i] = a[i];
    r.b->dispall[i] = b[i];
  }
  captureStderr([&] { mergeRuntimes(r.a, r.b, 1.0); });
  EXPECT_EQ(text(r.a->dico[QOUT]->oldVal), "[1, 5]");
  const double expected[8] = {0, 3, 10, 20, 7, 8, 70, 80};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(r.a->dispall[i], expected[i]) << i;
}

// A set of three: the first two reach the same State with overlapping
// predictions and merge into the first; the third reached another State.
TEST(MergeSets, EqualLastStatesAndOverlapMergeIntoTheEarlier) {
  if (sMM == nullptr) captureStdout([] { sMM = new Scheduler("tank"); });
  TankRecord tank;
  cstr_hash_map<Atom*> atoms;
  atoms[tank.high->getId()] = tank.high;
  const char* id = tank.high->getId();
  auto make = [&](const char* label, double inf, double sup) {
    auto* h = new hybTrajectory();
    h->traj = new Trajectory(&atoms);
    h->traj->getLastState()->getElt(id)->label = label;
    h->rt = vk_copyRuntime(tank.rt);
    setRange(h->rt->dico[H]->oldVal, inf, sup);
    return h;
  };
  hybTrajectory* first = make("true", 0, 5);
  hybTrajectory* second = make("true", 4, 9);
  hybTrajectory* other = make("false", 0, 5);
  HybTrajectorySet set;
  set.insert({3.0, first});
  set.insert({2.0, second});
  set.insert({1.0, other});
  captureStderr([&] { vk_reduxTrajs(&set, 1.0); });
  ASSERT_EQ(set.size(), 2u);
  EXPECT_EQ(set.begin()->second, first);
  EXPECT_EQ(std::next(set.begin())->second, other);
  EXPECT_EQ(text(first->rt->dico[H]->oldVal), "[0, 9]");
  for (auto& e : set) delete e.second;
}

}  // namespace

namespace {

// The inputs and measures of a replay step come from the diagnosed record's
// histories: at the current time its current values, one time unit earlier
// history entry 0, and so on.
TEST(ReplayData, InputsAndMeasuresFromTheHistories) {
  TankRecord tank;
  s_runtime* rt = tank.rt;
  ASSERT_EQ(rt->nin, 1);
  ASSERT_EQ(rt->nmes, 1);
  struct Case {
    double t;
    double input;
    double measure;
  } cases[] = {
      {10.0, record_fixture::value(record_fixture::QIN, 10), 1010},
      {9.0, record_fixture::value(record_fixture::QIN, 9), 1009},
      {7.0, record_fixture::value(record_fixture::QIN, 7), 1007},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    double in = -1, mes = -1;
    tirva_diagGetInputs(rt, c.t, 10.0, &in);
    tirva_diagGetMeasures(rt, c.t, 10.0, &mes);
    EXPECT_EQ(in, c.input);
    EXPECT_EQ(mes, c.measure);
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

// A diagnosed trajectory whose fault step is no longer among its kept
// States is refused instead of read past: the message and status 1.
// Replays a trajectory that ends at step 0 and holds a fault at step 3.
// The refusal is written on the standard output, sent to the standard
// error here for the death test to read.
void replayFaultBeyondTheTrajectory() {
  std::cout.rdbuf(std::cerr.rdbuf());
  TankRecord tank;
  cstr_hash_map<Atom*> atoms;
  auto* h = new hybTrajectory();
  h->traj = new Trajectory(&atoms);
  h->traj->faultTrans = new std::multimap<int, Transition*>();
  h->traj->faultTrans->insert(std::make_pair(3, tank.fill));
  h->rt = vk_copyRuntime(tank.rt);
  tracked_trajs = new HybTrajectorySet();
  tracked_trajs->insert(std::make_pair(1.0, h));
  verifyAndUpdateTrajs(10.0, 3, 3);
}

TEST(ReplayDeathTest, FaultOutsideTheKeptStatesIsRefused) {
  EXPECT_EXIT(replayFaultBeyondTheTrajectory(), ::testing::ExitedWithCode(1),
              "The fault isn't in the discrete temporal window !");
}

}  // namespace
