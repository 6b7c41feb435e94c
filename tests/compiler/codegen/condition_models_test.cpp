// Small hybrid models compiled through tirva and simulated whole: a
// variable that starts inside a middle band of its condition variable, a
// condition over an expression of a second variable, and mapping functions
// with and without global constraints, and before a delayed influence. Every display row is worked out by
// hand from the model's influences (an integral adds its causes' values of
// the step, under the modes the step starts in) and its transitions (a
// condition that holds at step k switches the mode at step k).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "compile_fixture.h"
#include "output_text.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

// The display file of a run: the initial line, then one row per step.
std::string rows(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* l : lines) text += std::string(l) + "\n";
  return text;
}

// The tank starts at 3, inside the band from 1 to 6, and fills by 1 a step;
// at 6 the top band's condition holds and the pump stops at that step: the
// level stays at 6.
TEST_F(CompileCommand, MiddleBandStartStopsTheTankAtTheBand) {
  buildModel("band", {"band.mdl", "band.def"});
  if (HasFatalFailure()) return;
  ProgramRun r = runProgram("bin/band_xe", {"band.dsp"}, "init\nsimul 8 multi\nquit\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(contains(r.err, "tank.c=c2\n")) << r.err;
  EXPECT_EQ(readFile("disp/band.dsp"),
            rows({"3 3 ", "4 4 ", "5 5 ", "6 6 ", "6 6 ", "6 6 ", "6 6 ", "6 6 ", "6 6 "}));
}

// The example started in the room's middle band (x = 12, from 10 to 17):
// its uncertain temperature crosses the bands' limits, and a simulation
// with multi follows every part: 48 trajectories after 20 steps, where a
// start that entered no band kept a single one.
TEST_F(CompileCommand, ExampleStartedInItsMiddleBandSplits) {
  std::string room = readFile("room.def");
  std::string::size_type at = room.find("init x = 4;");
  ASSERT_NE(at, std::string::npos);
  writeFile("room.def", room.replace(at, 11, "init x = 12;"));
  ProgramRun c = tirva("compile\nquit\n");
  ASSERT_NE(c.out.find("Application \"therm\" compiled.\n"), std::string::npos) << c.out;
  buildFromScript("therm.build");
  if (HasFatalFailure()) return;
  for (const char* d : {"obs", "disp"}) fs::create_directory(d);
  fs::copy_file(std::string(THERM_EXAMPLE_DIR) + "/obs/nominal.dat", "obs/nominal.dat");
  ProgramRun r = runProgram("bin/therm_xe", {"nominal.dat", "x12.dsp"}, "init\nsimul 20 multi\nquit\n");
  ASSERT_EQ(r.status, 0) << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
  EXPECT_TRUE(contains(r.out, "writing 48 trajectories\n"))
      << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
}

// The level h fills by 1 a step and stops where h >= 3 - g, g an input:
// with g 0 throughout it stops at 3 (step 3); with g 1.5 from step 2 on it
// stops at 2 (step 2, where 2 >= 1.5).
TEST_F(CompileCommand, ConditionOnAnExpressionOfASecondVariable) {
  buildModel("level", {"level.mdl", "level.def"});
  if (HasFatalFailure()) return;
  struct Case {
    const char* inputs;
    std::string display;
    const char* switched;  // the step at which the condition's event is posted
  } cases[] = {
      {"0\n0\n0\n0\n0\n0\n0\n", rows({"0 0 ", "1 1 ", "2 2 ", "3 3 ", "3 3 ", "3 3 ", "3 3 "}),
       "-- time = 3 "},
      {"0\n0\n1.5\n1.5\n1.5\n1.5\n1.5\n", rows({"0 0 ", "1 1 ", "2 2 ", "2 2 ", "2 2 ", "2 2 ", "2 2 "}),
       "-- time = 2 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inputs);
    writeFile("inp/g.dat", c.inputs);
    ProgramRun r = runProgram("bin/level_xe", {"g.dat", "level.dsp"}, "init\nsimul 6 multi\nquit\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_FALSE(contains(r.out, "[findCover -->] returning NULL")) << r.out;
    EXPECT_EQ(readFile("disp/level.dsp"), c.display);
    std::string::size_type event = r.err.find("tank.c=c1\n");
    ASSERT_NE(event, std::string::npos) << r.err;
    EXPECT_EQ(r.err.rfind("-- time = ", event), r.err.find(c.switched)) << r.err;
  }
}

// A clock h counts from 0, e counts from 4, f stays 4. At h = 3 (step 3)
// the transition maps e to e + 1 (7 + 1 = 8) and f to f * 0.5 + 1 (3),
// reading the values of the step; h, which no assignment names, keeps its
// step's value and goes on counting. The same with a global constraint in
// the model (k = h * 2).
TEST_F(CompileCommand, MappingFunctionsReadThePresentValues) {
  for (const char* name : {"mapf", "mapg"}) {
    SCOPED_TRACE(name);
    const std::string app = name;
    buildModel("mapping", {app + ".mdl", app + ".def"});
    if (HasFatalFailure()) return;
    ProgramRun r = runProgram("bin/" + app + "_xe", {app + ".dsp"}, "init\nsimul 6 multi\nquit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile("disp/" + app + ".dsp"),
              rows({"0 0 4 4 4 4 ", "1 1 5 5 4 4 ", "2 2 6 6 4 4 ", "3 3 8 8 3 3 ", "4 4 9 9 3 3 ",
                    "5 5 10 10 3 3 ", "6 6 11 11 3 3 "}));
  }
}

// A mapping leaves the histories as the steps wrote them: y reads s = 2 h
// two steps late, and the mapping of e at step 3 (where every unmapped
// static variable is computed again) must not make y read s of step 3 at
// step 4. Each row is worked out from the equations.
TEST_F(CompileCommand, MappingKeepsTheValuesOfEarlierSteps) {
  buildModel("mapping", {"maplag.mdl", "maplag.def"});
  if (HasFatalFailure()) return;
  ProgramRun r = runProgram("bin/maplag_xe", {"maplag.dsp"}, "init\nsimul 6 multi\nquit\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::string expected;
  for (int k = 0; k <= 6; ++k) {
    const int h = k, s = 2 * k, y = k >= 2 ? 2 * (k - 2) : 0, e = k < 3 ? 4 + k : k - 3;
    for (int v : {h, s, y, e}) expected += std::to_string(v) + " " + std::to_string(v) + " ";
    expected += "\n";
  }
  EXPECT_EQ(readFile("disp/maplag.dsp"), expected);
}

}  // namespace
