// What the diagnosis of the example's thermostat sticking on at its first
// switch-off from step 100 on (the noise-free measures of
// DiagnosisPeakAfterLongRun's early run) keeps and costs: `detect 160
// fault1 3` in a process of its own, its trace read back. The explanation
// kept is the thermostat stuck on, and it misses no measure: the one
// deviation of the data from the model, at step 1 (they switch the heater
// on a step after the model's init does), lies a hundred steps before the
// reach of any placement. The search stops at the first placement whose
// explanations miss nothing, after 6 replays on these data when it did:
// the replays may be at most 1.5 times that, and at most 1.6 times their
// fixed reference (fixed_references.h). Counters: the replays, the
// placements, the explanations kept and their missed measures (the most
// any kept one misses).
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "bound_checks.h"
#include "child_runs.h"
#include "example_run.h"
#include "fixed_references.h"
#include "simulated_room.h"
#include "tirva_globals.h"
#include "vk_exec.h"

const char* const kEarlyStickFlag = "--tirvabench-early-stick";

int earlyStickChild(const std::string& measures, const std::string& trace) {
  const int file = open(trace.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (file < 0 || dup2(file, STDOUT_FILENO) < 0 || dup2(file, STDERR_FILENO) < 0) return 1;
  close(file);
  buildModelOnce();
  measureFile = measures;
  char noArguments[] = "";
  char detect[] = "160 fault1 3";
  const bool done = vkInit(noArguments) == 1 && vkDetect(detect) == 1;
  std::cout.flush();
  std::fflush(nullptr);
  return done ? 0 : 1;
}

namespace {

// The replays of the search that stopped at its first explanation.
const double kFirstExplanationReplays = 6;
const double kReplaysBound = 1.5;

// What a run's trace says of its diagnosis.
struct Diagnosis {
  long replays = 0, placements = 0, kept = 0;
  long missed = -1;  // the most measures an explanation kept misses
  std::string firstKept;
};

Diagnosis diagnosisOf(const std::string& trace) {
  Diagnosis d;
  std::ifstream in(trace);
  const std::string replay = "[verifyAndUpdateTrajs] --> replaying ", placed = "[placeFailures] --> failure placed",
                    kept = "[placeFailures] --> explanation kept: ", missed = ", missed measures ";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(replay, 0) == 0) ++d.replays;
    if (line.rfind(placed, 0) == 0) ++d.placements;
    if (line.rfind(kept, 0) != 0) continue;
    ++d.kept;
    if (d.firstKept.empty()) d.firstKept = line.substr(kept.size());
    const std::string::size_type at = line.rfind(missed);
    if (at != std::string::npos) d.missed = std::max(d.missed, std::atol(line.c_str() + at + missed.size()));
  }
  return d;
}

void BM_EarlyStickDiagnosis(benchmark::State& state) {
  const std::string measures = simulatedMeasures("stuck_early.dat", 160, 100);
  if (measures.empty()) {
    state.SkipWithError("cannot write the simulated measures");
    return;
  }
  const std::string trace = std::filesystem::absolute("early_stick.trace").string();
  Diagnosis d;
  for (auto _ : state) {
    const ChildStatus status = runThisProgram({kEarlyStickFlag, measures, trace}, false);
    if (!status.error.empty()) {
      state.SkipWithError(("detect 160 fault1 3: " + status.error).c_str());
      break;
    }
    d = diagnosisOf(trace);
    std::filesystem::remove(trace);
    if (d.kept == 0 || d.missed < 0) {
      state.SkipWithError("detect 160 fault1 3 kept no explanation");
      break;
    }
    if (d.firstKept.rfind("Fail to thermostat.mode=stuck_on", 0) != 0) {
      state.SkipWithError(("the explanation kept is not the thermostat stuck on: " + d.firstKept).c_str());
      break;
    }
  }
  state.counters["replays"] = static_cast<double>(d.replays);
  state.counters["placements"] = static_cast<double>(d.placements);
  state.counters["kept"] = static_cast<double>(d.kept);
  state.counters["missed"] = static_cast<double>(d.missed);
  if (state.error_occurred()) return;
  // A figure of 0 has no ratio: the missed measures are checked one more,
  // beside the one of none missed. That reference is fixed already, and
  // exact: the check needs no other.
  recordCheck({"early stick: 1 + missed measures of the explanations kept", 1.0 + static_cast<double>(d.missed),
               "1 + none missed", 1.0, 1.0});
  recordCheck({"early stick: replays", static_cast<double>(d.replays), "replays of a search stopped at its first",
               kFirstExplanationReplays, kReplaysBound});
  recordCheck({"early stick: replays", static_cast<double>(d.replays), kFixedCommit, kFixedEarlyStickReplays,
               kFixedBound});
}
BENCHMARK(BM_EarlyStickDiagnosis)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
