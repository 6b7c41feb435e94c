// The cost of a scenario whose command lines are dated within one time
// step: N lines "Command room.cmdin=open" between 29 and 30 on the example,
// then init and `simul 31 multi` as the shell runs them. The scenario's
// cost grows in proportion to N (its lines are read, checked and applied
// once each).
//
// Each run is a process of its own (this program again, child_runs.h): with
// valgrind on the path its instructions are counted by cachegrind, which
// repeat from run to run, else its processor time is the least of a few
// runs. The lines' cost is a run's less the run with an empty scenario
// (the model's build, init and the 31 steps): the cost of 10,000 lines
// beside the cost of 1,000 may grow with an exponent of at most 1.1
// (12.6 times for ten times the lines; in proportion is 10). Counted, the
// cost of 10,000 lines is also checked against its fixed reference
// (fixed_references.h); processor seconds have none.
#include <sys/stat.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "bound_checks.h"
#include "child_runs.h"
#include "example_run.h"
#include "fixed_references.h"
#include "tirva_globals.h"
#include "vk_exec.h"

const char* const kScenarioFlag = "--tirvabench-scenario";

int scenarioChild(long lines, const std::string& result) {
  buildModelOnce();
  mkdir("inp", 0755);
  mkdir("disp", 0755);
  const std::string scenario = "inp/one_step_" + std::to_string(lines) + ".scn";
  std::FILE* f = std::fopen(scenario.c_str(), "w");
  if (f == nullptr) return 1;
  for (long k = 1; k <= lines; ++k)
    std::fprintf(f, "%.9f Command room.cmdin=open\n", 29.0 + double(k) / double(lines + 1));
  if (std::fclose(f) != 0) return 1;
  measureFile = NOMINAL;
  displayFile = "disp/one_step.dat";
  scenarFile = scenario;
  char noArguments[] = "";
  char simul[] = "31 multi";
  std::clock_t start = std::clock();
  if (vkInit(noArguments) != 1 || vkSimul(simul) != 1) return 1;
  double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  std::ofstream out(result);
  out << seconds << "\n";
  return out ? 0 : 1;
}

namespace {

const int kScenarioRuns = 3;
const double kScenarioGoal = 1.1;

// The run with `lines` lines: its instructions when counted, else the
// least processor time of kScenarioRuns runs. Empty error on success.
double scenarioRun(long lines, bool counted, std::string& error) {
  const std::string result = std::filesystem::absolute("scenario_run.txt").string();
  double best = -1.0;
  for (int run = 0; run < (counted ? 1 : kScenarioRuns); ++run) {
    std::filesystem::remove(result);
    ChildStatus status = runThisProgram({kScenarioFlag, std::to_string(lines), result}, counted);
    double seconds = 0.0;
    std::ifstream in(result);
    if (status.error.empty() && !(in >> seconds)) status.error = "the scenario run wrote no time";
    if (!status.error.empty()) {
      error = "scenario of " + std::to_string(lines) + " lines: " + status.error;
      return -1.0;
    }
    double figure = counted ? status.instructions : seconds;
    best = best < 0.0 ? figure : std::min(best, figure);
  }
  return best;
}

void BM_ScenarioLinesInOneStep(benchmark::State& state) {
  const bool counting = valgrindOnPath();
  double none = 0.0, few = 0.0, many = 0.0, seconds = 0.0;
  for (auto _ : state) {
    std::string error;
    none = scenarioRun(0, counting, error);
    if (error.empty()) few = scenarioRun(1000, counting, error);
    if (error.empty()) many = scenarioRun(10000, counting, error);
    if (error.empty() && !counting) seconds = many;
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      break;
    }
    state.SetIterationTime(seconds > 0.0 ? seconds : 1e-9);
  }
  if (state.error_occurred()) return;
  const double unit = counting ? 1e6 : 1.0;
  state.counters[counting ? "Minstr_0" : "s_0"] = none / unit;
  state.counters[counting ? "Minstr_1000" : "s_1000"] = few / unit;
  state.counters[counting ? "Minstr_10000" : "s_10000"] = many / unit;
  const std::string what = counting ? ", M instr" : ", s";
  recordCheck({"10,000 scenario lines" + what, (many - none) / unit, "1,000 lines", (few - none) / unit,
               kScenarioGoal, 0.0, 10000, 1000});
  if (counting)
    recordCheck({"10,000 scenario lines" + what, (many - none) / unit, kFixedCommit, kFixedScenario10000 / unit,
                 kFixedBound});
}
BENCHMARK(BM_ScenarioLinesInOneStep)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
