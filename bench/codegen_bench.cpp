// Timings of the model compiler on the example: load plus the generation of
// compile (clauses, causal graph, classes and runtime file, without the C++
// build), and the C++ build of the generated classes and start-up unit.
// A load happens once per program, so each generation runs in a child
// process in a scratch copy of the example; the clock measures the child.
// The example's load alone, wall time, is measured twice: with the
// installation's file of the compiler's predefined macros, and without it
// (the compiler asked at load, as every load did before the installation
// kept them); beside them, reading that file and asking the compiler, each
// alone: the load without the check is the first figure less the reading.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "build_commands.h"
#include "compiler_macros.h"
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

std::string macrosInstallation();

// In a child: load then generate, quietly, with an installation that keeps
// the compiler's macros. True when both succeeded.
bool loadAndGenerate(const std::string& dir) {
  const std::string install = macrosInstallation();
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0 || std::freopen("/dev/null", "w", stdout) == nullptr ||
        std::freopen("/dev/null", "w", stderr) == nullptr)
      _exit(2);
    veskDir = install;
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

// In a child: load alone, quietly, with the installation install (empty:
// none). True when it succeeded.
bool loadOnly(const std::string& dir, const std::string& install) {
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0 || std::freopen("/dev/null", "w", stdout) == nullptr ||
        std::freopen("/dev/null", "w", stderr) == nullptr)
      _exit(2);
    veskDir = install;
    objInit();
    config_init();
    conf_set("continuous_window", 300);
    conf_set("evlps_opti", 1);
    char file[] = "therm.mdl";
    _exit(vkLoad(file) == 0 ? 0 : 1);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// An installation directory holding only the file of predefined macros,
// written from what the compiler tells.
std::string macrosInstallation() {
  static std::string dir;
  if (!dir.empty()) return dir;
  char name[] = "/tmp/tirvagenbench-inst.XXXXXX";
  if (mkdtemp(name) == nullptr) return "";
  std::vector<std::string> names;
  if (!askCompilerMacros(names)) return "";
  std::FILE* f = std::fopen((std::string(name) + "/cxx_macros.txt").c_str(), "w");
  if (f == nullptr) return "";
  for (const std::string& n : names)
    if (n.find("__") == std::string::npos && !(n.size() > 1 && n[0] == '_' && std::isupper(n[1])))
      std::fprintf(f, "%s\n", n.c_str());
  std::fclose(f);
  dir = name;
  return dir;
}

void loadExample(benchmark::State& state, bool installedMacros) {
  std::string install = installedMacros ? macrosInstallation() : "/nonexistent";
  if (install.empty()) {
    state.SkipWithError("no installation of the predefined macros");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::string dir = scratchExample();
    state.ResumeTiming();
    if (!loadOnly(dir, install)) state.SkipWithError("load failed");
    state.PauseTiming();
    fs::remove_all(dir);
    state.ResumeTiming();
  }
}

void BM_LoadExampleWithInstalledMacros(benchmark::State& state) { loadExample(state, true); }
void BM_LoadExampleAskingTheCompiler(benchmark::State& state) { loadExample(state, false); }

void BM_ReadInstalledMacros(benchmark::State& state) {
  std::string file = macrosInstallation() + "/cxx_macros.txt";
  std::vector<std::string> names;
  for (auto _ : state) benchmark::DoNotOptimize(readInstalledMacros(file, names));
}

void BM_AskCompilerMacros(benchmark::State& state) {
  std::vector<std::string> names;
  for (auto _ : state) benchmark::DoNotOptimize(askCompilerMacros(names));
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

BENCHMARK(BM_LoadExampleWithInstalledMacros)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadExampleAskingTheCompiler)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadInstalledMacros)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_AskCompilerMacros)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadAndGenerateExample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildGeneratedExample)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
