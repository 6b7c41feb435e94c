// The example's rooms and thermostats linked in a ring that forms one part
// (thermostat k watches and heats room k+1, room k reads thermostat k), with
// the example's interval gains: every thermostat's switching stays
// undecided together, and a step's undecided conditions split a record into
// every combination of their sides. A simulation keeps one trajectory: it
// narrows its record and makes no copy, and runs to its end. A detection
// forks them all: at 16 and 32 rooms one split holds more environments than
// a run keeps, at 8 rooms the tracked trajectories pass their bound; each
// run ends at its bound, with its message, status 255 and the rows of the
// steps made, never with a word of a diagnosis on data that hold no fault,
// and within a gigabyte of resident memory.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "output_text.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;

struct MeasuredRun {
  int status = -1;       // exit status; -1 when a signal ended it
  long peakKilobytes = 0;  // the peak resident memory, from its own resource use
  std::string out;       // both streams, as written
};

// bin/<app>_xe with `files` and the session `input`, both streams into one
// file; its processor time bounded (a hang). The sanitized applications
// cannot run under an address-space limit: their peak resident size is
// read instead.
MeasuredRun runMeasured(const std::string& app, const std::vector<std::string>& files, const std::string& input,
                        long cpuSeconds = 300) {
  writeFile("measured.in", input);
  const std::string program = "bin/" + app + "_xe";
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    rlimit cpu{static_cast<rlim_t>(cpuSeconds), static_cast<rlim_t>(cpuSeconds)};
    if (setrlimit(RLIMIT_CPU, &cpu) != 0 || std::freopen("measured.in", "r", stdin) == nullptr ||
        std::freopen("measured.out", "w", stdout) == nullptr || dup2(fileno(stdout), fileno(stderr)) < 0)
      _exit(126);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& f : files) argv.push_back(const_cast<char*>(f.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  MeasuredRun r;
  int status = 0;
  rusage use{};
  if (pid > 0 && wait4(pid, &status, 0, &use) == pid) {
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.peakKilobytes = use.ru_maxrss;
  }
  r.out = readFile("measured.out");
  return r;
}

// The ring of n rooms.
std::string ringMdl(int n) {
  std::ostringstream m;
  m << "uses room, therm;\n";
  for (int i = 1; i <= n; ++i) m << "<room> R" << i << ";\n<therm> T" << i << ";\n";
  for (int i = 1; i <= n; ++i)
    m << "T" << i << "(thermostat" << i << ", NULL, NULL, R" << i % n + 1 << ");\nR" << i << "(room" << i
      << ", NULL, NULL, T" << i << ");\n";
  return m.str();
}

// The example's nominal measures in each of n rooms' columns.
std::string nominalMeasures(int n) {
  std::istringstream example(readFile(std::string(THERM_EXAMPLE_DIR) + "/obs/nominal.dat"));
  std::ostringstream measures;
  for (std::string value, time; example >> value >> time;) {
    for (int i = 0; i < n; ++i) measures << value << "\t";
    measures << time << "\n";
  }
  return measures.str();
}

// The groups of a display row, one a trajectory's `width` values, as written.
std::set<std::string> groupsOf(const std::string& row, size_t width) {
  std::istringstream in(row);
  std::vector<std::string> values;
  for (std::string v; in >> v;) values.push_back(v);
  std::set<std::string> groups;
  for (size_t i = 0; i + width <= values.size(); i += width) {
    std::string g;
    for (size_t j = i; j < i + width; ++j) g += values[j] + " ";
    groups.insert(g);
  }
  return groups;
}

constexpr long GIGABYTE = 1L << 20;  // in kilobytes

class RunBounds : public CompileCommand {
 protected:
  // The ring of n rooms built in its own directory, with its nominal measures.
  void buildRing(int n) {
    const std::string from = THERM_EXAMPLE_DIR;
    buildWrittenModel("ring", {{"ring.mdl", ringMdl(n)},
                               {"room.def", readFile(from + "/room.def")},
                               {"therm.def", readFile(from + "/therm.def")}});
    writeFile("obs/nominal.dat", nominalMeasures(n));
  }

  // A detection on the nominal measures that ends at its bound: the
  // message, status 255, nothing of a diagnosis, and the rows of the steps
  // before the one that passed the bound, which are those of a detection
  // that long (each trajectory forked in that step carries the rows of the
  // one it came from).
  void expectDetectionEndsAt(int n, const std::string& message) {
    const MeasuredRun r = runMeasured("ring", {"nominal.dat", "d.dat"}, "init\ndetect 40 fault1 3\nquit\n");
    std::printf("ring of %d rooms, detect 40: status %d, peak %ld kB\n", n, r.status, r.peakKilobytes);
    EXPECT_EQ(r.status, 255) << tail(r.out);
    EXPECT_TRUE(r.out.find(message) != std::string::npos) << tail(r.out);
    EXPECT_EQ(r.out.find("Can't find any diagnose"), std::string::npos) << tail(r.out);
    EXPECT_EQ(r.out.find("Diagnosis at continuous level"), std::string::npos) << tail(r.out);
    EXPECT_EQ(r.out.find("Impossible to allocate"), std::string::npos) << tail(r.out);
    EXPECT_LT(r.peakKilobytes, GIGABYTE);
    const long step = lastStepTime(r.out);
    ASSERT_GT(step, 1);
    const std::vector<std::string> rows = lines(readFile("disp/d.dat"));
    ASSERT_EQ(rows.size(), static_cast<size_t>(step)) << "the first line and a row for each step made";
    const MeasuredRun shorter = runMeasured("ring", {"nominal.dat", "s.dat"},
                                            "init\ndetect " + std::to_string(step - 1) + " fault1 3\nquit\n");
    ASSERT_EQ(shorter.status, 0) << tail(shorter.out);
    const std::vector<std::string> whole = lines(readFile("disp/s.dat"));
    ASSERT_EQ(whole.size(), rows.size());
    const size_t width = 4 * static_cast<size_t>(n);  // xd and x of every room, each a lower and an upper bound
    for (size_t k = 1; k < rows.size(); ++k) {
      SCOPED_TRACE("step " + std::to_string(k));
      EXPECT_EQ(groupsOf(rows[k], width), groupsOf(whole[k], width));
    }
  }
};

// 16 and 32 rooms: simul 40 keeps its one trajectory to the end; detect 40
// ends at the bound of one split's environments (fewer for the larger
// record) at its first undecided switch.
TEST_F(RunBounds, RingsOfSixteenAndThirtyTwoRoomsSimulateToTheEndAndDetectUpToTheSplitsBound) {
  for (int n : {16, 32}) {
    SCOPED_TRACE(std::to_string(n) + " rooms");
    const std::string dir = "ring" + std::to_string(n);
    fs::create_directories(dir);
    InDirectory in(dir);
    buildRing(n);
    if (HasFatalFailure()) return;
    const MeasuredRun s = runMeasured("ring", {"nominal.dat", "sim.dat"}, "init\nsimul 40\nquit\n");
    std::printf("ring of %d rooms, simul 40: status %d, peak %ld kB\n", n, s.status, s.peakKilobytes);
    EXPECT_EQ(s.status, 0) << tail(s.out);
    EXPECT_LT(s.peakKilobytes, GIGABYTE);
    EXPECT_EQ(lines(readFile("disp/sim.dat")).size(), 41u);
    expectDetectionEndsAt(n, "The validity split of a step holds more than the ");
  }
}

// 8 rooms: each split stays within its bound, but the forks of the
// tracked trajectories pass theirs.
TEST_F(RunBounds, ARingOfEightRoomsDetectsUpToTheBoundOfItsTrackedTrajectories) {
  buildRing(8);
  if (HasFatalFailure()) return;
  expectDetectionEndsAt(8, "The detection tracks more than the 1536 trajectories it can keep !\n");
}

}  // namespace
