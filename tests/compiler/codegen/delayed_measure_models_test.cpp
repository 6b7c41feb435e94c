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
#include <sstream>
#include <string>
#include <vector>

#include "compile_fixture.h"
#include "output_text.h"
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

std::string column(const std::vector<double>& v) {
  std::ostringstream text;
  for (size_t i = 0; i < v.size() + 5; ++i) text << v[std::min(i, v.size() - 1)] << "\n";
  return text.str();
}

// The display row of step i: kl.t, kl.p, kl.r, each as its two bounds.
std::string row(const Kiln& k, int i) {
  const size_t s = static_cast<size_t>(i);
  std::ostringstream text;
  for (double v : {k.t[s], k.p[s], k.r[s]}) text << v << " " << v << " ";
  return text.str();
}

TEST_F(CompileCommand, DelayedStaticInfluencesReadTheMeasuresOfTheirOwnSteps) {
  const int steps = 16;
  buildModel("kiln", {"kiln.mdl", "kiln.def"});
  if (HasFatalFailure()) return;
  ProgramRun names = runMerged("bin/kiln_xe", {"u.dat", "m.dat", "n.dsp"}, "print dis\nquit\n");
  ASSERT_TRUE(contains(names.out, "Displays:\n  kl.t ?\n  kl.p ?\n  kl.r ?\n")) << tail(names.out);
  const Kiln truth = kiln(steps + 5);
  writeFile("inp/u.dat", column(truth.u));
  writeFile("obs/m.dat", column(truth.t));
  writeFile("obs/zero.dat", column(std::vector<double>(truth.t.size(), 0.0)));
  const struct {
    const char* name;
    const char* measures;
    const char* command;
  } cases[] = {{"simulation", "zero.dat", "simul"}, {"detection", "m.dat", "detect"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string options = std::string(c.command) == "detect" ? " fault1 3" : "";
    ProgramRun r = runMerged("bin/kiln_xe", {"u.dat", c.measures, "k.dsp"},
                             "init\n" + std::string(c.command) + " " + std::to_string(steps) + options + "\nquit\n");
    EXPECT_EQ(r.status, 0) << tail(r.out);
    EXPECT_FALSE(contains(r.out, "Diagnosis at continuous level")) << tail(r.out);
    const std::vector<std::string> display = lines(readFile("disp/k.dsp"));
    ASSERT_EQ(display.size(), static_cast<size_t>(steps + 1));
    for (int i = 0; i <= steps; ++i) EXPECT_EQ(display[static_cast<size_t>(i)], row(truth, i)) << "step " << i;
  }
}

}  // namespace
