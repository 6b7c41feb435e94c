// How far back, and within what, the diagnosis places a failure: small
// models compiled through tirva and the example, run in detection on
// measures of a plain simulator written here.
//
// A heater coil sticks on against its off command at 20; at time step 2
// the fan's stop at 24 makes the chamber follow the ambient whatever the
// coil does, and the fan's start at 40 shows the coil again (deviations
// at 44, 46, 48). With a discrete window that keeps the step at 20 the
// coil stuck on at 20 is kept; with one that does not, nothing within
// reach explains the measures: no "no fault" is kept, a line names
// `discrete_window`, and the run ends with status 2. At time steps 1 and
// 0.5 the coil shows before the fan's stop, and it is found whatever the
// window.
//
// A heater in a bath, beside a stirrer, is switched every 2 to 5 time
// units for 500: its failures late in the run (stuck on against an off
// command, stuck off against an on command, and stuck on while the bath
// is exposed) are each found within the diagnosis search's bound, at
// their step, at time steps 2, 1 and 0.5.
//
// The example's thermostat sticks on at its first switch off after step
// 100, on the noise-free data of `make bench`: the explanation kept misses
// no measure, also where the data switch the heater on a step after the
// model's init does, a deviation a hundred steps before any placement's
// reach.
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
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

using Series = std::vector<double>;
using Files = std::vector<std::pair<std::string, std::string>>;

std::string timeText(double t) {
  std::ostringstream text;
  text << t;
  return text.str();
}

// The step at which a command dated t fires at time step ts.
int stepOf(double t, double ts) { return static_cast<int>(std::ceil(t / ts - 1e-9)); }

// What a plant did: its displayed columns in the display file's order, and
// which of them are measured, in the measure file's order; the measures
// written with every digit.
struct Plant {
  std::vector<Series> displayed;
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
  // Whether a measure at step k is off other's by the measure check's
  // precision (1% of their sum) or more.
  bool deviatesAt(const Plant& other, size_t k) const {
    for (size_t c : measured) {
      const double a = displayed[c][k], b = other.displayed[c][k];
      if (!(a == 0.0 && b == 0.0) && std::fabs(a - b) / (std::fabs(a) + std::fabs(b)) >= 0.01) return true;
    }
    return false;
  }
  // The step at which the measures have been off nominal's for the alarm
  // threshold's steps in a row; -1 when they never are.
  int detection(const Plant& nominal, int threshold) const {
    int run = 0;
    for (size_t k = 0; k < displayed.front().size(); ++k) {
      run = deviatesAt(nominal, k) ? run + 1 : 0;
      if (run >= threshold) return static_cast<int>(k);
    }
    return -1;
  }
};

// The Fail transitions an explanation names.
size_t failsIn(const std::string& kept) {
  size_t fails = 0;
  for (size_t p = kept.find("Fail to "); p != std::string::npos; p = kept.find("Fail to ", p + 1)) ++fails;
  return fails;
}

// The first line of text that holds part; empty when none does.
std::string lineWith(const std::string& text, const std::string& part) {
  const std::string::size_type at = text.find(part);
  if (at == std::string::npos) return "";
  const std::string::size_type from = text.rfind('\n', at);
  const std::string::size_type begin = from == std::string::npos ? 0 : from + 1;
  return text.substr(begin, text.find('\n', at) - begin);
}

// ---- The chamber -----------------------------------------------------------

// A coil heats the air by 8 while on (or stuck on), by nothing once off;
// commanded off, it may stick on.
const char* const COIL_DEF =
    "uses coil, fan, chamber;\nComponent \"coil\"\n{\n  cin: CommandVar cmd(none, off);\n}\nvardef\n{\n"
    "  ModeVar m(on, off, stuck_on, unknown);\n  variable q;\n  parameter P = 8, zero = 0;\n  display q;\n}\n"
    "constraints\n{\n  i1 : (m = \"on\") | (m = \"stuck_on\") P -C-> q;\n  i2 : (m = \"off\") zero -C-> q;\n"
    "  init q = 8;\n}\ntransitions\n{\n  Idle (m = \"on\") & (cmd != \"off\") Next (m = \"on\") 0.99;\n"
    "  Idle (m = \"off\") Next (m = \"off\") 0.99;\n  Idle (m = \"stuck_on\") Next (m = \"stuck_on\") 1.0;\n"
    "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
    "  switchOff : { Nominal (m = \"on\") & (cmd = \"off\") Next (m = \"off\") 0.99; }\n"
    "  stick : { Fail (m = \"on\") & (cmd = \"off\") Next (m = \"stuck_on\") 0.01; }\n"
    "  lose : { Fail (m = \"on\") Next (m = \"unknown\") 0.001; }\n}\n";

// A fan stopped and started by its commands; it may be lost to `unknown`.
const char* const CHAMBER_FAN_DEF =
    "uses coil, fan, chamber;\nComponent \"fan\"\n{\n  cin: CommandVar cmd(none, stop, start);\n}\nvardef\n{\n"
    "  ModeVar m(running, stopped, unknown);\n}\nconstraints\n{\n}\ntransitions\n{\n"
    "  Idle (m = \"running\") & (cmd != \"stop\") Next (m = \"running\") 0.99;\n"
    "  Idle (m = \"stopped\") & (cmd != \"start\") Next (m = \"stopped\") 0.99;\n"
    "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
    "  halt : { Nominal (m = \"running\") & (cmd = \"stop\") Next (m = \"stopped\") 0.99; }\n"
    "  run : { Nominal (m = \"stopped\") & (cmd = \"start\") Next (m = \"running\") 0.99; }\n"
    "  loseRunning : { Fail (m = \"running\") Next (m = \"unknown\") 0.001; }\n"
    "  loseStopped : { Fail (m = \"stopped\") Next (m = \"unknown\") 0.001; }\n}\n";

// The air a takes the coil's heat a time unit late; while the fan runs,
// the chamber's temperature T is drawn towards the ambient plus that
// heat, otherwise towards the ambient alone; the sensor s follows T.
const char* const CHAMBER_DEF =
    "uses coil, fan, chamber;\nComponent \"chamber\"\n{\n  others: coil cl, fan fn;\n}\nvardef\n{\n"
    "  ModeVar m(sound);\n  variable a, T, s;\n  parameter amb = 10;\n  measure s;\n  display a, T, s;\n}\n"
    "constraints\n{\n  i1 : cl.q -S-> a : gain = 1, delay = 1;\n  i2 : (fn.m = \"running\") a -I-> T : gain = 0.25;\n"
    "  i3 : amb -I-> T : gain = 0.25;\n  i4 : T -I-> T : gain = -0.25;\n  i5 : T -I-> s : gain = 0.5;\n"
    "  i6 : s -I-> s : gain = -0.5;\n  init a = 8, T = 18, s = 18;\n}\ntransitions\n{\n"
    "  Idle (m = \"sound\") Next (m = \"sound\") 1.0;\n}\n";

const char* const CHAMBER_MDL =
    "uses coil, fan, chamber;\n<coil> C;\n<fan> F;\n<chamber> H;\nC(coil, NULL, NULL);\nF(fan, NULL, NULL);\n"
    "H(chamber, NULL, NULL, C, F);\n";

const char* const CHAMBER_SCENARIO = "20 Command coil.cmd=off\n24 Command fan.cmd=stop\n40 Command fan.cmd=start\n";
const double CHAMBER_END = 60.0;
const double COIL_OFF = 20.0, FAN_STOP = 24.0, FAN_START = 40.0;

// The chamber over CHAMBER_END time units of ts, the coil stuck on at its
// off command when `stuck`. A mode set at step k acts from step k + 1;
// the air reads the coil's heat ceil(1 / ts) steps back (its initial 8
// before step 0); the integrals add ts times their causes of the step
// before. Displayed: a, T, s, then the coil's q; measured: s.
Plant chamber(double ts, bool stuck) {
  const int steps = static_cast<int>(std::lround(CHAMBER_END / ts));
  const int delay = stepOf(1.0, ts);
  Series q, a, T, s;
  bool heating = true, running = true;
  for (int k = 0; k <= steps; ++k) {
    q.push_back(heating ? 8.0 : 0.0);
    a.push_back(k >= delay ? q[static_cast<size_t>(k - delay)] : 8.0);
    if (k == 0) {
      T.push_back(18.0);
      s.push_back(18.0);
    } else {
      const size_t b = static_cast<size_t>(k - 1);
      T.push_back(T[b] + ts * ((running ? 0.25 * a[b] : 0.0) + 0.25 * 10.0 - 0.25 * T[b]));
      s.push_back(s[b] + ts * (0.5 * T[b] - 0.5 * s[b]));
    }
    // The discrete half of step k.
    if (k == stepOf(COIL_OFF, ts)) heating = stuck;
    if (k == stepOf(FAN_STOP, ts)) running = false;
    if (k == stepOf(FAN_START, ts)) running = true;
  }
  return Plant{{a, T, s, q}, {2}};
}

// ---- The bath --------------------------------------------------------------

// A heater warms the bath it imports by 2 a time unit while on (8, a
// quarter of it), nothing while off; commanded on and off, it may stick
// either way, or be lost while on.
const char* const HEATER_DEF =
    "uses heater, bath, stirrer;\nComponent \"heater\"\n{\n  cin: CommandVar cmd(none, on, off);\n  others: bath bt;\n}\n"
    "vardef\n{\n  ModeVar m(off, on, stuck_on, stuck_off, unknown);\n  variable q;\n  parameter P = 8, zero = 0;\n"
    "  display q;\n}\nconstraints\n{\n  i1 : (m = \"on\") | (m = \"stuck_on\") P -C-> q;\n"
    "  i2 : (m = \"off\") | (m = \"stuck_off\") zero -C-> q;\n"
    "  i3 : (m = \"on\") | (m = \"stuck_on\") | (m = \"off\") | (m = \"stuck_off\") q -I-> bt.T : gain = 0.25;\n"
    "  init q = 0;\n}\ntransitions\n{\n  Idle (m = \"off\") & (cmd != \"on\") Next (m = \"off\") 0.99;\n"
    "  Idle (m = \"on\") & (cmd != \"off\") Next (m = \"on\") 0.99;\n"
    "  Idle (m = \"stuck_on\") Next (m = \"stuck_on\") 1.0;\n  Idle (m = \"stuck_off\") Next (m = \"stuck_off\") 1.0;\n"
    "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
    "  switchOn : { Nominal (m = \"off\") & (cmd = \"on\") Next (m = \"on\") 0.99; }\n"
    "  switchOff : { Nominal (m = \"on\") & (cmd = \"off\") Next (m = \"off\") 0.99; }\n"
    "  stickOn : { Fail (m = \"on\") & (cmd = \"off\") Next (m = \"stuck_on\") 0.01; }\n"
    "  stickOff : { Fail (m = \"off\") & (cmd = \"on\") Next (m = \"stuck_off\") 0.01; }\n"
    "  lose : { Fail (m = \"on\") Next (m = \"unknown\") 0.001; }\n}\n";

// The bath's temperature T, measured, is drawn towards the ambient 10 by a
// twentieth of the gap a time unit while sealed, a fifth once exposed.
const char* const BATH_DEF =
    "uses heater, bath, stirrer;\nComponent \"bath\"\n{\n}\nvardef\n{\n  ModeVar s(sealed, exposed, unknown);\n"
    "  variable T;\n  parameter amb = 10;\n  measure T;\n  display T;\n}\nconstraints\n{\n"
    "  i1 : (s = \"sealed\") amb -I-> T : gain = 0.05;\n  i2 : (s = \"sealed\") T -I-> T : gain = -0.05;\n"
    "  i3 : (s = \"exposed\") amb -I-> T : gain = 0.2;\n  i4 : (s = \"exposed\") T -I-> T : gain = -0.2;\n"
    "  init T = 10;\n}\ntransitions\n{\n  Idle (s = \"sealed\") Next (s = \"sealed\") 0.99;\n"
    "  Idle (s = \"exposed\") Next (s = \"exposed\") 1.0;\n  Idle (s = \"unknown\") Next (s = \"unknown\") 1.0;\n"
    "  expose : { Fail (s = \"sealed\") Next (s = \"exposed\") 0.01; }\n"
    "  lose : { Fail (s = \"sealed\") Next (s = \"unknown\") 0.001; }\n}\n";

// A stirrer that churns the bath (half a degree a time unit) until it
// jams.
const char* const STIRRER_DEF =
    "uses heater, bath, stirrer;\nComponent \"stirrer\"\n{\n  others: bath bt;\n}\nvardef\n{\n"
    "  ModeVar m(stirring, jammed, unknown);\n  variable mix;\n  parameter churn = 1, zero = 0;\n  display mix;\n}\n"
    "constraints\n{\n  i1 : (m = \"stirring\") churn -C-> mix;\n  i2 : (m = \"jammed\") zero -C-> mix;\n"
    "  i3 : (m = \"stirring\") | (m = \"jammed\") mix -I-> bt.T : gain = 0.5;\n  init mix = 1;\n}\n"
    "transitions\n{\n  Idle (m = \"stirring\") Next (m = \"stirring\") 0.99;\n"
    "  Idle (m = \"jammed\") Next (m = \"jammed\") 1.0;\n  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
    "  jam : { Fail (m = \"stirring\") Next (m = \"jammed\") 0.01; }\n"
    "  lose : { Fail (m = \"stirring\") Next (m = \"unknown\") 0.001; }\n}\n";

const char* const BATH_MDL =
    "uses heater, bath, stirrer;\n<bath> B;\n<heater> H;\n<stirrer> S;\nH(heater, NULL, NULL, B);\n"
    "S(stirrer, NULL, NULL, B);\nB(bath, NULL, NULL);\n";

const double BATH_END = 520.0;
// The failures are struck at the first command of their kind dated at or
// after this.
const double LATE = 500.0;

struct Command {
  int time;
  bool on;
};

// The heater's commands: on at 3, then off and on in turn, 2 to 5 time
// units apart (drawn by a small linear congruential generator, the same
// for every run), up to 510.
std::vector<Command> heaterCommands() {
  std::vector<Command> commands;
  unsigned long state = 12345;
  bool on = true;
  for (int t = 3; t <= 510; on = !on) {
    commands.push_back(Command{t, on});
    state = (state * 1103515245UL + 12345UL) % 2147483648UL;
    t += 2 + static_cast<int>((state >> 16) % 4);
  }
  return commands;
}

std::string heaterScenario() {
  std::string text;
  for (const Command& c : heaterCommands())
    text += std::to_string(c.time) + " Command heater.cmd=" + (c.on ? "on" : "off") + "\n";
  return text;
}

// The date of the first command of the kind given dated at or after LATE.
int lateCommand(bool on) {
  for (const Command& c : heaterCommands())
    if (c.on == on && c.time >= LATE) return c.time;
  return -1;
}

enum class BathFailure { none, stuckOn, stuckOff, stuckOnAndExposed };

// The step of a bath failure at time step ts: that of the command it
// takes the place of.
int bathFailureStep(BathFailure f, double ts) {
  return f == BathFailure::none ? -1 : stepOf(lateCommand(f == BathFailure::stuckOff), ts);
}

// The bath over BATH_END time units of ts with failure f. A mode set at
// step k acts from step k + 1; the temperature adds ts times the rates of
// the step before. Displayed: the heater's q, the stirrer's mix, T;
// measured: T.
Plant bath(double ts, BathFailure f) {
  const int steps = static_cast<int>(std::lround(BATH_END / ts));
  const int failed = bathFailureStep(f, ts);
  std::vector<int> commanded(static_cast<size_t>(steps + 1), 0);  // 1 on, -1 off, 0 none
  for (const Command& c : heaterCommands())
    if (stepOf(c.time, ts) <= steps) commanded[static_cast<size_t>(stepOf(c.time, ts))] = c.on ? 1 : -1;
  bool heating = false, stuck = false, exposed = false;
  Series q, mix, T;
  for (int k = 0; k <= steps; ++k) {
    q.push_back(heating ? 8.0 : 0.0);
    mix.push_back(1.0);
    if (k == 0) {
      T.push_back(10.0);
    } else {
      const size_t b = static_cast<size_t>(k - 1);
      const double g = exposed ? 0.2 : 0.05;
      T.push_back(T[b] + ts * (0.25 * q[b] + 0.5 * mix[b] + g * 10.0 - g * T[b]));
    }
    // The discrete half of step k: the failure takes the command's place.
    const int c = commanded[static_cast<size_t>(k)];
    if (k == failed) {
      stuck = true;
      exposed = f == BathFailure::stuckOnAndExposed;
    } else if (c != 0 && !stuck) {
      heating = c > 0;
    }
  }
  return Plant{{q, mix, T}, {2}};
}

// ---- The example's room ----------------------------------------------------

// The example's room as `make bench` simulates it without noise (the gain
// 1, the disturbance 0.15): the measures of room.xd at steps 0 to last,
// each with its time, the thermostat sticking on at its first switch off
// from step faultFrom on. With `onAtStart` the thermostat switches on in
// the discrete half of step 0 (the room starts at 4, below the band's 10),
// as the model's init does; without it, only in that of step 1, as the
// bench's data have it.
struct Room {
  std::string measures;
  Series xd;
  int stuckAt = -1;
};

Room exampleRoom(int last, int faultFrom, bool onAtStart) {
  Room r;
  std::ostringstream text;
  text << std::fixed << std::setprecision(6);
  double x = 4.0, xd = 0.15;
  bool on = onAtStart, stuck = false;
  r.xd.push_back(xd);
  text << xd << "\t0\n";
  for (int k = 1; k <= last; ++k) {
    const double source = on ? 20.0 : 4.0;
    const double next = x + xd;
    xd = 0.05 * (source - x) + 0.15;
    x = next;
    r.xd.push_back(xd);
    text << xd << "\t" << k << "\n";
    if (on && x >= 17.0 && !stuck) {
      if (k >= faultFrom) {
        stuck = true;
        r.stuckAt = k;
      } else {
        on = false;
      }
    } else if (!on && x < 10.0) {
      on = true;
    }
  }
  r.measures = text.str();
  return r;
}

// ---- The runs --------------------------------------------------------------

class PlacementReach : public CompileCommand {
 protected:
  // The model files written in the current directory and compiled at time
  // step ts with the installation dir, its application built there.
  void build(const std::string& name, const Files& files, double ts, const std::string& dir) {
    for (const char* d : {"tmp", "bin", "C", "runtime", "fig", "inp", "obs", "disp"}) fs::create_directories(d);
    for (const auto& f : files) writeFile(f.first, f.second);
    ProgramRun r = tirvaOn(dir, {name + ".mdl"}, "compile " + timeText(ts) + "\nquit\n");
    ASSERT_NE(r.out.find("Application \"" + name + "\" compiled.\n"), std::string::npos) << tail(r.out) << r.err;
    buildFromScript(name + ".build");
  }

  // An installation whose discrete window is `window` steps (the
  // installed option file's when 0).
  std::string withWindow(int window) {
    if (window == 0) return tirvadir_;
    return installationWithOptions(readFile(tirvadir_ + "/.qorconf") + "discrete_window " + std::to_string(window) +
                                   "\n");
  }

  void buildChamber(double ts, int window) {
    build("chamber", {{"chamber.mdl", CHAMBER_MDL}, {"coil.def", COIL_DEF}, {"fan.def", CHAMBER_FAN_DEF},
                      {"chamber.def", CHAMBER_DEF}},
          ts, withWindow(window));
    if (HasFatalFailure()) return;
    writeFile("inp/s.scn", CHAMBER_SCENARIO);
    const ProgramRun lists = printLists("chamber", {"m.dat", "m.dat", "s.scn"}, {"mea", "dis"});
    ASSERT_TRUE(contains(lists.out, "Measure:\n  chamber.s ?\n")) << tail(lists.out);
    ASSERT_TRUE(contains(lists.out, "Displays:\n  chamber.a ?\n  chamber.T ?\n  chamber.s ?\n  coil.q ?\n"))
        << tail(lists.out);
  }

  // The chamber with its coil stuck on, run in detection at time step ts
  // and alarm threshold 3; the run's output, its detection checked.
  ProgramRun detectStuckCoil(double ts) {
    const Plant truth = chamber(ts, true);
    const int detection = truth.detection(chamber(ts, false), 3);
    writeFile("obs/m.dat", truth.measures());
    ProgramRun r = runSteps("chamber", {"m.dat", "m.dat", "s.scn"}, "detect", static_cast<int>(CHAMBER_END), 3);
    EXPECT_EQ(detectionOf(r.out).detectedAt.rfind("-- time = " + timeText(detection * ts) + " ", 0), 0u)
        << "wanted at time " << detection * ts << ": " << detectionOf(r.out).detectedAt;
    return r;
  }
};

// The coil stuck on at 20 is kept, missing no measure, at time step 2 with
// a window of 12 steps, which keeps the step of 20 when the fan's start
// shows the coil, and at time steps 1 and 0.5, where the coil shows before
// the fan's stop, with a window of 2; from 20 on the rows are the
// simulation's.
TEST_F(PlacementReach, AFailureThatAnotherComponentsCommandHidesIsKeptWhereTheSearchReachesItsStep) {
  const struct {
    double ts;
    int window;
  } cases[] = {{2, 12}, {1, 2}, {0.5, 2}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE("time step " + timeText(c.ts) + ", discrete window " + std::to_string(c.window));
    const std::string dir = "reached" + std::to_string(n++);
    fs::create_directories(dir);
    InDirectory in(dir);
    buildChamber(c.ts, c.window);
    if (HasFatalFailure()) return;
    // The coil hidden at time step 2 shows before the fan's stop at 1 and 0.5.
    const Plant truth = chamber(c.ts, true), nominal = chamber(c.ts, false);
    const int first = truth.detection(nominal, 1);
    EXPECT_EQ(first > stepOf(FAN_START, c.ts), c.ts == 2) << "first deviation at step " << first;
    const ProgramRun r = detectStuckCoil(c.ts);
    EXPECT_EQ(r.status, 0) << tail(r.out);
    expectTrackedToTheEnd(r.out);
    EXPECT_FALSE(contains(r.out, "No tracked trajectory behaves")) << lineWith(r.out, "No tracked trajectory");
    const std::vector<std::string> kept = keptExplanations(r.out);
    if (kept.empty()) {
      ADD_FAILURE() << "no explanation kept\n" << tail(r.out);
      continue;
    }
    for (const std::string& k : kept) {
      EXPECT_EQ(k.rfind("Fail to coil.m=stuck_on", 0), 0u) << k;
      EXPECT_TRUE(contains(k, " at time 20, rank 1, missed measures 0")) << k;
      EXPECT_EQ(failsIn(k), 1u) << k;
    }
    const int placed = stepOf(COIL_OFF, c.ts);
    expectDisplayColumns("disp/m.dat", static_cast<int>(std::lround(CHAMBER_END / c.ts)), truth.displayed, placed);
  }
}

// At time step 2 with a window of 2 steps, which does not keep the step
// of 20 when the fan's start shows the coil: no explanation within reach
// holds the measures, none of rank 0 ("no fault") is kept, a line names
// `discrete_window`, and the run ends with status 2. (The installation's
// window of 5 keeps it, the detection step's own events counting not
// against the window: the coil is found, as the test above has it.)
TEST_F(PlacementReach, AFailureOlderThanTheKeptStepsKeepsNoFaultAndNamesTheWindow) {
  int n = 0;
  for (int window : {2}) {
    SCOPED_TRACE("discrete window " + std::to_string(window));
    const std::string dir = "beyond" + std::to_string(n++);
    fs::create_directories(dir);
    InDirectory in(dir);
    buildChamber(2, window);
    if (HasFatalFailure()) return;
    // The coil's deviations come at 44, 46 and 48.
    const Plant truth = chamber(2, true), nominal = chamber(2, false);
    ASSERT_EQ(truth.detection(nominal, 1), 22);
    ASSERT_EQ(truth.detection(nominal, 3), 24);
    const ProgramRun r = detectStuckCoil(2);
    EXPECT_EQ(r.status, 2) << tail(r.out);
    EXPECT_FALSE(contains(r.out, "Can't find any diagnose")) << tail(r.out);
    EXPECT_TRUE(contains(r.out, "discrete_window")) << tail(r.out);
    for (const std::string& k : keptExplanations(r.out)) {
      EXPECT_FALSE(contains(k, ", rank 0,")) << k;
      EXPECT_FALSE(contains(k, "missed measures 0")) << k;
    }
  }
}

// The heater's late failures, each at its command's step: kept of their
// number as rank, missing no measure, with no line of the search's bound,
// and from there on the rows of the simulation; status 0. At time step 2
// with alarm thresholds 3 and 2, and at time steps 1 and 0.5.
TEST_F(PlacementReach, LateFailuresOfALongCommandedRunAreFoundWithinTheSearchsBound) {
  const struct {
    const char* name;
    BathFailure failure;
    std::vector<std::string> failures;
  } failures[] = {
      {"stuck on against an off command", BathFailure::stuckOn, {"Fail to heater.m=stuck_on"}},
      {"stuck off against an on command", BathFailure::stuckOff, {"Fail to heater.m=stuck_off"}},
      {"stuck on while the bath is exposed", BathFailure::stuckOnAndExposed,
       {"Fail to heater.m=stuck_on", "Fail to bath.s=exposed"}},
  };
  const struct {
    double ts;
    std::vector<int> thresholds;
  } steps[] = {{2, {3, 2}}, {1, {3}}, {0.5, {3}}};
  ASSERT_GT(lateCommand(false), 0);
  ASSERT_GT(lateCommand(true), 0);
  int n = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE("time step " + timeText(s.ts));
    const std::string dir = "bath" + std::to_string(n++);
    fs::create_directories(dir);
    InDirectory in(dir);
    build("bath", {{"bath.mdl", BATH_MDL}, {"heater.def", HEATER_DEF}, {"bath.def", BATH_DEF},
                   {"stirrer.def", STIRRER_DEF}},
          s.ts, tirvadir_);
    if (HasFatalFailure()) return;
    const ProgramRun lists = printLists("bath", {"m.dat", "m.dat"}, {"mea", "dis"});
    ASSERT_TRUE(contains(lists.out, "Measure:\n  bath.T ?\n")) << tail(lists.out);
    ASSERT_TRUE(contains(lists.out, "Displays:\n  heater.q ?\n  stirrer.mix ?\n  bath.T ?\n")) << tail(lists.out);
    writeFile("inp/s.scn", heaterScenario());
    const Plant nominal = bath(s.ts, BathFailure::none);
    for (int threshold : s.thresholds)
      for (const auto& f : failures) {
        SCOPED_TRACE(std::string(f.name) + ", threshold " + std::to_string(threshold));
        const Plant truth = bath(s.ts, f.failure);
        const int placed = bathFailureStep(f.failure, s.ts);
        const int detection = truth.detection(nominal, threshold);
        ASSERT_GT(detection, placed);
        writeFile("obs/m.dat", truth.measures());
        const ProgramRun r =
            runSteps("bath", {"m.dat", "m.dat", "s.scn"}, "detect", static_cast<int>(BATH_END), threshold);
        EXPECT_EQ(r.status, 0) << tail(r.out);
        EXPECT_FALSE(contains(r.out, "trajectories it can keep")) << lineWith(r.out, "trajectories it can keep");
        EXPECT_EQ(detectionOf(r.out).detectedAt.rfind("-- time = " + timeText(detection * s.ts) + " ", 0), 0u)
            << "wanted at time " << detection * s.ts << ": " << detectionOf(r.out).detectedAt;
        expectTrackedToTheEnd(r.out);
        EXPECT_FALSE(contains(r.out, "No tracked trajectory behaves")) << lineWith(r.out, "No tracked trajectory");
        const std::vector<std::string> kept = keptExplanations(r.out);
        if (kept.empty()) {
          ADD_FAILURE() << "no explanation kept\n" << tail(r.out);
          continue;
        }
        const std::string placedText = " at time " + timeText(placed * s.ts) + ", rank " +
                                       std::to_string(f.failures.size()) + ", missed measures 0";
        for (const std::string& k : kept) {
          EXPECT_TRUE(contains(k, placedText)) << k << "\nwanted:" << placedText;
          for (const std::string& name : f.failures) EXPECT_TRUE(contains(k, name)) << k << "\nwanted: " << name;
          EXPECT_EQ(failsIn(k), f.failures.size()) << k;
        }
        expectDisplayColumns("disp/m.dat", static_cast<int>(std::lround(BATH_END / s.ts)), truth.displayed, placed);
      }
  }
}

// The example on `make bench`'s noise-free data of its thermostat sticking
// on at its first switch off after step 100, run in detection for 160
// steps, and on the same data with the thermostat switched on at step 0,
// as the model's init does (the bench's data switch it on at step 1, so
// that their step 1 deviates from the model, far before the failure): the
// thermostat stuck on is kept, of rank 1, at or after the step it stuck
// and before the detection, missing no measure; the run tracks the plant
// to its end with status 0, and from the placed step on every row's
// bounds of room.xd hold the measure.
TEST_F(PlacementReach, TheExamplesThermostatStuckOnLateInANoiseFreeRunIsKeptMissingNoMeasure) {
  const int steps = 160, faultFrom = 100;
  const std::string from = THERM_EXAMPLE_DIR;
  buildWrittenModel("therm", {{"therm.mdl", readFile(from + "/therm.mdl")},
                              {"room.def", readFile(from + "/room.def")},
                              {"therm.def", readFile(from + "/therm.def")}});
  if (HasFatalFailure()) return;
  const ProgramRun lists = printLists("therm", {"m.dat", "m.dat"}, {"dis"});
  ASSERT_TRUE(contains(lists.out, "Displays:\n  room.xd ?\n  room.x ?\n")) << tail(lists.out);
  for (bool onAtStart : {false, true}) {
    SCOPED_TRACE(onAtStart ? "switched on at step 0" : "make bench's data, switched on at step 1");
    const Room room = exampleRoom(steps, faultFrom, onAtStart);
    ASSERT_GE(room.stuckAt, faultFrom);
    writeFile("obs/m.dat", room.measures);
    const ProgramRun r = runSteps("therm", {"m.dat", "m.dat"}, "detect", steps, 3);
    EXPECT_EQ(r.status, 0) << tail(r.out);
    expectTrackedToTheEnd(r.out);
    EXPECT_FALSE(contains(r.out, "No tracked trajectory behaves")) << lineWith(r.out, "No tracked trajectory");
    EXPECT_FALSE(contains(r.out, "explanations kept miss")) << lineWith(r.out, "explanations kept miss");
    const int detection = numberAfter(detectionOf(r.out).detectedAt, "-- time = ");
    ASSERT_GT(detection, room.stuckAt) << tail(r.out);
    const std::vector<std::string> kept = keptExplanations(r.out);
    ASSERT_FALSE(kept.empty()) << tail(r.out);
    for (const std::string& k : kept) {
      EXPECT_EQ(k.rfind("Fail to thermostat.mode=stuck_on", 0), 0u) << k;
      EXPECT_TRUE(contains(k, ", rank 1, missed measures 0")) << k;
      const int at = numberAfter(k, " at time ");
      EXPECT_TRUE(at >= room.stuckAt && at < detection) << k << "\nstuck at " << room.stuckAt;
    }
    const int placed = numberAfter(kept.front(), " at time ");
    const std::vector<std::vector<double>> rows = numberRows(readFile("disp/m.dat"));
    ASSERT_EQ(rows.size(), static_cast<size_t>(steps + 1));
    std::string missed;
    for (int k = std::max(placed, 0); k <= steps; ++k) {
      const std::vector<double>& row = rows[static_cast<size_t>(k)];
      const double v = room.xd[static_cast<size_t>(k)];
      bool held = !row.empty() && row.size() % 4 == 0;
      for (size_t g = 0; held && g < row.size(); g += 4) held = row[g] <= v + 1e-5 && row[g + 1] >= v - 1e-5;
      if (!held) missed += " " + std::to_string(k);
    }
    EXPECT_TRUE(missed.empty()) << "rows whose bounds of room.xd do not hold the measure, at steps" << missed;
  }
}

}  // namespace
