// A failure against a command, seen in the command's own step, beside
// another component's mapping of that step: a gate jams against its drop
// (whose mapping would set its head to 0, so the detection comes at once)
// while a counter in the same trajectory is zeroed by a command of that
// time step. The explanation is placed at the detection's own step, where
// its replay ends: the counter's mapping acts once, in that step, and the
// count goes on from there. The model is compiled through tirva and run in
// detection on the measures of a plain simulator written here.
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
  ProgramRun names = printLists("sluice", {"m.dat", "m.dat", "n.dsp"}, {"mea", "dis"});
  ASSERT_TRUE(contains(names.out, "Measure:\n  gt.h ?\n")) << tail(names.out);
  ASSERT_TRUE(contains(names.out, "Displays:\n  ct.n ?\n  gt.h ?\n")) << tail(names.out);
  for (bool jams : {false, true}) {
    SCOPED_TRACE(jams ? "jammed against the drop" : "dropped");
    const Plant truth = plant(steps + 5, jams);
    writeFile("obs/m.dat", dataLines({truth.h}));
    ProgramRun r = runSteps("sluice", {"m.dat", "m.dat", "s.scn"}, "detect", steps);
    ASSERT_EQ(r.status, 0) << tail(r.out);
    expectTrackedToTheEnd(r.out);
    if (!jams) {
      expectNoDiagnosis(r.out);
    } else {
      expectDetectedAt(r.out, DROP);
      expectOnlyKept(r.out, "Fail to gt.m=jammed", DROP);
    }
    expectDisplayColumns("disp/m.dat", steps, {truth.n, truth.h});
  }
}

}  // namespace
