// Mutation fuzzer of the model compiler. Each case takes a model (the
// example, a test model or a random valid one), damages some of its files
// or none, and runs the sanitized tirva on it with "compile" in a directory
// of its own; what tirva accepts is then built (the start-up unit compiled
// and the application linked as the build script says) and run for a few
// steps on made-up data. A case is a finding when a program dies by a
// signal, reports a sanitizer error or runs out of its time; when tirva
// ends with 0 without having compiled, or after an error, or with a status
// other than 0 and 1; when an accepted model's generated code does not
// build; or when the application ends with a status its shell never uses.
//
//   tirva_model_fuzz <work dir> <cases> <seed> [<jobs>]
//
// The compiler and runtime are installed from this build into
// <work dir>/tirvadir. Case i uses the seed <seed> + i and replays alone
// with "<cases> = 1" and its seed. The files of every finding stay in
// <work dir>/finding-<seed>, with case.txt saying what was done to them;
// the other cases' directories are removed.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "model_corpus.h"
#include "model_mutations.h"

namespace fs = std::filesystem;

namespace {

const std::string HOST = TIRVA_HOST_TYPE;
constexpr int kTirvaSeconds = 120;
constexpr int kBuildSeconds = 300;
constexpr int kRunSeconds = 90;
constexpr int kStepCount = 4;

constexpr const char* kAsanOptions =
    "detect_leaks=1:exitcode=23:hard_rss_limit_mb=2048:allocator_may_return_null=0";
constexpr const char* kUbsanOptions = "print_stacktrace=1:halt_on_error=1";

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

size_t pick(FuzzRng& rng, size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng); }
bool chance(FuzzRng& rng, int percent) { return static_cast<int>(pick(rng, 100)) < percent; }

// One child process: its status, or how it did not end by itself.
struct Outcome {
  int status = -1;
  int signal = 0;
  bool timedOut = false;
};

// Runs argv in dir with stdin from the file `in` (relative to dir) and both
// output streams into the file `out`, in a process group of its own, which
// is killed whole past the limit.
Outcome runChild(const fs::path& dir, const std::vector<std::string>& argv, const std::string& in,
                 const std::string& out, int limitSeconds, const std::map<std::string, std::string>& env = {}) {
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (!freopen(in.c_str(), "r", stdin) || !freopen(out.c_str(), "w", stdout)) _exit(126);
    dup2(1, 2);
    setenv("ASAN_OPTIONS", kAsanOptions, 1);
    setenv("UBSAN_OPTIONS", kUbsanOptions, 1);
    for (const auto& e : env) setenv(e.first.c_str(), e.second.c_str(), 1);
    std::vector<std::string> words = argv;
    std::vector<char*> args;
    for (std::string& w : words) args.push_back(&w[0]);
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  Outcome o;
  auto started = std::chrono::steady_clock::now();
  int wstatus = 0;
  for (;;) {
    pid_t done = waitpid(pid, &wstatus, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() - started > std::chrono::seconds(limitSeconds)) {
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      o.timedOut = true;
      return o;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (WIFSIGNALED(wstatus)) o.signal = WTERMSIG(wstatus);
  else o.status = WEXITSTATUS(wstatus);
  return o;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A sanitizer's report in a program's output, or "".
std::string sanitizerReport(const std::string& text) {
  for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                           "rss limit exhausted", "AddressSanitizer:DEADLYSIGNAL"})
    if (contains(text, mark)) return std::string("sanitizer: ") + mark;
  return "";
}

std::string outcomeText(const Outcome& o, int limit) {
  if (o.timedOut) return "no end within " + std::to_string(limit) + " s";
  if (o.signal != 0) return "killed by signal " + std::to_string(o.signal);
  return "exit status " + std::to_string(o.status);
}

// Where the campaign's programs are.
struct Setup {
  fs::path work;
  std::vector<fs::path> installations;  // the plain one first, then with other options
  std::vector<ModelFiles> corpus;
};

// What one case came to: the kind of its end, and the finding's text
// (empty when none).
struct Result {
  std::string kind;  // refused, compiled, ran, ran-refused
  std::string finding;
};

// The words of the build script's commands (comment and blank lines left
// out), each with the sanitizer flags of the runtime libraries.
std::vector<std::vector<std::string>> buildCommands(const std::string& script) {
  std::vector<std::vector<std::string>> commands;
  std::istringstream in(script);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::vector<std::string> c = {TIRVA_CXX};
    const std::string flags = TIRVA_LINK_FLAGS;
    if (!flags.empty()) c.push_back(flags);
    std::string w;
    words >> w;  // the script's compiler
    while (words >> w) c.push_back(w);
    commands.push_back(c);
  }
  return commands;
}

// A record count of the generated start-up unit ("<appli>_rt->nin = 2;"),
// -1 when the unit has no record.
long recordCount(const std::string& rt, const std::string& appli, const std::string& field) {
  std::smatch m;
  if (std::regex_search(rt, m, std::regex(appli + "_rt->" + field + " = ([0-9]+);"))) return std::stol(m[1]);
  return -1;
}

std::string dataLines(FuzzRng& rng, long columns) {
  static const std::vector<std::string> values = {"1", "0", "0.5", "2", "3", "-1", "5", "10"};
  std::string text;
  for (int k = 0; k <= kStepCount + 2; ++k) {
    for (long c = 0; c < columns; ++c) text += values[pick(rng, values.size())] + " ";
    text += "\n";
  }
  return text;
}

Result runCase(const Setup& setup, unsigned long seed, const fs::path& dir) {
  FuzzRng rng(seed);
  std::ostringstream notes;
  notes << "seed " << seed << "\n";
  for (const char* d : {"tmp", "bin", "C", "runtime", "fig", "inp", "obs", "disp"}) fs::create_directories(dir / d);

  // The model: a random valid one as it is (one case in ten), a random one
  // damaged, or one of the corpus damaged.
  ModelFiles model;
  size_t draw = pick(rng, 100);
  bool damaged = draw >= 10;
  if (draw < 20) model = randomCorpusModel(static_cast<unsigned>(pick(rng, 1u << 30)));
  else model = setup.corpus[pick(rng, setup.corpus.size())];
  notes << "model: " << model.label << (damaged ? ", damaged" : ", as it is") << "\n";
  if (damaged) {
    std::vector<std::string> texts;
    for (const auto& f : model.files) texts.push_back(f.second);
    ModelWords words = wordsOf(texts);
    std::vector<std::string> names;
    for (const auto& f : model.files) names.push_back(f.first);
    // The application file in a third of the cases, else one definition;
    // now and then a second file too.
    std::string first = model.appli + ".mdl";
    if (!chance(rng, 33)) first = names[pick(rng, names.size())];
    std::vector<std::string> hit = {first};
    if (chance(rng, 15)) hit.push_back(names[pick(rng, names.size())]);
    for (const std::string& name : hit) {
      std::string done;
      model.files[name] = mutateModelText(rng, model.files[name], words, done);
      notes << name << ":\n" << done;
    }
  }
  bool reserved = false;
  for (const auto& f : model.files) {
    writeText(dir / f.first, f.second);
    reserved = reserved || holdsReservedName(f.second);
  }

  // The session: the mode word, the installation (its options), the
  // compile command's time step.
  std::vector<std::string> args;
  size_t word = pick(rng, 100);
  if (word < 5) args.push_back("-disc");
  else if (word < 8) args.push_back("-hyb");
  else if (word < 10) args.push_back("-cont");
  args.push_back(model.appli + ".mdl");
  // Random models go through the plain installation only: their implicant
  // step searches for minutes under the sanitizers.
  const bool otherOptions = chance(rng, 20) && model.label.compare(0, 6, "random") != 0;
  const fs::path& installation =
      otherOptions ? setup.installations[1 + pick(rng, setup.installations.size() - 1)] : setup.installations[0];
  std::string compile = "compile";
  if (chance(rng, 10)) {
    static const std::vector<std::string> steps = {"0.5", "2", "0.1", "3", "0.25", "1e-3"};
    compile += " " + steps[pick(rng, steps.size())];
  }
  writeText(dir / "session.in", compile + "\nquit\n");
  std::string command = (installation / "bin" / HOST / "tirva").string();
  for (const std::string& a : args) command += " " + a;
  notes << "TIRVADIR=" << installation.string() << " " << command << " < session.in\n";

  Result r;
  auto finish = [&](const std::string& kind, const std::string& finding) {
    r.kind = kind;
    r.finding = finding.empty() ? "" : finding + (reserved ? " [a reserved name is in the files]" : "");
    notes << "result: " << kind << (finding.empty() ? "" : ", finding: " + r.finding) << "\n";
    writeText(dir / "case.txt", notes.str());
    return r;
  };

  std::vector<std::string> argv = {(installation / "bin" / HOST / "tirva").string()};
  argv.insert(argv.end(), args.begin(), args.end());
  Outcome t = runChild(dir, argv, "session.in", "tirva.out", kTirvaSeconds, {{"TIRVADIR", installation.string()}});
  const std::string out = readText(dir / "tirva.out");
  const std::string compiled = "Application \"" + model.appli + "\" compiled.\n";
  if (t.timedOut || t.signal != 0) return finish("refused", "tirva: " + outcomeText(t, kTirvaSeconds));
  // A refusal too must end with everything tirva built reachable or given
  // back: a leak at its exit is a finding like any other report.
  const std::string report = sanitizerReport(out);
  if (!report.empty()) return finish("refused", "tirva: " + report);
  if (t.status != 0 && t.status != 1) return finish("refused", "tirva: " + outcomeText(t, kTirvaSeconds));
  if (contains(out, " compilation failed.\n") || contains(out, "... library failed.\n"))
    return finish("refused", "the generated classes do not build");
  if (t.status == 0 && !contains(out, compiled)) return finish("refused", "tirva: status 0 without compiling");
  if (t.status == 0 && contains(out, "[Error]")) return finish("refused", "tirva: status 0 after an error");
  if (t.status == 1 && contains(out, compiled)) return finish("refused", "tirva: status 1 after compiling");
  if (t.status == 1) return finish("refused", "");

  // Built as the script says.
  const std::vector<std::vector<std::string>> build = buildCommands(readText(dir / (model.appli + ".build")));
  // The start-up unit's compilation and the link, the clause units' compilations before them
  // for a model with clause files.
  if (build.size() < 2) return finish("compiled", "the build script has not its commands");
  for (size_t i = 0; i < build.size(); ++i) {
    Outcome b = runChild(dir, build[i], "/dev/null", "build" + std::to_string(i) + ".out", kBuildSeconds);
    if (b.status != 0) return finish("compiled", "the generated application does not build: " + outcomeText(b, kBuildSeconds));
  }

  // Run on made-up data: the files the record asks for, a scenario for a
  // discrete-only model.
  const std::string rt = readText(dir / "runtime" / (model.appli + "_rt.cpp"));
  std::vector<std::string> appArgs;
  std::string script;
  if (recordCount(rt, model.appli, "ndisp") < 0) {
    writeText(dir / "inp" / "sc.txt", "");
    appArgs = {"sc.txt"};
    script = "init\ndisc\nquit\n";
  } else {
    const long nin = recordCount(rt, model.appli, "nin"), nmes = recordCount(rt, model.appli, "nmes");
    if (nin > 0) {
      writeText(dir / "inp" / "u.dat", dataLines(rng, nin));
      appArgs.push_back("u.dat");
    }
    if (nmes > 0) {
      writeText(dir / "obs" / "y.dat", dataLines(rng, nmes));
      appArgs.push_back("y.dat");
    }
    if (recordCount(rt, model.appli, "ndisp") > 0) appArgs.push_back("run.dsp");
    script = nmes > 0 && chance(rng, 30) ? "init\ndetect " + std::to_string(kStepCount) + " fault1 2\nquit\n"
                                         : "init\nsimul " + std::to_string(kStepCount) + "\n# y\nquit\n";
  }
  writeText(dir / "app.in", script);
  std::vector<std::string> app = {(dir / "bin" / (model.appli + "_xe")).string()};
  app.insert(app.end(), appArgs.begin(), appArgs.end());
  std::string line = "bin/" + model.appli + "_xe";
  for (const std::string& a : appArgs) line += " " + a;
  notes << line << " < app.in\n";
  Outcome a = runChild(dir, app, "app.in", "app.out", kRunSeconds);
  const std::string appOut = readText(dir / "app.out");
  if (a.timedOut || a.signal != 0) return finish("ran", "application: " + outcomeText(a, kRunSeconds));
  if (!sanitizerReport(appOut).empty()) return finish("ran", "application: " + sanitizerReport(appOut));
  if (a.status != 0 && a.status != 1 && a.status != 2 && a.status != 255)
    return finish("ran", "application: " + outcomeText(a, kRunSeconds));
  return finish(a.status == 0 ? "ran" : "ran-refused", "");
}

// The installation of this build, and copies of it (links) whose option
// file asks for the implicant step and other windows.
std::vector<fs::path> install(const fs::path& work) {
  const fs::path plain = work / "tirvadir";
  fs::remove_all(plain);
  Outcome o = runChild(work, {TIRVA_CMAKE, "--install", TIRVA_BUILD_DIR, "--prefix", plain.string()}, "/dev/null",
                       "install.out", 300);
  if (o.status != 0) {
    std::fprintf(stderr, "installation failed: see %s\n", (work / "install.out").c_str());
    std::exit(2);
  }
  std::vector<fs::path> all = {plain};
  const std::vector<std::string> options = {
      "continuous_window 20\ndiscrete_window 3\nprime_implicants 1\n",
      "continuous_window 300\nevlps_opti 1\nprime_implicants 3\n"};
  for (size_t i = 0; i < options.size(); ++i) {
    const fs::path dir = work / ("tirvadir-options" + std::to_string(i + 1));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(plain))
      if (e.path().filename() != ".qorconf") fs::create_symlink(e.path(), dir / e.path().filename());
    writeText(dir / ".qorconf", options[i]);
    all.push_back(dir);
  }
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <work dir> <cases> <seed> [<jobs>]\n", argv[0]);
    return 2;
  }
  Setup setup;
  setup.work = fs::absolute(argv[1]);
  const unsigned long cases = std::strtoul(argv[2], nullptr, 10);
  const unsigned long seed = std::strtoul(argv[3], nullptr, 10);
  size_t jobs = argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 1;
  if (jobs < 1) jobs = 1;
  fs::create_directories(setup.work);
  setup.installations = install(setup.work);
  setup.corpus = modelCorpus(THERM_EXAMPLE_DIR, MODELS_DIR);

  struct Running {
    unsigned long seed;
    fs::path dir;
  };
  std::map<pid_t, Running> running;
  std::map<std::string, unsigned long> kinds;
  unsigned long next = 0, findings = 0, done = 0;
  const auto started = std::chrono::steady_clock::now();
  while (next < cases || !running.empty()) {
    while (next < cases && running.size() < jobs) {
      Running c{seed + next++, {}};
      c.dir = setup.work / ("case-" + std::to_string(c.seed));
      fs::remove_all(c.dir);
      fs::create_directories(c.dir);
      std::fflush(stdout);
      pid_t pid = fork();
      if (pid == 0) {
        Result r = runCase(setup, c.seed, c.dir);
        writeText(c.dir / "result", r.kind + "\n" + r.finding);
        _exit(0);
      }
      running[pid] = c;
    }
    int wstatus = 0;
    pid_t pid = waitpid(-1, &wstatus, 0);
    if (pid < 0) break;
    auto it = running.find(pid);
    if (it == running.end()) continue;
    Running c = it->second;
    running.erase(it);
    ++done;
    std::string result = readText(c.dir / "result");
    std::string kind = result.substr(0, result.find('\n'));
    std::string finding = result.find('\n') == std::string::npos ? "" : result.substr(result.find('\n') + 1);
    if (kind.empty()) {
      kind = "lost";
      finding = "the case's process ended without a result";
    }
    ++kinds[kind];
    if (finding.empty()) {
      fs::remove_all(c.dir);
      continue;
    }
    ++findings;
    const fs::path kept = setup.work / ("finding-" + std::to_string(c.seed));
    fs::remove_all(kept);
    fs::rename(c.dir, kept);
    std::printf("finding: seed %lu: %s (files in %s)\n", c.seed, finding.c_str(), kept.c_str());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("compiler fuzz: %lu cases from seed %lu in %.0f s: %lu refused by tirva, %lu compiled and built, "
              "%lu run to their end, %lu ended by the application with its refusal status; %lu findings\n",
              done, seed, seconds, kinds["refused"], kinds["compiled"] + kinds["ran"] + kinds["ran-refused"],
              kinds["ran"], kinds["ran-refused"], findings);
  return findings == 0 ? 0 : 1;
}
