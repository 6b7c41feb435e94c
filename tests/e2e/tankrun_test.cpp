// Whole-program runs of tankrun, a small hand-made hybrid application: a
// tank fills by 1 a step from the level 4, its outflow q = 0.5 h is measured,
// and closing the valve (the scenario's command at time 5) maps the level
// onto the range [2, 3]. The outflow's influence is conditioned on the
// outlet being free, a mode that no transition leaves or enters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Measures of steps 0 to 15, one a line.
std::string measures(double (*q)(int)) {
  std::string text;
  for (int k = 0; k <= 15; ++k) text += std::to_string(q(k)) + "\n";
  return text;
}

// The outflow of the tank left open.
double openTank(int k) { return 0.5 * (4 + k); }
// The outflow once the valve closed at time 5 and the level went to 2.5.
double closedAtFive(int k) { return k < 5 ? openTank(k) : 0.5 * (2.5 + (k - 5)); }
// An outflow that stops at 2 from step 2 on: the level it shows cannot be.
double stuckOutflow(int k) { return k < 2 ? openTank(k) : 2.0; }

// Runs tankrun in the test's directory on the measures, with the valve
// closing at time 5 when close is set; the display file is disp/run.disp.
ProgramRun tankrun(const std::string& measureText, bool close, const std::string& commands) {
  fs::create_directories("obs");
  fs::create_directories("inp");
  fs::create_directories("disp");
  fs::remove("disp/run.disp");
  writeFile("obs/run.dat", measureText);
  writeFile("inp/close.scn", "5 Command tank.cmd=close\n");
  std::vector<std::string> args = {"run.dat", "run.disp"};
  if (close) args.push_back("close.scn");
  // TANKRUN_UNDER_TEST names another build of the same application (the
  // compiler's, from the tank's model files) to run these tests on.
  const char* other = std::getenv("TANKRUN_UNDER_TEST");
  return runProgram(other != nullptr ? other : TANKRUN_PATH, args, "init\n" + commands + "\nquit\n");
}

// A simulation shows the mapped level in the step of the valve's closing,
// the outflow initialised from it, and the steps after it going on from
// it; without the command the level keeps rising.
TEST(TankrunMapping, ClosingTheValveMapsTheLevelInASimulation) {
  struct Case {
    const char* name;
    bool close;
    const char* display;  // the initial displays, then one row per step: h low, h high, q low, q high
  } cases[] = {
      {"valve closed at time 5", true,
       "4 4 2 2 \n"
       "5 5 2.5 2.5 \n6 6 3 3 \n7 7 3.5 3.5 \n8 8 4 4 \n"
       "2 3 1 1.5 \n"
       "3 4 1.5 2 \n4 5 2 2.5 \n5 6 2.5 3 \n6 7 3 3.5 \n7 8 3.5 4 \n"},
      {"valve left open", false,
       "4 4 2 2 \n"
       "5 5 2.5 2.5 \n6 6 3 3 \n7 7 3.5 3.5 \n8 8 4 4 \n"
       "9 9 4.5 4.5 \n"
       "10 10 5 5 \n11 11 5.5 5.5 \n12 12 6 6 \n13 13 6.5 6.5 \n14 14 7 7 \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun r = tankrun(measures(openTank), c.close, "simul 10");
    EXPECT_EQ(r.status, 0) << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
    EXPECT_EQ(readFile("disp/run.disp"), c.display);
    EXPECT_EQ(contains(r.out, "tank.valve=open --------> tank.valve=closed"), c.close) << r.out;
    EXPECT_TRUE(contains(r.err, "-- time = 10 ----")) << r.err;
  }
}

// A detection run maps as the simulation does: the step of the closing
// shows the mapped level [2, 3] and its outflow [1, 1.5], and every row is
// the simulation's. The outflow measured after the closing lies in it, so
// nothing misbehaves and nothing is diagnosed.
TEST(TankrunMapping, DetectionFollowsTheMappedLevel) {
  ProgramRun r = tankrun(measures(closedAtFive), true, "detect 10 fault1 3");
  EXPECT_EQ(r.status, 0) << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
  EXPECT_EQ(readFile("disp/run.disp"),
            "4 4 2 2 \n"
            "5 5 2.5 2.5 \n6 6 3 3 \n7 7 3.5 3.5 \n8 8 4 4 \n"
            "2 3 1 1.5 \n"
            "3 4 1.5 2 \n4 5 2 2.5 \n5 6 2.5 3 \n6 7 3 3.5 \n7 8 3.5 4 \n");
  EXPECT_TRUE(contains(r.out, "tank.valve=open --------> tank.valve=closed")) << r.out;
  EXPECT_FALSE(contains(r.err, "Diagnosis")) << r.err;
  EXPECT_FALSE(contains(r.err, "all trajs misbehave")) << r.err;
}

// An outflow that stops is detected after the alarm threshold; isolation
// suspects the outflow's influence, conditioned on the outlet being free,
// and the level's, which has no condition. No transition takes the outlet
// out of free, so the diagnosis search finds nothing and the program ends.
TEST(TankrunNoDiagnosis, AFaultNothingExplainsEndsTheProgramWithStatus255) {
  ProgramRun r = tankrun(measures(stuckOutflow), false, "detect 10 fault1 3");
  EXPECT_EQ(r.status, 255);
  const std::string error = "[Error]: Can't find any diagnose for this fault.\n";
  ASSERT_TRUE(contains(r.err, error)) << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
  // The outflow deviates from step 2 on; the third deviating step raises
  // the alarm, the fourth step is never reached.
  size_t isolation = r.err.find("Diagnosis at continuous level in: ");
  ASSERT_NE(isolation, std::string::npos);
  EXPECT_NE(r.err.rfind("-- time = 4 ----", isolation), std::string::npos);
  EXPECT_FALSE(contains(r.err, "-- time = 5 ----"));
  EXPECT_TRUE(contains(r.err, "{T1.i2,0,((tank.outlet=free))}")) << r.err;
  // The search ran and came back empty before the program ended.
  size_t completed = r.err.find("Diagnosis completed\n");
  ASSERT_NE(completed, std::string::npos);
  EXPECT_EQ(r.err.substr(completed), "Diagnosis completed\n" + error);
  EXPECT_FALSE(contains(r.err, "Leaving tankrun."));
}

}  // namespace
