// Explanations whose detection meets a command or a half time step: small
// models compiled through tirva and run in detection on the measures of a
// plain simulator written here. A lamp switched on at 3 and off at 9 dims
// at 6; at threshold 3 the detection falls on the off command's step,
// where a dimmed lamp may obey or stay dimmed (or, in a second model, must
// obey): the dimming is kept at 6, the rows follow the lamp as it went on,
// whichever way it went. A pump worn at 20 (step 40 at a time step of 0.5)
// seen through a second-order gauge, beside a weaker failure of the pump
// and failures to `unknown` of both: the wear is kept at 20 at thresholds
// 2 and 3. Each time every failure whose simulation gives the plant's
// measures up to the detection is kept (the true one at its step), with no
// missed measure, no `unknown` kept, status 0 and the rows of the most
// probable explanation that holds.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "application_runs.h"
#include "compile_fixture.h"
#include "explanation_sets.h"
#include "output_text.h"
#include "plant_files.h"
#include "run_program.h"

namespace fs = std::filesystem;
using namespace explanation_sets;

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// ---- The lamp -------------------------------------------------------------

constexpr int LAMP_STEPS = 20, LAMP_ON = 3, LAMP_OFF = 9, LAMP_DIMS = 6;

// A lamp gives 5 on, 2.5 once dimmed, nothing off; commanded on and off.
// Dimmed, it obeys the off command, and unless `mustObey` it may also stay
// dimmed under it. It may fail to `unknown`, where it gives no value.
Files lamp(bool mustObey) {
  return {{"lamp.mdl", "uses lamp;\n<lamp> L1;\nL1(lmp, NULL, NULL);\n"},
          {"lamp.def", std::string("uses lamp;\nComponent \"lamp\"\n{\n  cin: CommandVar cmd(none, on, off);\n}\n") +
                           "vardef\n{\n  ModeVar m(off, on, dim, unknown);\n  variable L;\n"
                           "  parameter full = 5, half = 2.5, zero = 0;\n  measure L;\n  display L;\n}\n"
                           "constraints\n{\n  i1 : (m = \"on\") full -C-> L;\n  i2 : (m = \"dim\") half -C-> L;\n"
                           "  i3 : (m = \"off\") zero -C-> L;\n  init L = 0;\n}\ntransitions\n{\n"
                           "  Idle (m = \"off\") & (cmd != \"on\") Next (m = \"off\") 0.99;\n"
                           "  Idle (m = \"on\") & (cmd != \"off\") Next (m = \"on\") 0.99;\n" +
                           (mustObey ? "  Idle (m = \"dim\") & (cmd != \"off\") Next (m = \"dim\") 1.0;\n"
                                     : "  Idle (m = \"dim\") Next (m = \"dim\") 1.0;\n") +
                           "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
                           "  switchOn : { Nominal (m = \"off\") & (cmd = \"on\") Next (m = \"on\") 0.99; }\n"
                           "  switchOff : { Nominal (m = \"on\") & (cmd = \"off\") Next (m = \"off\") 0.99; }\n"
                           "  dimOff : { Nominal (m = \"dim\") & (cmd = \"off\") Next (m = \"off\") 0.99; }\n"
                           "  dims : { Fail (m = \"on\") Next (m = \"dim\") 0.01; }\n"
                           "  lose : { Fail (m = \"on\") Next (m = \"unknown\") 0.001; }\n}\n"}};
}

const char* const LAMP_SCENARIO = "3 Command lmp.cmd=on\n9 Command lmp.cmd=off\n";

// The lamp's light reads the mode its step began with; a dimmed lamp
// obeys the off command when `obeys`, else stays dimmed.
Columns lampRun(const Failure* f, int step, bool obeys) {
  enum { OFF, ON, DIM } m = OFF;
  Series light;
  for (int k = 0; k <= LAMP_STEPS + 5; ++k) {
    light.push_back(m == ON ? 5.0 : m == DIM ? 2.5 : 0.0);
    const bool failing = f != nullptr && k == step;
    if (failing) {
      if (m != ON) return {};
      m = DIM;
    } else if (k == LAMP_ON && m == OFF) {
      m = ON;
    } else if (k == LAMP_OFF && (m == ON || (m == DIM && obeys))) {
      m = OFF;
    }
  }
  return {{"lmp.L", light}};
}

// ---- The pump and its gauge -----------------------------------------------

constexpr double PUMP_TS = 0.5;
constexpr int PUMP_STEPS = 80, PUMP_WORN = 40;
constexpr double XI = 0.5, W = 1.5;

// A pump delivers 3, 2 once worn, 2.4 once weak; a gauge reads its flow
// through a second-order response. Both may fail to `unknown`.
Files pumpAndGauge() {
  const std::string u = "uses pump, gauge;\n";
  return {{"pump.mdl", u + "<pump> P1;\n<gauge> G1;\nP1(pmp, NULL, NULL);\nG1(gg, NULL, NULL, P1);\n"},
          {"pump.def", u + "Component \"pump\"\n{\n}\nvardef\n{\n  ModeVar m(ok, worn, weak, unknown);\n"
                           "  variable f;\n  parameter q = 3, qw = 2, qk = 2.4;\n  display f;\n}\nconstraints\n{\n"
                           "  i1 : (m = \"ok\") q -C-> f;\n  i2 : (m = \"worn\") qw -C-> f;\n"
                           "  i3 : (m = \"weak\") qk -C-> f;\n  init f = 3;\n}\ntransitions\n{\n"
                           "  Idle (m = \"ok\") Next (m = \"ok\") 0.99;\n  Idle (m = \"worn\") Next (m = \"worn\") 1.0;\n"
                           "  Idle (m = \"weak\") Next (m = \"weak\") 1.0;\n"
                           "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
                           "  wear : { Fail (m = \"ok\") Next (m = \"worn\") 0.02; }\n"
                           "  weaken : { Fail (m = \"ok\") Next (m = \"weak\") 0.005; }\n"
                           "  lose : { Fail (m = \"ok\") Next (m = \"unknown\") 0.001; }\n}\n"},
          {"gauge.def", u + "Component \"gauge\"\n{\n  others: pump p;\n}\nvardef\n{\n  ModeVar m(ok, unknown);\n"
                            "  variable s;\n  measure s;\n  display s;\n}\nconstraints\n{\n"
                            "  g1 : (m = \"ok\") p.f -D2-> s : xi = " + timeText(XI) + ", w = " + timeText(W) +
                            ";\n  init s = 3;\n}\ntransitions\n{\n"
                            "  Idle (m = \"ok\") Next (m = \"ok\") 0.999;\n"
                            "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
                            "  lose : { Fail (m = \"ok\") Next (m = \"unknown\") 0.001; }\n}\n"}};
}

const std::vector<Failure> PUMP_FAILURES = {{"pmp.m=worn", 0.02}, {"pmp.m=weak", 0.005}};

// The flow reads the mode its step began with. The underdamped gauge
// steps s(k) = a1 s(k-1) + a2 s(k-2) + b1 f(k-1) + b2 f(k-2), with
// N = -xi w ts, q = sqrt(1 - xi^2), c and s the cosine and sine of q w ts,
// a1 = 2 e^N c, a2 = -e^2N, b1 = 1 - e^N (xi/q s + c),
// b2 = e^2N + (xi/q s - c) e^N; values before step 0 are the initial ones.
Columns pumpRun(const Failure* f, int step) {
  const double n = -XI * W * PUMP_TS, q = std::sqrt(1 - XI * XI), th = q * W * PUMP_TS;
  const double e = std::exp(n), r = XI / q * std::sin(th);
  const double a1 = 2 * e * std::cos(th), a2 = -std::exp(2 * n);
  const double b1 = 1 - e * (r + std::cos(th)), b2 = std::exp(2 * n) + (r - std::cos(th)) * e;
  double rate = 3.0;
  Series fl, s;
  auto at = [](const Series& x, int k) { return k < 0 ? 3.0 : x[static_cast<size_t>(k)]; };
  for (int k = 0; k <= PUMP_STEPS + 5; ++k) {
    fl.push_back(rate);
    s.push_back(k == 0 ? 3.0
                       : a1 * at(s, k - 1) + a2 * at(s, k - 2) + b1 * at(fl, k - 1) + b2 * at(fl, k - 2));
    if (f != nullptr && k == step) {
      if (rate != 3.0) return {};
      rate = f->target == "pmp.m=worn" ? 2.0 : 2.4;
    }
  }
  return {{"pmp.f", fl}, {"gg.s", s}};
}

// ---- The runs -------------------------------------------------------------

class DetectionStepExplanations : public CompileCommand {
 protected:
  // The model files written and compiled at time step ts in the directory
  // `dir`, which becomes the current one; the run's shape from the lists
  // its application prints, none measured where the build failed.
  RunShape build(const std::string& dir, const Files& files, double ts, int steps, int threshold) {
    for (const char* d : {"tmp", "bin", "C", "runtime", "fig", "inp", "obs", "disp"})
      fs::create_directories(fs::path(dir) / d);
    fs::current_path(dir);
    RunShape shape{{}, {}, steps, threshold, ts, {}};
    for (const auto& f : files) writeFile(f.first, f.second);
    const std::string app = fs::path(files.front().first).stem().string();
    const ProgramRun r = tirvaOn(tirvadir_, {files.front().first}, "compile " + timeText(ts) + "\nquit\n");
    if (r.out.find("Application \"" + app + "\" compiled.\n") == std::string::npos) {
      ADD_FAILURE() << tail(r.out) << r.err;
      return shape;
    }
    buildFromScript(app + ".build");
    if (HasFatalFailure()) return shape;
    const ProgramRun names = printLists(app, {"m.dat", "d.dat"}, {"mea", "dis"});
    shape.measured = listed(names.out, "Measure:\n");
    shape.displayed = listed(names.out, "Displays:\n");
    EXPECT_FALSE(shape.measured.empty()) << tail(names.out);
    return shape;
  }

  // A detection of the shape's steps on the truth's measures, checked
  // against every failure of the model.
  void detectAndCheck(const std::string& app, const Simulator& sim, const std::vector<Failure>& failures,
                      const Failure& truth, int truthStep, const RunShape& shape, const std::string& scenario) {
    const Expectation e = expectationOf(sim, failures, truth, truthStep, shape);
    writeFile("obs/m.dat", measureLines(sim(&truth, truthStep), shape));
    std::vector<std::string> args = {"m.dat", "m.dat"};
    if (!scenario.empty()) {
      writeFile("inp/s.scn", scenario);
      args.push_back("s.scn");
    }
    ProgramRun r = runSteps(app, args, "detect", static_cast<int>(std::lround(shape.steps * shape.ts)),
                            shape.threshold);
    EXPECT_EQ(r.status, 0) << tail(r.out);
    expectEveryExplanationKept(r.out, "disp/m.dat", sim, e, truth, truthStep, shape);
  }
};

// The plain simulators are the models': `simul` with the true failure
// turned into a move that a command orders at its step gives the rows of
// the plant that failed there.
TEST_F(DetectionStepExplanations, PlainSimulatorsGiveTheRowsOfSimulWithTheFailureForced) {
  const Failure dims{"lmp.m=dim", 0.01};
  struct Forced {
    const char* name;
    Files files;
    std::string forcedFile, label, from, scenario;
    Simulator sim;
    Failure failure;
    int step;
    double ts;
    int steps;
  };
  const std::vector<Forced> cases = {
      {"a lamp that must obey dims", lamp(true), "lamp.def", "dims", "on", LAMP_SCENARIO,
       [](const Failure* f, int s) { return lampRun(f, s, true); }, dims, LAMP_DIMS, 1.0, LAMP_STEPS},
      {"the pump wears", pumpAndGauge(), "pump.def", "wear", "ok", "", pumpRun, PUMP_FAILURES[0], PUMP_WORN, PUMP_TS,
       PUMP_STEPS},
      {"the pump weakens", pumpAndGauge(), "pump.def", "weaken", "ok", "", pumpRun, PUMP_FAILURES[1], PUMP_WORN,
       PUMP_TS, PUMP_STEPS}};
  int n = 0;
  for (const Forced& c : cases) {
    SCOPED_TRACE(c.name);
    Files files = c.files;
    for (auto& f : files)
      if (f.first == c.forcedFile) f.second = forcedFailure(f.second, c.label, "m", c.from);
    const fs::path home = fs::current_path();
    const RunShape shape = build("sim" + std::to_string(n++), files, c.ts, c.steps, 3);
    if (!shape.measured.empty()) {
      const Columns plant = c.sim(&c.failure, c.step);
      const std::string instance = c.failure.target.substr(0, c.failure.target.find('.'));
      writeFile("obs/m.dat", measureLines(plant, shape));
      writeFile("inp/s.scn", c.scenario + timeText(c.step * c.ts) + " Command " + instance + ".frc=go\n");
      const std::string app = fs::path(files.front().first).stem().string();
      ProgramRun r = runSteps(app, {"m.dat", "m.dat", "s.scn"}, "simul", static_cast<int>(std::lround(c.steps * c.ts)));
      EXPECT_EQ(r.status, 0) << tail(r.out);
      std::vector<Series> columns;
      for (const std::string& d : shape.displayed) columns.push_back(plant.at(d));
      expectDisplayColumns("disp/m.dat", c.steps, columns);
    }
    fs::current_path(home);
    if (HasFatalFailure()) return;
  }
}

// The lamp dims at 6; at threshold 3 the misbehaviour is declared at 9,
// the step of the off command, which the dimmed lamp obeys or not.
TEST_F(DetectionStepExplanations, ALampDimmedBeforeItsOffCommandIsKeptWhicheverWayItWent) {
  const Failure dims{"lmp.m=dim", 0.01};
  const struct {
    const char* name;
    bool mustObey, obeys;
  } cases[] = {{"a dimmed lamp may stay dimmed, and obeys", false, true},
               {"a dimmed lamp may stay dimmed, and stays", false, false},
               {"a dimmed lamp must obey", true, true}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path home = fs::current_path();
    const RunShape shape = build("lamp" + std::to_string(n++), lamp(c.mustObey), 1.0, LAMP_STEPS, 3);
    if (!shape.measured.empty()) {
      const bool obeys = c.obeys;
      const Simulator sim = [obeys](const Failure* f, int s) { return lampRun(f, s, obeys); };
      detectAndCheck("lamp", sim, {dims}, dims, LAMP_DIMS, shape, LAMP_SCENARIO);
    }
    fs::current_path(home);
    if (HasFatalFailure()) return;
  }
}

// The pump worn at step 40 (time 20) at a time step of 0.5.
TEST_F(DetectionStepExplanations, APumpWornAtAHalfTimeStepIsKeptAtItsStepBehindASecondOrderGauge) {
  int n = 0;
  for (const int threshold : {2, 3}) {
    SCOPED_TRACE("threshold " + std::to_string(threshold));
    const fs::path home = fs::current_path();
    const RunShape shape = build("pump" + std::to_string(n++), pumpAndGauge(), PUMP_TS, PUMP_STEPS, threshold);
    if (!shape.measured.empty()) detectAndCheck("pump", pumpRun, PUMP_FAILURES, PUMP_FAILURES[0], PUMP_WORN, shape, "");
    fs::current_path(home);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
