// A diagnosis search among instances whose nominal moves are guarded by
// conditions on their inputs (tests/compiler/codegen/rollers): three
// rollers, each forced to brk by a Nominal transition once its trip input
// reaches 0.5, and three feeders whose speeds guard the rollers' moves and
// the rollers' theirs. One roller jams while every trip input stays at 0.
// The search may not take a move that only a trip the inputs exclude
// allows: before, its searches took hundreds of such moves, forcing the
// rollers to brk at the steps of the window (in the random models, where
// more of them met, the search ended at its bound).
#include <gtest/gtest.h>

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
const std::string BROKEN = "r3";

// Each instance's u at each step (the line of the initial row first): it
// crosses a band of the rollers' or the feeders' conditions at nearly
// every step.
const double U[] = {1, 2, 0.5, 3, 1.5, 1, 2, 3, 0.5, 1.5, 2, 1, 3, 0.5, 2, 1.5,
                    1, 3, 2, 0.5, 1.5, 3, 1, 2, 0.5, 3, 1.5, 2, 1, 0.5, 2, 3};

// The transitions the run's diagnosis searches chose, as the trace shows
// them, whose guard needs a trip: only a trip input of 0.5 or more allows
// them, and the inputs hold every trip at 0.
long tripsChosen(const std::string& out) {
  long n = 0;
  const std::string mark = "--> transition chosen : \n";
  for (std::string::size_type at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1)) {
    const std::string line = out.substr(at + mark.size(), out.find('\n', at + mark.size()) - at - mark.size());
    if (line.find(".trip=trip1") != std::string::npos) ++n;
  }
  return n;
}

bool endsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Every u column takes the step's value, every trip input z 0.
std::string inputs(const std::vector<std::string>& names) {
  std::ostringstream text;
  for (double u : U) {
    for (const std::string& n : names) text << (endsWith(n, ".z") ? 0.0 : u) << " ";
    text << "\n";
  }
  return text.str();
}

// The plant, simulated plainly: no roller or feeder ever changes speed
// (each speeds up only once another runs fast), so a roller's x is 0 and
// its wear p1 = 1; a feeder's flow is p1 = 2, twice that while its u of
// the step before is 1.5 or more; the jammed roller's leak grows by p1 = 1
// a step from the step after its jam.
std::string measures(const std::vector<std::string>& names) {
  std::ostringstream text;
  for (int k = 0; k <= STEPS; ++k) {
    for (const std::string& n : names) {
      double v = 0.0;
      if (endsWith(n, ".wear")) v = 1.0;
      if (endsWith(n, ".flow")) v = U[k > 0 ? k - 1 : 0] >= 1.5 ? 4.0 : 2.0;
      if (n == BROKEN + ".leak" && k > JAM) v = k - JAM;
      text << v << " ";
    }
    text << "\n";
  }
  return text.str();
}

TEST_F(CompileCommand, NominalMovesThatTheInputsExcludeAreNotTaken) {
  buildModel("rollers", {"line.mdl", "roller.def", "feeder.def"});
  if (HasFatalFailure()) return;
  writeFile("inp/u.dat", inputs(std::vector<std::string>()));
  writeFile("obs/y.dat", "");
  ProgramRun names = printLists("line", {"u.dat", "y.dat", "names.dsp"}, {"inp", "mea"});
  const std::vector<std::string> in = listed(names.out, "Inputs:\n"), mes = listed(names.out, "Measure:\n");
  ASSERT_EQ(in.size(), 9u) << tail(names.out);
  ASSERT_EQ(mes.size(), 12u) << tail(names.out);
  writeFile("inp/u.dat", inputs(in));
  writeFile("obs/y.dat", measures(mes));
  ProgramRun r = runSteps("line", {"u.dat", "y.dat", "det.dsp"}, "detect", STEPS);
  ASSERT_EQ(r.status, 0) << tail(r.out);
  EXPECT_EQ(tripsChosen(r.out), 0) << "moves that only a trip allows were taken";
  expectOnlyKept(r.out, "Fail to " + BROKEN + ".m=brk", JAM, KeptCheck::anyMissed());
  expectTrackedToTheEnd(r.out);
}

}  // namespace
