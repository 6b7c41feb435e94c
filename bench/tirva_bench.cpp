// Timings of the hybrid run's costly operations on the example application
// (the thermostat and the room), and the peak memory of a long detection
// run. The model is built once, as the executive's start-up builds it; every
// timed operation works on its own copy of the continuous record, so that
// the runs do not depend on each other. The program prints the library's
// table; the traces that the operations write on the standard output go to
// /dev/null while it runs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "DataManager.h"
#include "ItmsRes.h"
#include "Scheduler.h"
#include "State.h"
#include "TrajEl.h"
#include "Trajectory.h"
#include "tirva_globals.h"
#include "vesk-runt.h"
#include "vk_copy.h"
#include "vk_cycle.h"
#include "vk_condition.h"
#include "vk_release.h"

void startinit(Scheduler* sMM);

// The hybrid cycle's input and measure arrays. Weak, so that the cycle's own
// definitions take their place in a program that links the cycle.
__attribute__((weak)) double* inps = nullptr;
__attribute__((weak)) double* meas = nullptr;

namespace {

constexpr double PRECISION = 0.01;
constexpr long WINDOW = 10;
constexpr long THRESHOLD = 3;

double measures[16];

// The model, built once per process.
void buildModel() {
  static bool built = false;
  if (built) return;
  built = true;
  sMM = new Scheduler(model_name);
  startinit(sMM);
  sMM->rtInit();
  meas = measures;
}

// Midpoint of a variable's value: the measure that agrees with it.
double middle(s_Objet* o) {
  if (o == nullptr) return 0.0;
  if (o->type == OBJ_RANGE) return (o->rng.inf + o->rng.sup) / 2.0;
  return o->val;
}

// Measures that agree with rt's predictions, shifted by offset.
void agreeingMeasures(s_runtime* rt, double offset) {
  for (long j = 0; j < rt->nmes && j < 16; ++j) measures[j] = middle(rt->mes[j]->oldVal) + offset;
}

// A copy of the example's record prepared for a run on agreeing measures.
s_runtime* preparedRecord() {
  s_runtime* rt = vk_copyRuntime(tirva_rt);
  agreeingMeasures(rt, 0.0);
  vesk_initialize(rt, 0, PRECISION, diagOut, WINDOW);
  return rt;
}

// Releases the split copies that a step left in nrt, keeping rt.
void dropSplitCopies(s_runtime* rt) {
  if (nrt == nullptr) return;
  for (auto& entry : *nrt)
    if (entry.second != rt) freeRuntime(entry.second);
  nrt->clear();
}

void releaseRecord(s_runtime* rt) {
  dropSplitCopies(rt);
  vesk_close(rt);
  freeRuntime(rt);
}

// One simulation step of a tracked record: the continuous step of the
// hybrid cycle, then the validity split of its result.
void BM_SimulationStep(benchmark::State& state) {
  buildModel();
  s_runtime* rt = preparedRecord();
  for (auto _ : state) {
    agreeingMeasures(rt, 0.0);
    benchmark::DoNotOptimize(vesk_doCycle2(rt, 0, 0));
    vk_splitValiditySpc(rt);
    dropSplitCopies(rt);
  }
  releaseRecord(rt);
}
BENCHMARK(BM_SimulationStep);

// One detection step whose measure deviates far from the prediction: step,
// validity split, measure checks with threshold 1, then fault isolation and
// the diagnosis text. Each iteration starts from a fresh prepared record.
void BM_DetectionStepWithIsolation(benchmark::State& state) {
  buildModel();
  for (auto _ : state) {
    state.PauseTiming();
    s_runtime* rt = preparedRecord();
    agreeingMeasures(rt, 1000.0);
    state.ResumeTiming();
    benchmark::DoNotOptimize(vesk_doCycle(rt, 3, 1));
    state.PauseTiming();
    bool detected = rt->nmes > 0 && rt->mes[0]->misb != 0;
    releaseRecord(rt);
    if (!detected) {
      state.SkipWithError("the deviating measure was not detected");
      break;
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DetectionStepWithIsolation);

// A deep copy of the example's record, released outside the timing.
void BM_CopyRuntime(benchmark::State& state) {
  buildModel();
  s_runtime* rt = preparedRecord();
  for (auto _ : state) {
    s_runtime* c = vk_copyRuntime(rt);
    benchmark::DoNotOptimize(c);
    state.PauseTiming();
    freeRuntime(c);
    state.ResumeTiming();
  }
  releaseRecord(rt);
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

long peakKib() {
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// A 200-step detection run of one record: measures that agree with the
// predictions, except that from step 100 on they lie far above them, so
// that the run detects the deviation and isolates at every later step.
// Reports the process's peak resident size after the run and its growth
// during the run (KiB).
void BM_DetectionRun200(benchmark::State& state) {
  buildModel();
  long before = peakKib();
  for (auto _ : state) {
    s_runtime* rt = preparedRecord();
    for (int k = 1; k <= 200; ++k) {
      agreeingMeasures(rt, k < 100 ? 0.0 : 1000.0);
      vesk_doCycle(rt, 3, THRESHOLD);
      dropSplitCopies(rt);
    }
    releaseRecord(rt);
  }
  state.counters["peak_KiB"] = static_cast<double>(peakKib());
  state.counters["growth_KiB"] = static_cast<double>(peakKib() - before);
}
BENCHMARK(BM_DetectionRun200)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The table goes to the real standard output and the library's errors to
  // the real standard error; the operations' traces go to /dev/null and
  // their bench files into a scratch directory.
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
  return 0;
}
