// Transitions of components whose modes a constraint ties together, taken
// in one time step: two pumps, each the other's peer, whose joint running
// a constraint records, are started by commands of one step. Each start
// must be taken whatever the order the prediction fires them in, so the
// rows follow the plant with no alarm; where one pump sticks against its
// start, the explanation is placed at the start and its replay lets the
// other pump start there. The model is compiled through tirva
// and run in detection on the measures of a plain simulator written here.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "compile_fixture.h"
#include "detection_text.h"
#include "output_text.h"
#include "run_program.h"

namespace {

constexpr int START = 5;  // the step the start commands are given

// The pumps' counts by step; a pump started at step k runs from k + 1 and
// adds its rate 1 in every step it runs.
std::vector<std::vector<double>> plant(int steps, bool first, bool second) {
  std::vector<std::vector<double>> rows;
  double qa = 0.0, qb = 0.0;
  for (int k = 0; k <= steps; ++k) {
    if (k > START) {
      if (first) qa += 1.0;
      if (second) qb += 1.0;
    }
    rows.push_back({qa, qb});
  }
  return rows;
}

// Runs the detection on the plant's measures under the scenario: status 0,
// no run left misbehaving, and every display row equal to the plant's.
// With `failure` empty nothing is diagnosed; otherwise every explanation
// kept starts with it, placed at the start with no missed measure.
void expectDetection(const std::string& scenario, const std::vector<std::vector<double>>& truth, int steps,
                     const std::string& failure) {
  writeFile("inp/s.scn", scenario);
  std::ostringstream measures;
  for (const std::vector<double>& row : truth) measures << row[0] << " " << row[1] << "\n";
  writeFile("obs/m.dat", measures.str());
  ProgramRun r = runMerged("bin/tied_xe", {"m.dat", "m.dat", "s.scn"},
                           "init\ndetect " + std::to_string(steps) + " fault1 3\nquit\n");
  ASSERT_EQ(r.status, 0) << tail(r.out);
  EXPECT_FALSE(contains(r.out, "all trajs misbehave")) << tail(r.out);
  if (failure.empty()) {
    EXPECT_FALSE(contains(r.out, "Diagnosis at continuous level")) << tail(r.out);
  } else {
    const std::vector<std::string> kept = keptExplanations(r.out);
    ASSERT_FALSE(kept.empty()) << tail(r.out);
    for (const std::string& k : kept) {
      EXPECT_EQ(k.rfind(failure, 0), 0u) << k;
      EXPECT_TRUE(contains(k, " at time " + std::to_string(START) + ",")) << k;
      EXPECT_TRUE(contains(k, "missed measures 0")) << k;
    }
  }
  const std::vector<std::string> display = lines(readFile("disp/m.dat"));
  ASSERT_EQ(display.size(), static_cast<size_t>(steps + 1));
  for (int k = 0; k <= steps; ++k) {
    const std::vector<double>& row = truth[static_cast<size_t>(k)];
    EXPECT_EQ(display[static_cast<size_t>(k)], pointRow({row[0], row[1]})) << "step " << k;
  }
}

TEST_F(CompileCommand, TiedComponentsStartedInOneStepEachMove) {
  const int steps = 20;
  buildModel("tiedpumps", {"tied.mdl", "pump.def"});
  if (HasFatalFailure()) return;
  ProgramRun names = runMerged("bin/tied_xe", {"m.dat", "m.dat", "n.dsp"}, "print mea\nprint dis\nquit\n");
  ASSERT_TRUE(contains(names.out, "Measure:\n  pa.q ?\n  pb.q ?\n")) << tail(names.out);
  ASSERT_TRUE(contains(names.out, "Displays:\n  pa.q ?\n  pb.q ?\n")) << tail(names.out);
  struct Case {
    bool first, second;
  };
  for (const Case& c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(std::string("started:") + (c.first ? " pa" : "") + (c.second ? " pb" : ""));
    std::string scenario;
    if (c.first) scenario += std::to_string(START) + " Command pa.cmd=start\n";
    if (c.second) scenario += std::to_string(START) + " Command pb.cmd=start\n";
    expectDetection(scenario, plant(steps + 5, c.first, c.second), steps, "");
  }
}

TEST_F(CompileCommand, TiedComponentStuckAgainstItsStartLetsTheOtherStart) {
  const int steps = 20;
  buildModel("tiedpumps", {"tied.mdl", "pump.def"});
  if (HasFatalFailure()) return;
  const std::string both =
      std::to_string(START) + " Command pa.cmd=start\n" + std::to_string(START) + " Command pb.cmd=start\n";
  SCOPED_TRACE("pa stuck against its start");
  expectDetection(both, plant(steps + 5, false, true), steps, "Fail to pa.m=stuck");
}

}  // namespace
