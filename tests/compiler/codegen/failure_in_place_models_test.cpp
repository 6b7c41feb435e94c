// A failure against a command that shows only steps later, where events
// fill the time steps: a tap on a pump's line sticks open against its
// close, which nothing shows until the pump starts, while a signal lamp
// switching at every step fills the discrete window. The model is compiled
// through tirva and run in detection on the measures of a plain simulator
// written here: the steps kept reach back before the close, the tap is
// kept stuck open at the close's step with no missed measure (the leak of
// the closed tap, a second move of the tap in that time step, is no
// trajectory of the model), every display row is the simulation's, and
// the run ends with status 0. Where the lamp switches right up to the
// detection, the steps kept no longer reach the close: no placement within
// them explains the measures, and the run says that the failure may lie
// before them and ends with status 2, whether or not a late leak misses
// fewer measures than nothing; 255 stays for measures that no transition
// of the model explains (no failure against a command given before).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "application_runs.h"
#include "compile_fixture.h"
#include "explanation_sets.h"
#include "detection_checks.h"
#include "output_text.h"
#include "plant_files.h"
#include "run_program.h"

namespace {

using explanation_sets::firstReplayedTime;

constexpr int CLOSE = 10;

// The lamp's input s and its sign b, the pump's power pw, the tap's flow q
// and volume v, by step.
struct Plant {
  std::vector<double> s, b, pw, q, v;
};

// The tap closed at CLOSE (stuck open there when `stuck`; never closed
// without `closes`), the pump started at `start`, the lamp's input
// flipping at every step up to `signal` and holding after; the open tap
// lets `flow` through. A mode set at step k acts from step k + 1; a
// mapping acts in its own step k, whose row holds the static values of
// every mode set there (the lamp's new sign).
Plant plant(int steps, bool stuck, int start, int signal, bool closes = true, double flow = 3.0) {
  bool on = false, lit = false;
  enum { OPEN, CLOSED, STUCK } tap = OPEN;
  Plant p;
  for (int k = 0; k <= steps; ++k) {
    const size_t i = static_cast<size_t>(k);
    p.s.push_back(std::min(k, signal) % 2);
    p.b.push_back(lit ? 1.0 : 0.0);
    p.pw.push_back(on ? 1.0 : 0.0);
    p.q.push_back(on && tap != CLOSED ? flow : 0.0);
    p.v.push_back(k == 0 ? 0.0 : p.v[i - 1] + p.q[i - 1]);
    lit = p.s[i] >= 0.5;
    if (k == CLOSE && closes) {
      tap = stuck ? STUCK : CLOSED;
      if (!stuck) {
        p.q[i] = 0.0;
        p.b[i] = lit ? 1.0 : 0.0;
      }
    }
    if (k == start) on = true;
  }
  return p;
}

TEST_F(CompileCommand, AFailureBeyondTheOwnStepsReachIsFoundInPlaceOfItsComponentsTransition) {
  const int steps = 25;
  buildModel("tapline", {"tapline.mdl", "pump.def", "tap.def", "lamp.def"});
  if (HasFatalFailure()) return;
  ProgramRun names = printLists("tapline", {"i.dat", "m.dat", "n.dsp"}, {"inp", "mea", "dis"});
  ASSERT_TRUE(contains(names.out, "Inputs:\n  lp.s ?\n")) << tail(names.out);
  ASSERT_TRUE(contains(names.out, "Measure:\n  pm.pw ?\n  tp.v ?\n")) << tail(names.out);
  ASSERT_TRUE(contains(names.out, "Displays:\n  lp.b ?\n  pm.pw ?\n  tp.q ?\n  tp.v ?\n")) << tail(names.out);
  const struct {
    const char* name;
    bool stuck;
    int start, signal, threshold;
    int detection;  // the step the misbehaviour is declared at
  } cases[] = {{"closes", false, 13, 15, 3, -1},
               {"stuck, the pump started three steps later", true, 13, 15, 3, 17},
               {"stuck, the pump started two steps later", true, 12, 15, 3, 16},
               {"stuck, at alarm threshold 4", true, 13, 16, 4, 18}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Plant truth = plant(steps + 5, c.stuck, c.start, c.signal);
    writeFile("inp/s.scn",
              std::to_string(CLOSE) + " Command tp.cmd=close\n" + std::to_string(c.start) + " Command pm.cmd=start\n");
    writeFile("inp/i.dat", dataLines({truth.s}));
    writeFile("obs/m.dat", dataLines({truth.pw, truth.v}));
    ProgramRun r = runSteps("tapline", {"i.dat", "m.dat", "m.dat", "s.scn"}, "detect", steps, c.threshold);
    ASSERT_EQ(r.status, 0) << tail(r.out);
    expectTrackedToTheEnd(r.out);
    if (!c.stuck) {
      expectNoDiagnosis(r.out);
    } else {
      expectDetectedAt(r.out, c.detection);
      // The steps kept reach back before the close, where the stuck tap
      // takes its place; the leak of the closed tap, a second move of the
      // tap in that time step, is no trajectory of the model.
      EXPECT_LT(firstReplayedTime(r.out), CLOSE + 1) << tail(r.out);
      expectOnlyKept(r.out, "Fail to tp.m=stuck_open", CLOSE);
    }
    expectDisplayColumns("disp/m.dat", steps, {truth.b, truth.pw, truth.q, truth.v});
  }
}

}  // namespace

namespace {

const std::string BEYOND =
    "[placeFailures] --> no explanation holds every measure of the kept steps: the failure may lie before time ";

// The tap's definition without its leak: nothing but the stuck tap explains
// a flow after the close.
std::string tapWithoutLeak() {
  std::string kept;
  for (const std::string& line : lines(readFile(std::string(MODELS_DIR) + "/tapline/tap.def"))) {
    if (contains(line, "ModeVar m(")) {
      kept += "  ModeVar m(open, closed, stuck_open);\n";
      continue;
    }
    if (!contains(line, "leaking") && !contains(line, "leak :")) kept += line + "\n";
  }
  return kept;
}

}  // namespace

TEST_F(CompileCommand, AFailureBeforeTheKeptStepsIsSaidToLieBeyondThem) {
  const int steps = 25, detection = 17;
  buildModel("tapline", {"tapline.mdl", "pump.def", "tap.def", "lamp.def"});
  if (HasFatalFailure()) return;
  const struct {
    const char* name;
    bool leak;  // the model has the tap's leak
    bool stuck, closes;
    int signal;
    double flow;
    int status;
  } cases[] = {{"a late leak misses fewer measures than nothing", true, true, true, steps, 3.0, 2},
               {"no leak in the model", false, true, true, steps, 3.0, 2},
               {"no leak in the model, the close within the steps kept", false, true, true, 15, 3.0, 0},
               {"a flow that no mode gives, no close given", false, false, false, steps, 5.0, 255}};
  bool leakModel = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (leakModel && !c.leak) {
      writeFile("tap.def", tapWithoutLeak());
      ProgramRun compiled = tirvaOn(tirvadir_, {"tapline.mdl"}, "compile\nquit\n");
      ASSERT_EQ(compiled.status, 0) << tail(compiled.out) << compiled.err;
      buildFromScript("tapline.build");
      if (HasFatalFailure()) return;
      leakModel = false;
    }
    Plant truth = plant(steps + 5, c.stuck, 13, c.signal, c.closes, c.flow);
    writeFile("inp/s.scn", (c.closes ? std::to_string(CLOSE) + " Command tp.cmd=close\n" : std::string()) +
                               "13 Command pm.cmd=start\n");
    writeFile("inp/i.dat", dataLines({truth.s}));
    writeFile("obs/m.dat", dataLines({truth.pw, truth.v}));
    ProgramRun r = runSteps("tapline", {"i.dat", "m.dat", "m.dat", "s.scn"}, "detect", steps);
    EXPECT_EQ(r.status, c.status) << tail(r.out);
    expectDetectedAt(r.out, detection);
    EXPECT_EQ(contains(r.out, BEYOND), c.status == 2) << tail(r.out);
    EXPECT_EQ(contains(r.out, "[Error]: Can't find any diagnose for this fault.\n"), c.status == 255) << tail(r.out);
    if (c.status == 0) {
      expectOnlyKept(r.out, "Fail to tp.m=stuck_open", CLOSE, KeptCheck::ofRank(1));
    }
    if (c.status == 2) {
      // The run goes on to its end, and says since when nothing behaves.
      EXPECT_TRUE(contains(r.out, "No tracked trajectory behaves since time ")) << tail(r.out);
      EXPECT_EQ(lines(readFile("disp/m.dat")).size(), static_cast<size_t>(steps + 1));
    }
  }
}
