// A failure that takes the place of a commanded transition carrying a
// mapping function, whose guard reads the value that mapping would have
// set: a tap closed, opened and closed again by command, whose close maps
// its flow to 0, sticks open against a close only while it flows. The
// tap is compiled through tirva and run in detection on the measures of a
// plain simulator written here. The explanation kept is the tap stuck at
// the close where it struck, never at another step (the close before, or
// a step where no close was given), its guard read on the flow of its step
// without the mapping; every display row is the simulation's, and the run
// ends with status 0.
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

// The tap's flow q and the volume v that gathers it, by step.
struct TapRun {
  std::vector<double> q, v;
};

// Closed at 10, opened at 15, closed at 20; it sticks open at the close of
// step `stuck` (-1: it never does). A close maps q to 0 in its own step;
// a mode set at step k acts from step k + 1.
TapRun tap(int steps, int stuck) {
  enum Mode { OPEN, CLOSED, STUCK } mode = OPEN;
  TapRun run;
  for (int k = 0; k <= steps; ++k) {
    double q = mode == CLOSED ? 0.0 : 3.0;
    if ((k == 10 || k == 20) && mode == OPEN) {
      mode = k == stuck ? STUCK : CLOSED;
      if (mode == CLOSED) q = 0.0;
    } else if (k == 15 && mode == CLOSED) {
      mode = OPEN;
    }
    run.q.push_back(q);
    run.v.push_back(k == 0 ? 0.0 : run.v.back() + run.q[static_cast<size_t>(k - 1)]);
  }
  return run;
}

TEST_F(CompileCommand, AFailureInPlaceOfAMappedCommandIsKeptOnlyWhereItsGuardHolds) {
  const int steps = 35;
  buildModel("flowtap", {"tap.mdl", "tap.def"});
  if (HasFatalFailure()) return;
  writeFile("inp/s.scn", "10 Command tp.cmd=close\n15 Command tp.cmd=open\n20 Command tp.cmd=close\n");
  const struct {
    const char* name;
    int stuck;
  } cases[] = {{"closes each time", -1}, {"stuck at the first close", 10}, {"stuck at the second close", 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TapRun truth = tap(steps + 5, c.stuck);
    writeFile("obs/m.dat", dataLines({truth.v}));
    ProgramRun r = runSteps("tap", {"m.dat", "m.dat", "s.scn"}, "detect", steps);
    ASSERT_EQ(r.status, 0) << tail(r.out);
    expectTrackedToTheEnd(r.out);
    if (c.stuck < 0) {
      expectNoDiagnosis(r.out);
    } else {
      // The tap stuck at the close where it struck, whatever placements
      // were tried before it: a close that was not given there, or whose
      // flow the tap no longer had, holds no failure.
      expectOnlyKept(r.out, "Fail to tp.m=stuck_open", c.stuck);
    }
    expectDisplayColumns("disp/m.dat", steps, {truth.q, truth.v});
  }
}

}  // namespace
