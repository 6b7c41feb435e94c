// Tracked trajectories merge only with those that missed the same measures,
// on a kettle compiled through tirva and run in detection on the measures
// of a plain simulator written here. At the heater's stop limit the band
// stays undecided for a few steps: sides that stop too early or too late
// miss a measure or two, below the alarm threshold, and then reach the
// same state as the side that stopped on time. Were they merged, the
// envelope would hold water temperatures the measures refute, and charge
// the side that held every measure with the others' misses; the heater
// that later misses its start would be placed too late, with misses.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "compile_fixture.h"
#include "detection_text.h"
#include "output_text.h"
#include "run_program.h"

namespace {

const double HOT = 60.0, COLD = 10.0, RATE = 0.05, STOP = 45.0, START = 30.0;
const double GAIN_LOW = 0.95, GAIN_HIGH = 1.05, DISTURBANCE = 0.3;

// The draws of the gain and the disturbance, the same for every run: a
// small linear congruential generator, so that the data do not depend on
// the standard library's distributions.
struct Draws {
  unsigned long state = 12345;
  double next() {
    state = (state * 1103515245UL + 12345UL) % 2147483648UL;
    return static_cast<double>(state) / 2147483648.0;
  }
};

// The kettle as its model has it: the rate of step k reads the water and
// the heater's mode of step k - 1; the heater's discrete step at k reads
// the water of step k, and its new mode acts from k + 1. With `sticks`,
// the first start is missed (the heater goes stuck off there).
struct KettleRun {
  std::vector<double> rate;
  int stoppedAt = -1, stuckAt = -1;
};

KettleRun kettle(int steps, bool sticks) {
  enum Mode { ON, OFF, STUCK_OFF } mode = ON;
  Draws draws;
  KettleRun run;
  double w = 20.0;
  auto source = [&]() { return mode == ON ? HOT : COLD; };
  double r = RATE * (source() - w) + DISTURBANCE * draws.next();
  for (int k = 0; k <= steps; ++k) {
    if (k > 0) {
      const double gain = GAIN_LOW + (GAIN_HIGH - GAIN_LOW) * draws.next();
      const double before = w;
      w += gain * r;
      r = RATE * (source() - before) + DISTURBANCE * draws.next();
    }
    run.rate.push_back(r);
    if (mode == ON && w >= STOP) {
      mode = OFF;
      if (run.stoppedAt < 0) run.stoppedAt = k;
    } else if (mode == OFF && w < START) {
      mode = sticks ? STUCK_OFF : ON;
      if (sticks) run.stuckAt = k;
    }
  }
  return run;
}

// Whether some gains and disturbances within their bounds give every
// measured rate up to step `end` with the heater stopped at `stop` and
// stuck off at `stuck` (its start missed there): the interval of the water
// filtered step by step, each measure and each discrete step narrowing it.
bool explains(const std::vector<double>& m, int stop, int stuck, int end) {
  double lo = 20.0, hi = 20.0;
  enum Mode { ON, OFF, STUCK_OFF } mode = ON;
  for (int k = 1; k <= end; ++k) {
    const double s = mode == ON ? HOT : COLD;
    // m[k] = RATE (s - w[k-1]) + u with u within the disturbance's bounds.
    lo = std::max(lo, s - m[k] / RATE);
    hi = std::min(hi, s - (m[k] - DISTURBANCE) / RATE);
    if (lo > hi) return false;
    const double d = m[k - 1];
    lo += std::min(GAIN_LOW * d, GAIN_HIGH * d);
    hi += std::max(GAIN_LOW * d, GAIN_HIGH * d);
    if (mode == ON) {
      if (k == stop) {
        lo = std::max(lo, STOP);
        mode = OFF;
      } else {
        hi = std::min(hi, STOP - 1e-9);
      }
    } else if (mode == OFF) {
      if (k == stuck) {
        hi = std::min(hi, START - 1e-9);
        mode = STUCK_OFF;
      } else {
        lo = std::max(lo, START);
      }
    }
    if (lo > hi) return false;
  }
  return true;
}

// The latest step at which the heater, stopped at any step the measures
// allow, may have missed its start with every measure up to `end` held.
int latestStuckStep(const std::vector<double>& m, int end) {
  for (int stuck = end; stuck > 0; --stuck)
    for (int stop = 1; stop < stuck; ++stop)
      if (explains(m, stop, stuck, end)) return stuck;
  return -1;
}

TEST_F(CompileCommand, SidesThatMissedMeasuresDoNotWidenTheOneThatHeldThem) {
  const int steps = 60;
  buildModel("kettle", {"kettle.mdl", "kettle.def"});
  if (HasFatalFailure()) return;
  const KettleRun truth = kettle(steps + 5, true);
  ASSERT_GT(truth.stoppedAt, 0);
  ASSERT_GT(truth.stuckAt, truth.stoppedAt);
  std::ostringstream measures;
  for (double v : truth.rate) measures << v << "\n";
  writeFile("obs/m.dat", measures.str());
  ProgramRun r = runMerged("bin/kettle_xe", {"m.dat", "m.dat"}, "init\ndetect " + std::to_string(steps) +
                                                                   " fault1 3\nquit\n");
  ASSERT_EQ(r.status, 0) << tail(r.out);
  EXPECT_FALSE(contains(r.out, "all trajs misbehave")) << tail(r.out);
  EXPECT_FALSE(contains(r.out, "no placement tried explains")) << tail(r.out);
  const int detection = numberAfter(detectionOf(r.out).detectedAt, "-- time = ");
  ASSERT_GT(detection, truth.stuckAt) << tail(r.out);
  // Every explanation kept is the heater stuck off, missing no measure, at
  // the latest step that the measures up to the detection cannot tell
  // from the true one.
  const std::vector<std::string> kept = keptExplanations(r.out);
  ASSERT_FALSE(kept.empty()) << tail(r.out);
  const int placed = latestStuckStep(truth.rate, detection);
  ASSERT_GE(placed, truth.stuckAt);
  for (const std::string& k : kept) {
    EXPECT_EQ(k.rfind("Fail to kt.m=stuck_off", 0), 0u) << k;
    EXPECT_EQ(numberAfter(k, " at time "), placed) << k;
    EXPECT_TRUE(contains(k, "missed measures 0")) << k;
  }
  // From the placed step to the detection, every trajectory kept holds the
  // measured rate (a row holds, for each, the bounds of the rate and of the
  // water); later measures may tell it from the true step, but none makes
  // it misbehave.
  const std::vector<std::vector<double>> display = numberRows(readFile("disp/m.dat"));
  ASSERT_EQ(display.size(), static_cast<size_t>(steps + 1));
  for (int k = placed; k <= detection; ++k) {
    const std::vector<double>& row = display[static_cast<size_t>(k)];
    ASSERT_TRUE(!row.empty() && row.size() % 4 == 0) << "step " << k;
    const double v = truth.rate[static_cast<size_t>(k)];
    for (size_t g = 0; g < row.size(); g += 4)
      EXPECT_TRUE(row[g] <= v + 1e-5 && row[g + 1] >= v - 1e-5) << "step " << k << ": " << v;
  }
}

}  // namespace
