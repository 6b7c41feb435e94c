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

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "compile_fixture.h"
#include "detection_text.h"
#include "output_text.h"
#include "run_program.h"

namespace {

constexpr int DUMP = 10;  // the step the gate is told to dump

// The feed u, the gate's signal r and the load count n (which gathers the
// feed while it surges), by step.
struct Hopper {
  std::vector<double> u, r, n;
};

// A mode set in step k acts from step k + 1; the dump's mapping acts in
// its own step. The feed surges at 4, and at the dump when `surge` is set;
// the gate sticks at the dump when `stick` is set.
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
      if (!stick) h.n.back() = 0.0;
    } else if (gate == SHUT && high) {
      gate = OPEN;
    } else if (gate == OPEN && !high) {
      gate = SHUT;
    }
  }
  return h;
}

// A file of one or two values a line, a few more lines than a run reads.
std::string dataFile(const std::vector<double>& a, const std::vector<double>* b = nullptr) {
  std::ostringstream text;
  for (size_t k = 0; k < a.size() + 5; ++k) {
    const size_t i = std::min(k, a.size() - 1);
    text << a[i];
    if (b != nullptr) text << " " << (*b)[i];
    text << "\n";
  }
  return text.str();
}

// The display row of step k: hp.n, hp.r, each as its two bounds.
std::string row(const Hopper& h, int k) {
  const size_t i = static_cast<size_t>(k);
  std::ostringstream text;
  for (double v : {h.n[i], h.r[i]}) text << v << " " << v << " ";
  return text.str();
}

TEST_F(CompileCommand, AFailureOnlyTheCommandsMappingShowsIsFoundAtTheCommand) {
  const int steps = 20;
  buildModel("hopper", {"hopper.mdl", "hopper.def"});
  if (HasFatalFailure()) return;
  writeFile("inp/s.scn", std::to_string(DUMP) + " Command hp.cmd=dump\n");
  ProgramRun names = runMerged("bin/hopper_xe", {"u.dat", "m.dat", "n.dsp"}, "print mea\nprint dis\nquit\n");
  ASSERT_TRUE(contains(names.out, "Measure:\n  hp.n ?\n  hp.r ?\n")) << tail(names.out);
  ASSERT_TRUE(contains(names.out, "Displays:\n  hp.n ?\n  hp.r ?\n")) << tail(names.out);
  const struct {
    const char* name;
    bool surge, stick;
    const char* command;  // the run's command word,
    const char* options;  // and its words after the number of steps
  } cases[] = {{"simulation", true, false, "simul", ""},
               {"detection", true, false, "detect", " fault1 3"},
               {"stuck at the dump", false, true, "detect", " fault1 3"},
               {"stuck at the dump beside a surge", true, true, "detect", " fault1 3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Hopper truth = hopper(steps + 5, c.surge, c.stick);
    writeFile("inp/u.dat", dataFile(truth.u));
    writeFile("obs/m.dat", dataFile(truth.n, &truth.r));
    ProgramRun r = runMerged("bin/hopper_xe", {"u.dat", "m.dat", "m.dat", "s.scn"},
                             "init\n" + std::string(c.command) + " " + std::to_string(steps) + c.options + "\nquit\n");
    EXPECT_EQ(r.status, 0) << tail(r.out);
    EXPECT_FALSE(contains(r.out, "all trajs misbehave")) << tail(r.out);
    if (!c.stick) {
      EXPECT_FALSE(contains(r.out, "Diagnosis at continuous level")) << tail(r.out);
    } else {
      // The count left as it was shows in the dump's own row.
      EXPECT_EQ(detectionOf(r.out).detectedAt.rfind("-- time = " + std::to_string(DUMP) + " ", 0), 0u)
          << detectionOf(r.out).detectedAt;
      const std::vector<std::string> kept = keptExplanations(r.out);
      ASSERT_FALSE(kept.empty()) << tail(r.out);
      for (const std::string& k : kept) {
        EXPECT_TRUE(contains(k, "Fail to hp.m=stuck")) << k;
        EXPECT_TRUE(contains(k, " at time " + std::to_string(DUMP) + ",")) << k;
        EXPECT_TRUE(contains(k, "missed measures 0")) << k;
      }
    }
    const std::vector<std::string> display = lines(readFile("disp/m.dat"));
    ASSERT_EQ(display.size(), static_cast<size_t>(steps + 1));
    for (int k = 0; k <= steps; ++k) EXPECT_EQ(display[static_cast<size_t>(k)], row(truth, k)) << "step " << k;
  }
}

}  // namespace
