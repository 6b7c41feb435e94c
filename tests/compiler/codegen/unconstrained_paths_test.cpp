// A diagnosis search among instances whose nominal paths no measure pins
// down (tests/compiler/codegen/pumpline): three valves and three pumps
// that move on their inputs and on each other's modes, of which one pump
// jams. Walking back over the window, the search must not list every
// nominal path of the other instances: its explanations stay few, and the
// jam of the right pump is kept where it struck.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "application_runs.h"
#include "compile_fixture.h"
#include "detection_checks.h"
#include "output_text.h"
#include "run_program.h"

namespace {

constexpr int STEPS = 30;
constexpr int JAM = 10;

// The inputs u of the pumps and the valves, one a step (each instance's
// u takes the step's value), the pumps' fz at 0.
const double U[] = {2, 3, 3, 3, 1, 1.5, 2, 1, 2, 3, 2, 3, 0.5, 1, 0.5, 2,
                    1.5, 0.5, 0.5, 0.5, 0.5, 0.5, 2, 1.5, 0.5, 3, 1, 3, 3, 2, 0.5, 2};

// Columns P1.u P1.fz P2.u P2.fz A.u P3.u P3.fz B.u C.u, as the application
// lists its inputs.
std::string inputs() {
  std::ostringstream text;
  for (double u : U) text << u << " 0 " << u << " 0 " << u << " " << u << " 0 " << u << " " << u << "\n";
  return text.str();
}

// The measured wear of P1, P2, P3: 0 in the initial row, 2 while a pump
// works, 3 times that from the step after P1 jams.
std::string jammedAt(int jam) {
  std::ostringstream text;
  for (int k = 0; k <= STEPS; ++k) {
    const int w = k == 0 ? 0 : 2;
    text << (k > jam ? 3 * w : w) << " " << w << " " << w << "\n";
  }
  return text.str();
}

// The explanation counts of the run's diagnosis searches, in order.
std::vector<long> searchResults(const std::string& out) {
  std::vector<long> counts;
  const std::string mark = "res's size : ";
  for (std::string::size_type at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1))
    counts.push_back(std::strtol(out.c_str() + at + mark.size(), nullptr, 10));
  return counts;
}

// Before, the first search listed 719 explanations, 713 of them the jam at
// one step with other nominal histories of the valves and the other pumps,
// and the run ended at the bound of the explanations one diagnosis keeps.
TEST_F(CompileCommand, NominalPathsThatNoMeasurePinsDownAreNotListed) {
  buildModel("pumpline", {"line.mdl", "valve.def", "pump.def"});
  if (HasFatalFailure()) return;
  writeFile("inp/u.dat", inputs());
  writeFile("obs/y.dat", jammedAt(JAM));
  ProgramRun r = runSteps("line", {"u.dat", "y.dat", "det.dsp"}, "detect", STEPS);
  ASSERT_EQ(r.status, 0) << tail(r.out);
  const std::vector<long> counts = searchResults(r.out);
  ASSERT_FALSE(counts.empty()) << tail(r.out);
  // A search lists the jam and the loss of P1 at the steps they can take
  // and the paths of the instances its moves need, a few dozen at most.
  for (long n : counts) EXPECT_LE(n, 32) << "explanations of one search";
  expectOnlyKept(r.out, "Fail to P1.m=brk", JAM, KeptCheck::anyMissed());
  expectTrackedToTheEnd(r.out);
}

}  // namespace
