// A failure in the time step of another component's event, on a load cell
// under a pump compiled through tirva (with a discrete window of two
// states, so that the placement's trajectory starts at that event) and
// run on the data of a plain simulator written here. The pump pauses at
// the step the cell cracks; right after, its wake transition, which maps
// its meter, could be taken. That transition is the pump's, not the
// cell's: the crack replaces nothing, and its replay keeps the pump's flow
// of that step as the run computed it (running), so the crack is kept at
// its own step alone, missing no measure, with the simulation's rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "application_runs.h"
#include "compile_fixture.h"
#include "detection_checks.h"
#include "output_text.h"
#include "plant_files.h"
#include "run_program.h"

namespace {

constexpr int PAUSE = 10;  // the step the pump's demand drops

// The pump's demand v, flow q and meter z, the cell's reading s, by step.
struct Plant {
  std::vector<double> v, q, z, s;
};

// A mode set in step k acts from step k + 1. The cell cracks at `crack`
// (never for a negative one).
Plant plant(int steps, int crack) {
  bool running = true, sound = true;
  Plant p;
  for (int k = 0; k <= steps; ++k) {
    p.v.push_back(k == PAUSE ? 0.5 : 2.0);
    p.q.push_back(1.5 * p.v[static_cast<size_t>(std::max(k - 2, 0))] + (running ? 1.5 * p.v.back() : 0.0));
    p.z.push_back(k == 0 ? 0.0 : p.z.back() + p.q[static_cast<size_t>(k - 1)]);
    p.s.push_back(sound ? 1.0 : 3.0);
    // The discrete half of step k.
    if (p.v.back() < 1.0) {
      if (!running) p.z.back() = 1.0;
      running = !running;
    }
    if (k == crack) sound = false;
  }
  return p;
}

TEST_F(CompileCommand, AFailureBesideAnotherComponentsEventReplaysThatStepAsTheRunMadeIt) {
  const int steps = 20;
  tirvadir_ = installationWithOptions(readFile(tirvadir_ + "/.qorconf") + "discrete_window 2\n");
  buildModel("cellpump", {"cellpump.mdl", "pump.def", "cell.def"});
  if (HasFatalFailure()) return;
  ProgramRun names = printLists("cellpump", {"u.dat", "m.dat", "n.dsp"}, {"mea", "dis"});
  ASSERT_TRUE(contains(names.out, "Measure:\n  cl.s ?\n  pm.q ?\n  pm.z ?\n")) << tail(names.out);
  ASSERT_TRUE(contains(names.out, "Displays:\n  cl.s ?\n  cl.e ?\n  pm.q ?\n  pm.z ?\n")) << tail(names.out);
  const struct {
    const char* name;
    int crack;
    const char* command;
  } cases[] = {{"simulation", -1, "simul"}, {"detection", -1, "detect"}, {"cracked at the pause", PAUSE, "detect"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Plant truth = plant(steps + 5, c.crack);
    writeFile("inp/u.dat", dataLines({truth.v}, 5));
    writeFile("obs/m.dat", dataLines({truth.s, truth.q, truth.z}, 5));
    ProgramRun r = runSteps("cellpump", {"u.dat", "m.dat", "m.dat"}, c.command, steps);
    EXPECT_EQ(r.status, 0) << tail(r.out);
    expectTrackedToTheEnd(r.out);
    if (c.crack < 0)
      expectNoDiagnosis(r.out);
    else
      expectOnlyKept(r.out, "Fail to cl.m=cracked", PAUSE);
    // Rows of cl.s, cl.e (the pump's flow), pm.q, pm.z.
    expectDisplayColumns("disp/m.dat", steps, {truth.s, truth.q, truth.q, truth.z});
  }
}

}  // namespace
