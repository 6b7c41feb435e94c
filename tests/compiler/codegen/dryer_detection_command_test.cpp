// A dryer whose coil weakens while switched on, detected at the step of
// its fan's stop command: a small model compiled through tirva and run in
// detection on the measures of a plain simulator written here. The coil,
// on from 43 to 52, heats the duct air that reaches the chamber two steps
// late; while the fan runs the chamber follows that air, and a
// second-order sensor follows the chamber. Only the fan's current and the
// sensor are measured. The coil weakens at 48; at threshold 3 the
// misbehaviour is declared at 55, where the fan is told to stop, a move
// that changes no measure up to there. Every single failure into a mode
// with predictions that holds the measures of the steps the run kept is
// kept (the weakening at 48 among them), with no miss and status 0; the
// same data without the stop keep the same weakening.
#include <gtest/gtest.h>

#include <cmath>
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

constexpr int STEPS = 60, COIL_ON = 43, COIL_OFF = 52, WEAKENS = 48, FAN_STOP = 55;
// The application reads a line past the steps it runs.
constexpr int SIMULATED = STEPS + 1;
constexpr double XI = 0.6, W = 1.2;

const char* const USES = "uses coil, fan, chamber, sensor;\n";

// The coil gives 8 on (or stuck on against its off command), 3 once
// weakened, nothing off; a weakened coil obeys the off command.
const std::string COIL_DEF = std::string(USES) +
    "Component \"coil\"\n{\n  cin: CommandVar cmd(none, on, off);\n}\nvardef\n{\n"
    "  ModeVar m(off, on, weak, stuck_on, unknown);\n  variable q;\n  parameter P = 8, Pw = 3, zero = 0;\n"
    "  display q;\n}\nconstraints\n{\n  i1 : (m = \"on\") | (m = \"stuck_on\") P -S-> q : gain = 1, delay = 0;\n"
    "  i2 : (m = \"weak\") Pw -S-> q : gain = 1, delay = 0;\n  i3 : (m = \"off\") zero -S-> q : gain = 1, delay = 0;\n"
    "  init q = 0;\n}\ntransitions\n{\n"
    "  Idle (m = \"off\") & (cmd != \"on\") Next (m = \"off\") 0.99;\n"
    "  Idle (m = \"on\") & (cmd != \"off\") Next (m = \"on\") 0.99;\n"
    "  Idle (m = \"weak\") & (cmd != \"off\") Next (m = \"weak\") 1.0;\n"
    "  Idle (m = \"stuck_on\") Next (m = \"stuck_on\") 1.0;\n"
    "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
    "  switchOn : { Nominal (m = \"off\") & (cmd = \"on\") Next (m = \"on\") 0.99; }\n"
    "  switchOff : { Nominal (m = \"on\") & (cmd = \"off\") Next (m = \"off\") 0.99; }\n"
    "  weakOff : { Nominal (m = \"weak\") & (cmd = \"off\") Next (m = \"off\") 0.99; }\n"
    "  weaken : { Fail (m = \"on\") Next (m = \"weak\") 0.02; }\n"
    "  stick : { Fail (m = \"on\") & (cmd = \"off\") Next (m = \"stuck_on\") 0.01; }\n"
    "  lose : { Fail (m = \"on\") Next (m = \"unknown\") 0.001; }\n}\n";

// The fan draws 2 running, 6 seized, nothing stopped.
const std::string FAN_DEF = std::string(USES) +
    "Component \"fan\"\n{\n  cin: CommandVar cmd(none, stop);\n}\nvardef\n{\n"
    "  ModeVar m(running, stopped, seized, unknown);\n  variable amps;\n  parameter run = 2, high = 6, zero = 0;\n"
    "  measure amps;\n  display amps;\n}\nconstraints\n{\n"
    "  f1 : (m = \"running\") run -S-> amps : gain = 1, delay = 0;\n"
    "  f2 : (m = \"seized\") high -S-> amps : gain = 1, delay = 0;\n"
    "  f3 : (m = \"stopped\") zero -S-> amps : gain = 1, delay = 0;\n  init amps = 2;\n}\ntransitions\n{\n"
    "  Idle (m = \"running\") & (cmd != \"stop\") Next (m = \"running\") 0.99;\n"
    "  Idle (m = \"stopped\") Next (m = \"stopped\") 1.0;\n  Idle (m = \"seized\") Next (m = \"seized\") 1.0;\n"
    "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
    "  halt : { Nominal (m = \"running\") & (cmd = \"stop\") Next (m = \"stopped\") 0.99; }\n"
    "  seize : { Fail (m = \"running\") Next (m = \"seized\") 0.005; }\n"
    "  lose : { Fail (m = \"running\") Next (m = \"unknown\") 0.001; }\n}\n";

// The duct air d is 20 plus the coil's heat two steps back; while the fan
// runs, the chamber's T closes half its gap to d a step; it loses a
// twentieth of its gap to the ambient 20, a fifth once leaky.
const std::string CHAMBER_DEF = std::string(USES) +
    "Component \"chamber\"\n{\n  others: coil cl, fan fn;\n}\nvardef\n{\n"
    "  ModeVar m(sealed, leaky, unknown);\n  variable d, T;\n  parameter base = 20, amb = 20;\n"
    "  display d, T;\n}\nconstraints\n{\n  c1 : base -S-> d : gain = 1, delay = 0;\n"
    "  c2 : cl.q -S-> d : gain = 1, delay = 2;\n"
    "  c3 : (fn.m = \"running\") d -I-> T : gain = 0.5, delay = 0;\n"
    "  c4 : (fn.m = \"running\") T -I-> T : gain = -0.5, delay = 0;\n"
    "  c5 : (m = \"sealed\") amb -I-> T : gain = 0.05, delay = 0;\n"
    "  c6 : (m = \"sealed\") T -I-> T : gain = -0.05, delay = 0;\n"
    "  c7 : (m = \"leaky\") amb -I-> T : gain = 0.2, delay = 0;\n"
    "  c8 : (m = \"leaky\") T -I-> T : gain = -0.2, delay = 0;\n  init d = 20, T = 20;\n}\ntransitions\n{\n"
    "  Idle (m = \"sealed\") Next (m = \"sealed\") 0.99;\n  Idle (m = \"leaky\") Next (m = \"leaky\") 1.0;\n"
    "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
    "  leak : { Fail (m = \"sealed\") Next (m = \"leaky\") 0.002; }\n"
    "  lose : { Fail (m = \"sealed\") Next (m = \"unknown\") 0.001; }\n}\n";

// The sensor's element x follows the chamber through a second-order
// response; it reads s = x, 2 more once offset.
const std::string SENSOR_DEF = std::string(USES) +
    "Component \"sensor\"\n{\n  others: chamber ch;\n}\nvardef\n{\n"
    "  ModeVar m(ok, offset, unknown);\n  variable x, s;\n  parameter bias = 2;\n  measure s;\n  display x, s;\n}\n"
    "constraints\n{\n  s1 : (m = \"ok\") | (m = \"offset\") ch.T -D2-> x : xi = " + timeText(XI) +
    ", w = " + timeText(W) + ";\n"
    "  s2 : (m = \"ok\") | (m = \"offset\") x -S-> s : gain = 1, delay = 0;\n"
    "  s3 : (m = \"offset\") bias -S-> s : gain = 1, delay = 0;\n  init x = 20, s = 20;\n}\ntransitions\n{\n"
    "  Idle (m = \"ok\") Next (m = \"ok\") 0.999;\n  Idle (m = \"offset\") Next (m = \"offset\") 1.0;\n"
    "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
    "  drift : { Fail (m = \"ok\") Next (m = \"offset\") 0.002; }\n"
    "  lose : { Fail (m = \"ok\") Next (m = \"unknown\") 0.001; }\n}\n";

Files dryer() {
  return {{"dryer.mdl", std::string(USES) + "<coil> C1;\n<fan> F1;\n<chamber> H1;\n<sensor> S1;\n"
                                            "C1(coil, NULL, NULL);\nF1(fan, NULL, NULL);\n"
                                            "H1(chamber, NULL, NULL, C1, F1);\nS1(sensor, NULL, NULL, H1);\n"},
          {"coil.def", COIL_DEF},
          {"fan.def", FAN_DEF},
          {"chamber.def", CHAMBER_DEF},
          {"sensor.def", SENSOR_DEF}};
}

std::string scenario(bool stop) {
  return std::to_string(COIL_ON) + " Command coil.cmd=on\n" + std::to_string(COIL_OFF) + " Command coil.cmd=off\n" +
         (stop ? std::to_string(FAN_STOP) + " Command fan.cmd=stop\n" : "");
}

// Every Fail transition into a mode with predictions, and how a simulation
// forces it: its type's file, label and the mode it leaves.
struct DryerFailure {
  Failure failure;
  std::string file, label, from;
};

const std::vector<DryerFailure> FAILURES = {{{"coil.m=weak", 0.02}, "coil.def", "weaken", "on"},
                                            {{"coil.m=stuck_on", 0.01}, "coil.def", "stick", "on"},
                                            {{"fan.m=seized", 0.005}, "fan.def", "seize", "running"},
                                            {{"chamber.m=leaky", 0.002}, "chamber.def", "leak", "sealed"},
                                            {{"sensor.m=offset", 0.002}, "sensor.def", "drift", "ok"}};

std::vector<Failure> failures() {
  std::vector<Failure> all;
  for (const DryerFailure& f : FAILURES) all.push_back(f.failure);
  return all;
}

// The dryer with `f` struck at `step`, the fan stopped at FAN_STOP when
// `stop`. A mode set at step k acts from step k + 1: the static values
// read the modes their step began with, the integrals add their causes of
// the step before under those modes. The duct air reads the coil's heat
// two steps back (0 before step 0). The sensor's element steps
// x(k) = a1 x(k-1) + a2 x(k-2) + b1 T(k-1) + b2 T(k-2), with N = -xi w,
// r = sqrt(1 - xi^2), c and n the cosine and sine of r w, a1 = 2 e^N c,
// a2 = -e^2N, b1 = 1 - e^N (xi/r n + c), b2 = e^2N + (xi/r n - c) e^N;
// values before step 0 are the initial ones.
Columns dryerRun(const Failure* f, int step, bool stop) {
  const double n = -XI * W, r = std::sqrt(1 - XI * XI), th = r * W;
  const double e = std::exp(n), sn = XI / r * std::sin(th);
  const double a1 = 2 * e * std::cos(th), a2 = -std::exp(2 * n);
  const double b1 = 1 - e * (sn + std::cos(th)), b2 = std::exp(2 * n) + (sn - std::cos(th)) * e;
  enum { OFF, ON, WEAK, STUCK_ON } coil = OFF;
  enum { RUNNING, STOPPED, SEIZED } fan = RUNNING;
  bool leaky = false, offset = false;
  Series q, amps, d, T, x, s;
  auto at = [](const Series& v, int k) { return k < 0 ? 20.0 : v[static_cast<size_t>(k)]; };
  for (int k = 0; k <= SIMULATED; ++k) {
    q.push_back(coil == ON || coil == STUCK_ON ? 8.0 : coil == WEAK ? 3.0 : 0.0);
    amps.push_back(fan == RUNNING ? 2.0 : fan == SEIZED ? 6.0 : 0.0);
    d.push_back(20.0 + (k >= 2 ? q[static_cast<size_t>(k - 2)] : 0.0));
    if (k == 0) {
      T.push_back(20.0);
    } else {
      const double t = T.back(), loss = leaky ? 0.2 : 0.05;
      T.push_back(t + loss * (20.0 - t) + (fan == RUNNING ? 0.5 * (d[static_cast<size_t>(k - 1)] - t) : 0.0));
    }
    x.push_back(k == 0 ? 20.0 : a1 * at(x, k - 1) + a2 * at(x, k - 2) + b1 * at(T, k - 1) + b2 * at(T, k - 2));
    s.push_back(x.back() + (offset ? 2.0 : 0.0));
    // The discrete half of step k: the failure takes the place of its
    // component's move there.
    const std::string failing = f != nullptr && k == step ? f->target.substr(0, f->target.find('.')) : "";
    if (f != nullptr && k == step) {
      if (f->target == "coil.m=weak") {
        if (coil != ON) return {};
        coil = WEAK;
      } else if (f->target == "coil.m=stuck_on") {
        if (coil != ON || k != COIL_OFF) return {};
        coil = STUCK_ON;
      } else if (f->target == "fan.m=seized") {
        if (fan != RUNNING) return {};
        fan = SEIZED;
      } else if (f->target == "chamber.m=leaky") {
        if (leaky) return {};
        leaky = true;
      } else if (f->target == "sensor.m=offset") {
        if (offset) return {};
        offset = true;
      } else {
        ADD_FAILURE() << "the dryer has no failure " << f->target;
        return {};
      }
    }
    if (failing != "coil" && k == COIL_ON && coil == OFF) coil = ON;
    if (failing != "coil" && k == COIL_OFF && (coil == ON || coil == WEAK)) coil = OFF;
    if (failing != "fan" && stop && k == FAN_STOP && fan == RUNNING) fan = STOPPED;
  }
  return {{"coil.q", q}, {"fan.amps", amps}, {"chamber.d", d}, {"chamber.T", T}, {"sensor.x", x}, {"sensor.s", s}};
}

class DryerDetectionCommand : public CompileCommand {
 protected:
  // The model `files` built in the directory `dir`, which becomes the
  // current one; the run's shape from the lists its application prints,
  // none measured where the build failed.
  RunShape build(const std::string& dir, const Files& files) {
    fs::create_directories(dir);
    fs::current_path(dir);
    buildWrittenModel("dryer", files);
    RunShape shape{{}, {}, STEPS, 3, 1.0, {}};
    if (HasFatalFailure()) return shape;
    const ProgramRun names = printLists("dryer", {"m.dat", "d.dat"}, {"mea", "dis"});
    shape.measured = listed(names.out, "Measure:\n");
    shape.displayed = listed(names.out, "Displays:\n");
    EXPECT_FALSE(shape.measured.empty()) << tail(names.out);
    return shape;
  }
};

// The plain simulator is the model's: `simul` gives the nominal dryer's
// rows, and with each failure turned into a move that a command orders at
// a step where it can fire, the rows of the dryer that failed there.
TEST_F(DryerDetectionCommand, PlainSimulatorGivesTheRowsOfSimulNominalAndWithEachFailureForced) {
  const std::vector<int> steps = {WEAKENS, COIL_OFF, 50, 46, 47};  // one for each of FAILURES
  int n = 0;
  for (size_t i = 0; i <= FAILURES.size(); ++i) {
    const DryerFailure* forced = i < FAILURES.size() ? &FAILURES[i] : nullptr;
    const int step = forced != nullptr ? steps[i] : 0;
    SCOPED_TRACE(forced != nullptr ? forced->failure.target + " forced at " + std::to_string(step) : "nominal");
    Files files = dryer();
    std::string scn = scenario(true);
    if (forced != nullptr) {
      for (auto& f : files)
        if (f.first == forced->file) f.second = forcedFailure(f.second, forced->label, "m", forced->from);
      scn += std::to_string(step) + " Command " + forced->failure.target.substr(0, forced->failure.target.find('.')) +
             ".frc=go\n";
    }
    const fs::path home = fs::current_path();
    const RunShape shape = build("sim" + std::to_string(n++), files);
    if (!shape.measured.empty()) {
      const Columns plant = dryerRun(forced != nullptr ? &forced->failure : nullptr, step, true);
      ASSERT_FALSE(plant.empty());
      writeFile("obs/m.dat", measureLines(plant, shape));
      writeFile("inp/s.scn", scn);
      ProgramRun r = runSteps("dryer", {"m.dat", "m.dat", "s.scn"}, "simul", STEPS);
      EXPECT_EQ(r.status, 0) << tail(r.out);
      std::vector<Series> columns;
      for (const std::string& d : shape.displayed) columns.push_back(plant.at(d));
      expectDisplayColumns("disp/m.dat", STEPS, columns);
    }
    fs::current_path(home);
    if (HasFatalFailure()) return;
  }
}

// The coil weakened at 48 is declared at 55, the fan's stop: the stop
// acts from 56 and removes no failure that holds the measures up to 55.
// Without the stop the data up to 55 are the same, and so is the answer.
TEST_F(DryerDetectionCommand, ACoilWeakenedBeforeTheFansStopIsKeptWhetherOrNotTheStopIsGiven) {
  const Failure& weak = FAILURES.front().failure;
  const fs::path home = fs::current_path();
  const RunShape shape = build("run", dryer());
  if (!shape.measured.empty()) {
    // The stop changes no measure up to its own step.
    const std::vector<std::string> stopped = lines(measureLines(dryerRun(&weak, WEAKENS, true), shape)),
                                   running = lines(measureLines(dryerRun(&weak, WEAKENS, false), shape));
    ASSERT_GT(stopped.size(), static_cast<size_t>(FAN_STOP));
    ASSERT_GT(running.size(), static_cast<size_t>(FAN_STOP));
    EXPECT_EQ(std::vector<std::string>(stopped.begin(), stopped.begin() + FAN_STOP + 1),
              std::vector<std::string>(running.begin(), running.begin() + FAN_STOP + 1));
    for (const bool stop : {true, false}) {
      SCOPED_TRACE(stop ? "the fan stopped at the detection's step" : "no stop");
      const Simulator sim = [stop](const Failure* f, int s) { return dryerRun(f, s, stop); };
      const Expectation e = expectationOf(sim, failures(), weak, WEAKENS, shape);
      EXPECT_EQ(e.detection, FAN_STOP) << "the model's numbers no longer put the detection on the stop";
      writeFile("obs/m.dat", measureLines(sim(&weak, WEAKENS), shape));
      writeFile("inp/s.scn", scenario(stop));
      const ProgramRun r = runSteps("dryer", {"m.dat", "m.dat", "s.scn"}, "detect", STEPS, shape.threshold);
      EXPECT_EQ(r.status, 0) << tail(r.out);
      expectExactlyTheHoldingFailures(r.out, "disp/m.dat", sim, failures(), weak, WEAKENS, shape);
      bool weakAt48 = false;
      for (const std::string& k : keptExplanations(r.out))
        weakAt48 = weakAt48 || (k.rfind("Fail to " + weak.target, 0) == 0 &&
                                contains(k, " at time " + std::to_string(WEAKENS) + ", rank 1, missed measures 0"));
      EXPECT_TRUE(weakAt48) << "the coil's weakening at " << WEAKENS << " is not kept\n" << tail(r.out);
    }
  }
  fs::current_path(home);
}

}  // namespace
