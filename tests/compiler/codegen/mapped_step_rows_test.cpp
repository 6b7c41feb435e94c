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
// measured in the command's row is the draining one. In the mapped row an
// influence with a delay still reads its cause of the steps before: a
// damper opened by a mapping feeds rooms that read their temperature one
// and two steps late, and every row of a simulation and of a detection is
// the plain simulator's.
#include <gtest/gtest.h>

#include <algorithm>
#include <iomanip>
#include <sstream>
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

// A damper opened at step OPEN (its transition maps its opening f to 1)
// feeds a room and a hall whose change d reads the temperature t one and
// two steps late and f at once: d(k) = -0.1 t(k - delay) - 1 + 0.5 f(k),
// t(k) = t(k - 1) + d(k - 1), t(0) = 20. The mapped row recomputes d from
// f = 1; its delayed influence still reads t of the step `delay` before,
// as in every other row.
constexpr int OPEN = 5;

struct Room {
  std::vector<double> t, d;
};

Room room(int steps, int delay) {
  Room r;
  for (int k = 0; k <= steps; ++k) {
    const double f = k >= OPEN ? 1.0 : 0.0;
    r.t.push_back(k == 0 ? 20.0 : r.t.back() + r.d.back());
    r.d.push_back(-0.1 * r.t[static_cast<size_t>(std::max(k - delay, 0))] - 1.0 + 0.5 * f);
  }
  return r;
}

TEST_F(CompileCommand, AMappedStepsRowReadsDelayedInfluencesAsDelayed) {
  buildModel("damper", {"damper.mdl", "flap.def", "room.def", "hall.def"});
  if (HasFatalFailure()) return;
  writeFile("inp/s.scn", std::to_string(OPEN) + " Command dmp.cmd=open\n");
  ProgramRun names = printLists("damper", {"m.dat", "m.dat", "s.scn"}, {"mea", "dis"});
  ASSERT_TRUE(contains(names.out, "Measure:\n  hl.t ?\n  rm.t ?\n")) << tail(names.out);
  ASSERT_TRUE(contains(names.out, "Displays:\n  hl.t ?\n  hl.d ?\n  dmp.f ?\n  rm.t ?\n  rm.d ?\n"))
      << tail(names.out);
  const Room rm = room(STEPS + 5, 1), hl = room(STEPS + 5, 2);
  {
    // The row of the mapped step reads t of the step before (-0.1 t(4)),
    // not t of that step (-0.1 t(5)), which differs from it.
    ASSERT_NE(rm.t[OPEN], rm.t[OPEN - 1]);
    ASSERT_NEAR(rm.d[OPEN], -0.1 * rm.t[OPEN - 1] - 0.5, 1e-12);
    ASSERT_NEAR(hl.d[OPEN], -0.1 * hl.t[OPEN - 2] - 0.5, 1e-12);
  }
  std::vector<double> f;
  for (int k = 0; k <= STEPS; ++k) f.push_back(k >= OPEN ? 1.0 : 0.0);
  {
    // The measures to the last digit: a detection reads them in place of
    // the predictions they agree with.
    std::ostringstream measures;
    measures << std::setprecision(17);
    for (size_t k = 0; k < rm.t.size(); ++k) measures << hl.t[k] << " " << rm.t[k] << "\n";
    writeFile("obs/m.dat", measures.str());
  }
  for (const char* command : {"simul", "detect"}) {
    SCOPED_TRACE(command);
    ProgramRun r = runSteps("damper", {"m.dat", "m.dat", "s.scn"}, command, STEPS);
    EXPECT_EQ(r.status, 0) << tail(r.out);
    expectTrackedToTheEnd(r.out);
    expectNoDiagnosis(r.out);
    // Rows of hl.t, hl.d, dmp.f, rm.t, rm.d.
    expectDisplayColumns("disp/m.dat", STEPS, {hl.t, hl.d, f, rm.t, rm.d});
  }
}

}  // namespace
