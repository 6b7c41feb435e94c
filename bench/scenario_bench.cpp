// The cost of a scenario whose command lines are dated within one time
// step: N lines "Command room.cmdin=open" between 29 and 30 on the example,
// then init and `simul 31 multi` as the shell runs them. The scenario's
// cost grows in proportion to N (its lines are read, checked and applied
// once each).
#include <sys/stat.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "example_run.h"
#include "tirva_globals.h"
#include "vk_exec.h"

namespace {

void BM_ScenarioLinesInOneStep(benchmark::State& state) {
  buildModelOnce();
  mkdir("inp", 0755);
  mkdir("disp", 0755);
  const long n = state.range(0);
  std::FILE* f = std::fopen("inp/one_step.scn", "w");
  for (long k = 1; k <= n; ++k) std::fprintf(f, "%.9f Command room.cmdin=open\n", 29.0 + double(k) / double(n + 1));
  std::fclose(f);
  for (auto _ : state) {
    measureFile = NOMINAL;
    displayFile = "disp/one_step.dat";
    scenarFile = "inp/one_step.scn";
    char noArguments[] = "";
    char simul[] = "31 multi";
    if (vkInit(noArguments) != 1) {
      state.SkipWithError("init failed on the scenario");
      break;
    }
    if (vkSimul(simul) != 1) {
      state.SkipWithError("simul 31 multi failed");
      break;
    }
  }
  scenarFile.clear();
  state.SetComplexityN(n);
}
BENCHMARK(BM_ScenarioLinesInOneStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
