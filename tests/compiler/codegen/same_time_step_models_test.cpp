// What acts in the time step of a commanded transition with a mapping
// function, on a stamping press and the signal lamp it holds, compiled
// through tirva and run on the data of a plain simulator written here. The
// press is started by a command whose transition zeroes its stroke count,
// while the lamp, whose input changes at every step, switches in the same
// time step: the modes both take act from the next step, as they do
// without a mapping, and only the mapped count changes in the command's
// own row, in simulation and detection alike (no false alarm). Jammed
// against that command, the press is kept jammed at the command's step,
// in the start's place (the count is not zeroed), detected once it should
// have halted; its rows are the simulation's and the run ends with
// status 0.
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

// The press's rate q and count n, the lamp's input s and its sign b, by step.
struct Plant {
  std::vector<double> q, n, s, b;
};

constexpr int GO = 12;  // the step the press is told to go

// A mode set in step k (by a command, a band its values cross in step k,
// or a failure) acts from step k + 1; a mapping acts in its own step k.
// The press jams at the go when `jam` is set.
Plant plant(int steps, bool jam) {
  enum { IDLE, RUNNING, JAMMED } press = IDLE;
  bool lit = false;
  Plant p;
  for (int k = 0; k <= steps; ++k) {
    p.q.push_back(press == IDLE ? 0.5 : 1.0);
    p.n.push_back(k == 0 ? 0.0 : p.n.back() + p.q[static_cast<size_t>(k - 1)]);
    p.s.push_back(k % 2);
    p.b.push_back(lit ? 1.0 : 0.0);
    // The discrete half of step k.
    lit = p.s.back() >= 0.5;
    if (k == GO && press == IDLE) {
      press = jam ? JAMMED : RUNNING;
      if (!jam) p.n.back() = 0.0;
    } else if (press == RUNNING && p.n.back() >= 1.5) {
      press = IDLE;
    }
  }
  return p;
}

TEST_F(CompileCommand, ModesSetWithAMappedCommandActFromTheNextStep) {
  const int steps = 24;
  buildModel("stamping", {"stamping.mdl", "stamper.def", "lamp.def"});
  if (HasFatalFailure()) return;
  writeFile("inp/s.scn", std::to_string(GO) + " Command st.cmd=go\n");
  ProgramRun names = printLists("stamping", {"s.dat", "m.dat", "n.dsp"}, {"dis"});
  ASSERT_TRUE(contains(names.out, "Displays:\n  lp.b ?\n  st.q ?\n  st.n ?\n")) << tail(names.out);
  const struct {
    const char* name;
    bool jam;
    const char* command;  // the run's command word
  } cases[] = {{"simulation", false, "simul"}, {"detection", false, "detect"}, {"jammed at the go", true, "detect"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Plant truth = plant(steps + 5, c.jam);
    writeFile("inp/s.dat", dataLines({truth.s}, 5));
    writeFile("obs/m.dat", dataLines({truth.q}, 5));
    ProgramRun r = runSteps("stamping", {"s.dat", "m.dat", "m.dat", "s.scn"}, c.command, steps);
    EXPECT_EQ(r.status, 0) << tail(r.out);
    expectTrackedToTheEnd(r.out);
    if (!c.jam) {
      expectNoDiagnosis(r.out);
    } else {
      // The jam shows once the press should have halted (at 14): its
      // rate misses from 15, declared at 17, five steps after the go.
      expectDetectedAt(r.out, 17);
      expectOnlyKept(r.out, "Fail to st.m=jammed", GO);
    }
    // Rows of lp.b, st.q, st.n.
    expectDisplayColumns("disp/m.dat", steps, {truth.b, truth.q, truth.n});
  }
}

}  // namespace
