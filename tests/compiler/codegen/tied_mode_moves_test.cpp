// Transitions of components whose modes a constraint ties together, taken
// in one time step: two pumps, each the other's peer, whose joint running
// a constraint records, are started by commands of one step. Each start
// must be taken whatever the order the prediction fires them in, so the
// rows follow the plant with no alarm. The model is compiled through tirva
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
    writeFile("inp/s.scn", scenario);
    const std::vector<std::vector<double>> truth = plant(steps + 5, c.first, c.second);
    std::ostringstream measures;
    for (const std::vector<double>& row : truth) measures << row[0] << " " << row[1] << "\n";
    writeFile("obs/m.dat", measures.str());
    ProgramRun r = runMerged("bin/tied_xe", {"m.dat", "m.dat", "s.scn"},
                             "init\ndetect " + std::to_string(steps) + " fault1 3\nquit\n");
    ASSERT_EQ(r.status, 0) << tail(r.out);
    EXPECT_FALSE(contains(r.out, "Diagnosis at continuous level")) << tail(r.out);
    EXPECT_FALSE(contains(r.out, "all trajs misbehave")) << tail(r.out);
    const std::vector<std::string> display = lines(readFile("disp/m.dat"));
    ASSERT_EQ(display.size(), static_cast<size_t>(steps + 1));
    for (int k = 0; k <= steps; ++k) {
      const std::vector<double>& row = truth[static_cast<size_t>(k)];
      EXPECT_EQ(display[static_cast<size_t>(k)], pointRow({row[0], row[1]})) << "step " << k;
    }
  }
}

}  // namespace
