// A failure against a command whose mapping alone shows it, on a hopper's
// gate compiled through tirva and run on the data of a plain simulator
// written here. The dump opens the gate and zeroes its load count, which
// gathers the feed whatever the gate does: sticking shut against the dump,
// only the count left as it was tells, in the dump's own row, and the
// isolation suspects nothing (the count's one influence, conditioned on
// the feed alone, was off in the step before). Where a feed surge opens the
// gate in the same step, both transitions lead to the open gate and the
// record names the surge, which no command guards. Either way the run
// keeps the gate stuck at the dump's step, writes the simulation's rows
// and ends with status 0; without the failure it raises no alarm.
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

constexpr int DUMP = 10;  // the step the gate is told to dump

// The feed u, the gate's signal r and the load count n (which gathers the
// feed while it surges), by step.
struct Hopper {
  std::vector<double> u, r, n;
};

// A mode set in step k acts from step k + 1; the dump's mapping acts in
// its own step, whose row holds the open gate's signal. The feed surges at
// 4, and at the dump when `surge` is set; the gate sticks at the dump when
// `stick` is set.
Hopper hopper(int steps, bool surge, bool stick) {
  enum { SHUT, OPEN, STUCK } gate = SHUT;
  Hopper h;
  for (int k = 0; k <= steps; ++k) {
    h.u.push_back(k == 4 || (surge && k == DUMP) ? 2.0 : k % 2 == 0 ? 0.5 : 0.25);
    const double fed = k == 0 ? 0.0 : h.u[static_cast<size_t>(k - 1)];
    h.n.push_back(k == 0 ? 0.0 : h.n.back() + (fed >= 1.0 ? fed : 0.0));
    h.r.push_back(gate == OPEN ? 2.0 : 1.0);
    // The discrete half of step k.
    const bool high = h.u.back() >= 1.0;
    if (gate == STUCK) continue;
    if (k == DUMP && gate == SHUT) {
      gate = stick ? STUCK : OPEN;
      if (!stick) {
        h.n.back() = 0.0;
        h.r.back() = 2.0;
      }
    } else if (gate == SHUT && high) {
      gate = OPEN;
    } else if (gate == OPEN && !high) {
      gate = SHUT;
    }
  }
  return h;
}

TEST_F(CompileCommand, AFailureOnlyTheCommandsMappingShowsIsFoundAtTheCommand) {
  const int steps = 20;
  buildModel("hopper", {"hopper.mdl", "hopper.def"});
  if (HasFatalFailure()) return;
  writeFile("inp/s.scn", std::to_string(DUMP) + " Command hp.cmd=dump\n");
  ProgramRun names = printLists("hopper", {"u.dat", "m.dat", "n.dsp"}, {"mea", "dis"});
  ASSERT_TRUE(contains(names.out, "Measure:\n  hp.n ?\n  hp.r ?\n")) << tail(names.out);
  ASSERT_TRUE(contains(names.out, "Displays:\n  hp.n ?\n  hp.r ?\n")) << tail(names.out);
  const struct {
    const char* name;
    bool surge, stick;
    const char* command;  // the run's command word
  } cases[] = {{"simulation", true, false, "simul"},
               {"detection", true, false, "detect"},
               {"stuck at the dump", false, true, "detect"},
               {"stuck at the dump beside a surge", true, true, "detect"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Hopper truth = hopper(steps + 5, c.surge, c.stick);
    writeFile("inp/u.dat", dataLines({truth.u}, 5));
    writeFile("obs/m.dat", dataLines({truth.n, truth.r}, 5));
    ProgramRun r = runSteps("hopper", {"u.dat", "m.dat", "m.dat", "s.scn"}, c.command, steps);
    EXPECT_EQ(r.status, 0) << tail(r.out);
    expectTrackedToTheEnd(r.out);
    if (!c.stick) {
      expectNoDiagnosis(r.out);
    } else {
      // The count left as it was shows in the dump's own row.
      expectDetectedAt(r.out, DUMP);
      expectOnlyKept(r.out, "Fail to hp.m=stuck", DUMP, KeptCheck::failureAnywhere());
    }
    // Rows of hp.n, hp.r.
    expectDisplayColumns("disp/m.dat", steps, {truth.n, truth.r});
  }
}

}  // namespace
