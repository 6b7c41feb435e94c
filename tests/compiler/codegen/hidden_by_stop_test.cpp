// A failure that its own component's stop hides: a small model compiled
// through tirva and run in detection on the measures of a plain simulator
// written here. A pump, stopped at 46 and started again by its commands,
// wears at 44: its flow and current deviate at 45 and 46, short of the
// alarm at threshold 3, are 0 while it is stopped, worn or not, and show
// the wear again once it starts. A signal lamp of the pump's switches with
// an input that changes at every step, so that every step of the run is a
// discrete step and the discrete window reaches back a few steps only.
// Started at 50, the rows that agree between the deviations are few, the
// steps the run keeps reach the wear, and it is kept (at 44, the only step
// the measures allow), with no missed measure, status 0 and the rows of
// the simulation. Started at 76, after a pause of 30, they do not: no
// single failure struck within them holds every measure (the pump cannot
// wear while stopped, and has no `unknown` to fall back on), the run says
// that the failure may lie before its first kept step and names
// `discrete_window`, keeps nothing that misses no measure, and ends with
// status 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "application_runs.h"
#include "compile_fixture.h"
#include "detection_text.h"
#include "explanation_sets.h"
#include "output_text.h"
#include "plant_files.h"
#include "run_program.h"

namespace fs = std::filesystem;
using namespace explanation_sets;

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

constexpr int WORN = 44, STOP = 46;

// A pump delivers 5 drawing 2 while on, 4 drawing 2.4 once worn, nothing
// while stopped, worn or not; `stop` and `start` move it between running
// and stopped, keeping its wear. It wears only while running, and has no
// `unknown` mode. Its lamp lights while its input s is high and goes dark
// while it is low.
Files pumpFiles() {
  return {{"pump.mdl", "uses pump, lamp;\n<pump> P1;\n<lamp> L1;\nL1(lamp, NULL, NULL);\nP1(pump, NULL, NULL, L1);\n"},
          {"lamp.def",
           "uses lamp;\nComponent \"lamp\"\n{\n}\nvardef\n{\n  ModeVar m(dark, lit);\n  variable s, b;\n"
           "  parameter off = 0, on = 1;\n  input s;\n  CondVar c(s < 0.5, s >= 0.5);\n}\nconstraints\n{\n"
           "  j1 : (m = \"dark\") off -S-> b;\n  j2 : (m = \"lit\") on -S-> b;\n}\ntransitions\n{\n"
           "  Idle (m = \"dark\") Next (m = \"dark\") 1.0;\n  Idle (m = \"lit\") Next (m = \"lit\") 1.0;\n"
           "  light : { Nominal (m = \"dark\") & (c = \"c1\") Next (m = \"lit\") 1.0; }\n"
           "  dim : { Nominal (m = \"lit\") & (c = \"c0\") Next (m = \"dark\") 1.0; }\n}\n"},
          {"pump.def",
           "uses pump, lamp;\nComponent \"pump\"\n{\n  cin: CommandVar cmd(none, stop, start);\n"
           "  others: lamp lp;\n}\nvardef\n{\n"
           "  ModeVar m(on, off, wornon, wornoff);\n  variable Q, I;\n"
           "  parameter q = 5, qw = 4, a = 2, aw = 2.4, zero = 0;\n  measure Q, I;\n  display Q, I;\n}\n"
           "constraints\n{\n  p1 : (m = \"on\") q -C-> Q;\n  p2 : (m = \"wornon\") qw -C-> Q;\n"
           "  p3 : (m = \"off\") | (m = \"wornoff\") zero -C-> Q;\n  p4 : (m = \"on\") a -C-> I;\n"
           "  p5 : (m = \"wornon\") aw -C-> I;\n  p6 : (m = \"off\") | (m = \"wornoff\") zero -C-> I;\n"
           "  init Q = 5, I = 2;\n}\ntransitions\n{\n"
           "  Idle (m = \"on\") & (cmd != \"stop\") Next (m = \"on\") 0.99;\n"
           "  Idle (m = \"off\") & (cmd != \"start\") Next (m = \"off\") 0.99;\n"
           "  Idle (m = \"wornon\") & (cmd != \"stop\") Next (m = \"wornon\") 1.0;\n"
           "  Idle (m = \"wornoff\") & (cmd != \"start\") Next (m = \"wornoff\") 1.0;\n"
           "  halt : { Nominal (m = \"on\") & (cmd = \"stop\") Next (m = \"off\") 0.99; }\n"
           "  run : { Nominal (m = \"off\") & (cmd = \"start\") Next (m = \"on\") 0.99; }\n"
           "  haltWorn : { Nominal (m = \"wornon\") & (cmd = \"stop\") Next (m = \"wornoff\") 0.99; }\n"
           "  runWorn : { Nominal (m = \"wornoff\") & (cmd = \"start\") Next (m = \"wornon\") 0.99; }\n"
           "  wear : { Fail (m = \"on\") Next (m = \"wornon\") 0.01; }\n}\n"}};
}

const Failure WEAR{"pump.m=wornon", 0.01};
const std::vector<Failure> FAILURES = {WEAR};

std::string scenario(int start) {
  return std::to_string(STOP) + " Command pump.cmd=stop\n" + std::to_string(start) + " Command pump.cmd=start\n";
}

// The pump over `steps` steps (and a few more: the application reads a
// line more than the steps it runs), stopped at STOP and started at
// `start`, worn at `step` when `f` is given: only while running, and at
// the stop's own step in the stop's place, the pump then running on worn.
// A mode set at step k shows from step k + 1.
Columns pump(const Failure* f, int step, int start, int steps) {
  enum { ON, OFF, WORNON, WORNOFF } m = ON;
  Series q, i;
  for (int k = 0; k <= steps + 5; ++k) {
    q.push_back(m == ON ? 5.0 : m == WORNON ? 4.0 : 0.0);
    i.push_back(m == ON ? 2.0 : m == WORNON ? 2.4 : 0.0);
    if (f != nullptr && k == step) {
      if (m != ON) return {};
      m = WORNON;
    } else if (k == STOP) {
      m = m == ON ? OFF : m == WORNON ? WORNOFF : m;
    } else if (k == start) {
      m = m == OFF ? ON : m == WORNOFF ? WORNON : m;
    }
  }
  return {{"pump.Q", q}, {"pump.I", i}};
}

Simulator pumpStartedAt(int start, int steps) {
  return [start, steps](const Failure* f, int step) { return pump(f, step, start, steps); };
}

class HiddenByStop : public CompileCommand {
 protected:
  // Builds `files` in the directory `dir`, which becomes the current one,
  // and gives the shape of a run of `steps` steps at threshold 3 from the
  // lists its application prints, none measured where the build failed.
  RunShape build(const std::string& dir, const Files& files, int steps) {
    fs::create_directories(dir);
    fs::current_path(dir);
    buildWrittenModel("pump", files);
    RunShape shape{{}, {}, steps, 3, 1.0, {}};
    if (HasFatalFailure()) return shape;
    // The lamp's input, high at every odd step.
    std::string inputs;
    for (int k = 0; k <= steps + 5; ++k) inputs += k % 2 == 1 ? "1\n" : "0\n";
    writeFile("inp/u.dat", inputs);
    const ProgramRun names = printLists("pump", {"u.dat", "m.dat", "d.dat"}, {"mea", "dis"});
    EXPECT_FALSE(contains(names.out, "independent parts")) << "the lamp is the pump's: one part";
    shape.measured = listed(names.out, "Measure:\n");
    shape.displayed = listed(names.out, "Displays:\n");
    EXPECT_FALSE(shape.measured.empty()) << tail(names.out);
    return shape;
  }

  // A detection on the measures of the pump started at `start`, worn at
  // WORN; its output.
  ProgramRun detect(const RunShape& shape, int start) {
    writeFile("obs/m.dat", measureLines(pump(&WEAR, WORN, start, shape.steps), shape));
    writeFile("inp/s.scn", scenario(start));
    return runSteps("pump", {"u.dat", "m.dat", "m.dat", "s.scn"}, "detect", shape.steps, shape.threshold);
  }
};

// The plain simulator is the model's: `simul` gives the rows of the
// nominal pump, and with the wear turned into a move that a command orders
// at its step, those of the pump worn there: before its stop, at the
// stop's own step (the wear taking the stop's place) and after its start.
TEST_F(HiddenByStop, PlainSimulatorGivesTheRowsOfSimulNominalAndWithTheWearForced) {
  const struct {
    const char* name;
    bool forced;
    int step, start;
  } cases[] = {{"nominal", false, 0, 50},
               {"worn before the stop", true, WORN, 50},
               {"worn before the stop, a long pause", true, WORN, 76},
               {"worn at the stop's step", true, STOP, 50},
               {"worn after the start", true, 53, 50}};
  constexpr int steps = 90;
  const fs::path home = fs::current_path();
  Files forced = pumpFiles();
  forced[2].second = forcedFailure(forced[2].second, "wear", "m", "on");
  int n = 0;
  for (const bool force : {false, true}) {
    const RunShape shape = build(force ? "forced" : "nominal", force ? forced : pumpFiles(), steps);
    for (const auto& c : cases) {
      if (c.forced != force || shape.measured.empty()) continue;
      SCOPED_TRACE(c.name);
      const Columns plant = pump(c.forced ? &WEAR : nullptr, c.step, c.start, steps);
      ASSERT_FALSE(plant.empty());
      writeFile("obs/m" + std::to_string(n) + ".dat", measureLines(plant, shape));
      writeFile("inp/s.scn", scenario(c.start) +
                                 (c.forced ? std::to_string(c.step) + " Command pump.frc=go\n" : std::string()));
      const std::string data = "m" + std::to_string(n++) + ".dat";
      const ProgramRun r = runSteps("pump", {"u.dat", data, data, "s.scn"}, "simul", steps);
      EXPECT_EQ(r.status, 0) << tail(r.out);
      std::vector<Series> columns;
      for (const std::string& d : shape.displayed) columns.push_back(plant.at(d));
      expectDisplayColumns("disp/" + data, steps, columns);
    }
    fs::current_path(home);
    if (HasFatalFailure()) return;
  }
}

// Started at 50: the deviations at 45 and 46 lie within the steps the run
// keeps, and the wear at 44 is kept.
TEST_F(HiddenByStop, AWearHiddenByAShortStopIsKeptAtItsStep) {
  constexpr int start = 50, steps = 70;
  const fs::path home = fs::current_path();
  const RunShape shape = build("short", pumpFiles(), steps);
  if (!shape.measured.empty()) {
    const Simulator sim = pumpStartedAt(start, steps);
    const Expectation e = expectationOf(sim, FAILURES, WEAR, WORN, shape);
    EXPECT_EQ(e.detection, 53);
    const ProgramRun r = detect(shape, start);
    EXPECT_EQ(r.status, 0) << tail(r.out);
    const double first = firstReplayedTime(r.out);
    EXPECT_LE(first, WORN) << "single failures replayed from time " << first << ": the kept steps miss the wear";
    expectExactlyTheHoldingFailures(r.out, "disp/m.dat", sim, FAILURES, WEAR, WORN, shape);
  }
  fs::current_path(home);
}

// Started at 76: the kept steps begin after the wear, no failure struck
// within them holds the measures, and the run ends with status 2 without
// placing the wear at a later step.
TEST_F(HiddenByStop, AWearHiddenByALongStopBeforeTheKeptStepsIsNotPlacedLater) {
  constexpr int start = 76, steps = 90;
  const fs::path home = fs::current_path();
  const RunShape shape = build("long", pumpFiles(), steps);
  if (!shape.measured.empty()) {
    const Simulator sim = pumpStartedAt(start, steps);
    // Whatever step after the wear the kept steps begin at, no wear struck
    // from there holds the measures.
    const int detection = expectationOf(sim, FAILURES, WEAR, WORN, shape).detection;
    EXPECT_EQ(detection, 79);
    for (int from = WORN + 1; from <= detection; ++from)
      EXPECT_TRUE(expectationOf(sim, FAILURES, WEAR, WORN, shape, from).explaining.empty())
          << "a wear struck from step " << from << " holds the measures";

    const ProgramRun r = detect(shape, start);
    EXPECT_EQ(r.status, 2) << tail(r.out);
    const double first = firstReplayedTime(r.out);
    EXPECT_GT(first, WORN) << "single failures replayed from time " << first;
    expectExactlyTheHoldingFailures(r.out, "disp/m.dat", sim, FAILURES, WEAR, WORN, shape);
    for (const std::string& k : keptExplanations(r.out)) EXPECT_FALSE(contains(k, "missed measures 0")) << k;
  }
  fs::current_path(home);
}

}  // namespace
