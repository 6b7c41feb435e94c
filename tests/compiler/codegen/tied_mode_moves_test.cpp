// Transitions of components whose modes a constraint ties together, taken
// in one time step: two pumps, each the other's peer, whose joint running
// a constraint records, are started by commands of one step. Each start
// must be taken whatever the order the prediction fires them in, so the
// rows follow the plant with no alarm; where one pump sticks against its
// start, the explanation is placed at the start and its replay lets the
// other pump start there. The model is compiled through tirva
// and run in detection on the measures of a plain simulator written here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application_runs.h"
#include "compile_fixture.h"
#include "detection_checks.h"
#include "output_text.h"
#include "plant_files.h"
#include "run_program.h"

namespace {

constexpr int START = 5;  // the step the start commands are given

// The pumps' counts by step, a series each; a pump started at step k runs
// from k + 1 and adds its rate 1 in every step it runs.
std::vector<std::vector<double>> plant(int steps, bool first, bool second) {
  std::vector<std::vector<double>> counts(2);
  double qa = 0.0, qb = 0.0;
  for (int k = 0; k <= steps; ++k) {
    if (k > START) {
      if (first) qa += 1.0;
      if (second) qb += 1.0;
    }
    counts[0].push_back(qa);
    counts[1].push_back(qb);
  }
  return counts;
}

// Runs the detection on the plant's measures under the scenario: status 0,
// no run left misbehaving, and every display row equal to the plant's.
// With `failure` empty nothing is diagnosed; otherwise every explanation
// kept starts with it, placed at the start with no missed measure.
void expectDetection(const std::string& scenario, const std::vector<std::vector<double>>& truth, int steps,
                     const std::string& failure) {
  writeFile("inp/s.scn", scenario);
  writeFile("obs/m.dat", dataLines(truth));
  ProgramRun r = runSteps("tied", {"m.dat", "m.dat", "s.scn"}, "detect", steps);
  ASSERT_EQ(r.status, 0) << tail(r.out);
  expectTrackedToTheEnd(r.out);
  if (failure.empty())
    expectNoDiagnosis(r.out);
  else
    expectOnlyKept(r.out, failure, START);
  expectDisplayColumns("disp/m.dat", steps, truth);
}

TEST_F(CompileCommand, TiedComponentsStartedInOneStepEachMove) {
  const int steps = 20;
  buildModel("tiedpumps", {"tied.mdl", "pump.def"});
  if (HasFatalFailure()) return;
  ProgramRun names = printLists("tied", {"m.dat", "m.dat", "n.dsp"}, {"mea", "dis"});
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
