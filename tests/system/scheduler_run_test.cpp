// Whole discrete-only runs. Runs whose bench file or exit status matters go
// through a child program started in the test's own directory (the bench
// files are opened where a program starts); the others run here.
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scheduler_support.h"

namespace {

std::string slurp(const char* path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::vector<std::string>> fields(const std::string& text) {
  std::vector<std::vector<std::string>> out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    out.push_back(w);
  }
  return out;
}

// Runs the probe on a scenario in the test's directory; returns its exit
// status. Its traces go to "out.txt" and "err.txt".
int runProbe(const char* model, const std::string& scenario) {
  std::ofstream("scenario.txt") << scenario;
  std::string cmd =
      std::string(SCHEDULER_RUN_PROBE) + " " + model + " scenario.txt > out.txt 2> err.txt";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One tracked trajectory of the probe's summary.
struct Tracked {
  double key, proba, rank;
  int step;
  std::vector<std::string> modes;
};

struct Summary {
  int step = -1;
  double rankBound = -1.0;
  std::vector<Tracked> tracked;
};

Summary summary() {
  Summary s;
  for (const auto& w : fields(slurp("summary.txt"))) {
    if (w.size() == 2 && w[0] == "step") {
      s.step = std::stoi(w[1]);
    } else if (w.size() == 2 && w[0] == "rankBound") {
      s.rankBound = std::stod(w[1]);
    } else if (w.size() >= 4) {
      Tracked t{std::stod(w[0]), std::stod(w[1]), std::stod(w[2]), std::stoi(w[3]), {}};
      t.modes.assign(w.begin() + 4, w.end());
      s.tracked.push_back(t);
    }
  }
  return s;
}

// The bench lines without their seconds: step, diagnosis flag, trajectories.
std::vector<std::string> benchLines() {
  std::vector<std::string> out;
  for (const auto& w : fields(slurp("bench1.bmk"))) {
    EXPECT_EQ(w.size(), 4u);
    if (w.size() != 4) continue;
    EXPECT_GE(std::stod(w[1]), 0.0);
    out.push_back(w[0] + " " + w[2] + " " + w[3]);
  }
  return out;
}

TEST(DiscreteRun, ObservationContradictingThePredictionIsDiagnosed) {
  ASSERT_EQ(runProbe("pump", "Command pump.cmd=start\nObservation pump.flow=low\n"), 0);
  std::string err = slurp("err.txt");
  EXPECT_NE(err.find("Time : 1\nFrom scenario:\npump.cmd=start \n"), std::string::npos);
  EXPECT_NE(err.find("state proba : 0.873\nnormalized proba : 1\n"), std::string::npos);
  EXPECT_NE(err.find("---------> Diagnosing...\n"), std::string::npos);
  EXPECT_NE(err.find("end of the scenario !\n"), std::string::npos);

  Summary s = summary();
  EXPECT_EQ(s.step, 2);
  EXPECT_EQ(s.rankBound, 1.0);
  // The two explanations of rank 1, the more probable first; no rank-2 one.
  ASSERT_EQ(s.tracked.size(), 2u);
  EXPECT_EQ(s.tracked[0].modes, (std::vector<std::string>{"meter.mode=on", "pump.mode=worn"}));
  EXPECT_EQ(s.tracked[1].modes, (std::vector<std::string>{"meter.mode=on", "pump.mode=broken"}));
  double sum = 0.0;
  for (const Tracked& t : s.tracked) {
    EXPECT_EQ(t.rank, 1.0);
    EXPECT_EQ(t.step, 1);
    sum += t.proba;
  }
  EXPECT_NEAR(sum, 1.0, 1e-9);
  EXPECT_NEAR(s.tracked[0].proba, 2.0 / 3.0, 1e-5);
  EXPECT_GT(s.tracked[0].key, s.tracked[1].key);

  // A command step without diagnosis, then the diagnosing observation step.
  EXPECT_EQ(benchLines(), (std::vector<std::string>{"1 0 1", "1 1 2"}));
}

TEST(DiscreteRun, ExampleThermostatFoundStuck) {
  ASSERT_EQ(runProbe("therm", "Command room.c1=c10\nObservation thermostat.mode=stuck_off\n"
                              "Command room.cmdin=open\n"),
            0);
  Summary s = summary();
  EXPECT_EQ(s.step, 3);
  EXPECT_EQ(s.rankBound, 1.0);
  ASSERT_EQ(s.tracked.size(), 1u);
  EXPECT_EQ(s.tracked[0].rank, 1.0);
  // The explanation at step 1, then the room opened by the last command.
  EXPECT_EQ(s.tracked[0].step, 2);
  EXPECT_EQ(s.tracked[0].modes,
            (std::vector<std::string>{"room.mode=open", "thermostat.mode=stuck_off"}));
  EXPECT_EQ(benchLines(), (std::vector<std::string>{"1 0 1", "1 1 1", "3 0 1"}));
}

// How runs end: the exit status, a trace they must show, and the step
// reached (-1: the program ended before writing its summary).
TEST(DiscreteRun, EndsOfARun) {
  struct Case {
    const char* name;
    const char* scenario;
    int status;
    const char* trace;
    int step;
    size_t tracked;
  };
  const std::vector<Case> cases = {
      {"first line names no atom", "Command pump.valve=open\nCommand pump.cmd=start\n", 1,
       "Scheduler::readFromScenario --> received command is not valid : pump.valve=open\n"
       "Scheduler::readFromScenario --> line 1 of scenario.txt: instance pump has no variable valve !\n"
       "exiting run2.\n",
       -1, 0},
      {"empty scenario", "", 1, "end of the scenario !\nexiting run2.\n", -1, 0},
      {"a later line names no atom", "Command pump.cmd=start\nCommand pump.valve=open\nCommand\n",
       0,
       "Scheduler::readFromScenario --> received command is not valid : pump.valve=open\n"
       "Scheduler::readFromScenario --> line 2 of scenario.txt: instance pump has no variable valve !\n",
       1,
       1},
      {"no explanation, then no trajectory to observe",
       "Command pump.cmd=start\nObservation pump.flow=zero\nObservation pump.flow=low\n", 0,
       "res's size : 0\n", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove("summary.txt");
    EXPECT_EQ(runProbe("pump", c.scenario), c.status);
    EXPECT_NE(slurp("err.txt").find(c.trace), std::string::npos) << slurp("err.txt");
    Summary s = summary();
    EXPECT_EQ(s.step, c.step);
    EXPECT_EQ(s.tracked.size(), c.tracked);
  }
  EXPECT_NE(slurp("err.txt").find("[Scheduler] --> no tracked trajectory left to take the "
                                  "observations: end of the run !\n"),
            std::string::npos);
}

// Runs in this program, where only the traces and the trajectories matter.
// The model outlives the trajectories: it is released after TearDown.
class InProcessRun : public ::testing::Test {
 protected:
  InProcessRun() : v("valve") {}
  void SetUp() override { sched_test::forgetModel(); }
  void TearDown() override {
    sched_test::forgetModel();
    discretemdl = false;
  }
  std::string run(const std::string& scenario) {
    std::ofstream("scenario.txt") << scenario;
    DataManager::tracked_traj->insert(std::make_pair(1.0, sched_test::firstTrajectory()));
    std::string err;
    captureStdout([&] { err = captureStderr([&] { EXPECT_EQ(s.runSchD("scenario.txt"), 1); }); });
    return err;
  }
  sched_test::HandModel v;
  Scheduler& s = sched_test::scheduler();
};

TEST_F(InProcessRun, MissingScenarioFileIsReported) {
  std::string err;
  captureStdout([&] { err = captureStderr([&] { s.runSchD("inp/none.txt"); }); });
  EXPECT_EQ(err, "can't open scenario file: inp/none.txt\n");
  EXPECT_EQ(s.curStep, 0);
  EXPECT_EQ(s.scenarioName, "inp/none.txt");
  EXPECT_TRUE(discretemdl);
}

TEST_F(InProcessRun, ProbabilitiesThatSumToZeroStayZero) {
  std::vector<Atom*> cmd = v.variable("cmd", "Command", {"none", "open"});
  std::vector<Atom*> mode = v.variable("mode", "Mode", {"closed", "open"});
  v.transition({cmd[1], mode[0]}, {mode[1]}, "Nominal", 0.0);
  sched_test::setUpQuietly(v);
  std::string err = run("Command valve.cmd=open\n");
  EXPECT_NE(err.find("state proba : 0\nnormalized proba : 0\n"), std::string::npos) << err;
  ASSERT_EQ(DataManager::tracked_traj->size(), 1u);
  Trajectory* traj = DataManager::tracked_traj->begin()->second;
  EXPECT_EQ(traj->currentTime, 1);
  EXPECT_EQ(traj->proba, 0.0);
}

TEST_F(InProcessRun, ScheduledCommandsJoinTheNextLine) {
  std::vector<Atom*> cmd = v.variable("cmd", "Command", {"none", "open"});
  std::vector<Atom*> mode = v.variable("mode", "Mode", {"closed", "opening", "open"});
  std::vector<Atom*> lamp = v.variable("lamp", "Command", {"off", "on"});
  v.variable("horn", "Command", {"off", "on"});
  v.numbered({cmd[1], mode[0]}, {{1, mode[1]}, {2, lamp[1]}}, "Nominal", 0.9);
  sched_test::setUpQuietly(v);
  // The second part of the transition is scheduled at step 2, where the
  // next line's event goes too: both are run at step 2.
  std::string err = run("Command valve.cmd=open\nCommand valve.horn=on\n");
  EXPECT_NE(err.find("Time : 2\nFrom scenario:\nvalve.lamp=on valve.horn=on \n"),
            std::string::npos)
      << err;
  EXPECT_EQ(s.curStep, 2);
  Trajectory* traj = DataManager::tracked_traj->begin()->second;
  EXPECT_EQ(traj->getElt(1, "valve.mode=opening")->label, "true");
  EXPECT_EQ(traj->getElt("valve.lamp=on")->label, "true");
  EXPECT_EQ(traj->getElt("valve.horn=on")->label, "true");
}

}  // namespace
