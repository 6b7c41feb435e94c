// A failure in the time step of another component's event, on a load cell
// under a pump compiled through tirva (with a discrete window of two
// states, so that the placement's trajectory starts at that event) and
// run on the data of a plain simulator written here. The pump pauses at
// the step the cell cracks; right after, its wake transition, which maps
// its meter, could be taken. That transition is the pump's, not the
// cell's: the crack replaces nothing, and its replay keeps the pump's flow
// of that step as the run computed it (running), so the crack is kept at
// its own step alone, missing no measure, with the simulation's rows.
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

constexpr int PAUSE = 10;  // the step the pump's demand drops

// The pump's demand v, flow q and meter z, the cell's reading s, by step.
struct Plant {
  std::vector<double> v, q, z, s;
};

// A mode set in step k acts from step k + 1. The cell cracks at `crack`
// (never for a negative one).
Plant plant(int steps, int crack) {
  bool running = true, sound = true;
  Plant p;
  for (int k = 0; k <= steps; ++k) {
    p.v.push_back(k == PAUSE ? 0.5 : 2.0);
    p.q.push_back(1.5 * p.v[static_cast<size_t>(std::max(k - 2, 0))] + (running ? 1.5 * p.v.back() : 0.0));
    p.z.push_back(k == 0 ? 0.0 : p.z.back() + p.q[static_cast<size_t>(k - 1)]);
    p.s.push_back(sound ? 1.0 : 3.0);
    // The discrete half of step k.
    if (p.v.back() < 1.0) {
      if (!running) p.z.back() = 1.0;
      running = !running;
    }
    if (k == crack) sound = false;
  }
  return p;
}

// A file of the values of each series a line, a few more lines than a
// run reads.
std::string dataFile(const std::vector<const std::vector<double>*>& series) {
  std::ostringstream text;
  const size_t n = series.front()->size();
  for (size_t k = 0; k < n + 5; ++k) {
    for (const std::vector<double>* s : series) text << (*s)[std::min(k, n - 1)] << " ";
    text << "\n";
  }
  return text.str();
}

// The display row of step k: cl.s, cl.e (the pump's flow), pm.q, pm.z,
// each as its two bounds.
std::string row(const Plant& p, int k) {
  const size_t i = static_cast<size_t>(k);
  std::ostringstream text;
  for (double v : {p.s[i], p.q[i], p.q[i], p.z[i]}) text << v << " " << v << " ";
  return text.str();
}

TEST_F(CompileCommand, AFailureBesideAnotherComponentsEventReplaysThatStepAsTheRunMadeIt) {
  const int steps = 20;
  tirvadir_ = installationWithOptions(readFile(tirvadir_ + "/.qorconf") + "discrete_window 2\n");
  buildModel("cellpump", {"cellpump.mdl", "pump.def", "cell.def"});
  if (HasFatalFailure()) return;
  ProgramRun names = runMerged("bin/cellpump_xe", {"u.dat", "m.dat", "n.dsp"}, "print mea\nprint dis\nquit\n");
  ASSERT_TRUE(contains(names.out, "Measure:\n  cl.s ?\n  pm.q ?\n  pm.z ?\n")) << tail(names.out);
  ASSERT_TRUE(contains(names.out, "Displays:\n  cl.s ?\n  cl.e ?\n  pm.q ?\n  pm.z ?\n")) << tail(names.out);
  const struct {
    const char* name;
    int crack;
    const char* command;
  } cases[] = {{"simulation", -1, "simul"}, {"detection", -1, "detect"}, {"cracked at the pause", PAUSE, "detect"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Plant truth = plant(steps + 5, c.crack);
    writeFile("inp/u.dat", dataFile({&truth.v}));
    writeFile("obs/m.dat", dataFile({&truth.s, &truth.q, &truth.z}));
    const std::string options = std::string(c.command) == "detect" ? " fault1 3" : "";
    ProgramRun r = runMerged("bin/cellpump_xe", {"u.dat", "m.dat", "m.dat"},
                             "init\n" + std::string(c.command) + " " + std::to_string(steps) + options + "\nquit\n");
    EXPECT_EQ(r.status, 0) << tail(r.out);
    EXPECT_FALSE(contains(r.out, "all trajs misbehave")) << tail(r.out);
    if (c.crack < 0) {
      EXPECT_FALSE(contains(r.out, "Diagnosis at continuous level")) << tail(r.out);
    } else {
      const std::vector<std::string> kept = keptExplanations(r.out);
      ASSERT_FALSE(kept.empty()) << tail(r.out);
      for (const std::string& k : kept) {
        EXPECT_EQ(k.rfind("Fail to cl.m=cracked", 0), 0u) << k;
        EXPECT_TRUE(contains(k, " at time " + std::to_string(PAUSE) + ",")) << k;
        EXPECT_TRUE(contains(k, "missed measures 0")) << k;
      }
    }
    const std::vector<std::string> display = lines(readFile("disp/m.dat"));
    ASSERT_EQ(display.size(), static_cast<size_t>(steps + 1));
    for (int k = 0; k <= steps; ++k) EXPECT_EQ(display[static_cast<size_t>(k)], row(truth, k)) << "step " << k;
  }
}

}  // namespace
