// Two transitions that fire at one step into the same mode, one of them
// mapping, after a failure that the replay starts from: a feeder's gate
// opened at once by a feed surge and by a dump command that zeroes its load
// count, beside a meter that sticks two steps before. The trajectory names
// the surge alone for the open gate; the replay of the meter's failure must
// still apply the dump's mapping at its step, as the run did. Where the
// surge maps the count too, the run fires the commanded dump first and the
// surge's count is the one its step keeps: the replay applies the two
// mappings in that order. The model is
// compiled through tirva and run on the data of a plain simulator written
// here: the meter is kept stuck at the step where it stuck, missing no
// measure, every display row is the simulation's, and the run ends with
// status 0; without the failure nothing is detected.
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

constexpr int DUMP = 10;   // the step the gate is told to dump, while the feed surges
constexpr int STUCK = 8;   // the step the meter sticks at, in the runs where it does
constexpr int STEPS = 20;

// The feed u, the gate's count n and signal r, the meter's count t, by step.
struct Feeder {
  std::vector<double> u, n, r, t;
};

// A mode set at step k acts from step k + 1; the dump's mapping acts in
// its own step, whose row holds the open gate's signal. The feed surges at
// 4 and at the dump; a surge sets the count to `surgeCount` (no mapping for
// -1), after the dump's; the meter sticks at `stuck` (never for -1).
Feeder feeder(int steps, int stuck, double surgeCount) {
  bool open = false, counting = true;
  Feeder f;
  for (int k = 0; k <= steps; ++k) {
    f.u.push_back(k == 4 || k == DUMP ? 2.0 : 0.5);
    const double fed = k == 0 ? 0.0 : f.u[static_cast<size_t>(k - 1)];
    f.n.push_back(k == 0 ? 0.0 : f.n.back() + (fed >= 1.0 ? fed : 0.0));
    f.r.push_back(open ? 2.0 : 1.0);
    f.t.push_back(k == 0 ? 0.0 : f.t.back() + (counting ? 1.0 : 0.0));
    // The discrete half of step k.
    const bool high = f.u.back() >= 1.0;
    const bool surges = !open && high;
    if (k == DUMP && !open) {
      open = true;
      f.n.back() = 0.0;
      f.r.back() = 2.0;
    } else if (surges) {
      open = true;
    } else if (open && !high) {
      open = false;
    }
    if (surges && surgeCount >= 0.0) {
      f.n.back() = surgeCount;
      f.r.back() = 2.0;
    }
    if (k == stuck) counting = false;
  }
  return f;
}

class FeederGates : public CompileCommand {
 protected:
  // Builds the feeder of `folder` and runs it without and with the meter's
  // failure, on the data of the simulator with the surge's count.
  void check(const std::string& folder, double surgeCount);
};

TEST_F(FeederGates, AMappingBesideAnotherTransitionIntoItsModeIsReplayed) { check("feeder", -1.0); }

TEST_F(FeederGates, TwoMappingsIntoOneModeAreReplayedInTheOrderTheRunFiredThem) { check("surge_feeder", 7.0); }

void FeederGates::check(const std::string& folder, double surgeCount) {
  buildModel(folder, {"feeder.mdl", "meter.def", "gate.def"});
  if (HasFatalFailure()) return;
  writeFile("inp/s.scn", std::to_string(DUMP) + " Command gt.cmd=dump\n");
  ProgramRun names = printLists("feeder", {"u.dat", "m.dat", "n.dsp"}, {"inp", "mea", "dis"});
  ASSERT_TRUE(contains(names.out, "Inputs:\n  gt.u ?\n")) << tail(names.out);
  ASSERT_TRUE(contains(names.out, "Measure:\n  gt.n ?\n  gt.r ?\n  mt.t ?\n")) << tail(names.out);
  ASSERT_TRUE(contains(names.out, "Displays:\n  gt.n ?\n  gt.r ?\n  mt.t ?\n")) << tail(names.out);
  const struct {
    const char* name;
    int stuck;  // -1: the meter does not stick
  } cases[] = {{"nothing sticks", -1}, {"the meter sticks before the dump", STUCK}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Feeder truth = feeder(STEPS + 5, c.stuck, surgeCount);
    writeFile("inp/u.dat", dataLines({truth.u}, 5));
    writeFile("obs/m.dat", dataLines({truth.n, truth.r, truth.t}, 5));
    ProgramRun r = runSteps("feeder", {"u.dat", "m.dat", "m.dat", "s.scn"}, "detect", STEPS);
    EXPECT_EQ(r.status, 0) << tail(r.out);
    expectTrackedToTheEnd(r.out);
    if (c.stuck < 0) {
      expectNoDiagnosis(r.out);
    } else {
      // The count stays from the step after the failure on, and its
      // second miss comes in the dump's step: a miss right after a
      // mapping is declared at once.
      expectDetectedAt(r.out, DUMP);
      expectOnlyKept(r.out, "Fail to mt.m=stuck", STUCK);
    }
    // Rows of gt.n, gt.r, mt.t.
    expectDisplayColumns("disp/m.dat", STEPS, {truth.n, truth.r, truth.t});
  }
}

}  // namespace
