// A failure whose explanations differ by nominal moves that no measure
// sees (tests/compiler/codegen/unseenmoves): unit C jams, its jam is
// detected at a push of its own, and its flap F, which no measure sees,
// may turn at every third step. A search that lists the jam with every
// history of F over the deviating steps holds several hundred
// explanations of one failure, and once ended at the bound of the
// explanations one diagnosis keeps (status 255). The run keeps the jam of
// C where it struck, without a line of that bound, and writes the rows of
// a plain simulation of the jammed plant.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "application_runs.h"
#include "compile_fixture.h"
#include "detection_checks.h"
#include "output_text.h"
#include "plant_files.h"
#include "run_program.h"

namespace {

constexpr int STEPS = 30;
constexpr int JAM = 9;    // the step in which C jams
constexpr int PUSH = 14;  // the step C is pushed, five steps after the jam

// Columns B.u C.u F.u, as the application lists its inputs: the units'
// condition changes at every step, the flap may turn at every third.
std::string inputs() {
  std::ostringstream text;
  for (int k = 0; k <= STEPS + 5; ++k) {
    const int u = k % 2 == 0 ? 2 : 1;
    text << u << " " << u << " " << (k % 3 == 0 ? 1 : 3) << "\n";
  }
  return text.str();
}

// The plant by step: the wear of B and C and the flap's x. A unit wears
// 1.5 a step in s0 or s1 and three times that once jammed; a mode set in
// step k acts from step k + 1; the initial row holds the wear's initial 0.
// A push moves only a unit that runs: C, jammed, stays so.
struct Plant {
  std::vector<double> b, c, x;
};

Plant plant(int steps, int jam) {
  Plant p;
  bool jammed = false;
  for (int k = 0; k <= steps; ++k) {
    const double rate = k == 0 ? 0.0 : 1.5;
    p.b.push_back(rate);
    p.c.push_back(jammed ? 3 * rate : rate);
    p.x.push_back(0.5);
    if (k == jam) jammed = true;
  }
  return p;
}

TEST_F(CompileCommand, AFailureAmongUnseenNominalMovesIsCountedOnceAndKeptWhereItStruck) {
  buildModel("unseenmoves", {"units.mdl", "flap.def", "unit.def"});
  if (HasFatalFailure()) return;
  const Plant truth = plant(STEPS + 5, JAM);
  writeFile("inp/u.dat", inputs());
  writeFile("obs/y.dat", dataLines({truth.b, truth.c}));
  writeFile("inp/s.scn", std::to_string(PUSH) + " Command C.kick=push\n");
  ProgramRun names = printLists("units", {"u.dat", "y.dat", "n.dsp"}, {"inp", "mea", "dis"});
  ASSERT_EQ(listed(names.out, "Inputs:\n"), (std::vector<std::string>{"B.u", "C.u", "F.u"})) << tail(names.out);
  ASSERT_EQ(listed(names.out, "Measure:\n"), (std::vector<std::string>{"B.wear", "C.wear"})) << tail(names.out);
  ASSERT_EQ(listed(names.out, "Displays:\n"), (std::vector<std::string>{"B.wear", "C.wear", "F.x"}))
      << tail(names.out);

  ProgramRun r = runSteps("units", {"u.dat", "y.dat", "det.dsp", "s.scn"}, "detect", STEPS, 5);
  ASSERT_EQ(r.status, 0) << tail(r.out);
  EXPECT_FALSE(contains(r.out, "explanations that one diagnosis can keep")) << tail(r.out);
  EXPECT_FALSE(contains(r.out, "all trajs misbehave")) << tail(r.out);
  // Detected at the push, five deviating steps after the jam.
  expectDetectedAt(r.out, PUSH);
  expectOnlyKept(r.out, "Fail to C.H=brk", JAM, KeptCheck::failureAnywhere());
  // Every row, before the jam and after it, is the plant's.
  expectDisplayColumns("disp/det.dsp", STEPS, {truth.b, truth.c, truth.x});
}

}  // namespace
