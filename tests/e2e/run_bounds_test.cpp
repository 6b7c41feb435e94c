// thermrun's runs that cannot go to their end: a simulation with multi
// whose trajectories pass the bound of what a run keeps ends with the
// bound's message, status 255 and the rows of the steps made, and no word
// of a diagnosis; an interrupt stops a running detection at the end of its
// step, its rows are written and the session takes its next command.
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output_text.h"
#include "example_data.h"
#include "program_session.h"
#include "run_program.h"

namespace {

// The groups of a display row, one a trajectory's bounds of room.xd and
// room.x, as written.
std::set<std::string> groupsOf(const std::string& row) {
  std::istringstream in(row);
  std::vector<std::string> values;
  for (std::string v; in >> v;) values.push_back(v);
  std::set<std::string> groups;
  for (size_t i = 0; i + 4 <= values.size(); i += 4)
    groups.insert(values[i] + " " + values[i + 1] + " " + values[i + 2] + " " + values[i + 3]);
  return groups;
}

// A simulation with multi on the example's nominal measures forks at every
// undecided switch of the thermostat and never merges: about step 37 it
// tracks more than the 1536 trajectories a run of its record keeps. The run
// ends there, under a gigabyte, with the rows of the steps before that one:
// each row holds what a run stopped by its own length one step earlier
// holds (every fork carries the rows of the trajectory it came from).
TEST(ThermrunRunBounds, ASimulationWithMultiEndsAtTheBoundOfItsTrajectoriesWithItsRows) {
  copyExample();
  const ProgramRun r = runMerged(THERMRUN_PATH, {"nominal.dat", "bound.dat"}, "init\nsimul 100 multi\nquit\n");
  EXPECT_EQ(r.status, 255) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
  EXPECT_TRUE(contains(r.out, "The simulation tracks more than the 1536 trajectories it can keep !\n"));
  EXPECT_FALSE(contains(r.out, "Can't find any diagnose"));
  EXPECT_FALSE(contains(r.out, "Leaving thermrun."));
  const long step = lastStepTime(r.out);
  ASSERT_GT(step, 10);
  ASSERT_LT(step, 100);
  const std::vector<std::string> rows = lines(readFile("disp/bound.dat"));
  // The first line holds the initial bounds; then one row per step made.
  ASSERT_EQ(rows.size(), static_cast<size_t>(step));

  const long made = step - 1;
  const ProgramRun shorter =
      runMerged(THERMRUN_PATH, {"nominal.dat", "shorter.dat"}, "init\nsimul " + std::to_string(made) + " multi\nquit\n");
  ASSERT_EQ(shorter.status, 0) << shorter.out.substr(shorter.out.size() > 3000 ? shorter.out.size() - 3000 : 0);
  const std::vector<std::string> whole = lines(readFile("disp/shorter.dat"));
  ASSERT_EQ(whole.size(), rows.size());
  for (size_t k = 1; k < rows.size(); ++k) {
    SCOPED_TRACE("step " + std::to_string(k));
    EXPECT_EQ(groupsOf(rows[k]), groupsOf(whole[k]));
    EXPECT_FALSE(groupsOf(rows[k]).count("0 0 0 0")) << "a row never written";
  }
  rusage children{};
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &children), 0);
  EXPECT_LT(children.ru_maxrss, 1024L * 1024L) << "peak resident kilobytes";
}

// ---- An interrupted detection ----------------------------------------------

// An interrupt sent to a detection of 100,000 steps while it runs: the run
// stops at the end of the step it came in, says so, writes the rows of the
// steps made (those of a detection that long) and the session goes on: a
// new init and simulation run and the session ends by quit. The run
// stopped before its end, which fails the session (status 1).
TEST(ThermrunInterrupt, AnInterruptStopsTheDetectionAtTheEndOfItsStepAndTheSessionGoesOn) {
  copyExample();
  writeLongMeasures("obs/long.dat", 100000);
  ProgramSession s(THERMRUN_PATH, {"long.dat", "long.dat"}, ProgramSession::Input::Pipes);
  ASSERT_TRUE(s.started());
  s.writeInput("init\ndetect 100000 fault1 3\n");
  // Well into the run, then the interrupt.
  ASSERT_TRUE(s.readUntil("-- time = 300 -", 0, 300)) << tail(s.text());
  ASSERT_TRUE(s.signal(SIGINT));
  const size_t sent = s.text().size();
  ASSERT_TRUE(s.readUntil("The run stops at time ", sent, 120)) << s.text().substr(sent);
  const size_t stop = s.text().find("The run stops at time ", sent);
  // The run's end: its rows written, the prompt for the next command.
  ASSERT_TRUE(s.readUntil("e> ", stop, 60)) << s.text().substr(stop);
  const std::string after = s.text().substr(sent);
  const long stopped = std::stol(s.text().substr(stop + 22));
  EXPECT_TRUE(contains(after, "The run stops at time " + std::to_string(stopped) + ": interrupted !\n")) << after;
  EXPECT_TRUE(contains(s.text().substr(stop), "writing ")) << after;
  EXPECT_EQ(lastStepTime(s.text()), stopped) << "no step after the one the interrupt came in";
  ASSERT_GE(stopped, 300);
  ASSERT_LT(stopped, 100000);

  // The rows before the next init, which opens the display file anew.
  const std::vector<std::string> rows = lines(readFile("disp/long.dat"));
  ASSERT_EQ(rows.size(), static_cast<size_t>(stopped + 1));
  EXPECT_EQ(groupsOf(rows.back()).count("0 0 0 0"), 0u) << rows.back();

  s.writeInput("init\nsimul 3 multi\nquit\n");
  EXPECT_TRUE(s.readUntil("Leaving thermrun.\n", sent, 60));
  const int status = s.wait(60);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  const std::string rest = s.text().substr(sent);
  EXPECT_TRUE(contains(rest, "  Initializations done.\n")) << rest.substr(rest.size() > 3000 ? rest.size() - 3000 : 0);
  EXPECT_TRUE(contains(rest, "-- time = 3 -")) << rest.substr(rest.size() > 3000 ? rest.size() - 3000 : 0);
  EXPECT_TRUE(contains(rest, "Leaving thermrun.\n")) << rest.substr(rest.size() > 3000 ? rest.size() - 3000 : 0);
  EXPECT_EQ(lines(readFile("disp/long.dat")).size(), 4u);

  // The rows of the interrupted detection are those of a detection made as
  // long from the start.
  const ProgramRun whole =
      runProgram(THERMRUN_PATH, {"long.dat", "whole.dat"}, "init\ndetect " + std::to_string(stopped) + " fault1 3\nquit\n");
  ASSERT_EQ(whole.status, 0) << whole.err.substr(whole.err.size() > 2000 ? whole.err.size() - 2000 : 0);
  EXPECT_EQ(lines(readFile("disp/whole.dat")), rows);
}

}  // namespace
