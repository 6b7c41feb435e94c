// A failure that only a side dropped by the tracking explains, on a cold
// store compiled through tirva and run in detection on the measures of a
// plain simulator written here. Near the compressor's stop limit the
// store's band stays undecided for many steps: each step splits the
// tracking into a side below the limit (the compressor stops, and the
// measures soon refute it: that side is dropped) and one above it, which
// goes on behaving. When the compressor sticks on, the side that reaches
// the detection kept the store above the limit until too late to hold the
// measures; the failure's replay, which splits again on the band, finds
// it on the side the tracking dropped, at the latest step the measures
// cannot tell from the true one.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "application_runs.h"
#include "compile_fixture.h"
#include "detection_checks.h"
#include "detection_text.h"
#include "output_text.h"
#include "plant_files.h"
#include "run_program.h"

namespace {

// The store's measured rate, one value a step, and the step whose values
// made the compressor miss its stop (-1 when it stops).
struct StoreRun {
  std::vector<double> rate;
  int stuckAt = -1;
};

// The store as its model has it, with the integration gain at 1 and the
// disturbance at the middle of its bounds. The rate of step k reads the
// temperature and the mode of step k - 1; the compressor's discrete step
// at k reads the temperature of k, and its new mode acts from k + 1.
StoreRun coldStore(int steps, bool sticks) {
  const double outside = 25.0, cold = -2.0, exchange = 0.05, disturbance = 0.025;
  enum Mode { ON, OFF, STUCK_ON } mode = ON;
  StoreRun run;
  double t = 10.0;
  auto source = [&]() { return mode == OFF ? outside : cold; };
  double r = exchange * (source() - t) + disturbance;
  for (int k = 0; k <= steps; ++k) {
    if (k > 0) {
      const double before = t;
      t += r;
      r = exchange * (source() - before) + disturbance;
    }
    run.rate.push_back(r);
    if (mode == ON && t < 2.0) {
      mode = sticks ? STUCK_ON : OFF;
      if (sticks) run.stuckAt = k;
    } else if (mode == OFF && t >= 8.0) {
      mode = ON;
    }
  }
  return run;
}

TEST_F(CompileCommand, AFailureOnlyADroppedSideExplainsIsPlacedThere) {
  const int steps = 50;
  buildModel("coldstore", {"store.mdl", "store.def"});
  if (HasFatalFailure()) return;
  struct Case {
    const char* name;
    bool sticks;
  } cases[] = {{"nominal", false}, {"stuck on", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StoreRun truth = coldStore(steps + 5, c.sticks);
    writeFile("obs/m.dat", dataLines({truth.rate}));
    ProgramRun r = runSteps("store", {"m.dat", "m.dat"}, "detect", steps);
    ASSERT_EQ(r.status, 0) << tail(r.out);
    expectTrackedToTheEnd(r.out);
    EXPECT_FALSE(contains(r.out, "no placement tried explains")) << tail(r.out);
    const std::vector<std::vector<double>> display = numberRows(readFile("disp/m.dat"));
    ASSERT_EQ(display.size(), static_cast<size_t>(steps + 1));
    int from = 0;
    if (!c.sticks) {
      expectNoDiagnosis(r.out);
    } else {
      ASSERT_EQ(truth.stuckAt, 22);
      const int detection = numberAfter(detectionOf(r.out).detectedAt, "-- time = ");
      EXPECT_GT(detection, truth.stuckAt + 3);
      // Every explanation kept is the compressor stuck on, at one step
      // between the true one and the detection, with no measure missed.
      const std::vector<std::string> kept = keptExplanations(r.out);
      ASSERT_FALSE(kept.empty()) << tail(r.out);
      from = numberAfter(kept[0], " at time ");
      expectOnlyKept(r.out, "Fail to cs.m=stuck_on", from);
      EXPECT_GE(from, truth.stuckAt);
      EXPECT_LT(from, detection);
    }
    // After the placed step, the rows hold the plant's rate: a row holds,
    // for each trajectory tracked, the bounds of the rate and of the
    // temperature. After the diagnosis every one kept holds it (the plant
    // stuck on from any step between the true one and the placed one runs
    // as the simulation has it; the temperature's bounds are those of a
    // gain that kept the store above the limit up to the placed step, whose
    // own row, read from the step before, holds the rate only within the
    // measure's precision); on the nominal run, the sides of an undecided
    // band hold it between them, from the first row.
    for (int k = c.sticks ? from + 1 : 0; k <= steps; ++k) {
      const std::vector<double>& row = display[static_cast<size_t>(k)];
      ASSERT_TRUE(!row.empty() && row.size() % 4 == 0) << "step " << k;
      const double v = truth.rate[static_cast<size_t>(k)];
      size_t holding = 0;
      for (size_t g = 0; g < row.size(); g += 4) holding += row[g] <= v + 1e-5 && row[g + 1] >= v - 1e-5;
      if (c.sticks)
        EXPECT_EQ(holding, row.size() / 4) << "step " << k;
      else
        EXPECT_GT(holding, 0u) << "step " << k;
    }
  }
}

}  // namespace
