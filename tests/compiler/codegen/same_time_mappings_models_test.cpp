// Two mapping functions of one time step in different steps of a
// trajectory: a counter halted by a command that sets its count to 0, and
// a tap beside it that leaks, its leak setting its flow at once. Where the
// leak falls in the halt's time step the diagnosis puts it in a step
// opened after the halt's, and the replay, which computes that time step
// again from the one before, applies both mappings there. The model is
// compiled through tirva and run in detection on the measures of a plain
// simulator written here: the leak is kept at the step where it struck,
// with no missed measure, every display row is the simulation's, and the
// run ends with status 0.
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

constexpr int CLOSE = 5, HALT = 10, GO = 12;

// The counter's rate r and count n, the tap's flow q and volume v, by step.
struct Plant {
  std::vector<double> r, n, q, v;
};

// The tap closed at CLOSE, the counter halted at HALT and run again at GO;
// the tap leaks at step `leak` (-1: it never does). A mode set at step k
// acts from step k + 1; a mapping acts in its own step k, whose row holds
// the static values of every mode set there (the halted rate).
Plant plant(int steps, int leak) {
  bool running = true;
  enum { OPEN, CLOSED, LEAKING } tap = OPEN;
  Plant p;
  for (int k = 0; k <= steps; ++k) {
    p.r.push_back(running ? 2.0 : 0.0);
    p.q.push_back(tap == OPEN ? 3.0 : tap == LEAKING ? 1.0 : 0.0);
    const size_t i = static_cast<size_t>(k);
    p.n.push_back(k == 0 ? 0.0 : p.n[i - 1] + p.r[i - 1]);
    p.v.push_back(k == 0 ? 0.0 : p.v[i - 1] + p.q[i - 1]);
    if (k == CLOSE) {
      tap = CLOSED;
      p.q[i] = 0.0;
    }
    if (k == HALT) {
      running = false;
      p.n[i] = 0.0;
      p.r[i] = 0.0;
    }
    if (k == GO) running = true;
    if (k == leak && tap == CLOSED) {
      tap = LEAKING;
      p.q[i] = 1.0;
    }
  }
  return p;
}

TEST_F(CompileCommand, EveryMappingOfTheFailuresTimeStepIsReplayed) {
  const int steps = 25;
  buildModel("leaking", {"leaking.mdl", "counter.def", "tap.def"});
  if (HasFatalFailure()) return;
  writeFile("inp/s.scn", std::to_string(CLOSE) + " Command tp.cmd=close\n" + std::to_string(HALT) +
                             " Command ct.cmd=halt\n" + std::to_string(GO) + " Command ct.cmd=go\n");
  ProgramRun names = printLists("leaking", {"m.dat", "m.dat", "n.dsp"}, {"mea", "dis"});
  ASSERT_TRUE(contains(names.out, "Measure:\n  ct.n ?\n  tp.v ?\n")) << tail(names.out);
  ASSERT_TRUE(contains(names.out, "Displays:\n  ct.r ?\n  ct.n ?\n  tp.q ?\n  tp.v ?\n")) << tail(names.out);
  const struct {
    const char* name;
    int leak;       // the step the tap leaks at, -1 for none
    int detection;  // the step the misbehaviour is declared at (at once
                    // in the step of a mapping)
  } cases[] = {{"no leak", -1, -1},
               {"leaking in the halt's time step", HALT, 13},
               {"leaking before the halt", 8, 10},
               {"leaking after the halt", 11, 14}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Plant truth = plant(steps + 5, c.leak);
    writeFile("obs/m.dat", dataLines({truth.n, truth.v}));
    ProgramRun r = runSteps("leaking", {"m.dat", "m.dat", "s.scn"}, "detect", steps);
    ASSERT_EQ(r.status, 0) << tail(r.out);
    expectTrackedToTheEnd(r.out);
    if (c.leak < 0) {
      expectNoDiagnosis(r.out);
    } else {
      expectDetectedAt(r.out, c.detection);
      expectOnlyKept(r.out, "Fail to tp.m=leaking", c.leak);
    }
    expectDisplayColumns("disp/m.dat", steps, {truth.r, truth.n, truth.q, truth.v});
  }
}

}  // namespace
