// Mutation fuzzer of an application's readers: measure files, scenario files
// and command lines. Each case copies the example's data into a directory of
// its own, damages some of it, and runs the sanitized application on a short
// command script. A case is a finding when the program dies by a signal,
// reports a sanitizer error, runs out of its time or memory, or exits with a
// status that no run of the shell uses (0, 1, 2 and 255 are the shell's own).
//
//   thermrun_fuzz <application> <example dir> <work dir> <cases> <seed> [<jobs>]
//
// Case i uses the seed <seed> + i, so a finding is replayed alone with
// "<cases> = 1" and its seed. The files of every finding stay in
// <work dir>/finding-<seed>; the other cases' directories are removed.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kTimeLimitSeconds = 60;
// The sanitizer's own memory watchdog ends a run that grows past this.
constexpr const char* kAsanOptions =
    "detect_leaks=1:exitcode=23:hard_rss_limit_mb=2048:allocator_may_return_null=0";
constexpr const char* kUbsanOptions = "print_stacktrace=1:halt_on_error=1";

using Rng = std::mt19937_64;

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeText(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

size_t pick(Rng& rng, size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng); }

template <typename T>
const T& oneOf(Rng& rng, const std::vector<T>& v) { return v[pick(rng, v.size())]; }

bool chance(Rng& rng, int percent) { return static_cast<int>(pick(rng, 100)) < percent; }

// Values that readers and commands have mishandled: non-finite, out of
// range, numbers followed by text, locale commas, sizes past 32 bits.
const std::vector<std::string> kBadNumbers = {
    "nan",   "-nan", "inf",    "-inf",  "1e999", "-1e999", "1e-400", "1.5abc", "0,5", "",
    "--",    "+",    ".",      "e5",    "0x10",  "1e300",  "-1",     "0",      "4294967296",
    "99999999999999999999", "100000000", "2.5", "3abc", "1 2", "\t", "-0"};

const std::vector<std::string> kNumbers = {"0", "1", "2", "3", "5", "10", "28", "30", "40", "-5",
                                           "5abc", "1e300", "nan", "inf", "4294967296",
                                           "99999999999999999999", "0.5", "100000000", "2.5",
                                           "-1e300", "7", "0x20", "1e2"};

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// Replaces one blank-separated field of a line.
std::string replaceField(Rng& rng, const std::string& line, const std::string& value) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string f; in >> f;) fields.push_back(f);
  if (fields.empty()) return value;
  fields[pick(rng, fields.size())] = value;
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) out += (i ? "\t" : "") + fields[i];
  return out;
}

std::string randomBytes(Rng& rng, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>(pick(rng, 256));
  return s;
}

// One damage to a line-oriented data file.
std::string mutateLines(Rng& rng, const std::string& text, const std::vector<std::string>& values) {
  std::vector<std::string> lines = splitLines(text);
  if (lines.empty()) lines.push_back("");
  size_t at = pick(rng, lines.size());
  switch (pick(rng, 10)) {
    case 0: lines[at] = replaceField(rng, lines[at], oneOf(rng, values)); break;
    case 1: lines.erase(lines.begin() + static_cast<long>(at)); break;
    case 2: lines.insert(lines.begin() + static_cast<long>(at), lines[at]); break;
    case 3: std::swap(lines[at], lines[pick(rng, lines.size())]); break;
    case 4: lines.resize(at); break;
    case 5: {  // truncated anywhere, even inside a number
      std::string t = joinLines(lines);
      return t.substr(0, pick(rng, t.size() + 1));
    }
    case 6: {  // no final line end
      std::string t = joinLines(lines);
      if (!t.empty()) t.pop_back();
      return t;
    }
    case 7: lines[at] += randomBytes(rng, 1 + pick(rng, 8)); break;
    case 8: lines[at] = std::string(100000 + pick(rng, 200000), '7'); break;
    default: lines[at] = oneOf(rng, values) + "\t" + lines[at]; break;
  }
  return joinLines(lines);
}

const std::vector<std::string> kScenarioLines = {
    "30 Command room.cmdin=open", "60 Command room.cmdin=close", "nan Command room.cmdin=open",
    "-1 Command room.cmdin=open", "0.3 Command room.cmdin=open", "1e300 Command room.cmdin=close",
    "abc Command room.cmdin=open", "10 Command room.cmdin=", "10 Command nosuch.x=y",
    "10 Observation thermostat.mode=stuck_off", "10 Command room.cmdin=open extra", "10",
    "10 Command", "5 Command room.c1=c10", "inf Command room.cmdin=close"};

// The commands of a short session. The shell's system and gnuplot commands
// are left out: they run other programs by design.
std::string commandScript(Rng& rng) {
  static const std::vector<std::string> modes = {"nofault", "fault1", "fault2", "fault3",
                                                 "xfault2y", "fault", "FAULT1", ""};
  static const std::vector<std::string> prints = {"dic", "cond", "co", "co room", "toms", "cla",
                                                  "inf", "gra", "", "zzz", "co nosuch"};
  std::string script;
  if (chance(rng, 85)) script += chance(rng, 75) ? "init\n" : "init " + oneOf(rng, kNumbers) + "\n";
  size_t n = 1 + pick(rng, 3);
  for (size_t i = 0; i < n; ++i) {
    switch (pick(rng, 9)) {
      case 0:
      case 1:
        script += "simul " + oneOf(rng, kNumbers);
        if (chance(rng, 30)) script += " " + oneOf(rng, kNumbers);
        if (chance(rng, 30)) script += " multi";
        break;
      case 2:
      case 3:
      case 4:
        script += "detect " + oneOf(rng, kNumbers) + " " + oneOf(rng, modes) + " " +
                  oneOf(rng, kNumbers);
        if (chance(rng, 20)) script += " nomerge";
        break;
      case 5: script += "print " + oneOf(rng, prints); break;
      case 6: script += chance(rng, 50) ? "disc" : "init"; break;
      case 7: script += oneOf(rng, std::vector<std::string>{"help", "help s", "# x", "  ", "nosuch 1",
                                                             "debug\np dic\nx"}); break;
      default: script += randomBytes(rng, pick(rng, 12)); break;
    }
    script += "\n";
  }
  return script + "quit\n";
}

struct Case {
  unsigned long seed;
  fs::path dir;
  pid_t pid = 0;
  std::chrono::steady_clock::time_point started;
};

// Lays out one case: data files, mutated, and the command script; returns
// the application's arguments.
std::vector<std::string> prepare(const Case& c, const fs::path& example) {
  Rng rng(c.seed);
  fs::remove_all(c.dir);
  for (const char* sub : {"obs", "inp", "disp"}) fs::create_directories(c.dir / sub);
  fs::copy(example / "obs", c.dir / "obs", fs::copy_options::overwrite_existing);
  fs::copy(example / "inp", c.dir / "inp", fs::copy_options::overwrite_existing);

  static const std::vector<std::string> measures = {"nominal.dat", "stuck_on.dat", "stuck_off.dat",
                                                    "room.dat"};
  writeText(c.dir / "commands", commandScript(rng));
  std::string mes = oneOf(rng, measures);
  if (chance(rng, 3)) {  // a file without line ends, far longer than a line is (sparse: it takes no room)
    writeText(c.dir / "obs" / "zero.dat", "");
    fs::resize_file(c.dir / "obs" / "zero.dat", std::uintmax_t{4} << 30);
    return {"zero.dat", "zero.out"};
  }
  std::string text = readText(c.dir / "obs" / mes);
  size_t damages = pick(rng, 4);
  for (size_t i = 0; i < damages; ++i) text = mutateLines(rng, text, kBadNumbers);
  writeText(c.dir / "obs" / mes, text);

  std::vector<std::string> args = {mes, chance(rng, 95) ? mes : "../obs/" + mes};
  if (chance(rng, 40)) {
    std::string scn = readText(c.dir / "inp" / "room.scn");
    size_t edits = 1 + pick(rng, 3);
    for (size_t i = 0; i < edits; ++i) scn = mutateLines(rng, scn, kScenarioLines);
    writeText(c.dir / "inp" / "room.scn", scn);
    args.push_back("room.scn");
  }
  return args;
}

pid_t start(const Case& c, const std::string& app, const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  if (chdir(c.dir.c_str()) != 0) _exit(126);
  if (!freopen("commands", "r", stdin) || !freopen("stdout", "w", stdout) ||
      !freopen("stderr", "w", stderr))
    _exit(126);
  setenv("ASAN_OPTIONS", kAsanOptions, 1);
  setenv("UBSAN_OPTIONS", kUbsanOptions, 1);
  std::vector<std::string> argv_s = {app};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : argv_s) argv.push_back(&s[0]);
  argv.push_back(nullptr);
  execv(app.c_str(), argv.data());
  _exit(127);
}

// What went wrong with a finished case, or an empty string.
std::string judge(const Case& c, int wstatus, bool timedOut) {
  if (timedOut) return "no end within " + std::to_string(kTimeLimitSeconds) + " s";
  std::string err = readText(c.dir / "stderr");
  for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                           "rss limit exhausted"})
    if (err.find(mark) != std::string::npos) return std::string("sanitizer: ") + mark;
  if (WIFSIGNALED(wstatus)) return "killed by signal " + std::to_string(WTERMSIG(wstatus));
  int status = WEXITSTATUS(wstatus);
  if (status != 0 && status != 1 && status != 2 && status != 255) return "exit status " + std::to_string(status);
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr,
                 "usage: %s <application> <example dir> <work dir> <cases> <seed> [<jobs>]\n",
                 argv[0]);
    return 2;
  }
  std::string app = fs::absolute(argv[1]).string();
  fs::path example = fs::absolute(argv[2]);
  fs::path work = fs::absolute(argv[3]);
  unsigned long cases = std::strtoul(argv[4], nullptr, 10);
  unsigned long seed = std::strtoul(argv[5], nullptr, 10);
  size_t jobs = argc > 6 ? std::strtoul(argv[6], nullptr, 10) : 1;
  if (jobs < 1) jobs = 1;
  fs::create_directories(work);

  std::map<pid_t, Case> running;
  unsigned long next = 0, findings = 0, done = 0;
  while (next < cases || !running.empty()) {
    while (next < cases && running.size() < jobs) {
      Case c;
      c.seed = seed + next++;
      c.dir = work / ("case-" + std::to_string(c.seed));
      std::vector<std::string> args = prepare(c, example);
      c.pid = start(c, app, args);
      c.started = std::chrono::steady_clock::now();
      running[c.pid] = c;
    }
    int wstatus = 0;
    pid_t pid = waitpid(-1, &wstatus, WNOHANG);
    if (pid == 0) {
      auto now = std::chrono::steady_clock::now();
      for (auto& [p, c] : running)
        if (now - c.started > std::chrono::seconds(kTimeLimitSeconds)) kill(p, SIGKILL);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    if (pid < 0) break;
    auto it = running.find(pid);
    if (it == running.end()) continue;
    Case c = it->second;
    running.erase(it);
    ++done;
    bool timedOut = WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == SIGKILL &&
                    std::chrono::steady_clock::now() - c.started >=
                        std::chrono::seconds(kTimeLimitSeconds);
    std::string what = judge(c, wstatus, timedOut);
    if (what.empty()) {
      fs::remove_all(c.dir);
      continue;
    }
    ++findings;
    fs::path kept = work / ("finding-" + std::to_string(c.seed));
    fs::remove_all(kept);
    fs::rename(c.dir, kept);
    std::printf("finding: seed %lu: %s (files in %s)\n", c.seed, what.c_str(), kept.c_str());
    std::fflush(stdout);
  }
  std::printf("fuzz: %lu runs from seed %lu, %lu findings\n", done, seed, findings);
  return findings == 0 ? 0 : 1;
}
