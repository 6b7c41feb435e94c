// The tracked trajectories' costs on the example application, each beside
// the limit it is judged by on the same machine: one trajectory's whole
// hybrid step without a fork against the arithmetic of that step (its
// record's continuous step, vesk_doCycle2, alone); the blocks a trajectory
// copy allocates, per copy and per State; and the whole run of
// `simul 30 multi` on the nominal measures, with its display file compared
// byte for byte with the one the application has always written.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "Scheduler.h"
#include "example_run.h"
#include "State.h"
#include "Trajectory.h"
#include "heap_count.h"
#include "hybTrajectory.h"
#include "tirva_cycle.h"
#include "tirva_globals.h"
#include "vesk-runt.h"
#include "vk_cycle.h"
#include "vk_exec.h"

namespace {

const std::string OBS = TIRVA_EXAMPLE_OBS;
// The display file of simul 30 multi on the nominal measures, as the
// application wrote it before its trajectories were kept instead of copied.
const std::string SIMUL30_GOLDEN = OBS + "/../../../tests/e2e/golden/simul30_multi_nominal.dat";
// A step without fork may cost this many times its arithmetic.
constexpr double STEP_GOAL_RATIO = 10.0;
// The last step searched for one in which the head trajectory's record
// does not split.
constexpr long LAST_STEP_SEARCHED = 30;

bool readMeasures() { return tirva_getMeasures(model_name.c_str(), tirva_rt->nmes, meas) == 1; }

// One hybrid step of simul multi at step k on the tracked set.
void simulStep(long k) {
  double countdown = 0.0;
  long faultMode = 0;
  bool first = false;
  tirva_doCycle(TRACK_SIMUL, countdown, 0.0, static_cast<double>(k) * tirva_rt->ts, faultMode, 0, 1, first);
}

// The hybrid step at step k of the tracked set *set (the run's own set and
// head put aside and given back); *set becomes the set the step leaves.
void stepAlone(long k, HybTrajectorySet*& set) {
  HybTrajectorySet* tracked = tracked_trajs;
  hybTrajectory* head = hybNT;
  tracked_trajs = set;
  simulStep(k);
  set = tracked_trajs;
  tracked_trajs = tracked;
  hybNT = head;
}

// A set holding only a copy of h: its whole trajectory and a deep copy of
// its record.
HybTrajectorySet* aloneCopy(hybTrajectory* h) {
  auto* set = new HybTrajectorySet();
  set->insert(std::make_pair(h->traj->proba, new hybTrajectory(h, h->traj->currentTime + 1)));
  return set;
}

// Advances the run to the first step k whose hybrid step does not fork a
// copy of the head trajectory; its measures are read. 0 when there is none.
long firstStepWithoutFork() {
  for (long k = 1; k <= LAST_STEP_SEARCHED; ++k) {
    if (!readMeasures()) return 0;
    HybTrajectorySet* set = aloneCopy(hybNT);
    stepAlone(k, set);
    bool forked = set->size() != 1;
    clearMultiTrajs(set);
    if (!forked) return k;
    simulStep(k);
  }
  return 0;
}

double seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One trajectory's whole hybrid step in simul multi (continuous step, the
// validity split that leaves its record whole, the discrete step, the
// measure check and the displays), against vesk_doCycle2 alone on the same
// record. Each iteration steps its own copy of the head trajectory, made
// and released outside the timing. Counters: the arithmetic's time, the
// ratio and its goal, and the trajectories made by the step (none: a step
// without fork keeps its trajectory).
void BM_TrajectoryStepWithoutFork(benchmark::State& state) {
  if (!beginNominalRun(LAST_STEP_SEARCHED)) {
    releaseRun();
    state.SkipWithError("init failed on the nominal measures");
    return;
  }
  long k = firstStepWithoutFork();
  if (k == 0) {
    releaseRun();
    state.SkipWithError("every searched step forks the head trajectory");
    return;
  }
  double stepTotal = 0.0, arithmeticTotal = 0.0;
  long made = 0;
  for (auto _ : state) {
    state.PauseTiming();
    HybTrajectorySet* set = aloneCopy(hybNT);
    HybTrajectorySet* arithmetic = aloneCopy(hybNT);
    s_runtime* rt = arithmetic->begin()->second->rt;
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(vesk_doCycle2(rt, 0, 0));
    arithmeticTotal += seconds(start);
    int trajectories = Trajectory::traj_created;
    state.ResumeTiming();
    start = std::chrono::steady_clock::now();
    stepAlone(k, set);
    stepTotal += seconds(start);
    state.PauseTiming();
    made += Trajectory::traj_created - trajectories;
    bool forked = set->size() != 1;
    clearMultiTrajs(set);
    clearMultiTrajs(arithmetic);
    state.ResumeTiming();
    if (forked) {
      state.SkipWithError("the step forked");
      break;
    }
  }
  double n = static_cast<double>(state.iterations());
  if (n > 0) {
    state.counters["step"] = static_cast<double>(k);
    state.counters["arith_us"] = arithmeticTotal / n * 1e6;
    state.counters["ratio"] = stepTotal / arithmeticTotal;
    state.counters["ratio_goal"] = STEP_GOAL_RATIO;
    state.counters["trajs_made"] = static_cast<double>(made) / n;
  }
  releaseRun();
}
BENCHMARK(BM_TrajectoryStepWithoutFork)->Unit(benchmark::kMicrosecond);

// A whole copy of the head trajectory of simul multi after the given number
// of steps (Trajectory(traj, currentTime + 1), as a fork makes it; a State
// is added at the steps with discrete events), released outside the timing. Counters: the States copied and the heap blocks per copy and
// per State.
void BM_TrajectoryCopy(benchmark::State& state) {
  if (!beginNominalRun(LAST_STEP_SEARCHED)) {
    releaseRun();
    state.SkipWithError("init failed on the nominal measures");
    return;
  }
  const long steps = state.range(0);
  for (long k = 1; k <= steps; ++k) {
    if (!readMeasures()) break;
    simulStep(k);
  }
  Trajectory* traj = hybNT->traj;
  long blocks = 0;
  for (auto _ : state) {
    long before = heapAllocations();
    auto* copy = new Trajectory(traj, traj->currentTime + 1);
    blocks += heapAllocations() - before;
    state.PauseTiming();
    delete copy;
    state.ResumeTiming();
  }
  double n = static_cast<double>(state.iterations());
  double states = static_cast<double>(traj->states->size());
  if (n > 0) {
    state.counters["states"] = states;
    state.counters["allocs"] = static_cast<double>(blocks) / n;
    state.counters["allocs_per_state"] = static_cast<double>(blocks) / n / states;
  }
  releaseRun();
}
BENCHMARK(BM_TrajectoryCopy)->Arg(3)->Arg(30)->Unit(benchmark::kMicrosecond);

std::string fileText(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The whole of init and `simul 30 multi` on the nominal measures, as the
// shell runs them (the display file written at the end included). Counters:
// the trajectories tracked at the end and whether the display file equals
// the one the application has always written (1) or not (0).
void BM_Simul30Multi(benchmark::State& state) {
  buildModelOnce();
  mkdir("disp", 0755);
  double same = 0.0;
  for (auto _ : state) {
    measureFile = NOMINAL;
    displayFile = "disp/simul30_multi.dat";
    char noArguments[] = "";
    char simul[] = "30 multi";
    if (vkInit(noArguments) != 1) {
      state.SkipWithError("init failed on the nominal measures");
      break;
    }
    if (vkSimul(simul) != 1) {
      state.SkipWithError("simul 30 multi failed");
      break;
    }
    state.PauseTiming();
    same = fileText(displayFile) == fileText(SIMUL30_GOLDEN) ? 1.0 : 0.0;
    state.ResumeTiming();
  }
  state.counters["display_same"] = same;
}
BENCHMARK(BM_Simul30Multi)->Unit(benchmark::kMillisecond);

}  // namespace
