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
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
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

#include "bound_checks.h"
#include "checking_reporter.h"
#include "child_runs.h"
#include "fd_stream.h"
#include "fixed_references.h"
#include "simulated_room.h"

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

// The child process of the detection runs: the model, then init and
// `detect <words>` (200 fault1 3 when not given) exactly as the shell runs
// them, on the file measures. Writes to result "<peak KiB> <KiB after the
// model> <steps made> <seconds of init and detect> <1 when the run made its
// diagnosis, else 0>", the seconds those of the processor. Exit status 0,
// else the run's own.
int longRunChild(const std::string& measures, const std::string& result, const std::string& words) {
  buildModel();
  long model = peakKib();
  measureFile = measures;
  char noArguments[] = "";
  std::vector<char> detect(words.begin(), words.end());
  detect.push_back('\0');
  std::clock_t start = std::clock();
  if (vkInit(noArguments) != 1 || vkDetect(detect.data()) != 1) return 1;
  double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  long peak = peakKib();
  // detect writes one line of cycbench.bmk per step made.
  std::ifstream bench("cycbench.bmk");
  long steps = 0;
  std::string line;
  while (std::getline(bench, line)) ++steps;
  std::ofstream out(result);
  out << peak << " " << model << " " << steps << " " << seconds << " " << (diag_flag ? 1 : 0) << "\n";
  return out ? 0 : 1;
}

// What a detection run in a child process gave.
struct ChildRun {
  double peak = 0.0, model = 0.0, seconds = 0.0;
  double instructions = 0.0;  // counted by cachegrind, when asked
  long steps = 0;
  bool diagnosed = false;  // the run made its diagnosis
  std::string error;       // empty when the run made its steps
};

// `detect <words>` on the file measures in a fresh process (this program
// again), which is to make `steps` steps; when `counted`, under cachegrind,
// which counts the instructions of the whole process (the model's build
// with them, about 0.3% of 2,000 steps).
ChildRun detectInChild(const std::string& measures, const std::string& words, long steps, bool counted = false) {
  ChildRun r;
  const std::string result = std::filesystem::absolute("detect_run.txt").string();
  std::filesystem::remove(result);
  ChildStatus status = runThisProgram({LONG_RUN_FLAG, measures, result, words}, counted);
  r.instructions = status.instructions;
  int diagnosed = 0;
  std::ifstream in(result);
  if (!status.error.empty())
    r.error = "detect " + words + ": " + status.error;
  else if (!(in >> r.peak >> r.model >> r.steps >> r.seconds >> diagnosed))
    r.error = "detect " + words + " wrote no figures";
  else if (r.steps != steps)
    r.error = "detect " + words + " made " + std::to_string(r.steps) + " steps";
  r.diagnosed = diagnosed == 1;
  return r;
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
  double peak = 0.0, model = 0.0;
  for (auto _ : state) {
    ChildRun r = detectInChild(measures, "200 fault1 3", LONG_RUN_STEPS);
    if (!r.error.empty()) {
      state.SkipWithError(r.error.c_str());
      break;
    }
    peak = r.peak;
    model = r.model;
    state.SetIterationTime(r.seconds);
  }
  state.counters["peak_KiB"] = peak;
  state.counters["model_KiB"] = model;
}
BENCHMARK(BM_DetectionRun200)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// How a detection step's cost grows with the length of the run: `detect
// <n> fault1 3` on the simulated nominal room for 2,000 and 16,000 steps
// (the thermostat switching all along: records split at its bands and
// merge again), each in a process of its own. The longer run may cost at
// most 8.5 times the shorter (a growth exponent of 1.03 for 8 times the
// steps). The processor time of each is the least of kLengthRuns runs taken
// in turn; on a loaded machine even that varies by a quarter (one run
// varies by half). So, with valgrind on the path, each is run once more
// under cachegrind (about a minute), and the instructions counted, which
// repeat from run to run, make the ratio that is checked against the goal;
// the times' ratio is shown beside it (time_ratio), and the count of the
// longer run is checked against its fixed reference (fixed_references.h).
// Without valgrind the times' ratio is checked, and nothing against a fixed
// reference: processor seconds follow the machine and its load. Counters:
// both times, both counts, the ratio, its goal and the exponent.
const int kLengthRuns = 5;
const double kLengthGoal = 8.5;

void BM_DetectionRunLength(benchmark::State& state) {
  const long shortRun = 2000, longRun = 16000;
  std::string measures = simulatedMeasures("nominal_long.dat", longRun, -1);
  if (measures.empty()) {
    state.SkipWithError("cannot write the simulated measures");
    return;
  }
  double shortSeconds = 0.0, longSeconds = 0.0;
  double shortCount = 0.0, longCount = 0.0;
  const bool counting = valgrindOnPath();
  for (auto _ : state) {
    std::string error;
    for (int run = 0; run < kLengthRuns && error.empty(); ++run) {
      ChildRun s = detectInChild(measures, std::to_string(shortRun) + " fault1 3", shortRun);
      ChildRun l = s.error.empty() ? detectInChild(measures, std::to_string(longRun) + " fault1 3", longRun) : s;
      error = l.error;
      shortSeconds = run == 0 ? s.seconds : std::min(shortSeconds, s.seconds);
      longSeconds = run == 0 ? l.seconds : std::min(longSeconds, l.seconds);
    }
    if (error.empty() && counting) {
      ChildRun s = detectInChild(measures, std::to_string(shortRun) + " fault1 3", shortRun, true);
      ChildRun l = s.error.empty() ? detectInChild(measures, std::to_string(longRun) + " fault1 3", longRun, true) : s;
      error = l.error;
      shortCount = s.instructions;
      longCount = l.instructions;
    }
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      break;
    }
    state.SetIterationTime(longSeconds);
  }
  state.counters["s_2000"] = shortSeconds;
  state.counters["s_16000"] = longSeconds;
  const double timeRatio = shortSeconds > 0.0 ? longSeconds / shortSeconds : 0.0;
  double ratio = timeRatio;
  if (counting) {
    state.counters["Minstr_2000"] = shortCount / 1e6;
    state.counters["Minstr_16000"] = longCount / 1e6;
    state.counters["time_ratio"] = timeRatio;
    ratio = shortCount > 0.0 ? longCount / shortCount : 0.0;
  }
  state.counters["ratio"] = ratio;
  state.counters["ratio_goal"] = kLengthGoal;
  state.counters["exponent"] = ratio > 0.0 ? std::log(ratio) / std::log(8.0) : 0.0;
  if (state.error_occurred()) return;
  if (counting) {
    recordCheck({"detect 16,000 steps, M instr", longCount / 1e6, "detect 2,000 steps", shortCount / 1e6,
                 kLengthGoal});
    recordCheck({"detect 16,000 steps, M instr", longCount / 1e6, kFixedCommit, kFixedDetect16000 / 1e6,
                 kFixedBound});
  } else {
    recordCheck({"detect 16,000 steps, s", longSeconds, "detect 2,000 steps", shortSeconds, kLengthGoal});
  }
}
BENCHMARK(BM_DetectionRunLength)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The peak memory of a diagnosis late in a run against one early: the
// simulated room's thermostat sticks on from step 100 and from step 25,600
// on, and `detect` runs 60 steps past it (detection, isolation, diagnosis
// and the replays, then tracking), each in a process of its own. The late
// one may take at most 1.2 times the early one's peak, and each peak has a
// bound of its own, so that a peak that grows in both runs shows too: 1.6
// times its figure when the bound was set (make bench on the build machine,
// commit 0c32ed0), and 1.6 times its fixed reference (fixed_references.h).
// Both runs must have made their diagnosis: a run that made none would
// compare the peak of a tracking alone. Counters: both peaks, their ratio
// and its goal.
const double kEarlyPeakThen = 8796;  // KiB
const double kLatePeakThen = 9968;   // KiB
const double kPeakBound = 1.6;

void BM_DiagnosisPeakAfterLongRun(benchmark::State& state) {
  const long early = 100, late = 25600, after = 60;
  std::string earlyMeasures = simulatedMeasures("stuck_early.dat", early + after, early);
  std::string lateMeasures = simulatedMeasures("stuck_late.dat", late + after, late);
  if (earlyMeasures.empty() || lateMeasures.empty()) {
    state.SkipWithError("cannot write the simulated measures");
    return;
  }
  double earlyPeak = 0.0, latePeak = 0.0;
  for (auto _ : state) {
    ChildRun e = detectInChild(earlyMeasures, std::to_string(early + after) + " fault1 3", early + after);
    ChildRun l = e.error.empty() ? detectInChild(lateMeasures, std::to_string(late + after) + " fault1 3", late + after) : e;
    std::string error = l.error;
    if (error.empty() && !e.diagnosed) error = "the run failing at step 100 made no diagnosis";
    if (error.empty() && !l.diagnosed) error = "the run failing at step 25,600 made no diagnosis";
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      break;
    }
    earlyPeak = e.peak;
    latePeak = l.peak;
    state.SetIterationTime(l.seconds);
  }
  state.counters["peak_100_KiB"] = earlyPeak;
  state.counters["peak_25600_KiB"] = latePeak;
  state.counters["ratio"] = earlyPeak > 0.0 ? latePeak / earlyPeak : 0.0;
  state.counters["ratio_goal"] = 1.2;
  if (state.error_occurred()) return;
  recordCheck({"peak after 100 steps, KiB", earlyPeak, "its figure when its bound was set", kEarlyPeakThen, kPeakBound});
  recordCheck({"peak after 25,600 steps, KiB", latePeak, "its figure when its bound was set", kLatePeakThen, kPeakBound});
  recordCheck({"peak after 100 steps, KiB", earlyPeak, kFixedCommit, kFixedPeak100, kFixedBound});
  recordCheck({"peak after 25,600 steps, KiB", latePeak, kFixedCommit, kFixedPeak25600, kFixedBound});
  recordCheck({"peak after 25,600 steps, KiB", latePeak, "peak after 100 steps", earlyPeak, 1.2});
}
BENCHMARK(BM_DiagnosisPeakAfterLongRun)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if ((argc == 4 || argc == 5) && std::strcmp(argv[1], LONG_RUN_FLAG) == 0)
    return longRunChild(argv[2], argv[3], argc == 5 ? argv[4] : "200 fault1 3");
  if (argc == 4 && std::strcmp(argv[1], kScenarioFlag) == 0) return scenarioChild(std::atol(argv[2]), argv[3]);
  if (argc == 4 && std::strcmp(argv[1], kEarlyStickFlag) == 0) return earlyStickChild(argv[2], argv[3]);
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
  // Written through the real descriptors, never reopened: opening
  // /dev/fd/N would truncate a file that make bench writes to.
  FdStream out(table);
  FdStream err(errors);
  CheckingReporter reporter;
  reporter.SetOutputStream(&out);
  reporter.SetErrorStream(&err);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  int status = reportChecks(out, "tirvabench");
  std::error_code failure;
  std::filesystem::remove_all(dir, failure);
  if (failure) err << "tirvabench: cannot remove " << dir << ": " << failure.message() << "\n";
  return status;
}
