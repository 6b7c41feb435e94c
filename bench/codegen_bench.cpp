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
//
// Two figures are checked against their goals (bound_checks.h). The
// example's load with the installed macros, in instructions counted by
// callgrind, within 1.1 times the same load less the cost of its
// reserved-word checks (counted by callgrind in a second run that collects
// inside those checks only), or within 2.0 M instructions, and within 1.6
// times its fixed reference (fixed_references.h). And the load with the
// installed macros, in processor time with the processes it starts, within
// 0.2 times the load that asks the compiler: the file is kept so that a
// load starts no compiler. That figure has no fixed reference: processor
// time follows the machine and its load; its instructions are the first
// figure's, checked against theirs.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "callgrind_marks.h"

#include "bound_checks.h"
#include "build_commands.h"
#include "checking_reporter.h"
#include "compiler_macros.h"
#include "compile_command.h"
#include "fixed_references.h"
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

// A directory this program made, removed with all it holds when the
// program ends (a forked child leaves through _exit and removes nothing).
struct MadeDirectory {
  std::string path;
  ~MadeDirectory() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
};

// An installation directory holding only the file of predefined macros,
// written from what the compiler tells; removed when the program ends.
std::string macrosInstallation() {
  static std::string dir;
  static MadeDirectory made;
  if (!dir.empty()) return dir;
  char name[] = "/tmp/tirvagenbench-inst.XXXXXX";
  if (mkdtemp(name) == nullptr) return "";
  made.path = name;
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

// The flag of the child that makes one load of the example's copy dir with
// the installation install, counted by callgrind from its start to its end.
const char* const kCountedLoadFlag = "--tirvagenbench-counted-load";

int countedLoadChild(const std::string& dir, const std::string& install) {
  if (chdir(dir.c_str()) != 0 || std::freopen("/dev/null", "w", stdout) == nullptr ||
      std::freopen("/dev/null", "w", stderr) == nullptr)
    return 2;
  veskDir = install;
  objInit();
  config_init();
  conf_set("continuous_window", 300);
  conf_set("evlps_opti", 1);
  char file[] = "therm.mdl";
  CALLGRIND_START_INSTRUMENTATION;
  CALLGRIND_ZERO_STATS;
  int loaded = vkLoad(file);
  CALLGRIND_DUMP_STATS_AT("load");
  CALLGRIND_STOP_INSTRUMENTATION;
  return loaded == 0 ? 0 : 1;
}

// The functions through which load makes its reserved-word checks, as
// callgrind names them. None calls another: callgrind turns its collection
// off again on entering a second one.
const char* const kCheckFunctions[] = {
    "claimClassNames(",        "memberNameRefusal(",   "typeNameRefusal(", "instanceNameRefusal(",
    "applicationNameRefusal(", "discreteNameRefusal(", "discreteValueRefusal(", "defReservedWord("};

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The instructions of the child's load under callgrind with the options
// given; the text of its dump in dump. -1 when the run failed.
double countLoad(const std::string& dir, const std::string& install, std::vector<std::string> options,
                 std::string& dump) {
  std::error_code failure;
  const std::string self = fs::read_symlink("/proc/self/exe", failure).string();
  if (failure) return -1;
  const std::string out = dir + "/callgrind.out";
  for (int k = 1; k <= 2; ++k) fs::remove(out + "." + std::to_string(k));
  std::vector<std::string> args = {"valgrind", "--tool=callgrind", "--instr-atstart=no", "--compress-strings=no",
                                   "--callgrind-out-file=" + out};
  args.insert(args.end(), options.begin(), options.end());
  for (const char* a : {self.c_str(), kCountedLoadFlag, dir.c_str(), install.c_str()}) args.push_back(a);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr)
      _exit(2);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  dump = slurp(out + ".1");
  double count = -1;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0)
      count = std::atof(line.c_str() + line.find(':') + 1);
  return count;
}

bool valgrindOnPath() {
  std::istringstream dirs(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && access((dir + "/valgrind").c_str(), X_OK) == 0) return true;
  return false;
}

// The example's load with the installed macros, counted, beside the same
// load less its reserved-word checks. Counters: both, and the checks.
void BM_LoadInstructions(benchmark::State& state) {
  if (!valgrindOnPath()) {
    state.SkipWithError("valgrind is needed to count the load's instructions");
    return;
  }
  const std::string install = macrosInstallation();
  if (install.empty()) {
    state.SkipWithError("no installation of the predefined macros");
    return;
  }
  double load = -1, checks = -1;
  for (auto _ : state) {
    const std::string dir = scratchExample();
    std::string dump, checksDump;
    load = countLoad(dir, install, {}, dump);
    std::vector<std::string> toggles = {"--collect-atstart=no"};
    for (const char* f : kCheckFunctions) toggles.push_back(std::string("--toggle-collect=*") + f + "*");
    if (load > 0) checks = countLoad(dir, install, toggles, checksDump);
    fs::remove_all(dir);
    std::string error = load <= 0 || checks < 0 ? "the counted load failed" : "";
    // A function renamed or gone would leave its checks in the rest.
    for (const char* f : kCheckFunctions)
      if (error.empty() && dump.find(f) == std::string::npos)
        error = std::string("the load called no function ") + f + "): the list of the checks is out of date";
    if (error.empty() && checks <= 0) error = "callgrind counted nothing in the reserved-word checks";
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  state.counters["Minstr_load"] = load / 1e6;
  state.counters["Minstr_checks"] = checks / 1e6;
  state.counters["Minstr_rest"] = (load - checks) / 1e6;
  recordCheck({"load, M instr", load / 1e6, "load less its reserved-word checks", (load - checks) / 1e6, 1.1, 2.0});
  recordCheck({"load, M instr", load / 1e6, kFixedCommit, kFixedLoad / 1e6, kFixedBound});
}

// The processor time of a load in a child with the installation install,
// the processes it starts included; -1 when it failed.
double loadSeconds(const std::string& install) {
  const std::string dir = scratchExample();
  rusage before, after;
  getrusage(RUSAGE_CHILDREN, &before);
  bool loaded = loadOnly(dir, install);
  getrusage(RUSAGE_CHILDREN, &after);
  fs::remove_all(dir);
  if (!loaded) return -1;
  return static_cast<double>(after.ru_utime.tv_sec - before.ru_utime.tv_sec + after.ru_stime.tv_sec -
                             before.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(after.ru_utime.tv_usec - before.ru_utime.tv_usec + after.ru_stime.tv_usec -
                                    before.ru_stime.tv_usec);
}

// Loads of each kind: the two kinds alternate, so that both meet the
// machine's load alike, and the median of each counts (a load with the
// installed macros takes a few milliseconds: the least of five loads of
// each kind, made one kind after the other, went from 0.11 to 0.17 times
// the load that asks the compiler from one run to the next).
const int kLoadRuns = 15;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The load with the installed macros beside the load that asks the
// compiler, in processor milliseconds: at most 0.2 times. Counters: both.
// No fixed reference: a processor time is the machine's (the same load's
// instructions are checked against theirs in BM_LoadInstructions).
void BM_LoadWithAndWithoutInstalledMacros(benchmark::State& state) {
  const std::string install = macrosInstallation();
  if (install.empty()) {
    state.SkipWithError("no installation of the predefined macros");
    return;
  }
  double with = -1, without = -1;
  for (auto _ : state) {
    std::vector<double> withTimes, withoutTimes;
    for (int run = 0; run < kLoadRuns; ++run) {
      const double w = loadSeconds(install);
      const double wo = w >= 0 ? loadSeconds("/nonexistent") : -1;
      if (w < 0 || wo < 0) {
        state.SkipWithError("load failed");
        return;
      }
      withTimes.push_back(w);
      withoutTimes.push_back(wo);
    }
    with = median(withTimes);
    without = median(withoutTimes);
    state.SetIterationTime(with);
  }
  state.counters["ms_installed"] = with * 1e3;
  state.counters["ms_asking"] = without * 1e3;
  recordCheck({"load with the installed macros, ms", with * 1e3, "load asking the compiler", without * 1e3, 0.2});
}

BENCHMARK(BM_LoadInstructions)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWithAndWithoutInstalledMacros)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadExampleWithInstalledMacros)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadExampleAskingTheCompiler)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadInstalledMacros)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_AskCompilerMacros)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadAndGenerateExample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildGeneratedExample)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], kCountedLoadFlag) == 0) return countedLoadChild(argv[2], argv[3]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  CheckingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reportChecks(std::cout, "tirvagenbench");
}
