// Static influences that read a measured variable one and two steps late,
// on a kiln compiled through tirva and run on the data of a plain
// simulator written here. Computed once the step's measures are in, such
// an influence reads the measure of the step before (not the one just
// read) and the one two steps before from the measure window; a
// simulation reads no measure at all, not even those the window was
// filled with at the start. Simulation (on a measure file of zeros) and
// detection give the simulator's rows, and the detection raises no alarm.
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

// The fuel u, temperature t, heat p and recorder r, by step; before the
// start the temperature held its initial value.
struct Kiln {
  std::vector<double> u, t, p, r;
};

Kiln kiln(int steps) {
  Kiln k;
  auto before = [&k](int i, int d) { return k.t[static_cast<size_t>(std::max(i - d, 0))]; };
  for (int i = 0; i <= steps; ++i) {
    k.u.push_back(1.0 + i % 3);
    k.t.push_back(i == 0 ? 1.0 : k.t.back() + k.p.back());
    k.p.push_back(k.u.back() - before(i, 1));
    k.r.push_back(before(i, 2));
  }
  return k;
}

TEST_F(CompileCommand, DelayedStaticInfluencesReadTheMeasuresOfTheirOwnSteps) {
  const int steps = 16;
  buildModel("kiln", {"kiln.mdl", "kiln.def"});
  if (HasFatalFailure()) return;
  ProgramRun names = printLists("kiln", {"u.dat", "m.dat", "n.dsp"}, {"dis"});
  ASSERT_TRUE(contains(names.out, "Displays:\n  kl.t ?\n  kl.p ?\n  kl.r ?\n")) << tail(names.out);
  const Kiln truth = kiln(steps + 5);
  writeFile("inp/u.dat", dataLines({truth.u}, 5));
  writeFile("obs/m.dat", dataLines({truth.t}, 5));
  writeFile("obs/zero.dat", dataLines({std::vector<double>(truth.t.size(), 0.0)}, 5));
  const struct {
    const char* name;
    const char* measures;
    const char* command;
  } cases[] = {{"simulation", "zero.dat", "simul"}, {"detection", "m.dat", "detect"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun r = runSteps("kiln", {"u.dat", c.measures, "k.dsp"}, c.command, steps);
    EXPECT_EQ(r.status, 0) << tail(r.out);
    expectNoDiagnosis(r.out);
    // Rows of kl.t, kl.p, kl.r.
    expectDisplayColumns("disp/k.dsp", steps, {truth.t, truth.p, truth.r});
  }
}

}  // namespace
