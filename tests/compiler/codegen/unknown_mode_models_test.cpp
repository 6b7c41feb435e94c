// Failures beside an `unknown` mode, under which every influence of the
// component is inactive and so no measure it reaches is predicted: small
// models compiled through tirva and run in detection on measures of a
// plain simulator written here. A failure into a mode with predictions
// that holds every measure is kept at the step where it struck (or the
// latest step the measures cannot tell from it) and `unknown` goes, also
// where the failure turns on an influence the nominal mode leaves
// inactive; where no other failure explains, `unknown` is kept, missing
// nothing, and the run goes on.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "application_runs.h"
#include "compile_fixture.h"
#include "detection_checks.h"
#include "detection_text.h"
#include "output_text.h"
#include "plant_files.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

constexpr int STEPS = 30;
constexpr int THRESHOLD = 3;
// A failure step past the run: the plant stays nominal.
constexpr int NEVER = STEPS + 1;

using Files = std::vector<std::pair<std::string, std::string>>;

// What a plant did: columns of values, one per displayed variable in the
// display file's order, and which of them are measured, in the measure
// file's order. The measures are written with every digit of the values:
// the tracking narrows its predictions to them, and a level that
// approaches its equilibrium would otherwise take on the rounding of the
// file and leave the rows of the simulation.
struct Plant {
  std::vector<std::vector<double>> displayed;
  std::vector<size_t> measured;

  std::string measures() const {
    std::ostringstream text;
    text.precision(17);
    for (size_t k = 0; k < displayed.front().size(); ++k) {
      for (size_t c : measured) text << displayed[c][k] << " ";
      text << "\n";
    }
    return text.str();
  }
  // The measured columns agree with other's at every step up to `last`.
  bool measuresAgree(const Plant& other, int last) const {
    for (size_t c : measured)
      for (int k = 0; k <= last; ++k)
        if (displayed[c][static_cast<size_t>(k)] != other.displayed[c][static_cast<size_t>(k)]) return false;
    return true;
  }
};

// The first line of text that holds part, for a failure's message.
std::string lineWith(const std::string& text, const std::string& part) {
  const std::string::size_type at = text.find(part);
  if (at == std::string::npos) return "";
  const std::string::size_type from = text.rfind('\n', at);
  const std::string::size_type begin = from == std::string::npos ? 0 : from + 1;
  return text.substr(begin, text.find('\n', at) - begin);
}

std::vector<double> series(const std::function<double(int)>& at) {
  std::vector<double> v;
  for (int k = 0; k <= STEPS; ++k) v.push_back(at(k));
  return v;
}

// The series that an integral influence builds: from `start`, each step
// adds what `rate` gives on the value of the step before (a mode taken at
// step s acts from step s + 1).
std::vector<double> integrated(double start, const std::function<double(int, double)>& rate) {
  std::vector<double> v{start};
  for (int k = 1; k <= STEPS; ++k) v.push_back(v.back() + rate(k, v.back()));
  return v;
}

// What a static influence of delay d passes on: its cause d steps before,
// the initial value before that.
std::vector<double> delayed(const std::vector<double>& cause, int d, double initial) {
  return series([&](int k) { return k >= d ? cause[static_cast<size_t>(k - d)] : initial; });
}

// A type's failures into `unknown`: one from each of the given modes.
std::string loseFrom(const std::string& var, const std::vector<std::string>& modes) {
  std::string text;
  for (size_t i = 0; i < modes.size(); ++i)
    text += "  lose" + std::to_string(i) + " : { Fail (" + var + " = \"" + modes[i] + "\") Next (" + var +
            " = \"unknown\") 0.001; }\n";
  return text;
}

// ---- The valve ------------------------------------------------------------------

// A closed valve has no influence on its flow q; leaking, it lets r
// through, and v follows q. `modes` orders its modes (the first is its
// initial one); without `leaks` its only failure is to `unknown`.
Files valve(const std::string& modes, bool leaks = true) {
  return {{"valve.mdl", "uses valve;\n<valve> V1;\nV1(vlv, NULL, NULL);\n"},
          {"valve.def",
           "uses valve;\nComponent \"valve\"\n{\n}\nvardef\n{\n  ModeVar m(" + modes +
               ");\n  variable q, v;\n  parameter r = 2;\n  measure v;\n  display q, v;\n}\n"
               "constraints\n{\n  i1 : (m = \"leaking\") r -C-> q;\n  i2 : q -S-> v : gain = 1, delay = 0;\n"
               "  init q = 0, v = 0;\n}\ntransitions\n{\n"
               "  Idle (m = \"closed\") Next (m = \"closed\") 0.99;\n"
               "  Idle (m = \"leaking\") Next (m = \"leaking\") 1.0;\n"
               "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n" +
               (leaks ? "  leak : { Fail (m = \"closed\") Next (m = \"leaking\") 0.01; }\n" : "") +
               loseFrom("m", {"closed"}) + "}\n"}};
}

// The valve leaking from step `leak`: q and v are r from the next step on.
Plant valvePlant(int leak) {
  const std::vector<double> q = series([&](int k) { return k > leak ? 2.0 : 0.0; });
  return Plant{{q, q}, {1}};
}

// ---- The fan --------------------------------------------------------------------

// A running fan blows 3 a step; stopped, it writes no value to its flow f, and
// d gathers the flow. It may stick on against the stop command.
Files fan(const std::string& modes) {
  return {{"fan.mdl", "uses fan;\n<fan> F1;\nF1(fan, NULL, NULL);\n"},
          {"fan.def",
           "uses fan;\nComponent \"fan\"\n{\n  cin: CommandVar cmd(none, stop);\n}\nvardef\n{\n  ModeVar m(" + modes +
               ");\n  variable f, d;\n  parameter blow = 3;\n  measure f, d;\n  display f, d;\n}\n"
               "constraints\n{\n  i1 : (m = \"on\") | (m = \"stuck_on\") blow -S-> f : gain = 1, delay = 0;\n"
               "  i2 : f -I-> d : gain = 1;\n  init d = 0;\n}\ntransitions\n{\n"
               "  Idle (m = \"on\") & (cmd != \"stop\") Next (m = \"on\") 0.99;\n"
               "  Idle (m = \"off\") Next (m = \"off\") 0.99;\n"
               "  Idle (m = \"stuck_on\") Next (m = \"stuck_on\") 1.0;\n"
               "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
               "  stop : { Nominal (m = \"on\") & (cmd = \"stop\") Next (m = \"off\") 0.99; }\n"
               "  stick : { Fail (m = \"on\") & (cmd = \"stop\") Next (m = \"stuck_on\") 0.01; }\n" +
               loseFrom("m", {"on", "off"}) + "}\n"}};
}

const char* const FAN_SCENARIO = "12 Command fan.cmd=stop\n";

// The fan told to stop at 12, stuck on from step `stuck` (a stuck fan
// blows as a running one does): it blows until 12, and after it only when
// it stuck by then.
Plant fanPlant(int stuck) {
  const std::vector<double> f = series([&](int k) { return k <= 12 || stuck <= 12 ? 3.0 : 0.0; });
  const std::vector<double> d = integrated(0.0, [&](int k, double) { return f[static_cast<size_t>(k - 1)]; });
  return Plant{{f, d}, {0, 1}};
}

// ---- The tank -------------------------------------------------------------------

// An inflow u fills the tank; leaking, it loses a sixteenth of its level
// a step, which keeps the level growing towards 16.
Files tank(const std::string& modes) {
  return {{"tank.mdl", "uses tank;\n<tank> K1;\nK1(tnk, NULL, NULL);\n"},
          {"tank.def",
           "uses tank;\nComponent \"tank\"\n{\n}\nvardef\n{\n  ModeVar m(" + modes +
               ");\n  variable h;\n  parameter u = 1;\n  measure h;\n  display h;\n}\n"
               "constraints\n{\n  i1 : u -I-> h : gain = 1;\n  i2 : (m = \"leaking\") h -I-> h : gain = -0.0625;\n"
               "  init h = 0;\n}\ntransitions\n{\n"
               "  Idle (m = \"normal\") Next (m = \"normal\") 0.99;\n"
               "  Idle (m = \"leaking\") Next (m = \"leaking\") 1.0;\n"
               "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
               "  leak : { Fail (m = \"normal\") Next (m = \"leaking\") 0.01; }\n" +
               loseFrom("m", {"normal"}) + "}\n"}};
}

Plant tankPlant(int leak) {
  return Plant{{integrated(0.0, [&](int k, double h) { return 1.0 - (k > leak ? 0.0625 * h : 0.0); })}, {0}};
}

// ---- The bath -------------------------------------------------------------------

// A heater of its own type warms a sealed bath by p a step; exposed, the
// bath loses a sixteenth of its temperature a step, which slows its
// warming towards 64. Both may fail to `unknown`.
Files bath(const std::string& modes) {
  return {{"bath.mdl", "uses bath, heater;\n<bath> B1;\n<heater> H1;\nH1(htr, NULL, NULL, B1);\n"
                       "B1(bth, NULL, NULL);\n"},
          {"bath.def",
           "uses bath, heater;\nComponent \"bath\"\n{\n}\nvardef\n{\n  ModeVar s(" + modes +
               ");\n  variable T;\n  measure T;\n  display T;\n}\n"
               "constraints\n{\n  i1 : (s = \"exposed\") T -I-> T : gain = -0.0625;\n  init T = 0;\n}\n"
               "transitions\n{\n"
               "  Idle (s = \"sealed\") Next (s = \"sealed\") 0.99;\n"
               "  Idle (s = \"exposed\") Next (s = \"exposed\") 1.0;\n"
               "  Idle (s = \"unknown\") Next (s = \"unknown\") 1.0;\n"
               "  expose : { Fail (s = \"sealed\") Next (s = \"exposed\") 0.01; }\n" +
               loseFrom("s", {"sealed"}) + "}\n"},
          {"heater.def",
           "uses bath, heater;\nComponent \"heater\"\n{\n  others: bath b;\n}\nvardef\n{\n"
           "  ModeVar m(on, unknown);\n  parameter p = 4;\n}\n"
           "constraints\n{\n  i1 : p -I-> b.T : gain = 1;\n}\ntransitions\n{\n"
           "  Idle (m = \"on\") Next (m = \"on\") 0.999;\n  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n" +
               loseFrom("m", {"on"}) + "}\n"}};
}

Plant bathPlant(int exposed) {
  return Plant{{integrated(0.0, [&](int k, double T) { return 4.0 - (k > exposed ? 0.0625 * T : 0.0); })}, {0}};
}

// ---- The duct -------------------------------------------------------------------

// An open duct lets half of its head through, nothing once jammed; the
// flow reaches the gauge g through two channels of 3 steps and a weir of
// 1. Without `jams` its only failure is to `unknown`.
Files duct(const std::string& modes, bool jams = true) {
  return {{"duct.mdl", "uses duct;\n<duct> D1;\nD1(dct, NULL, NULL);\n"},
          {"duct.def",
           "uses duct;\nComponent \"duct\"\n{\n}\nvardef\n{\n  ModeVar s(" + modes +
               ");\n  variable q, c1, c2, g;\n  parameter head = 8;\n  measure g;\n  display q, c1, c2, g;\n}\n"
               "constraints\n{\n  i1 : (s = \"open\") head -S-> q : gain = 0.5, delay = 0;\n"
               "  i2 : q -S-> c1 : gain = 1, delay = 3;\n  i3 : c1 -S-> c2 : gain = 1, delay = 3;\n"
               "  i4 : c2 -S-> g : gain = 1, delay = 1;\n  init q = 4, c1 = 4, c2 = 4, g = 4;\n}\n"
               "transitions\n{\n"
               "  Idle (s = \"open\") Next (s = \"open\") 0.99;\n"
               "  Idle (s = \"jammed\") Next (s = \"jammed\") 1.0;\n"
               "  Idle (s = \"unknown\") Next (s = \"unknown\") 1.0;\n" +
               (jams ? "  jam : { Fail (s = \"open\") Next (s = \"jammed\") 0.01; }\n" : "") +
               loseFrom("s", {"open"}) + "}\n"}};
}

Plant ductPlant(int jam) {
  const std::vector<double> q = series([&](int k) { return k > jam ? 0.0 : 4.0; });
  const std::vector<double> c1 = delayed(q, 3, 4.0), c2 = delayed(c1, 3, 4.0), g = delayed(c2, 1, 4.0);
  return Plant{{q, c1, c2, g}, {3}};
}

// ---- The runs -------------------------------------------------------------------

struct Case {
  const char* name;
  std::function<Files(const std::string&)> model;  // the model, its modes in the order given
  const char* modes;                               // its modes, the nominal one first
  const char* failedModes;                         // the same, the failure's mode first
  const char* scenario;                            // empty: none
  std::function<Plant(int)> plant;                 // the plant with its failure at a step
  int faultStep;
  const char* failure;  // the failure kept, as the explanation names it
};

const Case CASES[] = {
    {"a closed valve, which has no flow influence, leaks", [](const std::string& m) { return valve(m); },
     "closed, leaking, unknown", "leaking, closed, unknown", "", valvePlant, 10, "Fail to vlv.m=leaking"},
    {"a fan told to stop, which then writes no flow, sticks on", fan, "on, off, stuck_on, unknown",
     "stuck_on, on, off, unknown", FAN_SCENARIO, fanPlant, 12, "Fail to fan.m=stuck_on"},
    {"a tank's leak, inactive while normal, opens under its inflow", tank, "normal, leaking, unknown",
     "leaking, normal, unknown", "", tankPlant, 10, "Fail to tnk.m=leaking"},
    {"a heated bath, its loss inactive while sealed, is exposed", bath, "sealed, exposed, unknown",
     "exposed, sealed, unknown", "", bathPlant, 9, "Fail to bth.s=exposed"},
    {"a duct jams three delayed influences before its gauge", [](const std::string& m) { return duct(m); },
     "open, jammed, unknown", "jammed, open, unknown", "", ductPlant, 9, "Fail to dct.s=jammed"},
};

// The application's files for the plant: its measures (and scenario)
// written, the command line's words.
std::vector<std::string> writeRunFiles(const Plant& plant, const char* scenario) {
  writeFile("obs/m.dat", plant.measures());
  std::vector<std::string> args = {"m.dat", "m.dat"};
  if (*scenario != '\0') {
    writeFile("inp/s.scn", scenario);
    args.push_back("s.scn");
  }
  return args;
}

// The step of the detection: the measures first leave the nominal
// plant's at some step, and stay out for the alarm threshold's steps.
int detectionStep(const std::function<Plant(int)>& plant, int faultStep) {
  const Plant nominal = plant(NEVER), faulty = plant(faultStep);
  int first = 0;
  while (first <= STEPS && faulty.measuresAgree(nominal, first)) ++first;
  return first + THRESHOLD - 1;
}

using UnknownModeModels = CompileCommand;

// The plain simulators are the models': `simul` of each model writes the
// nominal plant's rows, and `simul` of the model started in its failure's
// mode writes, from step 1 on, the rows of the plant that failed at step 0
// (its mode acts from step 1).
TEST_F(UnknownModeModels, PlainSimulatorsGiveTheRowsOfSimulInTheNominalAndTheFailedModes) {
  int n = 0;
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.name);
    for (const bool failed : {false, true}) {
      SCOPED_TRACE(failed ? "started in the failure's mode" : "nominal");
      const std::string dir = "sim" + std::to_string(n++);
      fs::create_directories(dir);
      InDirectory in(dir);
      const Files files = c.model(failed ? c.failedModes : c.modes);
      const std::string app = fs::path(files.front().first).stem().string();
      buildWrittenModel(app, files);
      if (HasFatalFailure()) return;
      const Plant plant = c.plant(failed ? 0 : NEVER);
      ProgramRun r = runSteps(app, writeRunFiles(plant, c.scenario), "simul", STEPS);
      EXPECT_EQ(r.status, 0) << tail(r.out);
      expectDisplayColumns("disp/m.dat", STEPS, plant.displayed, failed ? 1 : 0);
    }
  }
}

// Detected where the simulator's measures stay out of the nominal ones for
// the alarm threshold's steps, the failure with predictions is kept, at
// its step or the latest step the measures up to the detection cannot
// tell from it, missing no measure; no `unknown` failure is kept; the run
// ends with status 0 on a behaving trajectory, and every display row from
// the placed step on is the simulation with the failure at that step.
TEST_F(UnknownModeModels, FailureWithPredictionsIsKeptAtItsStepAndUnknownGoes) {
  int n = 0;
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.name);
    const std::string dir = "run" + std::to_string(n++);
    fs::create_directories(dir);
    InDirectory in(dir);
    const Files files = c.model(c.modes);
    const std::string app = fs::path(files.front().first).stem().string();
    buildWrittenModel(app, files);
    if (HasFatalFailure()) return;
    const Plant truth = c.plant(c.faultStep);
    const int detection = detectionStep(c.plant, c.faultStep);
    std::set<int> steps = {c.faultStep};
    for (int s = c.faultStep + 1; s <= detection; ++s)
      if (c.plant(s).measuresAgree(truth, detection)) steps = {c.faultStep, s};
    ProgramRun r = runSteps(app, writeRunFiles(truth, c.scenario), "detect", STEPS, THRESHOLD);
    EXPECT_EQ(r.status, 0) << tail(r.out);
    expectDetectedAt(r.out, detection);
    expectTrackedToTheEnd(r.out);
    EXPECT_FALSE(contains(r.out, "No tracked trajectory behaves")) << lineWith(r.out, "No tracked trajectory");
    const std::vector<std::string> kept = keptExplanations(r.out);
    if (kept.empty()) {
      ADD_FAILURE() << "no explanation kept\n" << tail(r.out);
      continue;
    }
    const std::string wanted =
        "wanted at time " + std::to_string(c.faultStep) +
        (steps.size() > 1 ? " or " + std::to_string(*steps.rbegin()) + ", which the measures cannot tell from it" : "");
    for (const std::string& k : kept) {
      EXPECT_EQ(k.rfind(c.failure, 0), 0u) << k;
      EXPECT_FALSE(contains(k, "=unknown")) << k;
      EXPECT_TRUE(contains(k, "missed measures 0")) << k;
      const int at = numberAfter(k, " at time ");
      EXPECT_EQ(steps.count(at), 1u) << k << "\n" << wanted;
    }
    const int placed = static_cast<int>(keptExplanation(r.out).second);
    if (steps.count(placed) == 0) continue;
    expectDisplayColumns("disp/m.dat", STEPS, c.plant(placed).displayed, placed);
  }
}

// Where a type's only failure is to `unknown`, nothing else explains the
// measures: `unknown` is kept, placed where the measures still agree with
// the nominal plant, and misses nothing, since it predicts no measure
// after it; the run goes on without another misbehaviour and ends with
// status 0. The rows up to the placed step are the nominal plant's.
TEST_F(UnknownModeModels, UnknownAloneIsKeptMissingNothingAndTheRunGoesOn) {
  struct Alone {
    const char* name;
    Files files;
    std::function<Plant(int)> plant;
    int faultStep;
    const char* failure;
  };
  const Alone cases[] = {
      {"a valve that can only fail to unknown gives a flow", valve("closed, leaking, unknown", false), valvePlant, 10,
       "Fail to vlv.m=unknown"},
      {"a duct that can only fail to unknown stops its flow", duct("open, jammed, unknown", false), ductPlant, 9,
       "Fail to dct.s=unknown"},
  };
  int n = 0;
  for (const Alone& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = "alone" + std::to_string(n++);
    fs::create_directories(dir);
    InDirectory in(dir);
    const std::string app = fs::path(c.files.front().first).stem().string();
    buildWrittenModel(app, c.files);
    if (HasFatalFailure()) return;
    const Plant truth = c.plant(c.faultStep), nominal = c.plant(NEVER);
    int agreeing = 0;  // the last step up to which the measures are the nominal plant's
    while (agreeing < STEPS && truth.measuresAgree(nominal, agreeing + 1)) ++agreeing;
    ProgramRun r = runSteps(app, writeRunFiles(truth, ""), "detect", STEPS, THRESHOLD);
    EXPECT_EQ(r.status, 0) << tail(r.out);
    expectDetectedAt(r.out, detectionStep(c.plant, c.faultStep));
    expectTrackedToTheEnd(r.out);
    EXPECT_FALSE(contains(r.out, "No tracked trajectory behaves")) << lineWith(r.out, "No tracked trajectory");
    EXPECT_FALSE(contains(r.out, "no placement tried")) << lineWith(r.out, "no placement tried");
    const std::vector<std::string> kept = keptExplanations(r.out);
    if (kept.empty()) {
      ADD_FAILURE() << "no explanation kept\n" << tail(r.out);
      continue;
    }
    for (const std::string& k : kept) {
      EXPECT_EQ(k.rfind(c.failure, 0), 0u) << k;
      EXPECT_TRUE(contains(k, "missed measures 0")) << k;
      EXPECT_LE(numberAfter(k, " at time "), agreeing) << k;
    }
    const int placed = static_cast<int>(keptExplanation(r.out).second);
    expectDisplayRows("disp/m.dat", STEPS, [&](int k) {
      if (k > placed) return std::string();
      std::vector<double> row;
      for (const std::vector<double>& column : nominal.displayed) row.push_back(column[static_cast<size_t>(k)]);
      return pointRow(row);
    });
  }
}

}  // namespace
