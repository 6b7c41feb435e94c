// A pump that breaks while every pump is pushed by its command at the
// detection's step (tests/compiler/codegen/pushedpeers, a discrete window
// of 12 states). A failure may have taken the place of each push; pumps C
// to F follow each other's modes, and nothing of theirs reaches the wear
// of A, the one measure that deviates, so their pushes are not searched.
// Searched, the push of F alone was explained by every path the pumps
// could take over the window, until the search held more than its 1024
// trajectories (status 255). The run keeps the breakdown of A where it
// struck, with no missed measure, and writes the rows of a plain
// simulation of the broken plant.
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
const std::vector<std::string> PUMPS = {"A", "B", "C", "D", "E", "F"};

// The input u of every pump, one value a step, crossing the limit of the
// condition `done` often, so that the pumps' States are kept at nearly
// every step.
const std::vector<double> U = {1.5, 1,   1,   1.5, 2,   1,   0.5, 1,   0.5, 1,   0.5, 0.5, 2,   1,   1.5,
                               1.5, 0.5, 1,   1,   0.5, 0.5, 1.5, 1.5, 1.5, 1,   0.5, 0.5, 0.5, 1.5, 1,
                               0.5, 2,   0.5, 2,   0.5, 1,   0.5, 0.5, 0.5, 1};

// The wear of each pump at each step: 1 a step, whatever its mode, and 3
// for A from the step after its breakdown (the wear reads the mode a step
// late); no wear is computed for the initial line.
std::vector<std::vector<double>> wearRows(int steps, int at) {
  std::vector<std::vector<double>> rows;
  for (int k = 0; k <= steps; ++k) {
    std::vector<double> row;
    for (size_t i = 0; i < PUMPS.size(); ++i) row.push_back(k == 0 ? 0.0 : (i == 0 && k > at ? 3.0 : 1.0));
    rows.push_back(row);
  }
  return rows;
}

TEST_F(CompileCommand, APumpBrokenWhilePumpsThatDoNotReachItArePushedIsFound) {
  tirvadir_ = installationWithOptions(readFile(tirvadir_ + "/.qorconf") + "discrete_window 12\n");
  buildModel("pushedpeers", {"pumps.mdl", "pump.def"});
  if (HasFatalFailure()) return;
  ProgramRun names = runMerged("bin/pumps_xe", {"u.dat", "y.dat", "n.dsp"}, "print inp\nprint mea\nquit\n");
  ASSERT_EQ(listed(names.out, "Inputs:\n"), (std::vector<std::string>{"A.u", "B.u", "C.u", "D.u", "E.u", "F.u"}))
      << tail(names.out);
  ASSERT_EQ(listed(names.out, "Measure:\n"),
            (std::vector<std::string>{"A.wear", "B.wear", "C.wear", "D.wear", "E.wear", "F.wear"}))
      << tail(names.out);

  std::ostringstream inputs, measures, scenario;
  for (double u : U) {
    for (size_t i = 0; i < PUMPS.size(); ++i) inputs << u << " ";
    inputs << "\n";
  }
  const std::vector<std::vector<double>> truth = wearRows(STEPS + 5, BREAK);
  for (const std::vector<double>& row : truth) {
    for (double w : row) measures << w << " ";
    measures << "\n";
  }
  // Every pump pushed every 4 steps; with the alarm's threshold of 3 the
  // detection falls at step 13, on a push.
  for (int k = 1; k <= STEPS; k += 4)
    for (const std::string& p : PUMPS) scenario << k << " Command " << p << ".kick=push\n";
  writeFile("inp/u.dat", inputs.str());
  writeFile("obs/y.dat", measures.str());
  writeFile("inp/s.scn", scenario.str());
  ProgramRun r = runMerged("bin/pumps_xe", {"u.dat", "y.dat", "det.dsp", "s.scn"},
                           "init\ndetect " + std::to_string(STEPS) + " fault1 3\nquit\n");
  ASSERT_EQ(r.status, 0) << tail(r.out);
  EXPECT_FALSE(contains(r.out, "trajectories it can keep")) << tail(r.out);
  const std::vector<std::string> kept = keptExplanations(r.out);
  ASSERT_FALSE(kept.empty()) << tail(r.out);
  // A's failure, the steps after it in which A stays broken, at its step.
  const std::string at = " at time " + std::to_string(BREAK) + ", rank 1, missed measures 0";
  for (const std::string& k : kept) {
    ASSERT_GE(k.size(), at.size()) << k;
    EXPECT_EQ(k.substr(k.size() - at.size()), at) << k;
    std::vector<std::string> moves;
    std::istringstream list(k.substr(0, k.size() - at.size()));
    for (std::string move; std::getline(list, move, ',');) moves.push_back(move.substr(move[0] == ' ' ? 1 : 0));
    ASSERT_FALSE(moves.empty()) << k;
    EXPECT_EQ(moves.front(), "Fail to A.m=brk") << k;
    for (size_t i = 1; i < moves.size(); ++i) EXPECT_EQ(moves[i], "Nominal to A.m=brk") << k;
  }
  // Every row, before the breakdown and after it, is the plant's.
  const std::vector<std::string> rows = lines(readFile("disp/det.dsp"));
  ASSERT_EQ(rows.size(), static_cast<size_t>(STEPS + 1));
  for (int k = 0; k <= STEPS; ++k) EXPECT_EQ(rows[k], pointRow(truth[k])) << "step " << k;
}

}  // namespace
