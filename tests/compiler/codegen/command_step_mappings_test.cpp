// A failure against a command, seen in the command's own step, beside
// another component's mapping of that step: a gate jams against its drop
// (whose mapping would set its head to 0, so the detection comes at once)
// while a counter in the same trajectory is zeroed by a command of that
// time step. The explanation is placed at the detection's own step, where
// its replay ends: the counter's mapping acts once, in that step, and the
// count goes on from there. The model is compiled through tirva and run in
// detection on the measures of a plain simulator written here.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "compile_fixture.h"
#include "detection_text.h"
#include "output_text.h"
#include "run_program.h"

namespace {

constexpr int DROP = 10;  // the step both commands are given

// The counter's count n and the gate's head h, by step.
struct Plant {
  std::vector<double> n, h;
};

// The gate jams against the drop when `jams` is set. A mode set at step k
// acts from step k + 1; a mapping acts in its own step k.
Plant plant(int steps, bool jams) {
  bool up = true;
  Plant p;
  for (int k = 0; k <= steps; ++k) {
    p.n.push_back(k == 0 ? 0.0 : p.n.back() + 2.0);
    p.h.push_back(up ? 3.0 : 0.0);
    if (k == DROP) {
      p.n.back() = 0.0;
      if (!jams) {
        up = false;
        p.h.back() = 0.0;
      }
    }
  }
  return p;
}

TEST_F(CompileCommand, AMappingOfTheDetectionsStepActsOnce) {
  const int steps = 20;
  buildModel("sluice", {"sluice.mdl", "counter.def", "gate.def"});
  if (HasFatalFailure()) return;
  writeFile("inp/s.scn", std::to_string(DROP) + " Command gt.cmd=drop\n" + std::to_string(DROP) +
                             " Command ct.cmd=zero\n");
  ProgramRun names = runMerged("bin/sluice_xe", {"m.dat", "m.dat", "n.dsp"}, "print mea\nprint dis\nquit\n");
  ASSERT_TRUE(contains(names.out, "Measure:\n  gt.h ?\n")) << tail(names.out);
  ASSERT_TRUE(contains(names.out, "Displays:\n  ct.n ?\n  gt.h ?\n")) << tail(names.out);
  for (bool jams : {false, true}) {
    SCOPED_TRACE(jams ? "jammed against the drop" : "dropped");
    const Plant truth = plant(steps + 5, jams);
    std::ostringstream measures;
    for (double h : truth.h) measures << h << "\n";
    writeFile("obs/m.dat", measures.str());
    ProgramRun r = runMerged("bin/sluice_xe", {"m.dat", "m.dat", "s.scn"},
                             "init\ndetect " + std::to_string(steps) + " fault1 3\nquit\n");
    ASSERT_EQ(r.status, 0) << tail(r.out);
    EXPECT_FALSE(contains(r.out, "all trajs misbehave")) << tail(r.out);
    if (!jams) {
      EXPECT_FALSE(contains(r.out, "Diagnosis at continuous level")) << tail(r.out);
    } else {
      EXPECT_EQ(detectionOf(r.out).detectedAt.rfind("-- time = " + std::to_string(DROP) + " ", 0), 0u)
          << detectionOf(r.out).detectedAt;
      const std::vector<std::string> kept = keptExplanations(r.out);
      ASSERT_FALSE(kept.empty()) << tail(r.out);
      for (const std::string& k : kept) {
        EXPECT_EQ(k.rfind("Fail to gt.m=jammed", 0), 0u) << k;
        EXPECT_TRUE(contains(k, " at time " + std::to_string(DROP) + ",")) << k;
        EXPECT_TRUE(contains(k, "missed measures 0")) << k;
      }
    }
    const std::vector<std::string> display = lines(readFile("disp/m.dat"));
    ASSERT_EQ(display.size(), static_cast<size_t>(steps + 1));
    for (int k = 0; k <= steps; ++k) {
      const size_t i = static_cast<size_t>(k);
      EXPECT_EQ(display[i], pointRow({truth.n[i], truth.h[i]})) << "step " << k;
    }
  }
}

}  // namespace
