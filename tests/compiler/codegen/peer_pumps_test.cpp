// A pump that breaks among components no measure sees, compiled with a
// discrete window of 12 states (tests/compiler/codegen/peers): pumps A and
// B each start only once the other runs, each with a dependent value tied
// to its relay, and the relays close on their own while their inputs are
// low. A breaks at step 10 and its leak shows it. Walking back over the
// window, the diagnosis search asserts moves of A and B; the reasoner may
// keep a pump's dependent value by moving a relay or the other pump as
// well, and followed, each such completion was explained by every path
// those components could take, until the search held more than its 1024
// trajectories (status 255). The run keeps the breakdown of A where it
// struck and writes the rows of a plain simulation of the broken plant.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "compile_fixture.h"
#include "detection_text.h"
#include "output_text.h"
#include "run_program.h"

namespace {

constexpr int STEPS = 30;
constexpr int BREAK = 10;  // the step in which A breaks

// The inputs u of every instance, one value a line: low at the start, so
// that the relays close, then crossing both conditions' limits often.
const std::vector<double> U = {0.5, 1, 2,   1.5, 0.5, 2, 0.5, 2, 2, 1,   1.5, 2, 2, 3,   3, 2,   2, 3,
                               1.5, 2, 1,   1.5, 3,   2, 3,   2, 3, 0.5, 0.5, 0.5, 1, 2, 2, 2, 2, 2};

// Columns A.u A.fz B.u B.fz RA.u RB.u, as the application lists its
// inputs; fz stays 0: the detection is not told of the breakdown.
std::string inputs() {
  std::ostringstream text;
  for (double u : U) text << u << " 0 " << u << " 0 " << u << " " << u << "\n";
  return text.str();
}

// The plant by step: each pump wears 1 a step; A, broken at step `at`,
// leaks 1 a step from the next one on; the relays' x is 2 throughout.
struct Plant {
  std::vector<double> wear, leakA;
};

Plant plant(int steps, int at) {
  Plant p;
  for (int k = 0; k <= steps; ++k) {
    p.wear.push_back(k == 0 ? 0.0 : 1.0);
    p.leakA.push_back(k > at ? k - at : 0.0);
  }
  return p;
}

TEST_F(CompileCommand, APumpBrokenAmongUnseenPeersIsFoundOverALongWindow) {
  tirvadir_ = installationWithOptions(readFile(tirvadir_ + "/.qorconf") + "discrete_window 12\n");
  buildModel("peers", {"peers.mdl", "pump.def", "relay.def"});
  if (HasFatalFailure()) return;
  ProgramRun names = runMerged("bin/peers_xe", {"u.dat", "y.dat", "n.dsp"}, "print inp\nprint mea\nprint dis\nquit\n");
  ASSERT_EQ(listed(names.out, "Inputs:\n"), (std::vector<std::string>{"A.u", "A.fz", "B.u", "B.fz", "RA.u", "RB.u"}))
      << tail(names.out);
  ASSERT_EQ(listed(names.out, "Measure:\n"), (std::vector<std::string>{"A.wear", "A.leak", "B.wear", "B.leak"}))
      << tail(names.out);
  ASSERT_EQ(listed(names.out, "Displays:\n"),
            (std::vector<std::string>{"A.wear", "A.leak", "B.wear", "B.leak", "RA.x", "RB.x"}))
      << tail(names.out);

  const Plant truth = plant(STEPS + 5, BREAK);
  std::ostringstream measures;
  for (size_t k = 0; k < truth.wear.size(); ++k)
    measures << truth.wear[k] << " " << truth.leakA[k] << " " << truth.wear[k] << " 0\n";
  writeFile("inp/u.dat", inputs());
  writeFile("obs/y.dat", measures.str());
  ProgramRun r = runMerged("bin/peers_xe", {"u.dat", "y.dat", "det.dsp"},
                           "init\ndetect " + std::to_string(STEPS) + " fault1 3\nquit\n");
  ASSERT_EQ(r.status, 0) << tail(r.out);
  EXPECT_FALSE(contains(r.out, "trajectories it can keep")) << tail(r.out);
  EXPECT_FALSE(contains(r.out, "all trajs misbehave")) << tail(r.out);
  const std::vector<std::string> kept = keptExplanations(r.out);
  ASSERT_FALSE(kept.empty()) << tail(r.out);
  for (const std::string& k : kept)
    EXPECT_EQ(k, "Fail to A.m=brk at time " + std::to_string(BREAK) + ", rank 1, missed measures 0");
  // Every row, before the breakdown and after it, is the plant's.
  const std::vector<std::string> rows = lines(readFile("disp/det.dsp"));
  ASSERT_EQ(rows.size(), static_cast<size_t>(STEPS + 1));
  for (int k = 0; k <= STEPS; ++k) {
    const size_t i = static_cast<size_t>(k);
    EXPECT_EQ(rows[i], pointRow({truth.wear[i], truth.leakA[i], truth.wear[i], 0.0, 2.0, 2.0})) << "step " << k;
  }
}

}  // namespace
