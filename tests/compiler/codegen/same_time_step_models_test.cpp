// What acts in the time step of a commanded transition with a mapping
// function, on a stamping press and the signal lamp it holds, compiled
// through tirva and run on the data of a plain simulator written here. The
// press is started by a command whose transition zeroes its stroke count,
// while the lamp, whose input changes at every step, switches in the same
// time step: the command's own row holds the mapped count and the static
// values of the modes both took (the running rate, the lamp's new sign),
// in simulation and detection alike (no false alarm). Jammed against that
// command, the press is kept jammed at the command's step, in the start's
// place (the count is not zeroed and the row keeps the idle rate),
// detected in that row, which the start's mapping would have given the
// running rate; its rows are the simulation's and the run ends with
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
// or a failure) acts from step k + 1; a mapping acts in its own step k,
// and there the static values follow every mode that step k set. The
// press jams at the go when `jam` is set.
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
      if (!jam) {
        p.n.back() = 0.0;
        p.q.back() = 1.0;
        p.b.back() = lit ? 1.0 : 0.0;
      }
    } else if (press == RUNNING && p.n.back() >= 1.5) {
      press = IDLE;
    }
  }
  return p;
}

TEST_F(CompileCommand, ModesSetWithAMappedCommandActInItsOwnRow) {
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
      // The jam shows in the go's own row: the start's mapping gives it
      // the running rate, the jammed press keeps the idle one there, and
      // a measure that misses right after a mapping is declared at once.
      expectDetectedAt(r.out, GO);
      expectOnlyKept(r.out, "Fail to st.m=jammed", GO);
    }
    // Rows of lp.b, st.q, st.n.
    expectDisplayColumns("disp/m.dat", steps, {truth.b, truth.q, truth.n});
  }
}

}  // namespace
