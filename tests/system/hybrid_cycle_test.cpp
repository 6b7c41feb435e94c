// The hybrid cycle on the example model (the generated thermostat and room,
// started as the executable starts it, with the shell's real readers and
// display store): the first trajectory, the validity split with and without
// forking, the sorting of detection steps, the release of split records,
// the displays of a step, and the mapping of values onto variables.
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Atom.h"
#include "vk_display_history.h"
#include "DataManager.h"
#include "Scheduler.h"
#include "State.h"
#include "TrajEl.h"
#include "Trajectory.h"
#include "capture.h"
#include "hybTrajectory.h"
#include "tirva_cycle.h"
#include "tirva_mapping.h"
#include "vk_copy.h"
#include "vk_exec.h"

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's allocator: non-zero for a block it handed out and
// that is not yet freed.
extern "C" int __sanitizer_get_ownership(const volatile void* p);
#endif

namespace {

// The executable's start-up, once per process: the model lives until the
// program ends. The data files are obs/m.dat and disp/d.dat of each test's
// own directory.
void startOnce() {
  static bool started = [] {
    char prog[] = "thermrun", m[] = "m.dat", d[] = "d.dat";
    char* argv[] = {prog, m, d, nullptr};
    int status = 0;
    captureStderr([&] { captureStdout([&] { status = vkStartUp(3, argv); }); });
    return status == -1;
  }();
  ASSERT_TRUE(started);
}

void writeText(const std::string& name, const std::string& text) { std::ofstream(name) << text; }

std::string exampleMeasures() {
  std::ifstream in(THERM_EXAMPLE_DIR "/obs/nominal.dat");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void closeStream(FILE*& f) {
  if (f != nullptr && f != stdout) std::fclose(f);
  f = nullptr;
}

// Index of room.x among the displays (room.xd is 0): the lower bound of x
// in a display row is at 2 * X_DISPLAY.
constexpr long X_DISPLAY = 1;

class HybridCycle : public testing::Test {
 protected:
  void SetUp() override {
    startOnce();
    mkdir("obs", 0755);
    mkdir("disp", 0755);
    writeText("obs/m.dat", exampleMeasures());
  }

  void TearDown() override {
    clearMultiTrajs(tracked_trajs);
    clearMultiTrajs(ntrajs);
    clearMultiTrajs(misbtrajs);
    hybNT = nullptr;
    clearNrt();
    for (FILE** f : {&dataIn, &measIn, &dataOut, &modesOut}) closeStream(*f);
    std::free(meas);
    meas = nullptr;
    std::free(inps);
    inps = nullptr;
  }

  // init, quietly; its result.
  int init() {
    int r = 0;
    err = captureStderr([&] { out = captureStdout([&] { r = vkInit(nullptr); }); });
    return r;
  }

  // Steps from to last of a run (time k for step k), each with its line of
  // measures, checking after every step what holds between two cycles.
  void run(long mode, long from, long last, long multi, long threshold = 0) {
    double countdown = 0.0;
    long faultMode = isDetectionMode(mode) ? 2 : 0;
    err += captureStderr([&] {
      out += captureStdout([&] {
        for (long k = from; k <= last; ++k) {
          ASSERT_EQ(tirva_getMeasures(model_name.c_str(), 1, meas), 1);
          ASSERT_EQ(tirva_doCycle(mode, countdown, 0.0, static_cast<double>(k), faultMode, threshold,
                                  multi, first),
                    1);
          betweenCycles(k);
        }
      });
    });
  }

  void betweenCycles(long k) {
    ASSERT_NE(tracked_trajs, nullptr) << "step " << k;
    ASSERT_FALSE(tracked_trajs->empty()) << "step " << k;
    EXPECT_EQ(hybNT, tracked_trajs->begin()->second) << "step " << k;
    EXPECT_TRUE(nrt->empty()) << "step " << k;
    EXPECT_EQ(ntrajs, nullptr);
    EXPECT_EQ(misbtrajs, nullptr);
    std::set<s_runtime*> records;
    for (const auto& e : *tracked_trajs) {
      ASSERT_NE(e.second->rt, nullptr);
      ASSERT_NE(e.second->traj, nullptr);
      EXPECT_TRUE(records.insert(e.second->rt).second) << "a record held twice at step " << k;
      // Every kept step has its probability, on which a diagnosis builds.
      Trajectory* t = e.second->traj;
      for (int s = t->firstTime; s <= t->currentTime; ++s) {
        State* st = t->getState(s);
        if (st != nullptr) {
          EXPECT_GT(st->proba, 0.0) << "state " << s << " at step " << k;
        }
      }
    }
  }

  // The lower bound of room.x in row `row` of rt's display history.
  static double xLow(s_runtime* rt, long row) {
    return vk_dispAt(rt->dispall, 2 * rt->ndisp, row * 2 * rt->ndisp + 2 * X_DISPLAY);
  }

  std::string out, err;
  bool first = false;
};

TEST_F(HybridCycle, InitialisationBuildsTheFirstTrajectoryAndLocksItsFirstState) {
  ASSERT_EQ(init(), 1) << err;
  ASSERT_NE(hybNT, nullptr);
  ASSERT_EQ(tracked_trajs->size(), 1u);
  EXPECT_EQ(tracked_trajs->begin()->first, 1.0);
  EXPECT_EQ(tracked_trajs->begin()->second, hybNT);
  EXPECT_NE(hybNT->rt, tirva_rt);
  EXPECT_EQ(hybNT->rt->inited, 1);
  EXPECT_TRUE(nrt->empty());
  State* s0 = hybNT->traj->getState(0);
  ASSERT_NE(s0, nullptr);
  EXPECT_EQ(s0->comps->size(), 2u);  // both components are present
  int trueElements = 0;
  for (const auto& e : *s0->elts) {
    if (e.second->label != "true") continue;
    ++trueElements;
    EXPECT_TRUE(e.second->lock == 3 || e.second->lock == 4) << e.first;
    if (e.second->atom->idle_trans != nullptr) {
      EXPECT_EQ(e.second->prevTrans, e.second->atom->idle_trans) << e.first;
    }
  }
  EXPECT_GE(trueElements, 4);  // one value of each of the four variables
  EXPECT_NE(meas, nullptr);
  EXPECT_EQ(meas[0], 0.211899);
  EXPECT_TRUE(hybNT->rt->bridgeEvents == nullptr || hybNT->rt->bridgeEvents->empty());
}

TEST_F(HybridCycle, AnEmptyMeasureFileLeavesNothingOfTheRun) {
  writeText("obs/m.dat", "");
  EXPECT_EQ(init(), 0);
  EXPECT_NE(err.find("Not enough values in file obs/m.dat, line 1: the file ends (expecting 1) !\n"), std::string::npos) << err;
  EXPECT_NE(err.find("  Initializations failed.\n"), std::string::npos);
  EXPECT_EQ(hybNT, nullptr);
  EXPECT_EQ(tracked_trajs, nullptr);
  EXPECT_EQ(meas, nullptr);
}

TEST_F(HybridCycle, WithoutMultiTheTrajectoryKeepsItsOwnRecordThroughSplits) {
  ASSERT_EQ(init(), 1);
  s_runtime* own = hybNT->rt;
  long numbers = rt_num;
  initDispAll(own, 15);
  for (long k = 1; k <= 15; ++k) {
    run(TRACK_SIMUL, k, k, 0);
    ASSERT_EQ(tracked_trajs->size(), 1u) << "step " << k;
    ASSERT_EQ(hybNT->rt, own) << "step " << k;
    // The display row of the step is the record's own.
    EXPECT_GE(xLow(own, k - 1), 4.0) << "step " << k;
  }
  // Its splits on room.c1's bands narrowed it alone: no copy was made to
  // be dropped.
  EXPECT_EQ(rt_num, numbers);
}

TEST_F(HybridCycle, WithMultiEveryRecordOfASplitGetsItsOwnTrajectory) {
  ASSERT_EQ(init(), 1);
  initDispAll(hybNT->rt, 15);
  run(TRACK_SIMUL, 1, 15, 1);
  ASSERT_GT(tracked_trajs->size(), 1u);
  std::set<vk_dispChunk*> buffers;
  for (const auto& e : *tracked_trajs) {
    s_runtime* rt = e.second->rt;
    EXPECT_EQ(e.first, e.second->traj->proba);
    EXPECT_TRUE(buffers.insert(rt->dispall).second);
    for (long row = 0; row < 15; ++row) EXPECT_GE(xLow(rt, row), 4.0) << "row " << row;
  }
}

// Where trajectories fork (multi, detection), a step in which no record
// splits leaves every tracked trajectory where it was: the same hybrid
// trajectory, discrete trajectory and record, stepped, read as a copy reads (every State locked, consistent up to the current step), its
// display row written, and no trajectory made. A later split forks the
// kept trajectories with their whole history.
TEST_F(HybridCycle, ATrajectoryWhoseRecordDidNotSplitGoesOnWithoutACopy) {
  const struct {
    const char* name;
    long mode;
    long multi;
    long threshold;
  } cases[] = {{"simul multi", TRACK_SIMUL, 1, 0}, {"detect nomerge", TRACK_DETECT_NOMERGE, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ASSERT_EQ(init(), 1);
    const long steps = 15;
    initDispAll(hybNT->rt, steps);
    struct Held {
      hybTrajectory* h;
      Trajectory* traj;
      s_runtime* rt;
      long num;
      int currentTime;
    };
    bool kept = false, forkedAfterKept = false;
    for (long k = 1; k <= steps; ++k) {
      std::vector<Held> before;
      for (const auto& e : *tracked_trajs)
        before.push_back({e.second, e.second->traj, e.second->rt, e.second->rt->num, e.second->traj->currentTime});
      int created = Trajectory::traj_created;
      run(c.mode, k, k, c.multi, c.threshold);
      if (tracked_trajs->size() != before.size()) {
        // A split adds trajectories: each fork has the whole history.
        EXPECT_GT(Trajectory::traj_created, created) << "step " << k;
        for (const auto& e : *tracked_trajs) {
          Trajectory* t = e.second->traj;
          EXPECT_GE(t->currentTime, before.front().currentTime) << "step " << k;
          for (int s = t->firstTime; s <= t->currentTime; ++s) EXPECT_NE(t->getState(s), nullptr) << "step " << k;
        }
        forkedAfterKept = forkedAfterKept || kept;
        continue;
      }
      kept = true;
      EXPECT_EQ(Trajectory::traj_created, created) << "a trajectory copy at step " << k;
      size_t i = 0;
      for (const auto& e : *tracked_trajs) {
        const Held& was = before[i++];
        EXPECT_EQ(e.second, was.h) << "step " << k;
        EXPECT_EQ(e.second->traj, was.traj) << "step " << k;
        EXPECT_EQ(e.second->rt, was.rt) << "step " << k;
        EXPECT_EQ(e.second->rt->num, was.num) << "step " << k;
        Trajectory* t = e.second->traj;
        EXPECT_GE(t->currentTime, was.currentTime) << "step " << k;  // a State at a discrete event
        EXPECT_EQ(t->consistTime, t->currentTime) << "step " << k;
        for (const auto& s : *t->states) EXPECT_TRUE(s.second->locked) << "state " << s.first << ", step " << k;
        EXPECT_GE(xLow(e.second->rt, k - 1), 4.0) << "step " << k;
      }
    }
    EXPECT_TRUE(kept);
    EXPECT_TRUE(forkedAfterKept);
    TearDown();
  }
}

TEST_F(HybridCycle, DetectionKeepsTheBehavingTrajectoriesInRuntimeNumberOrder) {
  ASSERT_EQ(init(), 1);
  for (long k = 1; k <= 15; ++k) {
    run(TRACK_DETECT_NOMERGE, k, k, 0, 1);
    EXPECT_TRUE(first) << "step " << k;
    long previous = -1;
    for (const auto& e : *tracked_trajs) {
      EXPECT_GT(e.second->rt->num, previous) << "step " << k;
      EXPECT_EQ(e.first, -static_cast<double>(e.second->rt->num));
      EXPECT_EQ(isMisb(e.second->rt), 0);
      previous = e.second->rt->num;
    }
  }
  EXPECT_GT(tracked_trajs->size(), 1u);  // detection forks on every split
  EXPECT_EQ(err.find("all trajs misbehave"), std::string::npos);
}

TEST_F(HybridCycle, DetectionWithMergingKeepsFewerTrajectories) {
  ASSERT_EQ(init(), 1);
  run(TRACK_DETECT_NOMERGE, 1, 15, 0, 1);
  size_t apart = tracked_trajs->size();
  TearDown();
  SetUp();
  ASSERT_EQ(init(), 1);
  run(TRACK_DETECT, 1, 15, 0, 1);
  EXPECT_TRUE(first);
  EXPECT_LT(tracked_trajs->size(), apart);
}

TEST_F(HybridCycle, WhenEveryTrajectoryMisbehavesTrackingGoesOnWithThem) {
  writeText("obs/m.dat", "0.211899\n50\n50\n50\n");
  ASSERT_EQ(init(), 1);
  run(TRACK_DETECT_NOMERGE, 1, 3, 0, 1);
  EXPECT_FALSE(first);
  EXPECT_NE(err.find("all trajs misbehave !\n"), std::string::npos) << err;
  for (const auto& e : *tracked_trajs) {
    EXPECT_EQ(isMisb(e.second->rt), 1);
    EXPECT_EQ(e.first, e.second->traj->rank);
  }
}

TEST_F(HybridCycle, TimeZeroStoresNoDisplayRow) {
  ASSERT_EQ(init(), 1);
  s_runtime* rt = hybNT->rt;
  initDispAll(rt, 2);
  long faultMode = 0;
  err = captureStderr([&] { captureStdout([&] { tirvaDiscreteCycle(TRACK_SIMUL, 0.0, first, faultMode, 0); }); });
  for (long i = 0; i < rt->ndispall; ++i) EXPECT_EQ(vk_dispAt(rt->dispall, 2 * rt->ndisp, i), 0.0) << i;
  EXPECT_EQ(err.find("outside the display buffer"), std::string::npos) << err;
  captureStderr([&] { captureStdout([&] { tirvaDiscreteCycle(TRACK_SIMUL, 1.0, first, faultMode, 0); }); });
  EXPECT_EQ(xLow(rt, 0), 4.0);
  EXPECT_EQ(xLow(rt, 1), 0.0);
}

TEST_F(HybridCycle, ClearNrtReleasesOnlyTheRecordsNoTrajectoryHolds) {
  ASSERT_EQ(init(), 1);
  s_runtime* held = hybNT->rt;
  s_runtime* loose = vk_copyRuntime(held);
  nrt->insert(std::make_pair(held->num, held));
  nrt->insert(std::make_pair(loose->num, loose));
  nrt->insert(std::make_pair(loose->num, loose));  // listed twice, released once
  clearNrt();
  EXPECT_TRUE(nrt->empty());
  EXPECT_EQ(hybNT->rt, held);
  EXPECT_EQ(held->ts, 1.0);
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_TRUE(__sanitizer_get_ownership(held));
  EXPECT_FALSE(__sanitizer_get_ownership(loose));
#endif
}

// A record whose room.x straddles the threshold 10 of room.c1.
void straddleTen(s_runtime* rt) {
  s_Variable* x = vk_getVarDico(rt, "room.x");
  for (s_Objet* o : {x->oldVal, x->newVal}) {
    o->type = OBJ_RANGE;
    o->rng = {8.0, 12.0, 1, 1};
  }
}

TEST_F(HybridCycle, ASplitWithoutForkingKeepsTheTrajectorysRecordNarrowed) {
  ASSERT_EQ(init(), 1);
  s_runtime* rt = hybNT->rt;
  Trajectory* traj = hybNT->traj;
  straddleTen(rt);
  HybTrajectorySet set;
  long numbers = rt_num;
  bool forked = true;
  captureStdout([&] { forked = splitRuntime(rt, traj, &set, 0, TRACK_SIMUL); });
  EXPECT_FALSE(forked);
  EXPECT_TRUE(set.empty());
  EXPECT_TRUE(nrt->empty());
  EXPECT_EQ(rt_num, numbers);  // the part left out is not copied
  EXPECT_EQ(hybNT->rt, rt);
  EXPECT_EQ(hybNT->traj, traj);
  s_Objet* x = vk_getVarDico(rt, "room.x")->oldVal;
  EXPECT_TRUE(x->type == OBJ_REAL || x->rng.sup - x->rng.inf < 4.0);
}

TEST_F(HybridCycle, ASplitWithMultiForksTheTrajectory) {
  ASSERT_EQ(init(), 1);
  s_runtime* rt = hybNT->rt;
  straddleTen(rt);
  HybTrajectorySet set;
  int current = hybNT->traj->currentTime;
  bool forked = false;
  captureStdout([&] { forked = splitRuntime(rt, hybNT->traj, &set, 1, TRACK_SIMUL); });
  ASSERT_TRUE(forked);
  // hybNT's trajectory is gone and its record went to a fork.
  hybNT->traj = nullptr;
  hybNT->rt = nullptr;
  EXPECT_TRUE(nrt->empty());
  ASSERT_EQ(set.size(), 2u);
  int holdsRt = 0;
  for (const auto& e : set) {
    if (e.second->rt == rt) ++holdsRt;
    EXPECT_EQ(e.second->traj->currentTime, current);  // the whole history
  }
  EXPECT_EQ(holdsRt, 1);
  HybTrajectorySet* forks = new HybTrajectorySet(set);
  clearMultiTrajs(forks);
  EXPECT_EQ(forks, nullptr);
}

TEST_F(HybridCycle, ClearMultiTrajsDeletesTheSetAndForgetsTheHead) {
  ASSERT_EQ(init(), 1);
  clearMultiTrajs(tracked_trajs);
  EXPECT_EQ(tracked_trajs, nullptr);
  EXPECT_EQ(hybNT, nullptr);
}

TEST_F(HybridCycle, ADiscreteStartHandsItsTrajectoryToTheRegistry) {
  DataManager::tracked_traj->clear();
  captureStdout([&] { EXPECT_EQ(tirva_initialize_discrete(), 0); });
  ASSERT_NE(hybNT, nullptr);
  EXPECT_EQ(hybNT->traj, nullptr);
  EXPECT_EQ(tracked_trajs, nullptr);
  ASSERT_EQ(DataManager::tracked_traj->size(), 1u);
  EXPECT_EQ(DataManager::tracked_traj->begin()->first, 1.0);
  delete hybNT;
  hybNT = nullptr;
  for (auto& e : *DataManager::tracked_traj) delete e.second;
  DataManager::tracked_traj->clear();
}

// ---- Mapped values -----------------------------------------------------------

// A record of one variable, measured or not, holding a value of its own.
struct MappedRecord {
  MappedRecord(bool measured, s_Objet value) {
    rt = static_cast<s_runtime*>(std::calloc(1, sizeof(s_runtime)));
    v = static_cast<s_Variable*>(std::calloc(1, sizeof(s_Variable)));
    v->oldVal = object(value);
    v->newVal = object(value);
    if (measured) {
      v->mesVal = object(real(0.0));
      rt->nmes = 1;
      rt->mes = &v;
    }
  }
  ~MappedRecord() {
    std::free(v->oldVal);
    std::free(v->newVal);
    std::free(v->mesVal);
    std::free(v);
    std::free(rt);
  }
  static s_Objet* object(s_Objet o) {
    auto* p = static_cast<s_Objet*>(std::calloc(1, sizeof(s_Objet)));
    *p = o;
    return p;
  }
  static s_Objet real(double x) {
    s_Objet o{};
    o.type = OBJ_REAL;
    o.val = x;
    return o;
  }
  static s_Objet rangeOf(double lo, double hi) {
    s_Objet o{};
    o.type = OBJ_RANGE;
    o.rng = {lo, hi, 1, 1};
    return o;
  }
  s_runtime* rt;
  s_Variable* v;
};

bool sameObject(const s_Objet* o, const s_Objet& e) {
  if (o->type != e.type) return false;
  if (e.type == OBJ_REAL) return o->val == e.val;
  return o->rng.inf == e.rng.inf && o->rng.sup == e.rng.sup && o->rng.infClosed == e.rng.infClosed &&
         o->rng.supClosed == e.rng.supClosed;
}

TEST(ApplyMFBounds, TheValueGoesToThePrediction) {
  typedef MappedRecord M;
  struct Case {
    const char* what;
    bool measured;
    s_Objet before, mapped;
    s_Objet oldVal, mesVal;  // expected afterwards (mesVal: measured only)
  } cases[] = {
      {"real onto real", false, M::real(3), M::real(7), M::real(7), {}},
      {"real onto range", false, M::rangeOf(3, 8), M::real(7), M::real(7), {}},
      {"range onto range", false, M::rangeOf(3, 8), M::rangeOf(2, 5), M::rangeOf(2, 8), {}},
      // A measured variable is mapped as any other and keeps its measure.
      {"real onto measured real", true, M::real(3), M::real(7), M::real(7), M::real(0)},
      {"real onto measured range", true, M::rangeOf(3, 8), M::real(7), M::real(7), M::real(0)},
      {"range onto measured range", true, M::rangeOf(3, 8), M::rangeOf(2, 5), M::rangeOf(2, 8), M::real(0)},
  };
  for (const Case& c : cases) {
    MappedRecord r(c.measured, c.before);
    s_Objet mapped = c.mapped;
    applyMFBounds(r.rt, r.v, &mapped);
    EXPECT_EQ(r.v->deter, 1) << c.what;
    EXPECT_TRUE(sameObject(r.v->oldVal, c.oldVal)) << c.what;
    if (c.measured) {
      EXPECT_TRUE(sameObject(r.v->mesVal, c.mesVal)) << c.what;
    }
    if (!c.measured && c.before.type == OBJ_REAL) {
      EXPECT_TRUE(sameObject(r.v->newVal, c.oldVal)) << c.what;
    }
  }
}

}  // namespace
