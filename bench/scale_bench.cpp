// How the model compiler and the start of a run grow with the model, each
// figure printed beside the figure it is compared with, both measured in
// this run: load, generation (compile without the C++ build), the C++ build,
// the application's start-up (from its first instruction to its quit at the
// first prompt, the split into independent parts included) and init of the
// example's thermostat and room at N = 1, 16, 64 and 256
// instances of each (every thermostat importing its room and the room its
// thermostat, as in the example), and the generation of a causal graph of k
// stages that each split into two variables and join again, at k = 12, 24
// and 48; last, the detection step of the example at alarm thresholds 3 and
// 10, each beside the last round's, the step at 10 beside the step at 3 on
// the same data (at most 0.8 times), the step at threshold 3 beside its
// count before the State maps' pools (at most 41 M), the step with a
// discrete window of 10 beside it, one simulation cycle of `simul 30 multi`
// beside its count before the cheaper window check (at most 0.9 times),
// the detection step of 16 and 64
// rooms of which one fails, each beside the last round's (at most 0.31
// times), and the detection step of a ring of 64 rooms that form one part
// beside the ring of 16 (growth exponent at most 2.6). Last, the detection
// runs of two models of up to 25 components, the tests' bath and a ring of
// 12 rooms, each within the diagnosis's limits of processor time and peak
// memory (detection_limits.h).
//
// Every figure counted in instructions (and every peak) is also checked
// against its fixed reference, at most 1.6 times (fixed_references.h): a
// check between two figures of one run passes a slowdown that both share.
// Every bound lies within 1.6 times the figure it held when it was set
// (make bench, release build, on the build machine), so that a regression
// shows and every figure fails a check with its bound halved
// (BOUND_SCALE=0.5); the limits of the detection runs are a user's, not
// their figures'.
//
// With valgrind on the path, load, generation, start-up and init are instructions
// counted by callgrind over exactly the operation measured: they repeat
// from run to run even on a loaded machine. Without it, they are processor
// seconds, the least of a few runs. The C++ build runs its compilations side
// by side: it is always the processor seconds of the processes it starts,
// the least of a few builds (its wall-clock time followed the machine's
// load: a build of N=64 took 1.5 to 2.8 times the build of N=1). A
// growth exponent log(t2 / t1) / log(n2 / n1) above its bound (1.1 for load
// and start-up, 1.2 for the others), or a build of N=64 that takes more
// than 6.5 times the build of N=1, is reported and makes the status
// 1; so does a model that fails to load, generate, build or start.
//
// Load runs once per program: every load and generation runs in a new
// process of this program (--compile), in a scratch directory, against an
// installation of this build laid out in the scratch directory; the C++
// build is the compile and execute commands' own (classes into the
// application's library, then the clause files and the start-up file), timed
// in a process of its own (--build). init runs in the application linked
// from those objects with a timing driver in place of the executive's main:
// once as start-up runs it, part by part (every pair of instances is a part
// of its own), and once as one part ("init, one part"), which shows how init
// grows inside one part: that figure is shown without a bound.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "callgrind_marks.h"

#include "bound_checks.h"
#include "build_commands.h"
#include "compile_command.h"
#include "detection_limits.h"
#include "exec_command.h"
#include "fixed_references.h"
#include "gen_state.h"
#include "ring_model.h"
#include "qor_conf.h"
#include "tirva_shell.h"
#include "vk_objet.h"

namespace fs = std::filesystem;

namespace {

// Runs of each measure, of which the least counts.
const int kRuns = 3;
const int kChainRuns = 7;
// Builds of each model, of which the least counts.
const int kBuildRuns = 2;
// The build of N=64 may take this many times the build of N=1.
const double kBuildBound = 6.5;

// The processor seconds of the processes this one started and waited for.
double childrenSeconds() {
  rusage u;
  getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

double processSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool put(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

void makeModelDirs(const std::string& dir) {
  fs::create_directories(dir);
  for (const char* d : {"tmp", "bin", "C", "runtime", "fig"}) fs::create_directories(dir + "/" + d);
}

// The example's application with n rooms and n thermostats; n = 1 is the
// example's own file.
void writeInstances(const std::string& dir, int n) {
  makeModelDirs(dir);
  const std::string example = TIRVA_EXAMPLE_DIR;
  for (const char* f : {"room.def", "therm.def"})
    fs::copy_file(example + "/" + f, dir + "/" + f, fs::copy_options::overwrite_existing);
  if (n == 1) {
    fs::copy_file(example + "/therm.mdl", dir + "/therm.mdl", fs::copy_options::overwrite_existing);
    return;
  }
  std::string mdl = "uses room, therm;\n";
  for (int i = 1; i <= n; ++i)
    mdl += "<room> R" + std::to_string(i) + ";\n<therm> T" + std::to_string(i) + ";\n";
  for (int i = 1; i <= n; ++i) {
    std::string k = std::to_string(i);
    mdl += "T" + k + "(thermostat" + k + ", NULL, NULL, R" + k + ");\n";
    mdl += "R" + k + "(room" + k + ", NULL, NULL, T" + k + ");\n";
  }
  put(dir + "/therm.mdl", mdl);
}

// The measures of n rooms: the example's nominal values in every column.
void writeMeasures(const std::string& path, int n) {
  std::istringstream in(slurp(std::string(TIRVA_EXAMPLE_DIR) + "/obs/nominal.dat"));
  std::string out, line;
  for (int row = 0; row < 5 && std::getline(in, line); ++row) {
    std::istringstream fields(line);
    std::string value, time;
    fields >> value >> time;
    for (int i = 0; i < n; ++i) out += value + "\t";
    out += time + "\n";
  }
  put(path, out);
}

// One component whose variables form k stages: v(i-1) feeds a(i) and b(i),
// which both feed v(i); v(k) is measured, so 2^k paths lead back from it.
// The influences are static and without delay: every history keeps one
// cell, and the generated code grows as the graph does.
void writeChain(const std::string& dir, int k) {
  makeModelDirs(dir);
  put(dir + "/chain.mdl", "uses chain;\n<chain> C1;\nC1(chain, NULL, NULL);\n");
  std::string vars = "xv0", rules = "  r0 : u -S-> xv0 : gain = 1, delay = 0;\n";
  for (int i = 1; i <= k; ++i) {
    std::string s = std::to_string(i), p = std::to_string(i - 1);
    vars += ", xa" + s + ", xb" + s + ", xv" + s;
    rules += "  ra" + s + " : xv" + p + " -S-> xa" + s + " : gain = 1, delay = 0;\n";
    rules += "  rb" + s + " : xv" + p + " -S-> xb" + s + " : gain = 1, delay = 0;\n";
    rules += "  rc" + s + " : xa" + s + " -S-> xv" + s + " : gain = 1, delay = 0;\n";
    rules += "  rd" + s + " : xb" + s + " -S-> xv" + s + " : gain = 1, delay = 0;\n";
  }
  put(dir + "/chain.def",
      "uses chain;\n\nComponent \"chain\"\n{\n}\n\nvardef\n{\n  ModeVar mode(on, unknown);\n  variable " +
          vars + ";\n  parameter u = 1;\n  measure xv" + std::to_string(k) + ";\n}\n\nconstraints\n{\n" +
          rules +
          "}\n\ntransitions\n{\n  Idle (mode = \"on\") Next (mode = \"on\") 1.0;\n"
          "  Idle (mode = \"unknown\") Next (mode = \"unknown\") 1.0;\n}\n");
}

std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, sep))
    if (!part.empty()) parts.push_back(part);
  return parts;
}

// Instructions counted by callgrind when valgrind is found on the path,
// else processor seconds.
bool counting = false;

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  for (const std::string& dir : split(path != nullptr ? path : "", ':'))
    if (access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// Runs args with its standard output and error on /dev/null, in dir, its
// standard input read from the file input when one is given; true when it
// exited with status 0.
// args run in dir with stdout and stderr discarded (stdin from input when
// given); its exit status, or -1 when it did not exit.
int runStatus(const std::vector<std::string>& args, const std::string& dir, const std::string& input = "") {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0 || std::freopen("/dev/null", "w", stdout) == nullptr ||
        std::freopen("/dev/null", "w", stderr) == nullptr ||
        (!input.empty() && std::freopen(input.c_str(), "r", stdin) == nullptr))
      _exit(126);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool runQuietly(const std::vector<std::string>& args, const std::string& dir, const std::string& input = "") {
  return runStatus(args, dir, input) == 0;
}

// The counts of the dumps callgrind wrote as out.1, out.2, ..., in order.
std::vector<double> dumpedCounts(const std::string& out, int dumps) {
  std::vector<double> counts;
  for (int k = 1; k <= dumps; ++k) {
    std::istringstream in(slurp(out + "." + std::to_string(k)));
    std::string line;
    double count = -1;
    while (std::getline(in, line))
      if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0)
        count = std::atof(line.c_str() + line.find(':') + 1);
    counts.push_back(count);
  }
  return counts;
}

// args under callgrind, which counts from the program's first dump request
// on; the counts of its dumps, or an empty vector when it failed.
std::vector<double> countedRun(std::vector<std::string> args, const std::string& dir, int dumps) {
  std::string out = dir + "/callgrind.out";
  args.insert(args.begin(), {"valgrind", "--tool=callgrind", "--instr-atstart=no", "--callgrind-out-file=" + out});
  if (!runQuietly(args, dir)) return {};
  std::vector<double> counts = dumpedCounts(out, dumps);
  for (double c : counts)
    if (c < 0) return {};
  return counts;
}

struct Compile {
  double load = -1, generation = -1;  // instructions or processor seconds; -1 when it failed
  double build = -1;                  // processor seconds; -1 when not measured or failed
};

// The installation of this build that the generated code is built against.
std::string installation;

// --compile dir mdl timeFile install builds [step]: in dir, load then
// generate as compile does with the example's options, at the time step
// step (1 when not given); each is timed into timeFile and, under
// callgrind, counted in a dump of its own. Then, builds times, the C++
// build as compile and execute run it against the installation install,
// whose least processor time (its compilations, archive and link) follows
// in timeFile (-1 with no build).
int compileMode(const std::string& dir, const std::string& mdl, const std::string& timeFile,
                const std::string& install, int builds, double step) {
  if (chdir(dir.c_str()) != 0) return 2;
  objInit();
  config_init();
  conf_set("continuous_window", 300);
  conf_set("evlps_opti", 1);
  veskDir = install;
  std::istringstream config(slurp(install + "/config.txt"));
  if (!std::getline(config, hostType)) return 6;
  cl_files = new std::vector<std::string>();
  std::vector<char> file(mdl.begin(), mdl.end());
  file.push_back('\0');
  CALLGRIND_START_INSTRUMENTATION;
  CALLGRIND_ZERO_STATS;
  double start = processSeconds();
  if (vkLoad(file.data()) != 0) return 3;
  double load = processSeconds() - start;
  CALLGRIND_DUMP_STATS_AT("load");
  start = processSeconds();
  if (!compileGenerate(step)) return 4;
  double generation = processSeconds() - start;
  CALLGRIND_DUMP_STATS_AT("generation");
  CALLGRIND_STOP_INSTRUMENTATION;
  double build = -1;
  for (int run = 0; run < builds; ++run) {
    start = childrenSeconds();
    if (!buildClassLibrary() || !execBuildApplication()) return 7;
    double t = childrenSeconds() - start;
    if (build < 0 || t < build) build = t;
  }
  return put(timeFile, std::to_string(load) + " " + std::to_string(generation) + " " + std::to_string(build) + "\n")
             ? 0
             : 5;
}

std::string self() {
  std::vector<char> buf(4096);
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  return n > 0 ? std::string(buf.data(), static_cast<size_t>(n)) : "tirvascalebench";
}

std::vector<std::string> compileArgs(const std::string& dir, const std::string& mdl, int builds,
                                     const std::string& step = "1") {
  return {self(), "--compile", dir, mdl, dir + "/compile.time", installation, std::to_string(builds), step};
}

// Load and generation counted once, or the least processor times of runs;
// with builds, the shortest of that many C++ builds of the generated code.
Compile measureCompile(const std::string& dir, const std::string& mdl, int runs, int builds) {
  Compile best;
  if (counting) {
    std::vector<double> counts = countedRun(compileArgs(dir, mdl, builds), dir, 2);
    if (counts.size() != 2) return {};
    best.load = counts[0];
    best.generation = counts[1];
    runs = 0;
    std::istringstream in(slurp(dir + "/compile.time"));
    double load, generation;
    if (!(in >> load >> generation >> best.build)) return {};
  }
  for (int run = 0; run < runs; ++run) {
    if (!runQuietly(compileArgs(dir, mdl, run == 0 ? builds : 0), dir)) return {};
    std::istringstream in(slurp(dir + "/compile.time"));
    Compile c;
    if (!(in >> c.load >> c.generation >> c.build)) return {};
    if (best.load < 0 || c.load < best.load) best.load = c.load;
    if (best.generation < 0 || c.generation < best.generation) best.generation = c.generation;
    if (run == 0) best.build = c.build;
  }
  if (builds > 0 && best.build < 0) return {};
  return best;
}

// The application of dir, built already by the compile and execute
// commands' build, linked with the timing driver into dir/initrun: the
// objects of the start-up file and of the units of the clause files, the
// application's library and the runtime libraries of this build.
bool linkInitDriver(const std::string& dir, const std::string& appli) {
  const std::string cxx = TIRVA_CXX;
  std::vector<std::string> link = {cxx, "-O2", "-Wno-deprecated", std::string("-I") + TIRVA_INCLUDE_DIR,
                                   TIRVA_INIT_DRIVER, dir + "/runtime/" + appli + "_rt.o"};
  for (const auto& entry : fs::directory_iterator(dir + "/runtime")) {
    std::string name = entry.path().filename().string();
    if (name.rfind(appli + "_cl", 0) == 0 && entry.path().extension() == ".o") link.push_back(entry.path().string());
  }
  link.push_back(dir + "/lib" + appli + ".a");
  link.push_back("-Wl,--start-group");
  for (const std::string& lib : split(TIRVA_APP_LIBS, '|')) link.push_back(lib);
  link.push_back("-Wl,--end-group");
  link.push_back("-o");
  link.push_back(dir + "/initrun");
  return runQuietly(link, dir);
}

// init of the built driver, part by part or, whole, as one part: counted
// once, or its least processor time over kRuns runs; -1 when a run fails.
double measureInit(const std::string& dir, const std::string& measures, bool whole) {
  std::string timeFile = dir + "/init.time";
  std::vector<std::string> args = {dir + "/initrun", measures, timeFile};
  if (whole) args.push_back("whole");
  if (counting) {
    std::vector<double> counts = countedRun(args, dir, 1);
    return counts.size() == 1 ? counts[0] : -1;
  }
  double best = -1;
  for (int run = 0; run < kRuns; ++run) {
    std::remove(timeFile.c_str());
    if (!runQuietly(args, dir)) return -1;
    double t = std::atof(slurp(timeFile).c_str());
    if (best < 0 || t < best) best = t;
  }
  return best;
}

// The application's start-up as a user meets it: bin/<appli>_xe of dir,
// on the measure file `measures` of dir/obs, from its first instruction
// until it quits at its first prompt, the split into independent parts
// included. Counted whole by callgrind, or its least processor time over
// kRuns runs; -1 when a run fails.
double measureStartUp(const std::string& dir, const std::string& appli, const std::string& measures) {
  const std::string quit = dir + "/quit.txt";
  if (!put(quit, "quit\n")) return -1;
  const std::vector<std::string> app = {dir + "/bin/" + appli + "_xe", measures, measures};
  if (counting) {
    const std::string out = dir + "/callgrind.startup";
    std::vector<std::string> args = {"valgrind", "--tool=callgrind", "--callgrind-out-file=" + out};
    args.insert(args.end(), app.begin(), app.end());
    if (!runQuietly(args, dir, quit)) return -1;
    std::istringstream in(slurp(out));
    std::string line;
    double count = -1;
    while (std::getline(in, line))
      if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0)
        count = std::atof(line.c_str() + line.find(':') + 1);
    return count;
  }
  double best = -1;
  for (int run = 0; run < kRuns; ++run) {
    rusage before, after;
    getrusage(RUSAGE_CHILDREN, &before);
    if (!runQuietly(app, dir, quit)) return -1;
    getrusage(RUSAGE_CHILDREN, &after);
    double t = static_cast<double>(after.ru_utime.tv_sec - before.ru_utime.tv_sec + after.ru_stime.tv_sec -
                                   before.ru_stime.tv_sec) +
               1e-6 * static_cast<double>(after.ru_utime.tv_usec - before.ru_utime.tv_usec +
                                          after.ru_stime.tv_usec - before.ru_stime.tv_usec);
    if (best < 0 || t < best) best = t;
  }
  return best;
}

struct Row {
  std::string figure;
  std::string size;
  double value;  // instructions or processor seconds
  bool plain = false;  // shown as measured: seconds of the C++ build, or a count not in millions
  std::string unit = "";  // the unit of a plain figure that is not seconds
};

// Millions of instructions, or seconds.
double shown(const Row& r) { return counting && !r.plain ? r.value / 1e6 : r.value; }

void printRow(const Row& r) { std::printf("%-18s %-6s %10.4f\n", r.figure.c_str(), r.size.c_str(), shown(r)); }

// The check of a figure beside its reference (recorded, bound_checks.h),
// growth between sizes n and nRef when both are given.
BoundCheck check(const Row& r, const Row& ref, double bound, double n = 0, double nRef = 0) {
  const std::string unit = !r.unit.empty() ? ", " + r.unit : r.plain ? ", s" : counting ? ", M instr" : ", s";
  return {r.figure + " " + r.size + unit, shown(r), ref.size, shown(ref), bound, 0.0, n, nRef};
}

// The bound times the scale, ok or OVER; the check recorded.
void printVerdict(const BoundCheck& c) {
  const double scale = boundScale();
  recordCheck(c);
  std::printf("(at most %.2f) %s\n", c.bound * scale, withinBound(c, scale) ? "ok" : "OVER");
}

// A figure beside its reference, with the growth exponent between them and
// its bound; a bound below 0 is none: the exponent is shown, not checked.
void printGrowth(const Row& r, const Row& ref, double n, double nRef, double bound) {
  double exponent = std::log(r.value / ref.value) / std::log(n / nRef);
  std::printf("%-18s %-6s %10.4f   beside %-6s %10.4f   exponent %5.2f ", r.figure.c_str(), r.size.c_str(),
              shown(r), ref.size.c_str(), shown(ref), exponent);
  if (bound < 0) {
    std::printf("(shown, no bound)\n");
    return;
  }
  printVerdict(check(r, ref, bound, n, nRef));
}

// A figure beside its reference, with their ratio and its bound; a bound
// below 0 is none: the ratio is shown, not checked.
void printBeside(const Row& r, const Row& ref, double bound) {
  const double ratio = r.value / ref.value;
  std::printf("%-18s %-6s %10.4f   beside %-6s %10.4f   ratio    %5.2f ", r.figure.c_str(), r.size.c_str(),
              shown(r), ref.size.c_str(), shown(ref), ratio);
  if (bound < 0) {
    std::printf("(shown, no bound)\n");
    return;
  }
  printVerdict(check(r, ref, bound));
}

// A count beside its fixed reference (fixed_references.h), at most
// kFixedBound times. Processor seconds have no fixed reference: they follow
// the machine and its load, so that without valgrind nothing is shown.
void printFixed(const Row& r, double reference) {
  if (counting) printBeside(r, {"", kFixedCommit, reference, r.plain}, kFixedBound);
}

bool failed(const std::string& what) {
  std::printf("%s failed\n", what.c_str());
  recordFailure(what);
  std::fflush(stdout);
  return false;
}

bool instancesFigures(const std::string& root) {
  const int sizes[] = {1, 16, 64, 256};
  std::vector<Row> load, generation, build, startUp, init, initWhole;
  for (int n : sizes) {
    std::string dir = root + "/n" + std::to_string(n), size = "N=" + std::to_string(n);
    writeInstances(dir, n);
    Compile c = measureCompile(dir, "therm.mdl", kRuns, kBuildRuns);
    if (c.load < 0) return failed("load, generation or C++ build at " + size);
    writeMeasures(dir + "/measures.dat", n);
    fs::create_directories(dir + "/obs");
    fs::create_directories(dir + "/disp");
    writeMeasures(dir + "/obs/measures.dat", n);
    double u = measureStartUp(dir, "therm", "measures.dat");
    if (u < 0) return failed("start-up at " + size);
    if (!linkInitDriver(dir, "therm")) return failed("link of the init driver at " + size);
    double i = measureInit(dir, dir + "/measures.dat", false);
    if (i < 0) return failed("init at " + size);
    double w = measureInit(dir, dir + "/measures.dat", true);
    if (w < 0) return failed("init, one part, at " + size);
    load.push_back({"load", size, c.load});
    startUp.push_back({"start-up", size, u});
    generation.push_back({"generation", size, c.generation});
    build.push_back({"C++ build", size, c.build, true});
    init.push_back({"init", size, i});
    initWhole.push_back({"init, one part", size, w});
    std::fflush(stdout);
  }
  // Each growth's bound lies within 1.6 times its exponent when it was set:
  // generation 1.08, C++ build 0.79 to 0.98, init 1.00, load 1.07,
  // start-up 1.00. Load and the application's start-up (the split into
  // independent parts included) grow no faster than the model. Each
  // figure at N=256 is also checked against its fixed reference, but for
  // the C++ build, which is processor seconds.
  const struct {
    const std::vector<Row>* rows;
    double exponentBound;
    double fixed;  // 0: none
  } grown[] = {{&generation, 1.2, kFixedGeneration256},
               {&build, 1.2, 0},
               {&init, 1.2, kFixedInit256},
               {&load, 1.1, kFixedLoad256},
               {&startUp, 1.1, kFixedStartUp256}};
  for (const auto& g : grown) {
    const std::vector<Row>& rows = *g.rows;
    for (size_t k = 0; k + 1 < rows.size(); ++k) printRow(rows[k]);
    printGrowth(rows.back(), rows[rows.size() - 2], 256, 64, g.exponentBound);
    if (g.fixed > 0) printFixed(rows.back(), g.fixed);
  }
  // Inside one part a step costs the size of the State it runs on: every
  // firing asserts on a copy of the next State, the search branches on a
  // copy, and each conflict orders its candidates by an entropy summed over
  // every transition of the State's components. init fires one transition
  // per instance, so inside one part it grows with the square of the
  // instances; the outputs depend on those copies' orders and sums, which
  // must stay as they are.
  for (size_t k = 0; k + 1 < initWhole.size(); ++k) printRow(initWhole[k]);
  printGrowth(initWhole.back(), initWhole[initWhole.size() - 2], 256, 64, -1);
  // The build of N=64 against the build of N=1 (3.6 to 5.3 times when its
  // bound was set). Processor seconds: no fixed reference.
  printBeside(build[2], build[0], kBuildBound);
  return true;
}

bool chainFigures(const std::string& root) {
  const int stages[] = {12, 24, 48};
  std::vector<Row> rows;
  for (int k : stages) {
    std::string dir = root + "/k" + std::to_string(k), size = "k=" + std::to_string(k);
    writeChain(dir, k);
    Compile c = measureCompile(dir, "chain.mdl", kChainRuns, 0);
    if (c.load < 0) return failed("load or generation of the chain at " + size);
    rows.push_back({"chain generation", size, c.generation});
  }
  printRow(rows[0]);
  const double fixed[] = {0, kFixedChain24, kFixedChain48};
  for (size_t k = 1; k < rows.size(); ++k) {
    printGrowth(rows[k], rows[k - 1], stages[k], stages[k - 1], 1.0);
    printFixed(rows[k], fixed[k]);
  }
  return true;
}

// The instructions callgrind counted in the run of the application and its
// words app in dir, its commands read from the file session: inside the
// functions that collect names (callgrind's --toggle-collect), or over the
// whole run when it is empty. -1 when the run failed or counted nothing;
// status 2 is a run whose explanations kept miss measures, which it says.
double applicationCount(const std::string& dir, const std::vector<std::string>& app, const std::string& session,
                        const std::string& name, const std::string& collect) {
  const std::string out = dir + "/callgrind." + name;
  std::vector<std::string> args = {"valgrind", "--tool=callgrind", "--callgrind-out-file=" + out};
  if (!collect.empty()) args.push_back("--toggle-collect=" + collect);
  args.insert(args.end(), app.begin(), app.end());
  const int status = runStatus(args, dir, session);
  double count = -1;
  std::istringstream in(slurp(out));
  for (std::string line; std::getline(in, line);)
    if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0)
      count = std::atof(line.c_str() + line.find(':') + 1);
  return (status != 0 && status != 2) || count <= 0 ? -1 : count;
}

// The instructions callgrind counted in the misbehaviour handling
// (isolation, the placements' searches and replays) of the application app
// run in dir on the measure file `measures` of dir/obs with `commands`; -1
// when the run failed or counted nothing.
double detectionCount(const std::string& dir, const std::string& app, const std::string& measures,
                      const std::string& commands, const std::string& name) {
  const std::string input = dir + "/commands." + name;
  if (!put(input, commands)) return -1;
  return applicationCount(dir, {app, measures, "d." + name + ".dat"}, input, name, "handleMisbTrajs*");
}

// The last round's figures: instructions counted by this program on the
// build machine against a build of commit 2aae169, the last before a
// failure was placed at the time steps where the measures put it (the
// search then ran at the trajectory's own steps only): the detection step
// at thresholds 3 and 10, and the rooms with one failure at N = 16 and 64.
const double kLastRoundThr3 = 125133677;
const double kLastRoundThr10 = 122192987;
const double kLastRoundRooms16 = 126660140;
const double kLastRoundRooms64 = 127597109;
const char* const kLastRound = "2aae169";

// Counted as this program counts them, on the application of commit
// c956654, before a State's maps took their entries and buckets from
// pools: the detection step at threshold 3, and the instructions of one
// vesk_doCycle2 in `simul 30 multi` on the nominal measures (16,420,206
// over its 1,520 calls), before the check that a simulation reads no
// measure of the window found an unset alarm with std::find.
const double kBeforePoolsThr3 = 53597289;
const double kBeforeScanCycle = 16420206.0 / 1520.0;
const char* const kBeforePools = "c956654";
// The detection step at threshold 3 may count this many instructions (24.85
// M under a goal of 39 M; 2.21 M at c1e3334, where the diagnosis replays
// every single failure in reach before it searches).
const double kThr3Goal = 41e6;
// The step at threshold 10 may count this many times the step at 3 (0.51).
const double kThr10Bound = 0.8;
// A cycle may cost this many times its count before the cheaper scan (0.88).
const double kCycleBound = 0.9;
// The rooms' step may count this many times the last round's (0.20 at 16
// and 64 rooms).
const double kRoomsBound = 0.31;
// The growth exponent of the ring's detection step from 16 to 64 rooms
// (2.41 when it was set). The diagnosis replays every single failure in
// reach on the whole part, and a ring of n rooms holds n of them: the step
// grows as the square of the part, and a little more (at 0c32ed0, before
// the replays, 0.88 under a bound of 1.2).
const double kRingGrowthBound = 2.6;

// A figure beside its reference, checked against a limit of its own value:
// the limit is written as the ratio to the reference it stands for.
void printWithin(const Row& r, const Row& ref, double limit) { printBeside(r, ref, limit / ref.value); }

// The detection step of the example on its stuck_on data at alarm
// thresholds 3 and 10, each beside the last round's, and the step at 10
// beside the step at 3 (at most kThr10Bound times); then the step at threshold 3
// of the example built with a discrete window of 10 beside the step with
// its own window of 5 (shown, no bound). A later detection has more
// placements within its reach: each gap between the trajectory's events
// where a step is opened is a diagnosis search of its own, per conflict
// group. Counted by callgrind only.
bool detectionFigures(const std::string& root) {
  if (!counting) {
    std::printf("detection step: needs valgrind\n");
    return true;
  }
  const std::string dir = root + "/detect";
  fs::create_directories(dir + "/disp");
  fs::copy(std::string(TIRVA_EXAMPLE_DIR) + "/obs", dir + "/obs", fs::copy_options::recursive);
  std::vector<Row> rows;
  for (int threshold : {3, 10}) {
    const std::string t = std::to_string(threshold);
    double count = detectionCount(dir, TIRVA_THERMRUN, "stuck_on.dat", "init\ndetect 50 fault1 " + t + "\nquit\n",
                                  "detect" + t);
    if (count < 0) return failed("detection at alarm threshold " + t);
    rows.push_back({"detection step", "thr=" + t, count});
  }
  printBeside(rows[0], {"", kLastRound, kLastRoundThr3}, -1);
  printWithin(rows[0], {"", kBeforePools, kBeforePoolsThr3}, kThr3Goal);
  printFixed(rows[0], kFixedDetectionThr3);
  printBeside(rows[1], {"", kLastRound, kLastRoundThr10}, -1);
  printBeside(rows[1], rows[0], kThr10Bound);
  printFixed(rows[1], kFixedDetectionThr10);
#ifdef TIRVA_THERMRUN_WINDOW10
  // The same step at threshold 3 with a discrete window of 10: the search
  // walks back over more steps and a failure is placed further back.
  const double window10 = detectionCount(dir, TIRVA_THERMRUN_WINDOW10, "stuck_on.dat",
                                         "init\ndetect 50 fault1 3\nquit\n", "window10");
  if (window10 < 0) return failed("detection with a discrete window of 10");
  printBeside({"detection step", "win=10", window10}, {"", "thr=3", rows[0].value}, -1);
#endif
  return true;
}

// The calls of the function whose name begins with `prefix` (its
// parameters' parenthesis included) and the instructions they ran, read
// from a callgrind output file written with uncompressed names: each call
// line follows its callee's cfn= line, and the line after it holds the
// calls' inclusive count.
struct Calls {
  double calls = 0, instructions = 0;
};

Calls callsOf(const std::string& out, const std::string& prefix) {
  Calls c;
  std::istringstream in(slurp(out));
  bool callee = false, costLine = false;
  for (std::string line; std::getline(in, line);) {
    if (costLine) {
      std::istringstream cost(line);
      std::string position;
      double count = 0;
      if (cost >> position >> count) c.instructions += count;
      costLine = false;
    } else if (line.rfind("cfn=", 0) == 0) {
      callee = line.compare(4, prefix.size(), prefix) == 0;
    } else if (line.rfind("calls=", 0) == 0 && callee) {
      c.calls += std::atof(line.c_str() + 6);
      costLine = true;
    }
  }
  return c;
}

// The instructions of one continuous cycle (vesk_doCycle2) in `simul 30
// multi` of the example on its nominal measures, counted by callgrind over
// the whole run, beside the count before the window's scan was made
// cheaper (at most kCycleBound times). Counted by callgrind only.
bool cycleFigures(const std::string& root) {
  if (!counting) {
    std::printf("simulation cycle: needs valgrind\n");
    return true;
  }
  const std::string dir = root + "/cycle", out = dir + "/callgrind.cycle", input = dir + "/commands.cycle";
  fs::create_directories(dir + "/disp");
  fs::copy(std::string(TIRVA_EXAMPLE_DIR) + "/obs", dir + "/obs", fs::copy_options::recursive);
  if (!put(input, "init\nsimul 30 multi\nquit\n")) return failed("simulation cycle's commands");
  if (runStatus({"valgrind", "--tool=callgrind", "--compress-strings=no", "--compress-pos=no",
                 "--callgrind-out-file=" + out, TIRVA_THERMRUN, "nominal.dat", "s.cycle.dat"},
                dir, input) != 0)
    return failed("simul 30 multi under callgrind");
  const Calls c = callsOf(out, "vesk_doCycle2(");
  if (c.calls <= 0) return failed("simulation cycle: no call of vesk_doCycle2 counted");
  // The rows are marked plain so that they show as counted: instructions,
  // not millions.
  std::printf("simulation cycle: instructions per call of vesk_doCycle2, over its %.0f calls\n", c.calls);
  const Row cycle = {"simulation cycle", "call", c.instructions / c.calls, true, "instr"};
  printBeside(cycle, {"", kBeforePools, kBeforeScanCycle, true}, kCycleBound);
  printFixed(cycle, kFixedCycle);
  return true;
}

// The measures of n rooms of which the first fails: its column is the
// example's stuck_on data, the others its nominal data.
bool writeOneFailure(const std::string& path, int n) {
  std::istringstream failing(slurp(std::string(TIRVA_EXAMPLE_DIR) + "/obs/stuck_on.dat"));
  std::istringstream nominal(slurp(std::string(TIRVA_EXAMPLE_DIR) + "/obs/nominal.dat"));
  std::string out, f, g;
  while (std::getline(failing, f) && std::getline(nominal, g)) {
    std::istringstream a(f), b(g);
    std::string value, time, other;
    if (!(a >> value >> time) || !(b >> other)) break;
    out += value;
    for (int i = 1; i < n; ++i) out += "\t" + other;
    out += "\t" + time + "\n";
  }
  return put(path, out);
}

// The detection step of the applications of 16 and 64 rooms, each with its
// thermostat, built by instancesFigures, on measures where one room's
// thermostat sticks on: the other pairs stay nominal, so the step costs
// about what the example's does, and at most kRoomsBound times the last
// round's.
// Counted by callgrind only.
bool roomsFigures(const std::string& root) {
  if (!counting) {
    std::printf("rooms, one failure: needs valgrind\n");
    return true;
  }
  const struct {
    int n;
    double reference, fixed;
  } sizes[] = {{16, kLastRoundRooms16, kFixedRooms16}, {64, kLastRoundRooms64, kFixedRooms64}};
  for (const auto& s : sizes) {
    const std::string dir = root + "/n" + std::to_string(s.n), size = "N=" + std::to_string(s.n);
    if (!fs::exists(dir + "/bin/therm_xe")) return failed("rooms, one failure, at " + size + ": no application");
    if (!writeOneFailure(dir + "/obs/one_failure.dat", s.n)) return failed("measures of one failure at " + size);
    double count = detectionCount(dir, dir + "/bin/therm_xe", "one_failure.dat",
                                  "init\ndetect 50 fault1 3\nquit\n", "rooms");
    if (count < 0) return failed("rooms, one failure, at " + size);
    const Row rooms = {"rooms, one failure", size, count};
    printBeside(rooms, {"", kLastRound, s.reference}, kRoomsBound);
    printFixed(rooms, s.fixed);
  }
  return true;
}

// The ring of n rooms (ring_model.h) laid out and built in dir, with the
// command that sticks a thermostat on when stick is set; false when a file
// could not be written or the build failed.
bool buildRing(const std::string& dir, int n, bool stick) {
  makeModelDirs(dir);
  for (const char* d : {"obs", "disp", "inp"}) fs::create_directories(dir + "/" + d);
  const std::string example = TIRVA_EXAMPLE_DIR;
  const std::string room = ringRoomDef(slurp(example + "/room.def"));
  const std::string therm = ringThermDef(slurp(example + "/therm.def"), stick);
  return !room.empty() && !therm.empty() && put(dir + "/room.def", room) && put(dir + "/therm.def", therm) &&
         put(dir + "/therm.mdl", ringModel(n)) && runQuietly(compileArgs(dir, "therm.mdl", 1), dir);
}

// The measures of the ring of n rooms in which thermostat1 sticks on at
// time 20, written to the file measures: simulated for 100 steps in dir on
// the ring with the stick command (simul reads no measure: they are 0).
bool ringFailureMeasures(const std::string& dir, int n, const std::string& measures) {
  if (!buildRing(dir, n, true)) return false;
  std::string zeros;
  for (int t = 0; t <= 101; ++t) {
    for (int i = 0; i < n; ++i) zeros += "0\t";
    zeros += std::to_string(t) + "\n";
  }
  if (!put(dir + "/obs/zero.dat", zeros) || !put(dir + "/inp/stick.scn", ringStickScenario()) ||
      !put(dir + "/commands.sim", "init\nsimul 100\nquit\n") ||
      !runQuietly({dir + "/bin/therm_xe", "zero.dat", "sim.dat", "stick.scn"}, dir, dir + "/commands.sim"))
    return false;
  const std::string text = ringMeasures(slurp(dir + "/disp/sim.dat"), n);
  return !text.empty() && put(measures, text);
}

// The detection step of a ring of 16 and of 64 rooms that form one part,
// on measures where thermostat1 sticks on: the step at 64 rooms beside the
// step at 16 (growth exponent at most kRingGrowthBound) and beside its
// fixed reference (at most kFixedBound times; 540.3 M at 0c32ed0, before
// the replays of every single failure, 262 M when the goal of 85 M, which
// the ring never met, was withdrawn). Counted by callgrind only.
bool ringFigures(const std::string& root) {
  if (!counting) {
    std::printf("ring of rooms, one failure: needs valgrind\n");
    return true;
  }
  std::vector<Row> rows;
  for (int n : {16, 64}) {
    const std::string k = std::to_string(n), size = "N=" + k, dir = root + "/ring" + k;
    if (!buildRing(dir, n, false)) return failed("ring of rooms at " + size);
    if (!ringFailureMeasures(root + "/stick" + k, n, dir + "/obs/one_failure.dat"))
      return failed("simulated failure of the ring of rooms at " + size);
    const double count = detectionCount(dir, dir + "/bin/therm_xe", "one_failure.dat",
                                        "init\ndetect 50 fault1 3\nquit\n", "ring");
    if (count < 0) return failed("ring of rooms, one failure, at " + size);
    rows.push_back({"ring, one failure", size, count});
  }
  printRow(rows[0]);
  printGrowth(rows[1], rows[0], 64, 16, kRingGrowthBound);
  printFixed(rows[1], kFixedRing64);
  return true;
}

// A detection run under the diagnosis's limits: the application and its
// words app run in dir on the commands of the file session.
struct LimitRun {
  std::string name, tag;  // tag: a file name's
  std::vector<std::string> app;
  std::string dir, session;
  double fixedInstructions, fixedMegabytes;
};

// The run's processor time and peak, each beside its limit
// (detection_limits.h), the peak beside its fixed reference, and, counted
// by callgrind, the run's instructions beside theirs: the fixed reference
// of what the processor time measures.
bool limitRun(const LimitRun& r) {
  const DetectionRunCost cost = detectionRunCost(r.app, r.dir, r.session, r.dir + "/" + r.tag + ".trace");
  recordDetectionLimits(r.name, cost);
  const BoundCheck peak = {r.name + ", peak MB", cost.megabytes, kFixedCommit, r.fixedMegabytes, kFixedBound};
  std::printf("%-34s %8.1f MB beside %s %8.1f MB   ratio %5.2f ", (r.name + ", peak").c_str(), cost.megabytes,
              kFixedCommit, r.fixedMegabytes, cost.megabytes / r.fixedMegabytes);
  printVerdict(peak);
  if (!counting) return true;
  const double count = applicationCount(r.dir, r.app, r.session, r.tag, "");
  if (count < 0) return failed(r.name + ", counted by callgrind");
  printFixed({r.name, "run", count}, r.fixedInstructions);
  return true;
}

// The bath of the tests' models (a heater switched every 2 to 5 time units
// for 500, with a stirrer) laid out in dir with its scenario, its session
// and the measures of its late failures, and built at its time step of 2.
bool buildBath(const std::string& dir, const std::vector<std::string>& failures) {
  makeModelDirs(dir);
  for (const char* d : {"obs", "disp", "inp"}) fs::create_directories(dir + "/" + d);
  std::vector<std::string> files = {"heating.mdl", "heater.def", "stirrer.def", "bath.def", "detect.session",
                                    "inp/commands.scn"};
  for (const std::string& f : failures) files.push_back("obs/" + f + ".dat");
  for (const std::string& f : files) {
    std::error_code failure;
    fs::copy_file(std::string(TIRVA_BATH_DIR) + "/" + f, dir + "/" + f, fs::copy_options::overwrite_existing,
                  failure);
    if (failure) return false;
  }
  return runQuietly(compileArgs(dir, "heating.mdl", 1, "2"), dir);
}

// The diagnosis of a model of up to 25 components as a user runs it: the
// whole detection run of its application, in a process of its own, within
// the limits of detection_limits.h. The bath (3 components) on each of its
// three late failures, with its session `detect 500 fault1 3`; the ring of
// 12 rooms (24 components in one part) on measures simulated with
// thermostat1 sticking on at 20, `detect 50 fault1 3`.
bool limitFigures(const std::string& root) {
  std::printf("Detection runs: processor time and peak resident size of the whole run, each\n"
              "at most %.0f s and %.0f MB.\n", kLimitSeconds, kLimitMegabytes);
  const struct {
    const char* failure;
    double instructions, megabytes;
  } bathRuns[] = {{"stuck_on", kFixedBathStuckOnRun, kFixedBathStuckOnPeak},
                  {"weakened", kFixedBathWeakenedRun, kFixedBathWeakenedPeak},
                  {"stirrer_stopped", kFixedBathStirrerStoppedRun, kFixedBathStirrerStoppedPeak}};
  const std::string bath = root + "/bath";
  std::vector<std::string> failures;
  for (const auto& b : bathRuns) failures.push_back(b.failure);
  bool ok = buildBath(bath, failures) || failed("the bath's build");
  for (const auto& b : bathRuns) {
    if (!ok) break;
    const std::string f = b.failure;
    ok = limitRun({"bath, " + f, "bath_" + f, {bath + "/bin/heating_xe", f + ".dat", f + ".dsp", "commands.scn"},
                   bath, bath + "/detect.session", b.instructions, b.megabytes});
  }
  const int n = 12;
  const std::string ring = root + "/limit_ring";
  if (!buildRing(ring, n, false)) return failed("ring of rooms at N=12");
  if (!ringFailureMeasures(root + "/limit_stick", n, ring + "/obs/one_failure.dat"))
    return failed("simulated failure of the ring of rooms at N=12");
  if (!put(ring + "/detect.session", "init\ndetect 50 fault1 3\nquit\n")) return failed("the ring's session");
  return limitRun({"ring of 12 rooms", "ring12", {ring + "/bin/therm_xe", "one_failure.dat", "d.limits.dat"}, ring,
                   ring + "/detect.session", kFixedRing12Run, kFixedRing12Peak}) &&
         ok;
}

}  // namespace

int main(int argc, char** argv) {
  if ((argc == 7 || argc == 8) && std::string(argv[1]) == "--compile")
    return compileMode(argv[2], argv[3], argv[4], argv[5], std::atoi(argv[6]),
                       argc == 8 ? std::atof(argv[7]) : 1.0);
  char pattern[] = "/tmp/tirvascale.XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::perror("scratch directory");
    return 1;
  }
  const std::string root = pattern;
  installation = root + "/install";
  if (!runQuietly({TIRVA_CMAKE, "--install", TIRVA_BUILD_DIR, "--prefix", installation}, root)) {
    std::printf("installation of %s into %s failed\n", TIRVA_BUILD_DIR, installation.c_str());
    fs::remove_all(root);
    return 1;
  }
  counting = onPath("valgrind");
  if (counting)
    std::printf("Millions of instructions counted by callgrind over each operation; the C++ build\n"
                "in processor seconds, the least of %d builds, on %zu processors.\n",
                kBuildRuns, buildJobs());
  else
    std::printf("Processor seconds, the least of %d runs (%d for the chain): valgrind, which would\n"
                "count instructions, is not installed. The C++ build in processor seconds, the\n"
                "least of %d builds, on %zu processors.\n",
                kRuns, kChainRuns, kBuildRuns, buildJobs());
  std::printf("A growth exponent compares a figure with the one beside it: log(t / t') / log(n / n').\n\n");
  std::fflush(stdout);
  bool ok = instancesFigures(root);
  std::printf("\n");
  ok = chainFigures(root) && ok;
  std::printf("\n");
  ok = detectionFigures(root) && ok;
  ok = cycleFigures(root) && ok;
  ok = roomsFigures(root) && ok;
  std::printf("\n");
  ok = ringFigures(root) && ok;
  std::printf("\n");
  ok = limitFigures(root) && ok;
  fs::remove_all(root);
  std::fflush(stdout);
  const int status = reportChecks(std::cout, "tirvascalebench");
  return ok && status == 0 ? 0 : 1;
}
