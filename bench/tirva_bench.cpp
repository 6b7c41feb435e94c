// Timings of the hybrid run's costly operations on the example application
// (the thermostat and the room), and the peak memory of a long detection
// run. The model is built once, as the executive's start-up builds it; the
// runs are made with the shell's own init and the hybrid cycle, on the
// example's measure files, the way simul and detect make them.
//
// The runtime writes long traces on the standard output and the standard
// error stream (std::cout, std::cerr and the C streams alike). main points
// both descriptors at /dev/null for the whole program, so that no timing
// includes terminal output; the library's table and its errors go to
// copies of the real descriptors. As in every application executable, the
// bench files bench1.bmk and itmsbench.bmk are created in the directory
// where the program starts.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DataManager.h"
#include "ItmsRes.h"
#include "Scheduler.h"
#include "State.h"
#include "TrajEl.h"
#include "Trajectory.h"
#include "hybTrajectory.h"
#include "tirva_cycle.h"
#include "tirva_globals.h"
#include "vesk-runt.h"
#include "vk_copy.h"
#include "vk_exec.h"
#include "vk_release.h"

namespace {

// The example's measure files (obs/ of examples/therm).
const std::string OBS_DIR = TIRVA_EXAMPLE_OBS;
const std::string NOMINAL = OBS_DIR + "/nominal.dat";
const std::string STUCK_ON = OBS_DIR + "/stuck_on.dat";

// detect ... fault1 3: isolation mode 1 (the cycle's fault mode 3), alarm
// threshold 3. On stuck_on.dat the thermostat sticks on at time 23 and
// every tracked trajectory misbehaves at time 28.
constexpr long FAULT1 = 3;
constexpr long THRESHOLD = 3;
constexpr long DETECTION_STEP = 28;
// Length of the long detection run, in steps.
constexpr long LONG_RUN_STEPS = 200;
// Flag of the child process that makes the long run (see BM_DetectionRun200).
const char* const LONG_RUN_FLAG = "--tirvabench-detect-run";

// The model, built once per process as the executive's start-up builds it.
void buildModel() {
  static bool built = false;
  if (built) return;
  built = true;
  sMM = new Scheduler(model_name);
  startinit(sMM);
  sMM->rtInit();
  localInit(tirva_rt, sMM);
}

// The parameters of a run's cycles, as simul or detect pass them.
struct Run {
  long mode;
  long faultMode;
  long threshold;
  long multi;
  double countdown = 0.0;  // no reset period: never looked at
  bool first = true;
};

// The shell's init on the given measure file, then what simul and detect do
// before their first step (nrt emptied, display history for steps steps).
// Empty on success, else what went wrong.
std::string beginRun(const std::string& measures, long steps) {
  measureFile = measures;
  char noArguments[] = "";
  if (vkInit(noArguments) != 1) return "init failed on " + measures;
  clearNrt();
  initDispAll(hybNT->rt, steps);
  return "";
}

// The line of measures of the next step, into meas.
bool readMeasures() { return tirva_getMeasures(model_name.c_str(), tirva_rt->nmes, meas) == 1; }

// One hybrid step at step k of the run.
bool cycle(Run& run, long k) {
  double time = static_cast<double>(k) * tirva_rt->ts;
  return tirva_doCycle(run.mode, run.countdown, 0.0, time, run.faultMode, run.threshold, run.multi,
                       run.first) == 1;
}

// Steps 1 to last - 1 of a begun run, then the measures of step last: what
// is left is the cycle of step last. Empty on success.
std::string runUpTo(Run& run, long last) {
  for (long k = 1; k < last; ++k) {
    if (!readMeasures()) return "no measures left for step " + std::to_string(k);
    if (!cycle(run, k)) return "Tirva cycle failed!";
    if (tracked_trajs == nullptr || tracked_trajs->empty())
      return "no trajectory left to track after step " + std::to_string(k);
  }
  if (!readMeasures()) return "no measures left for step " + std::to_string(last);
  return "";
}

double trackedCount() { return tracked_trajs != nullptr ? static_cast<double>(tracked_trajs->size()) : 0.0; }

// One hybrid simulation step of the tracked set (tirva_doCycle) at step
// state.range(0) of `simul <n> multi` on the nominal measures: the example
// has guards on unmeasured values, so simul forks trajectories on splits
// (multi) as the example's run does, and the tracked set grows with the
// step. Every iteration makes its own run from init and the steps before
// the timed one outside the timing, so that every timed step starts from
// the same tracked set; the counters give its size before and after.
void BM_SimulationStep(benchmark::State& state) {
  buildModel();
  const long step = state.range(0);
  double before = 0.0, after = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    Run run{TRACK_SIMUL, 0, 0, 1};
    std::string error = beginRun(NOMINAL, step);
    if (error.empty()) error = runUpTo(run, step);
    if (!error.empty()) {
      releaseRun();
      state.SkipWithError(error.c_str());
      break;
    }
    before = trackedCount();
    state.ResumeTiming();
    bool done = cycle(run, step);
    state.PauseTiming();
    after = trackedCount();
    releaseRun();
    if (!done) {
      state.SkipWithError("Tirva cycle failed!");
      break;
    }
    state.ResumeTiming();
  }
  state.counters["tracked_before"] = before;
  state.counters["tracked_after"] = after;
}
BENCHMARK(BM_SimulationStep)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);

// Some record of the tracked set carries a conflict group of the isolation:
// the diagnosed trajectories' records are copies of the isolated record,
// groups included.
bool conflictGroupKept() {
  if (tracked_trajs == nullptr) return false;
  for (const auto& entry : *tracked_trajs) {
    s_runtime* rt = entry.second->rt;
    if (rt == nullptr || rt->bridgeConflicts == nullptr) continue;
    for (const std::vector<Atom*>* g : *rt->bridgeConflicts)
      if (g != nullptr && !g->empty()) return true;
  }
  return false;
}

// The detection step of `detect ... fault1 3` on the stuck-on measures in
// which every tracked trajectory misbehaves: isolation of each, diagnosis
// insertion of its conflict groups and replay of the diagnoses, in one
// tirva_doCycle. Every iteration makes its own run from init and the steps
// before the detection outside the timing. The step must end with a
// diagnosis (the run's diagnosis flag, or blind state tracking) and with
// conflict groups in the diagnosed records.
void BM_DetectionStepWithIsolation(benchmark::State& state) {
  buildModel();
  double before = 0.0, after = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    Run run{TRACK_DETECT, FAULT1, THRESHOLD, 0};
    std::string error = beginRun(STUCK_ON, DETECTION_STEP);
    if (error.empty()) error = runUpTo(run, DETECTION_STEP);
    if (error.empty() && diag_flag)
      error = "a diagnosis was made before step " + std::to_string(DETECTION_STEP);
    if (!error.empty()) {
      releaseRun();
      state.SkipWithError(error.c_str());
      break;
    }
    before = trackedCount();
    state.ResumeTiming();
    bool done = cycle(run, DETECTION_STEP);
    state.PauseTiming();
    after = trackedCount();
    bool diagnosed = diag_flag || run.faultMode == 2;
    bool groups = conflictGroupKept();
    releaseRun();
    if (!done || !diagnosed || !groups) {
      state.SkipWithError(!done        ? "Tirva cycle failed!"
                          : !diagnosed ? "the detection step made no diagnosis"
                                       : "the isolation produced no conflict group");
      break;
    }
    state.ResumeTiming();
  }
  state.counters["tracked_before"] = before;
  state.counters["tracked_after"] = after;
}
BENCHMARK(BM_DetectionStepWithIsolation)->Unit(benchmark::kMicrosecond);

// A deep copy of the record of a run just initialised on the nominal
// measures, released outside the timing.
void BM_CopyRuntime(benchmark::State& state) {
  buildModel();
  std::string error = beginRun(NOMINAL, 1);
  if (!error.empty()) {
    releaseRun();
    state.SkipWithError(error.c_str());
    return;
  }
  s_runtime* rt = hybNT->rt;
  for (auto _ : state) {
    s_runtime* c = vk_copyRuntime(rt);
    benchmark::DoNotOptimize(c);
    state.PauseTiming();
    freeRuntime(c);
    state.ResumeTiming();
  }
  releaseRun();
}
BENCHMARK(BM_CopyRuntime);

// One proposition entry of the reasoner on the first State of a new
// trajectory: the room's command made "open", which contradicts its current
// "none" and makes the search branch on a copy.
void BM_AddPropositions(benchmark::State& state) {
  buildModel();
  for (auto _ : state) {
    state.PauseTiming();
    Trajectory* traj = new Trajectory(DataManager::active_atoms);
    State* s = traj->getState(0);
    SignedElts props;
    props.insert(std::make_pair(true, s->getElt("room.cmdin=open")));
    bool nominalMode = true, lockMode = false;
    double maxRank = 0.0, second = 0.0;
    int step = 0;
    state.ResumeTiming();
    std::vector<ItmsRes*>* results = sMM->addPropositions(&props, nullptr, s, nullptr, nominalMode,
                                                          maxRank, second, traj, step, lockMode);
    state.PauseTiming();
    if (results != nullptr) {
      for (ItmsRes* res : *results) {
        if (res->state != s) res->clear();
        delete res;
      }
      delete results;
    }
    delete traj;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AddPropositions);

// The process's peak resident size so far (VmHWM), in KiB; -1 when unknown.
long peakKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, 6, "VmHWM:") == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// A measure file for a run of LONG_RUN_STEPS steps in the current
// directory, derived from the stuck-on measures (steps 0 to 100): the room
// has reached the steady state of a thermostat stuck on by time 50, so
// steps 101 to 200 repeat the measures of steps 51 to 100, twice (with
// their time column, which the run ignores). Empty on failure.
std::string longRunMeasures() {
  std::ifstream in(STUCK_ON);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  const size_t repeatFrom = 51;
  if (lines.size() <= repeatFrom) return "";
  const size_t stretch = lines.size() - repeatFrom;
  const std::string name = "stuck_on_200.dat";
  std::ofstream out(name);
  for (size_t k = 0; k <= static_cast<size_t>(LONG_RUN_STEPS); ++k)
    out << (k < lines.size() ? lines[k] : lines[repeatFrom + (k - lines.size()) % stretch]) << "\n";
  out.close();
  return out ? std::filesystem::absolute(name).string() : "";
}

// The child process of BM_DetectionRun200: the model, then init and
// `detect 200 fault1 3` exactly as the shell runs them, on the file
// measures. Writes to result "<peak KiB> <KiB after the model> <steps made>
// <seconds of init and detect>". Exit status 0, else the run's own.
int longRunChild(const std::string& measures, const std::string& result) {
  buildModel();
  long model = peakKib();
  measureFile = measures;
  char noArguments[] = "";
  char detect[] = "200 fault1 3";
  auto start = std::chrono::steady_clock::now();
  if (vkInit(noArguments) != 1 || vkDetect(detect) != 1) return 1;
  std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  long peak = peakKib();
  // detect writes one line of cycbench.bmk per step made.
  std::ifstream bench("cycbench.bmk");
  long steps = 0;
  std::string line;
  while (std::getline(bench, line)) ++steps;
  std::ofstream out(result);
  out << peak << " " << model << " " << steps << " " << seconds.count() << "\n";
  return out ? 0 : 1;
}

// The peak resident memory of a full `detect 200 fault1 3` run of the
// example on the stuck-on measures lengthened to 200 steps (longRunMeasures):
// detection at time 28, isolation, diagnosis and replay, then tracking to
// the end. The run is made by a fresh process (this program again), so that
// the peak is that of a process that loads the example and makes the run,
// not of this one with its earlier benchmarks, and so that a run that ends
// its program cannot end this one. Counters: the child's peak resident size
// (peak_KiB) and its peak once the model was built (model_KiB). The time is
// that of init and detect in the child; the CPU column is this process's
// (starting and awaiting the child).
void BM_DetectionRun200(benchmark::State& state) {
  std::string measures = longRunMeasures();
  if (measures.empty()) {
    state.SkipWithError("cannot write the 200-step measure file");
    return;
  }
  const std::string result = std::filesystem::absolute("detect_run.txt").string();
  double peak = 0.0, model = 0.0;
  for (auto _ : state) {
    std::filesystem::remove(result);
    pid_t pid = fork();
    if (pid == 0) {
      execl("/proc/self/exe", "tirvabench", LONG_RUN_FLAG, measures.c_str(), result.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
      state.SkipWithError("cannot start the detect run");
      break;
    }
    std::ifstream in(result);
    long steps = 0;
    double seconds = 0.0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !(in >> peak >> model >> steps >> seconds)) {
      std::string error = "the detect run ended with status " +
                          std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
      state.SkipWithError(error.c_str());
      break;
    }
    if (steps != LONG_RUN_STEPS) {
      std::string error = "the detect run made " + std::to_string(steps) + " steps";
      state.SkipWithError(error.c_str());
      break;
    }
    state.SetIterationTime(seconds);
  }
  state.counters["peak_KiB"] = peak;
  state.counters["model_KiB"] = model;
}
BENCHMARK(BM_DetectionRun200)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], LONG_RUN_FLAG) == 0) return longRunChild(argv[2], argv[3]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The table goes to the real standard output and the library's errors to
  // the real standard error; the runtime's traces go to /dev/null and the
  // runs' files (bench files, graphs, the long run's measures) into a
  // scratch directory, removed at the end.
  std::fflush(stdout);
  std::fflush(stderr);
  int table = dup(STDOUT_FILENO);
  int errors = dup(STDERR_FILENO);
  int null = open("/dev/null", O_WRONLY);
  if (table < 0 || errors < 0 || null < 0 || dup2(null, STDOUT_FILENO) < 0 ||
      dup2(null, STDERR_FILENO) < 0) {
    std::perror("tirvabench");
    return 1;
  }
  close(null);
  char dir[] = "/tmp/tirvabench.XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) {
    dup2(errors, STDERR_FILENO);
    std::perror("tirvabench");
    return 1;
  }
  std::ofstream out("/dev/fd/" + std::to_string(table));
  std::ofstream err("/dev/fd/" + std::to_string(errors));
  benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
  reporter.SetOutputStream(&out);
  reporter.SetErrorStream(&err);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::error_code failure;
  std::filesystem::remove_all(dir, failure);
  if (failure) err << "tirvabench: cannot remove " << dir << ": " << failure.message() << "\n";
  return 0;
}
