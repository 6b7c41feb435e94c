// The row of a step whose transition carries a mapping function holds the
// mapped values and the static values of the mode that step reached, on a
// cistern compiled through tirva and run on the data of a plain simulator
// written here. Its empty command turns filling (inflow 2) to draining
// (inflow -1) and sets the level to 10: that row holds q = -1 and h = 10,
// and the level runs 9, 8, ... from there. A step without a mapping shows
// its new mode from the next step. Bursting while it drains (a failure
// whose mapping sets the level to 0 and whose mode seeps in at 0.5), the
// cistern is kept burst at the step where it burst, missing no measure,
// and every row is the simulation's with the burst at that step; the run
// ends with status 0. Without the burst nothing is detected: the inflow
// measured in the command's row is the draining one.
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

constexpr int EMPTY = 4;   // the step the cistern is told to empty
constexpr int BURST = 8;   // the step it bursts at, in the runs where it does
constexpr int STEPS = 20;

// The inflow q and the level h, by step.
struct Cistern {
  std::vector<double> q, h;
};

// The cistern bursting at step `burst` (never for -1). A mode set at step k
// acts from step k + 1, but a transition that maps puts the mapped values
// and its new mode's inflow in the row of k itself.
Cistern cistern(int steps, int burst) {
  enum { FILL, DRAIN, BURST_OPEN } m = FILL;
  auto inflow = [&] { return m == FILL ? 2.0 : m == DRAIN ? -1.0 : 0.5; };
  Cistern c;
  for (int k = 0; k <= steps; ++k) {
    c.q.push_back(inflow());
    c.h.push_back(k == 0 ? 0.0 : c.h.back() + c.q[static_cast<size_t>(k - 1)]);
    // The discrete half of step k.
    if (k == EMPTY && m == FILL) {
      m = DRAIN;
      c.h.back() = 10.0;
      c.q.back() = inflow();
    } else if (k == burst && m == DRAIN) {
      m = BURST_OPEN;
      c.h.back() = 0.0;
      c.q.back() = inflow();
    }
  }
  return c;
}

TEST_F(CompileCommand, AMappedStepsRowHoldsTheNewModesStaticValues) {
  buildModel("cistern", {"cistern.mdl", "cistern.def"});
  if (HasFatalFailure()) return;
  writeFile("inp/s.scn", std::to_string(EMPTY) + " Command tk.cmd=empty\n");
  ProgramRun names = printLists("cistern", {"m.dat", "m.dat", "n.dsp"}, {"mea", "dis"});
  ASSERT_TRUE(contains(names.out, "Measure:\n  tk.q ?\n  tk.h ?\n")) << tail(names.out);
  ASSERT_TRUE(contains(names.out, "Displays:\n  tk.q ?\n  tk.h ?\n")) << tail(names.out);
  {
    // What the simulator says of the command's row and the next.
    const Cistern c = cistern(STEPS, -1);
    ASSERT_EQ(c.q[EMPTY], -1.0);
    ASSERT_EQ(c.h[EMPTY], 10.0);
    ASSERT_EQ(c.h[EMPTY + 1], 9.0);
  }
  const struct {
    const char* name;
    int burst;            // -1: it does not burst
    const char* command;  // the run's command word
    int detection;        // the step the misbehaviour is declared at, -1 for none
  } cases[] = {{"simulation", -1, "simul", -1},
               {"detection", -1, "detect", -1},
               {"burst while draining", BURST, "detect", BURST + 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Cistern truth = cistern(STEPS + 5, c.burst);
    writeFile("obs/m.dat", dataLines({truth.q, truth.h}, 5));
    ProgramRun r = runSteps("cistern", {"m.dat", "m.dat", "s.scn"}, c.command, STEPS);
    EXPECT_EQ(r.status, 0) << tail(r.out);
    expectTrackedToTheEnd(r.out);
    if (c.detection < 0) {
      expectNoDiagnosis(r.out);
    } else {
      expectDetectedAt(r.out, c.detection);
      expectOnlyKept(r.out, "Fail to tk.m=burst", c.burst);
    }
    // Rows of tk.q, tk.h.
    expectDisplayColumns("disp/m.dat", STEPS, {truth.q, truth.h});
  }
}

}  // namespace
