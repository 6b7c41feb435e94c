// A dozen measures that misbehave at once: thirteen instances of five types
// (tests/compiler/codegen/dozen), whose twelve measured variables all leave
// their predictions at one step, each through stages of its own. Their
// candidate diagnoses are every choice of one suspect per measure, far more
// than fault isolation can list: the run stops at the bound, names it, and
// ends as when nothing explains the fault, within a bound of memory and of
// output (before, it listed every candidate and copied the list into every
// explanation's record, and took all the memory of the machine). Likewise
// four copies of the example's room and thermostat linked into one part,
// every thermostat sticking on at the same step: their explanations
// multiply, and the diagnosis stops at the bound of what it keeps. And a
// random model compiled with a discrete window of 12 states whose
// components, none of them observed, may take any nominal path over the
// window: the diagnosis search stays within its bound of trajectories.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "run_program.h"

namespace {

struct BoundedRun {
  int status = -1;        // exit status; -1 when killed (by a bound among others)
  long maxKilobytes = 0;  // the peak resident memory
  std::string out;        // both streams, as written
};

// The program in the current directory with the given input, its output
// into a file of at most outputBytes and its processor time bounded by a
// minute (a hang) unless given; the peak memory is read from its own
// resource use.
BoundedRun runBounded(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                      long outputBytes, long cpuSeconds = 60) {
  writeFile("bounded.in", input);
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    rlimit file{static_cast<rlim_t>(outputBytes), static_cast<rlim_t>(outputBytes)};
    rlimit cpu{static_cast<rlim_t>(cpuSeconds), static_cast<rlim_t>(cpuSeconds)};
    if (setrlimit(RLIMIT_FSIZE, &file) != 0 || setrlimit(RLIMIT_CPU, &cpu) != 0 ||
        std::freopen("bounded.in", "r", stdin) == nullptr || std::freopen("bounded.out", "w", stdout) == nullptr ||
        dup2(fileno(stdout), fileno(stderr)) < 0)
      _exit(126);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  BoundedRun r;
  int status = 0;
  rusage use{};
  if (pid > 0 && wait4(pid, &status, 0, &use) == pid) {
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.maxKilobytes = use.ru_maxrss;
  }
  r.out = readFile("bounded.out");
  return r;
}

// How many lines the file at path holds.
int linesOf(const std::string& path) {
  std::istringstream text(readFile(path));
  int lines = 0;
  for (std::string line; std::getline(text, line);) ++lines;
  return lines;
}

// The measures of steps 0 to 40 at time step 0.25: nominal (the lines' q 4,
// the tanks' l 8, the pumps' fw 8, the gauges' g 16) until step 12, then
// each measure away from what its own upstream measure predicts.
std::string jumpAtOnce() {
  const double nominal[] = {4, 4, 4, 4, 8, 8, 8, 8, 8, 8, 16, 16};
  const double jumped[] = {2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 7, 7};
  std::ostringstream text;
  for (int k = 0; k <= 40; ++k) {
    for (int m = 0; m < 12; ++m) text << (k >= 12 ? jumped[m] : nominal[m]) << "\t";
    text << k * 0.25 << "\n";
  }
  return text.str();
}

TEST_F(CompileCommand, DozenMeasuresJumpingAtOnceStopAtTheCandidateBound) {
  const std::vector<std::string> files = {"dozen.mdl", "supply.def", "line.def", "tank.def", "gauge.def",
                                          "pump.def"};
  for (const std::string& f : files)
    std::filesystem::copy_file(std::string(MODELS_DIR) + "/dozen/" + f, f,
                               std::filesystem::copy_options::overwrite_existing);
  for (const char* d : {"tmp", "bin", "C", "runtime", "fig", "inp", "obs", "disp"}) std::filesystem::create_directory(d);
  ProgramRun c = tirvaOn(tirvadir_, {"dozen.mdl"}, "compile 0.25\nquit\n");
  ASSERT_EQ(c.status, 0) << c.out << c.err;
  buildFromScript("dozen.build");
  writeFile("obs/jump.dat", jumpAtOnce());

  const long outputBound = 4L << 20;  // 4 MB
  BoundedRun r = runBounded("bin/dozen_xe", {"jump.dat", "jump.dat"}, "init\ndetect 5 fault1 3\nquit\n", outputBound);
  const std::string tail = r.out.size() > 3000 ? r.out.substr(r.out.size() - 3000) : r.out;
  // Ended by itself, as a run that nothing explains ends.
  ASSERT_EQ(r.status, 255) << tail;
  EXPECT_NE(r.out.find("The misbehaving measures have more than the 50000 candidate diagnoses that fault "
                       "isolation can list !\n[Error]: Can't find any diagnose for this fault.\n"),
            std::string::npos)
      << tail;
  // The detection came three steps after the jump, with all twelve measures
  // off, and no candidate was listed.
  EXPECT_NE(r.out.find("measures: 2 2 2 2 1 1 1 1 1 1 7 7"), std::string::npos);
  EXPECT_EQ(r.out.find("[{"), std::string::npos) << tail;
  EXPECT_LT(static_cast<long>(r.out.size()), outputBound);
  // A bound of memory that leaves room for the sanitizers' own.
  EXPECT_LT(r.maxKilobytes, 1024L * 1024) << "peak resident memory in kilobytes";
  // The display file holds the initial line and the rows of the steps made,
  // up to step 14 (time 3.5), the third that deviates.
  EXPECT_EQ(linesOf("disp/jump.dat"), 15);
}

// Four rooms in a ring: thermostat i watches and heats room i, and room i
// takes the outside temperature while thermostat i + 1 is off. With the
// same measures in every room the thermostats switch together, as four
// copies of the example do; every thermostat sticks on at the example's
// step. Each room's misbehaviour has its choices of failed modes, and the
// explanations of all four multiply (before, 64 were kept, after 27 s and
// 400 MB; with five rooms 2 GB, with six all the memory of the machine).
// The searches the placements make pass the bound before any of their
// explanations needs its replay.
TEST_F(CompileCommand, FourLinkedRoomsFailingAtOnceStopAtTheExplanationBound) {
  const int rooms = 4;
  for (const char* f : {"room.def", "therm.def"})
    std::filesystem::copy_file(std::string(THERM_EXAMPLE_DIR) + "/" + f, f,
                               std::filesystem::copy_options::overwrite_existing);
  std::ostringstream mdl;
  mdl << "uses room, therm;\n";
  for (int i = 1; i <= rooms; ++i) mdl << "<room> R" << i << ";\n<therm> T" << i << ";\n";
  for (int i = 1; i <= rooms; ++i)
    mdl << "T" << i << "(thermostat" << i << ", NULL, NULL, R" << i << ");\nR" << i << "(room" << i
        << ", NULL, NULL, T" << i % rooms + 1 << ");\n";
  writeFile("rooms.mdl", mdl.str());
  for (const char* d : {"tmp", "bin", "C", "runtime", "fig", "inp", "obs", "disp"}) std::filesystem::create_directory(d);
  // The example's stuck-on measures in every room's column.
  std::istringstream example(readFile(std::string(THERM_EXAMPLE_DIR) + "/obs/stuck_on.dat"));
  std::ostringstream measures;
  for (std::string value, time; example >> value >> time;) {
    for (int i = 0; i < rooms; ++i) measures << value << "\t";
    measures << time << "\n";
  }
  writeFile("obs/stuck.dat", measures.str());
  ProgramRun c = tirvaOn(tirvadir_, {"rooms.mdl"}, "compile\nquit\n");
  ASSERT_EQ(c.status, 0) << c.out << c.err;
  buildFromScript("rooms.build");

  const long outputBound = 256L << 20;  // the search's trace is long
  BoundedRun r = runBounded("bin/rooms_xe", {"stuck.dat", "stuck.dat"}, "init\ndetect 40 fault1 3\nquit\n",
                            outputBound, 600);
  const std::string tail = r.out.size() > 3000 ? r.out.substr(r.out.size() - 3000) : r.out;
  ASSERT_EQ(r.status, 255) << tail;
  // One part: the rooms are not tracked each on its own.
  EXPECT_EQ(r.out.find("independent parts"), std::string::npos);
  EXPECT_NE(r.out.find("The failures have more than the 256 explanations that one diagnosis can keep !\n"
                       "[Error]: Can't find any diagnose for this fault.\n"),
            std::string::npos)
      << tail;
  // Nothing was kept: no explanation was named as kept.
  EXPECT_EQ(r.out.find("explanation kept"), std::string::npos) << tail;
  // The searches alone pass the bound: no explanation was replayed.
  EXPECT_EQ(r.out.find("[verifyAndUpdateTrajs] --> replaying"), std::string::npos) << tail;
  // A bound of memory that leaves room for the sanitizers' own.
  EXPECT_LT(r.maxKilobytes, 2048L * 1024) << "peak resident memory in kilobytes";
  // The display file holds the initial line and the rows of the steps made
  // up to the detection at step 28.
  EXPECT_EQ(linesOf("disp/stuck.dat"), 29);
}

// A random model (tests/compiler/codegen/freepaths) broken at step 14 by
// one instance's input fz, its measures the model's own simulation of that
// run, compiled with a discrete window of 12 states. Walking back over the
// window, the search brings in components that no measure constrains and
// lists every nominal path each can take (before, the search took 10 GB
// and ran for minutes). It ends right, or at the bound of what one search
// holds, named, as when nothing explains the fault.
TEST_F(CompileCommand, UnobservedPathsOverALongWindowStayWithinTheSearchBound) {
  const std::string dir =
      installationWithOptions(readFile(tirvadir_ + "/.qorconf") + "discrete_window 12\n");
  const std::string from = std::string(MODELS_DIR) + "/freepaths";
  ProgramRun c = compileModel(dir, from, {"rnd.mdl", "pump.def", "Pump.def", "PUMP.def"});
  ASSERT_NE(c.out.find("Application \"rnd\" compiled.\n"), std::string::npos) << c.out << c.err;
  for (const char* d : {"inp", "obs", "disp"}) std::filesystem::create_directories(d);
  writeFile("inp/u.dat", readFile(from + "/u.dat"));
  writeFile("obs/y.dat", readFile(from + "/y.dat"));
  buildFromScript("rnd.build");

  const long outputBound = 256L << 20;  // the search's trace is long
  BoundedRun r =
      runBounded("bin/rnd_xe", {"u.dat", "y.dat", "det.dsp"}, "init\ndetect 30 fault1 3\nquit\n", outputBound, 600);
  const std::string tail = r.out.size() > 3000 ? r.out.substr(r.out.size() - 3000) : r.out;
  ASSERT_TRUE(r.status == 0 || r.status == 255) << r.status << "\n" << tail;
  if (r.status == 255) {
    EXPECT_NE(r.out.find("The diagnosis search holds more than the 1024 trajectories it can keep !\n"
                         "[Error]: Can't find any diagnose for this fault.\n"),
              std::string::npos)
        << tail;
    EXPECT_EQ(r.out.find("explanation kept"), std::string::npos) << tail;
  } else {
    EXPECT_NE(r.out.find("explanation kept: Fail to int.switch=brk"), std::string::npos) << tail;
  }
  EXPECT_LT(static_cast<long>(r.out.size()), outputBound);
  // A bound of memory that leaves room for the sanitizers' own.
  EXPECT_LT(r.maxKilobytes, 1024L * 1024) << "peak resident memory in kilobytes";
  // The display file holds the initial line and the rows of the steps made:
  // up to the detection at step 17 when the run ended there, else all 30.
  EXPECT_EQ(linesOf("disp/det.dsp"), r.status == 255 ? 18 : 31);
}

}  // namespace
