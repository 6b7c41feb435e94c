// Timings of the model compiler on the example: load plus the generation of
// compile (clauses, causal graph, classes and runtime file, without the C++
// build), and the C++ build of the generated classes and start-up unit.
// A load happens once per program, so each generation runs in a child
// process in a scratch copy of the example; the clock measures the child.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "build_commands.h"
#include "compile_command.h"
#include "gen_state.h"
#include "qor_conf.h"
#include "tirva_shell.h"
#include "vk_objet.h"

namespace fs = std::filesystem;

namespace {

// A scratch copy of the example's model files with the directories load
// and compile need.
std::string scratchExample() {
  char dir[] = "/tmp/tirvagenbench.XXXXXX";
  if (mkdtemp(dir) == nullptr) return "";
  for (const char* f : {"therm.mdl", "room.def", "therm.def"})
    fs::copy_file(std::string(TIRVA_EXAMPLE_DIR) + "/" + f, std::string(dir) + "/" + f);
  for (const char* d : {"tmp", "bin", "C", "runtime", "fig"}) fs::create_directory(std::string(dir) + "/" + d);
  return dir;
}

// In a child: load then generate, quietly. True when both succeeded.
bool loadAndGenerate(const std::string& dir) {
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0 || std::freopen("/dev/null", "w", stdout) == nullptr ||
        std::freopen("/dev/null", "w", stderr) == nullptr)
      _exit(2);
    objInit();
    config_init();
    conf_set("continuous_window", 300);
    conf_set("evlps_opti", 1);
    cl_files = new std::vector<std::string>();
    char file[] = "therm.mdl";
    vkLoad(file);
    _exit(compileGenerate(1.0) ? 0 : 1);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_LoadAndGenerateExample(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::string dir = scratchExample();
    state.ResumeTiming();
    if (!loadAndGenerate(dir)) state.SkipWithError("load or generation failed");
    state.PauseTiming();
    fs::remove_all(dir);
    state.ResumeTiming();
  }
}

void BM_BuildGeneratedExample(benchmark::State& state) {
  std::string dir = scratchExample();
  if (!loadAndGenerate(dir)) {
    state.SkipWithError("load or generation failed");
    return;
  }
  const std::string inc = std::string("-I") + TIRVA_INCLUDE_DIR;
  for (auto _ : state) {
    for (const char* unit : {"C/therm.cpp", "C/room.cpp", "runtime/therm_rt.cpp"}) {
      std::vector<std::string> cmd = {"c++", "-Wno-deprecated", inc, "-c", dir + "/" + unit, "-o",
                                      dir + "/unit.o"};
      if (!runBuildCommand(cmd, false)) state.SkipWithError("C++ build failed");
    }
  }
  fs::remove_all(dir);
}

BENCHMARK(BM_LoadAndGenerateExample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildGeneratedExample)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
