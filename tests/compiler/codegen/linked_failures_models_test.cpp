// Thermostats of one part that stick on at one step: copies of the
// example's room and thermostat joined into one part by a supply that
// every room imports, its one mode named in an Idle guard of the room
// (so that each room behaves as the example's while the supply stays
// live), every thermostat stuck on at the example's step and every room
// measured with the example's stuck_on.dat. No single failure explains
// those measures: the failures of all the thermostats at one step are one
// explanation, of their number as rank, placed where the example's is
// (time 25), and from there on each room's display columns are the rows
// of the example's own detection. The same rooms as separate parts, each
// tracked on its own, give the same placement and rows. Six such rooms end
// by themselves, explained or at a bound of what one detection keeps,
// within a bound of memory.
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application_runs.h"
#include "compile_fixture.h"
#include "detection_text.h"
#include "output_text.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

constexpr int STEPS = 40;
constexpr int PLACED = 25;  // where the example places its thermostat's failure

// ---- A run read as it comes ----------------------------------------------------

// The lines of a run's output that the checks read; the search's trace
// around them runs to hundreds of megabytes, which is not kept.
const char* const MARKS[] = {"explanation kept",        "independent parts",
                             "no placement tried",      "No tracked trajectory",
                             "all trajs misbehave",     "explanations that one diagnosis can keep",
                             "trajectories it can keep",
                             "Can't find any diagnose", "Impossible to allocate",
                             "terminate called",        "what():",
                             "AddressSanitizer"};

struct WatchedRun {
  int status = -1;                      // exit status, or 128 + the signal that ended it, as a shell says
  bool stoppedAtResidentBound = false;  // killed here when its resident size passed the bound
  long peakKilobytes = 0;               // the peak resident size, from its own resource use
  double cpuSeconds = 0.0;              // user and system processor time
  std::string marked;                   // the lines that hold one of MARKS, in order
  std::string lastStep;                 // the last step's line ("-- time = <t> ---")
  std::string end;                      // the last 4,000 characters of the output

  // What a failed check shows of the run.
  std::string shown() const {
    std::ostringstream s;
    s << "status " << status << (stoppedAtResidentBound ? " (stopped at the resident bound)" : "") << ", peak "
      << peakKilobytes << " kB, " << cpuSeconds << " s of processor, last step line: " << lastStep
      << "\n--- marked lines:\n"
      << tail(marked) << "--- output's end:\n"
      << end;
    return s.str();
  }
};

long residentKilobytes(pid_t pid) {
  std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
  long size = 0, resident = 0;
  if (!(statm >> size >> resident)) return 0;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// bin/<app>_xe of the current directory with `files` and the session
// `input`, both output streams read through one pipe. Its processor time
// is bounded by `cpuSeconds` (a hang); it is killed once its resident
// size passes `residentBound` kilobytes. The sanitized applications of the
// test build cannot run under an address-space limit, so the memory is
// watched here and its peak read from the run's resource use.
WatchedRun runWatched(const std::string& app, const std::vector<std::string>& files, const std::string& input,
                      long cpuSeconds, long residentBound) {
  WatchedRun r;
  writeFile("session.in", input);
  int out[2];
  if (pipe(out) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return r;
  }
  const std::string program = "bin/" + app + "_xe";
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    rlimit cpu{static_cast<rlim_t>(cpuSeconds), static_cast<rlim_t>(cpuSeconds)};
    if (setrlimit(RLIMIT_CPU, &cpu) != 0 || std::freopen("session.in", "r", stdin) == nullptr ||
        dup2(out[1], STDOUT_FILENO) < 0 || dup2(out[1], STDERR_FILENO) < 0)
      _exit(126);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& f : files) argv.push_back(const_cast<char*>(f.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(out[1]);
  if (pid < 0) {
    close(out[0]);
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return r;
  }
  std::string line;
  std::vector<char> buffer(1 << 16);
  pollfd readable{out[0], POLLIN, 0};
  for (;;) {
    if (!r.stoppedAtResidentBound && residentKilobytes(pid) > residentBound) {
      kill(pid, SIGKILL);
      r.stoppedAtResidentBound = true;
    }
    const int ready = poll(&readable, 1, 100);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    const ssize_t n = read(out[0], buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const std::string chunk(buffer.data(), static_cast<size_t>(n));
    r.end += chunk;
    if (r.end.size() > 8000) r.end.erase(0, r.end.size() - 4000);
    for (char c : chunk) {
      if (c != '\n') {
        line += c;
        continue;
      }
      if (line.rfind("-- time = ", 0) == 0) r.lastStep = line;
      for (const char* mark : MARKS)
        if (contains(line, mark)) {
          r.marked += line + "\n";
          break;
        }
      line.clear();
    }
  }
  close(out[0]);
  int status = 0;
  rusage use{};
  if (wait4(pid, &status, 0, &use) == pid) {
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    r.peakKilobytes = use.ru_maxrss;
    r.cpuSeconds = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                   static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
  }
  if (r.end.size() > 4000) r.end.erase(0, r.end.size() - 4000);
  return r;
}

// ---- The models -------------------------------------------------------------

// The house's supply: one mode that keeps itself, and nothing else.
const char* const MAINS_DEF =
    "uses mains;\nComponent \"mains\"\n{\n}\nvardef\n{\n  ModeVar m(live);\n}\nconstraints\n{\n}\n"
    "transitions\n{\n  Idle (m = \"live\") Next (m = \"live\") 1.0;\n}\n";

// `text` with `from` replaced by `to`; a failure when it does not hold it.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::string::size_type at = text.find(from);
  if (at == std::string::npos) {
    ADD_FAILURE() << "the example's room.def no longer holds: " << from;
    return text;
  }
  return text.replace(at, from.size(), to);
}

// The example's room that also imports the supply, under the name mn, and
// stays closed only while the supply is live: while it is, the room is
// the example's.
std::string roomDef() {
  std::string def = readFile(std::string(THERM_EXAMPLE_DIR) + "/room.def");
  def = replaced(def, "uses room, therm;", "uses room, therm, mains;");
  def = replaced(def, "others: therm th;", "others: therm th, mains mn;");
  return replaced(def, "Idle (mode = \"closed\") Next", "Idle (mode = \"closed\") & (mn.m = \"live\") Next");
}

// Rooms 1 to n, each with its thermostat; one supply for them all
// (`shared`: one part), or one for each room (n parts).
std::string roomsMdl(int n, bool shared) {
  std::ostringstream m;
  m << "uses room, therm, mains;\n";
  if (shared) m << "<mains> M;\n";
  for (int i = 1; i <= n; ++i) m << "<room> R" << i << ";\n<therm> T" << i << ";\n";
  if (!shared)
    for (int i = 1; i <= n; ++i) m << "<mains> M" << i << ";\n";
  for (int i = 1; i <= n; ++i) {
    const std::string supply = shared ? "M" : "M" + std::to_string(i);
    m << "T" << i << "(thermostat" << i << ", NULL, NULL, R" << i << ");\nR" << i << "(room" << i << ", NULL, NULL, T"
      << i << ", " << supply << ");\n";
  }
  if (shared) m << "M(mains, NULL, NULL);\n";
  for (int i = 1; !shared && i <= n; ++i) m << "M" << i << "(mains" << i << ", NULL, NULL);\n";
  return m.str();
}

// The example's stuck-on measures in each of n rooms' columns.
std::string stuckMeasures(int n) {
  std::istringstream example(readFile(std::string(THERM_EXAMPLE_DIR) + "/obs/stuck_on.dat"));
  std::ostringstream measures;
  for (std::string value, time; example >> value >> time;) {
    for (int i = 0; i < n; ++i) measures << value << "\t";
    measures << time << "\n";
  }
  return measures.str();
}

// ---- The checks -------------------------------------------------------------

// The targets of an explanation's Fail transitions, sorted.
std::vector<std::string> failedInto(const std::string& kept) {
  std::vector<std::string> targets;
  const std::string fail = "Fail to ";
  for (std::string::size_type at = kept.find(fail); at != std::string::npos; at = kept.find(fail, at + 1)) {
    const std::string::size_type from = at + fail.size();
    std::string::size_type to = std::min(kept.find(',', from), kept.find(" at time ", from));
    std::istringstream words(kept.substr(from, to == std::string::npos ? std::string::npos : to - from));
    for (std::string w; words >> w;) targets.push_back(w);
  }
  std::sort(targets.begin(), targets.end());
  return targets;
}

std::string stuckOn(int room) { return "thermostat" + std::to_string(room) + ".mode=stuck_on"; }

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Every explanation kept (one at least) is placed at time 25 and misses no
// measure. In one part each is every thermostat stuck on, of rank n; as
// parts, each is one thermostat stuck on, of rank 1, and every thermostat
// is one's.
void expectAllStuckOnAt25(const std::string& out, int n, bool onePart) {
  const std::vector<std::string> kept = keptExplanations(out);
  ASSERT_FALSE(kept.empty()) << tail(out);
  std::vector<std::string> all;
  for (int i = 1; i <= n; ++i) all.push_back(stuckOn(i));
  std::sort(all.begin(), all.end());
  const std::string placed =
      " at time " + std::to_string(PLACED) + ", rank " + std::to_string(onePart ? n : 1) + ", missed measures 0";
  std::set<std::string> named;
  std::string wrong;
  for (const std::string& k : kept) {
    const std::vector<std::string> failed = failedInto(k);
    const bool right =
        endsWith(k, placed) &&
        (onePart ? failed == all : failed.size() == 1 && std::binary_search(all.begin(), all.end(), failed[0]));
    if (!right) {
      wrong += k + "\n";
      continue;
    }
    named.insert(failed.begin(), failed.end());
  }
  EXPECT_TRUE(wrong.empty()) << "explanations kept that are not " << (onePart ? "every" : "one")
                             << " thermostat stuck on," << placed << ":\n"
                             << wrong;
  if (!onePart) {
    EXPECT_EQ(std::vector<std::string>(named.begin(), named.end()), all) << "the thermostats the parts keep stuck on";
  }
}

// The groups of a display row: one a tracked trajectory's values.
using Groups = std::vector<std::vector<double>>;

// Two values a display row writes alike within its six digits: the last
// may differ by the rounding of the measures that narrowed them (the row
// of the placed step holds the values of the trajectory that reached the
// detection, one of the sides that agreed with the measures there).
bool sameShown(double a, double b) {
  return std::fabs(a - b) <= 2e-5 * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
}

bool sameGroup(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!sameShown(a[i], b[i])) return false;
  return true;
}

// Each group of `got` is one of `want`, and each of `want` one of `got`.
bool sameGroups(const Groups& got, const Groups& want) {
  auto within = [](const Groups& these, const Groups& those) {
    for (const std::vector<double>& g : these)
      if (std::none_of(those.begin(), those.end(), [&](const std::vector<double>& h) { return sameGroup(g, h); }))
        return false;
    return true;
  };
  return !got.empty() && within(got, want) && within(want, got);
}

// A display row's groups, one a tracked trajectory of `width` values, each
// cut to the values at `at` (every group, when `at` is empty); an empty
// list when the row is not made of such groups.
Groups groupsOf(const std::vector<double>& row, size_t width, const std::vector<size_t>& at = {}) {
  Groups groups;
  if (width == 0 || row.empty() || row.size() % width != 0) return groups;
  for (size_t from = 0; from < row.size(); from += width) {
    std::vector<double> g;
    if (at.empty()) {
      g.assign(row.begin() + static_cast<long>(from), row.begin() + static_cast<long>(from + width));
    } else {
      for (size_t i : at) g.push_back(row[from + i]);
    }
    groups.push_back(g);
  }
  return groups;
}

// The displayed variables of an application, in the display file's order.
std::vector<std::string> displaysOf(const std::string& app, const std::vector<std::string>& files) {
  return listed(printLists(app, files, {"dis"}).out, "Displays:\n");
}

// ---- The runs ---------------------------------------------------------------

// The example's own detection on stuck_on.dat: its display names and rows.
struct Example {
  std::vector<std::string> displays;
  std::vector<std::vector<double>> rows;
};

class LinkedFailures : public CompileCommand {
 protected:
  // Rooms 1 to n built in their own directory with the example's
  // thermostat, the room above and the supply, their measures written.
  void buildRooms(int n, bool shared) {
    buildWrittenModel("rooms", {{"rooms.mdl", roomsMdl(n, shared)},
                                {"room.def", roomDef()},
                                {"therm.def", readFile(std::string(THERM_EXAMPLE_DIR) + "/therm.def")},
                                {"mains.def", MAINS_DEF}});
    writeFile("obs/stuck.dat", stuckMeasures(n));
  }

  // The example built and run in detection in its own directory; its
  // failure is the one thermostat's, placed at 25, and its display names
  // and rows.
  void runExample(Example& e) {
    fs::create_directories("example");
    InDirectory in("example");
    const std::string from = THERM_EXAMPLE_DIR;
    buildWrittenModel("therm", {{"therm.mdl", readFile(from + "/therm.mdl")},
                                {"room.def", readFile(from + "/room.def")},
                                {"therm.def", readFile(from + "/therm.def")}});
    if (HasFatalFailure()) return;
    writeFile("obs/stuck_on.dat", readFile(from + "/obs/stuck_on.dat"));
    const std::vector<std::string> files = {"stuck_on.dat", "stuck_on.dat"};
    const WatchedRun r = runWatched("therm", files, "init\ndetect 40 fault1 3\nquit\n", 300, 4L << 20);
    ASSERT_EQ(r.status, 0) << r.shown();
    const std::vector<std::string> kept = keptExplanations(r.marked);
    ASSERT_FALSE(kept.empty()) << r.shown();
    for (const std::string& k : kept)
      ASSERT_TRUE(contains(k, "Fail to thermostat.mode=stuck_on") && contains(k, " at time 25, rank 1,")) << k;
    e.displays = displaysOf("therm", files);
    e.rows = numberRows(readFile("disp/stuck_on.dat"));
    ASSERT_FALSE(e.displays.empty());
    ASSERT_EQ(e.rows.size(), static_cast<size_t>(STEPS + 1));
  }

  // Rooms 1 to n in one part or as parts, run in detection on the
  // example's measures: every thermostat stuck on at 25 is what each part
  // keeps, the run tracks the plant to its end, and from the placed step on
  // each room's columns are the rows of the example's detection.
  void expectLikeTheExample(int rooms, bool onePart, const Example& example) {
    const std::string name = std::to_string(rooms) + (onePart ? " rooms in one part" : " rooms as parts");
    // The example's displays are room.<variable>; a group of its rows is
    // one trajectory's two bounds of each.
    const size_t width = 2 * example.displays.size();
    const std::string dir = "rooms" + std::to_string(rooms) + (onePart ? "one" : "parts");
    fs::create_directories(dir);
    InDirectory in(dir);
    buildRooms(rooms, onePart);
    if (!fs::exists("bin/rooms_xe")) return;
    const std::vector<std::string> files = {"stuck.dat", "stuck.dat"};
    const WatchedRun r = runWatched("rooms", files, "init\ndetect 40 fault1 3\nquit\n", 600, 4L << 20);
    std::printf("%s: status %d, peak %ld kB, %.1f s of processor\n", name.c_str(), r.status, r.peakKilobytes,
                r.cpuSeconds);
    if (onePart) {
      EXPECT_FALSE(contains(r.marked, "independent parts")) << tail(r.marked);
    } else {
      EXPECT_TRUE(contains(r.marked, std::to_string(rooms) + " independent parts, each tracked on its own:"))
          << r.shown();
    }
    EXPECT_EQ(r.status, 0) << r.shown();
    expectAllStuckOnAt25(r.marked, rooms, onePart);
    EXPECT_FALSE(contains(r.marked, "all trajs misbehave")) << tail(r.marked);
    EXPECT_FALSE(contains(r.marked, "No tracked trajectory behaves")) << tail(r.marked);

    // From the placed step on, each room's columns are the example's rows.
    const std::vector<std::string> displays = displaysOf("rooms", files);
    ASSERT_EQ(displays.size(), static_cast<size_t>(rooms) * example.displays.size());
    const std::vector<std::vector<double>> rows = numberRows(readFile("disp/stuck.dat"));
    ASSERT_EQ(rows.size(), static_cast<size_t>(STEPS + 1));
    const std::vector<std::string> exampleText = lines(readFile("../example/disp/stuck_on.dat"));
    const std::vector<std::string> roomsText = lines(readFile("disp/stuck.dat"));
    // The steps from the placed one on where `groupsAt` (the groups of a
    // row, by step) are not the example's groups, with the rows of the
    // first.
    auto expectExampleRows = [&](const std::string& who, const std::function<Groups(size_t)>& groupsAt) {
      std::string steps, first;
      for (size_t k = PLACED; k <= STEPS; ++k) {
        if (sameGroups(groupsAt(k), groupsOf(example.rows[k], width))) continue;
        steps += " " + std::to_string(k);
        if (first.empty())
          first = "step " + std::to_string(k) + ", the example's row:\n" + exampleText[k] + "\nthe rooms' row:\n" +
                  roomsText[k];
      }
      EXPECT_TRUE(steps.empty()) << who << "'s columns are not the example's rows at steps" << steps << "\n" << first;
    };
    if (!onePart) {
      // Each part writes its trajectories' groups in turn: every group is
      // one of the example's, and every one of the example's is there.
      expectExampleRows("every part", [&](size_t k) { return groupsOf(rows[k], width); });
      return;
    }
    // A group of the one part holds every room's displays; room i's are the
    // example's, at the places print dis lists room<i>.<variable>.
    for (int i = 1; i <= rooms; ++i) {
      std::vector<size_t> at;
      for (const std::string& d : example.displays) {
        const std::string own = "room" + std::to_string(i) + d.substr(d.find('.'));
        const auto p = std::find(displays.begin(), displays.end(), own);
        ASSERT_NE(p, displays.end()) << own;
        const size_t index = static_cast<size_t>(p - displays.begin());
        at.push_back(2 * index);
        at.push_back(2 * index + 1);
      }
      expectExampleRows("room" + std::to_string(i),
                        [&](size_t k) { return groupsOf(rows[k], 2 * displays.size(), at); });
    }
  }
};

// Two and three rooms, in one part and as parts: the thermostats stuck on
// at one step are one explanation of their part, placed as the example's,
// with the example's rows.
TEST_F(LinkedFailures, ThermostatsStuckAtOneStepAreOneExplanationOfTheirPart) {
  Example example;
  runExample(example);
  if (HasFatalFailure()) return;
  struct Case {
    int rooms;
    bool onePart;
  };
  const Case cases[] = {{2, true}, {3, true}, {2, false}, {3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rooms) + (c.onePart ? " rooms in one part" : " rooms as parts"));
    expectLikeTheExample(c.rooms, c.onePart, example);
  }
}

// Six rooms in one part: the run ends by itself, with every thermostat
// stuck on at 25 kept, or at the bound of what one detection keeps (the
// trajectories it tracks, the explanations of its diagnosis), as when
// nothing explains the fault; never on an uncaught exception or the
// allocator's message, and within 1 GB of resident memory.
TEST_F(LinkedFailures, SixThermostatsOfOnePartStuckAtOneStepEndWithinTheBounds) {
  const int rooms = 6;
  fs::create_directories("rooms6");
  InDirectory in("rooms6");
  buildRooms(rooms, true);
  if (HasFatalFailure()) return;
  const long residentBound = 1L << 20;  // 1 GB, in kilobytes
  const WatchedRun r =
      runWatched("rooms", {"stuck.dat", "stuck.dat"}, "init\ndetect 40 fault1 3\nquit\n", 600, residentBound);
  std::printf("6 rooms in one part: status %d, peak %ld kB, %.1f s of processor\n", r.status, r.peakKilobytes,
              r.cpuSeconds);
  EXPECT_FALSE(r.stoppedAtResidentBound) << "killed here once its resident size passed 1 GB";
  EXPECT_LT(r.peakKilobytes, residentBound) << "peak resident memory in kilobytes";
  EXPECT_FALSE(contains(r.marked, "independent parts")) << tail(r.marked);
  EXPECT_FALSE(contains(r.marked, "Impossible to allocate")) << tail(r.marked);
  EXPECT_FALSE(contains(r.marked, "terminate called")) << tail(r.marked);
  ASSERT_TRUE(r.status == 0 || r.status == 255) << r.shown();
  if (r.status == 0) {
    expectAllStuckOnAt25(r.marked, rooms, true);
  } else {
    // Their sides around a switch fork every combination of six rooms, or
    // their explanations multiply: either bound ends the run. The bound of
    // the tracked trajectories is no diagnosis that found nothing.
    EXPECT_TRUE(contains(r.marked,
                         "The failures have more than the 256 explanations that one diagnosis can keep !\n"
                         "[Error]: Can't find any diagnose for this fault.\n") ||
                (contains(r.marked, "The detection tracks more than the ") &&
                 endsWith(r.marked, " trajectories it can keep !\n")))
        << r.shown();
  }
}

}  // namespace
