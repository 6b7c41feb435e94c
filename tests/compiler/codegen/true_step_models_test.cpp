// When a failure is placed: small models compiled through tirva and run in
// detection on measures of a plain simulator written here. A heater that
// burns half while on shows it only while switched on, so agreeing rows
// follow its first deviation: the failure is placed where it burnt, not
// after the rows that agreed. A heater that burns while off is detected on
// the step of its own off command, which the model lets it obey or not:
// both moves stay tracked, and the data choose. A lamp that burns while
// off, seen only once switched on again, with an event at every step, is
// placed at the latest step the measures allow. A pump whose flow drops by
// a third, seen through a delayed static, a first-order lag and a
// second-order sensor, is placed at its half step at a time step of 0.5.
// Each time the failure kept is the true one at its true step (or the
// latest step that the measures up to the detection cannot tell from it,
// computed here), with no missed measure, status 0, and every display row
// from the placed step on the simulation with the failure at that step.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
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

// A command by its date: it fires at the first step whose time is at or
// after its date, and the mode it makes acts from the next step.
struct Event {
  double time;
  std::string what;
};

int stepOf(double time, double ts) { return static_cast<int>(std::ceil(time / ts - 1e-9)); }

std::string timeText(double t) {
  std::ostringstream text;
  text << t;
  return text.str();
}

// What a plant did: its displayed columns in the display file's order and
// which of them are measured (in the measure file's order).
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
  // Whether the measures stay within the measure check's precision of
  // other's at every step up to `last`.
  bool holds(const Plant& other, int last) const {
    for (size_t c : measured)
      for (int k = 0; k <= last; ++k)
        if (deviates(other, c, static_cast<size_t>(k))) return false;
    return true;
  }
  // Whether the measure `c` (its column) at step k is off other's by more
  // than the measure check's precision (1% of their sum).
  bool deviates(const Plant& other, size_t c, size_t k) const {
    const double a = displayed[c][k], b = other.displayed[c][k];
    return !(a == 0.0 && b == 0.0) && std::fabs(a - b) / (std::fabs(a) + std::fabs(b)) >= 0.01;
  }
  // The step at which the measures leave `nominal`'s for `threshold` steps
  // in a row; -1 when they never do.
  int detection(const Plant& nominal, int threshold) const {
    int run = 0;
    for (size_t k = 0; k < displayed.front().size(); ++k) {
      bool off = false;
      for (size_t c : measured) off = off || deviates(nominal, c, k);
      run = off ? run + 1 : 0;
      if (run >= threshold) return static_cast<int>(k);
    }
    return -1;
  }
  // The measured columns agree with other's, within the display's digits,
  // at every step up to `last`.
  bool measuresAgree(const Plant& other, int last) const {
    for (size_t c : measured)
      for (int k = 0; k <= last; ++k)
        if (std::fabs(displayed[c][static_cast<size_t>(k)] - other.displayed[c][static_cast<size_t>(k)]) >
            1e-5 * std::max(1.0, std::fabs(displayed[c][static_cast<size_t>(k)])))
          return false;
    return true;
  }
};

// The latest step from `truth` on whose failure the measures up to the
// detection cannot tell from the failure at `truth`.
int latestUntold(const std::function<Plant(int)>& failingAt, int truth, int detection) {
  const Plant real = failingAt(truth);
  int latest = truth;
  for (int s = truth + 1; s < detection; ++s)
    if (failingAt(s).measuresAgree(real, detection)) latest = s;
  return latest;
}

// ---- The heater -------------------------------------------------------------

// A heater draws a current of 5 while on, 2.5 once half burnt (won), none
// while off or burnt and off (woff). Commanded on and off; it may burn
// while on or while off. With `obeysOff` unset, a burnt heater's stay
// does not exclude the off command: at that command the model lets it
// obey or stay.
std::string heaterDef(bool obeysOff) {
  return std::string("uses heater;\nComponent \"heater\"\n{\n  cin: CommandVar cmd(none, on, off);\n}\n") +
         "vardef\n{\n  ModeVar m(off, on, woff, won, unknown);\n  variable c;\n"
         "  parameter full = 5, half = 2.5, zero = 0;\n  measure c;\n  display c;\n}\n"
         "constraints\n{\n  i1 : (m = \"on\") full -C-> c;\n  i2 : (m = \"won\") half -C-> c;\n"
         "  i3 : (m = \"off\") | (m = \"woff\") zero -C-> c;\n  init c = 0;\n}\ntransitions\n{\n"
         "  Idle (m = \"off\") & (cmd != \"on\") Next (m = \"off\") 0.99;\n"
         "  Idle (m = \"on\") & (cmd != \"off\") Next (m = \"on\") 0.99;\n"
         "  Idle (m = \"woff\") & (cmd != \"on\") Next (m = \"woff\") 1.0;\n" +
         (obeysOff ? "  Idle (m = \"won\") & (cmd != \"off\") Next (m = \"won\") 1.0;\n"
                   : "  Idle (m = \"won\") Next (m = \"won\") 1.0;\n") +
         "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
         "  switchOn : { Nominal (m = \"off\") & (cmd = \"on\") Next (m = \"on\") 0.99; }\n"
         "  switchOff : { Nominal (m = \"on\") & (cmd = \"off\") Next (m = \"off\") 0.99; }\n"
         "  wOn : { Nominal (m = \"woff\") & (cmd = \"on\") Next (m = \"won\") 0.99; }\n"
         "  wOff : { Nominal (m = \"won\") & (cmd = \"off\") Next (m = \"woff\") 0.99; }\n"
         "  burn : { Fail (m = \"on\") Next (m = \"won\") 0.01; }\n"
         "  burnOff : { Fail (m = \"off\") Next (m = \"woff\") 0.01; }\n"
         "  lose : { Fail (m = \"on\") Next (m = \"unknown\") 0.001; }\n}\n";
}

const char* const HEATER_MDL = "uses heater;\n<heater> H1;\nH1(heater, NULL, NULL);\n";

std::string scenario(const std::vector<Event>& commands, const std::string& instance = "heater") {
  std::string text;
  for (const Event& e : commands) text += timeText(e.time) + " Command " + instance + ".cmd=" + e.what + "\n";
  return text;
}

// The heater's current over `steps` steps of `ts` under the commands,
// burning (while in the mode its burn leaves) at step `burnt` (never for a
// negative one); a burnt heater obeys the off command.
Plant heater(const std::vector<Event>& commands, double ts, int steps, int burnt) {
  Series c;
  std::string m = "off";
  for (int k = 0; k <= steps; ++k) {
    c.push_back(m == "on" ? 5.0 : m == "won" ? 2.5 : 0.0);
    std::string command;
    for (const Event& e : commands)
      if (stepOf(e.time, ts) == k) command = e.what;
    if (k == burnt && m == "on")
      m = "won";
    else if (k == burnt && m == "off")
      m = "woff";
    else if (command == "on")
      m = m == "off" ? "on" : m == "woff" ? "won" : m;
    else if (command == "off")
      m = m == "on" ? "off" : m == "won" ? "woff" : m;
  }
  return Plant{{c}, {0}};
}

// The heater, as a lamp that also reads an input u: a band of u, which
// the inputs cross at every step, turns a flag g on and off, so that the
// run takes an event at every step. A burn while off shows only once the
// lamp is switched on again.
std::string lampDef() {
  std::string def = heaterDef(true);
  auto swap = [&def](const std::string& from, const std::string& to) { def.replace(def.find(from), from.size(), to); };
  swap("uses heater;\nComponent \"heater\"", "uses lamp;\nComponent \"lamp\"");
  swap("  variable c;\n", "  variable u, c, g;\n  input u;\n  CondVar band(u < 2, u >= 2);\n");
  swap("zero = 0;", "zero = 0, one = 1;");
  swap("  init c = 0;", "  i4 : (band = \"band1\") one -C-> g;\n  i5 : (band = \"band0\") zero -C-> g;\n"
       "  init c = 0, g = 0;");
  return def;
}

const char* const LAMP_MDL = "uses lamp;\n<lamp> L1;\nL1(lamp, NULL, NULL);\n";

// ---- The pump ---------------------------------------------------------------

// A pump's flow f is 3, 2 once worn (2.4 once weak); the gauge s reads it
// through a static delay d, a first-order lag l and a second-order sensor.
const char* const PUMP_DEF =
    "uses pump;\nComponent \"pump\"\n{\n}\nvardef\n{\n  ModeVar m(ok, worn, weak, unknown);\n"
    "  variable f, d, l, s;\n  parameter q = 3, qw = 2, qk = 2.4;\n  measure s;\n  display f, d, l, s;\n}\n"
    "constraints\n{\n  i1 : (m = \"ok\") q -C-> f;\n  i2 : (m = \"worn\") qw -C-> f;\n"
    "  i3 : (m = \"weak\") qk -C-> f;\n  i4 : f -S-> d : delay = 1;\n  i5 : d -D-> l : resptime = 2;\n"
    "  i6 : l -D2-> s : xi = 1, w = 1;\n  init f = 3, d = 3, l = 3, s = 3;\n}\ntransitions\n{\n"
    "  Idle (m = \"ok\") Next (m = \"ok\") 0.99;\n  Idle (m = \"worn\") Next (m = \"worn\") 1.0;\n"
    "  Idle (m = \"weak\") Next (m = \"weak\") 1.0;\n  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
    "  wear : { Fail (m = \"ok\") Next (m = \"worn\") 0.01; }\n"
    "  weaken : { Fail (m = \"ok\") Next (m = \"weak\") 0.01; }\n"
    "  lose : { Fail (m = \"ok\") Next (m = \"unknown\") 0.001; }\n}\n";

const char* const PUMP_MDL = "uses pump;\n<pump> P1;\nP1(pmp, NULL, NULL);\n";

// The pump over `steps` steps of `ts`, its flow `failed` (2 worn, 2.4
// weak) from the step after `failure` on (never for a negative one). A delay of 1 takes ceil(1 / ts) steps; the lag
// steps l(k) = a l(k-1) + (1 - a) d(k-1) with a = exp(-3 ts / 2); the
// critically damped sensor s(k) = a1 s(k-1) + a2 s(k-2) + b1 l(k-1) +
// b2 l(k-2) with E = exp(-ts), a1 = 2E, a2 = -E^2, b1 = 1 - E (1 + ts),
// b2 = E^2 + E (ts - 1); values before step 0 are the initial ones.
Plant pump(double ts, int steps, int failure, double failed = 2.0) {
  const int delay = static_cast<int>(std::ceil(1.0 / ts - 1e-9));
  const double a = std::exp(-3.0 * ts / 2.0), e = std::exp(-ts);
  const double a1 = 2 * e, a2 = -e * e, b1 = 1 - e * (1 + ts), b2 = e * e + e * (ts - 1);
  Series f, d, l, s;
  auto at = [](const Series& x, int k) { return k < 0 ? 3.0 : x[static_cast<size_t>(k)]; };
  for (int k = 0; k <= steps; ++k) {
    f.push_back(failure >= 0 && k > failure ? failed : 3.0);
    if (k == 0) {
      d.push_back(3.0);
      l.push_back(3.0);
      s.push_back(3.0);
      continue;
    }
    d.push_back(at(f, k - delay));
    l.push_back(a * at(l, k - 1) + (1 - a) * at(d, k - 1));
    s.push_back(a1 * at(s, k - 1) + a2 * at(s, k - 2) + b1 * at(l, k - 1) + b2 * at(l, k - 2));
  }
  return Plant{{f, d, l, s}, {3}};
}

// ---- The runs ---------------------------------------------------------------

class TrueStepModels : public CompileCommand {
 protected:
  // The model files written and compiled at time step ts, its application
  // built in the current directory.
  void build(const std::string& name, const std::string& mdl, const std::string& def, double ts) {
    for (const char* d : {"tmp", "bin", "C", "runtime", "fig", "inp", "obs", "disp"}) fs::create_directories(d);
    writeFile(name + ".mdl", mdl);
    writeFile(name + ".def", def);
    ProgramRun r = tirvaOn(tirvadir_, {name + ".mdl"}, "compile " + timeText(ts) + "\nquit\n");
    ASSERT_NE(r.out.find("Application \"" + name + "\" compiled.\n"), std::string::npos) << tail(r.out) << r.err;
    buildFromScript(name + ".build");
  }

  // A detection of `steps` steps on the plant's measures: status 0, the
  // detection where the simulator says, every explanation kept the
  // `failure` at `placed` with no missed measure and nothing misbehaving
  // after it, and from there on the display rows of `expected`.
  void expectPlaced(const std::string& app, const Plant& plant, const std::vector<std::string>& files, int steps,
                    double ts, int threshold, int detection, const std::string& failure, const Plant& expected,
                    int placedStep) {
    expectPlaced(app, plant, files, steps, ts, threshold, detection, {{failure, placedStep}}, expected, placedStep);
  }
  // The same where each failure of `wanted` is kept at its step, no other;
  // the rows from `placedStep` on are `expected`'s, the most probable one's.
  void expectPlaced(const std::string& app, const Plant& plant, const std::vector<std::string>& files, int steps,
                    double ts, int threshold, int detection, const std::map<std::string, int>& wanted,
                    const Plant& expected, int placedStep) {
    writeFile("obs/m.dat", plant.measures());
    ProgramRun r = runSteps(app, files, "detect", static_cast<int>(std::lround(steps * ts)), threshold);
    ASSERT_EQ(r.status, 0) << tail(r.out);
    const std::string at = detectionOf(r.out).detectedAt;
    EXPECT_EQ(at.rfind("-- time = " + timeText(detection * ts) + " ", 0), 0u) << "wanted at step " << detection << ": " << at;
    const std::vector<std::string> kept = keptExplanations(r.out);
    ASSERT_FALSE(kept.empty()) << tail(r.out);
    std::set<std::string> found;
    for (const std::string& k : kept) {
      const auto w = std::find_if(wanted.begin(), wanted.end(),
                                  [&](const std::pair<const std::string, int>& f) { return k.rfind(f.first, 0) == 0; });
      if (w == wanted.end()) {
        ADD_FAILURE() << "kept, and not wanted: " << k;
        continue;
      }
      EXPECT_TRUE(contains(k, " at time " + timeText(w->second * ts) + ", rank 1, missed measures 0")) << k;
      found.insert(w->first);
    }
    for (const auto& w : wanted) EXPECT_EQ(found.count(w.first), 1u) << w.first << " is not kept\n" << tail(r.out);
    expectTrackedToTheEnd(r.out);
    EXPECT_FALSE(contains(r.out, "No tracked trajectory")) << tail(r.out);
    EXPECT_FALSE(contains(r.out, "explanations kept miss")) << tail(r.out);
    expectDisplayColumns("disp/m.dat", steps, expected.displayed, placedStep);
  }
};

// A heater switched on at step 10 burns half at 12; switched off at 13, on
// at 16, off at 17, on at 20: its current deviates while it is on, one step
// a stretch, and the rows agree while it is off. The misbehaviour comes
// only in the third stretch on; the failure that explains the first
// deviation is kept, at every time step and alarm threshold.
TEST_F(TrueStepModels, AFailureWhoseFirstDeviationAgreeingRowsFollowIsPlacedWhereItStruck) {
  struct Case {
    double ts;
    int threshold;
  } cases[] = {{1, 3}, {1, 2}, {0.5, 3}, {2, 3}};
  const int steps = 30, burnt = 12;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("time step " + timeText(c.ts) + ", threshold " + std::to_string(c.threshold));
    std::vector<Event> commands;
    for (const auto& e : std::vector<std::pair<int, const char*>>{{10, "on"}, {13, "off"}, {16, "on"}, {17, "off"},
                                                                  {20, "on"}})
      commands.push_back(Event{e.first * c.ts, e.second});
    const auto failingAt = [&](int s) { return heater(commands, c.ts, steps, s); };
    const Plant nominal = failingAt(-1);
    const Plant real = failingAt(burnt);
    const int detection = real.detection(nominal, c.threshold);
    ASSERT_GT(detection, 20) << "the misbehaviour comes in the third stretch on";
    // Agreeing rows follow the first deviation.
    ASSERT_TRUE(real.deviates(nominal, 0, burnt + 1));
    ASSERT_FALSE(real.deviates(nominal, 0, 15));
    const int placed = latestUntold(failingAt, burnt, detection);
    const fs::path dir = "heater" + std::to_string(n++);
    fs::create_directories(dir);
    InDirectory in(dir);
    build("heater", HEATER_MDL, heaterDef(true), c.ts);
    if (HasFatalFailure()) return;
    writeFile("inp/s.scn", scenario(commands));
    expectPlaced("heater", real, {"m.dat", "m.dat", "s.scn"}, steps, c.ts, c.threshold, detection,
                 "Fail to heater.m=won", failingAt(placed), placed);
  }
}

// A heater that burns while off at 13 (its stay while burnt not excluding
// the off command) is switched on at 15 and off at 17: at threshold 2 its
// deviations at 16 and 17 make the misbehaviour on the step of its own off
// command, where the model lets it obey or stay. The measures up to 17
// cannot tell these moves apart: both stay tracked, and the data, which
// show it obeying, leave no step where every trajectory misbehaves.
TEST_F(TrueStepModels, TheMovesAtTheDetectionStepThatTheMeasuresCannotTellApartStayTracked) {
  const std::vector<Event> commands = {{10, "on"}, {12, "off"}, {15, "on"}, {17, "off"}, {20, "on"}};
  const int steps = 30;
  const auto failingAt = [&](int s) { return heater(commands, 1, steps, s); };
  const Plant nominal = failingAt(-1);
  const Plant real = failingAt(13);
  const int detection = real.detection(nominal, 2);
  ASSERT_EQ(detection, 17);
  const int placed = latestUntold(failingAt, 13, detection);
  build("heater", HEATER_MDL, heaterDef(false), 1);
  if (HasFatalFailure()) return;
  writeFile("inp/s.scn", scenario(commands));
  writeFile("obs/m.dat", real.measures());
  ProgramRun r = runSteps("heater", {"m.dat", "m.dat", "s.scn"}, "detect", steps, 2);
  ASSERT_EQ(r.status, 0) << tail(r.out);
  expectDetectedAt(r.out, detection);
  const std::vector<std::string> kept = keptExplanations(r.out);
  // The same failure, ending obeying and staying.
  bool obeys = false, stays = false;
  for (const std::string& k : kept) {
    EXPECT_EQ(k.rfind("Fail to heater.m=woff", 0), 0u) << k;
    EXPECT_TRUE(contains(k, " at time " + std::to_string(placed) + ", rank 1, missed measures 0")) << k;
    obeys = obeys || contains(k, "Nominal to heater.m=woff at time ");
    stays = stays || contains(k, "Nominal to heater.m=won at time ");
  }
  EXPECT_TRUE(obeys && stays) << tail(r.out);
  EXPECT_FALSE(contains(r.out, "all trajs misbehave")) << tail(r.out);
  EXPECT_FALSE(contains(r.out, "No tracked trajectory")) << tail(r.out);
  expectDisplayColumns("disp/m.dat", steps, real.displayed, placed);
}

// A lamp switched on at 10 and off at 12 burns while off at 14 and shows
// it once switched on again at 20: burnt at any step from 14 to 19 it
// gives the same measures, and the run takes an event at every step, so
// that one search finds the burn at each step it keeps. Only the latest
// is kept, with the rows of its simulation, at time steps 1 and 0.5.
TEST_F(TrueStepModels, AFailureHiddenUntilItsComponentIsUsedIsPlacedAtTheLatestStepTheMeasuresAllow) {
  const int steps = 30, burnt = 14, threshold = 3;
  int n = 0;
  for (double ts : {1.0, 0.5}) {
    SCOPED_TRACE("time step " + timeText(ts));
    std::vector<Event> commands;
    for (const auto& e : std::vector<std::pair<int, const char*>>{{10, "on"}, {12, "off"}, {20, "on"}})
      commands.push_back(Event{e.first * ts, e.second});
    const auto failingAt = [&](int s) { return heater(commands, ts, steps, s); };
    const Plant nominal = failingAt(-1);
    const Plant real = failingAt(burnt);
    const int detection = real.detection(nominal, threshold);
    ASSERT_EQ(detection, 23);
    const int placed = latestUntold(failingAt, burnt, detection);
    ASSERT_EQ(placed, 19) << "the burn shows only from the lamp's next switch on";
    const fs::path dir = "lamp" + std::to_string(n++);
    fs::create_directories(dir);
    InDirectory in(dir);
    build("lamp", LAMP_MDL, lampDef(), ts);
    if (HasFatalFailure()) return;
    std::string inputs;
    for (int k = 0; k <= steps; ++k) inputs += k % 2 == 0 ? "1\n" : "3\n";
    writeFile("inp/u.dat", inputs);
    writeFile("inp/s.scn", scenario(commands, "lamp"));
    expectPlaced("lamp", real, {"u.dat", "m.dat", "m.dat", "s.scn"}, steps, ts, threshold, detection,
                 "Fail to lamp.m=woff", failingAt(placed), placed);
  }
}

// A pump worn at 20 at a time step of 0.5: the wear is placed at its own
// half step, at alarm thresholds 3 and 2, and its rows are its
// simulation's. The pump weakened half a step earlier stays within the
// measure check's precision of the wear's measures up to the detection at
// threshold 2 (not at 3): it holds every measure there, and is kept beside
// the wear, at the latest step it holds them.
TEST_F(TrueStepModels, APumpWornAtAHalfStepIsPlacedThereWithTheRowsOfItsSimulation) {
  const double ts = 0.5;
  const int steps = 80;
  const int worn = stepOf(20, ts);
  const auto failingAt = [&](int s) { return pump(ts, steps, s); };
  const Plant nominal = failingAt(-1);
  const Plant real = failingAt(worn);
  build("pump", PUMP_MDL, PUMP_DEF, ts);
  if (HasFatalFailure()) return;
  // The simulator is the model's: `simul` gives its nominal rows, and a
  // pump that starts worn (its worn mode listed first) gives its rows
  // worn from the start.
  {
    writeFile("obs/m.dat", nominal.measures());
    ProgramRun sim = runSteps("pump", {"m.dat", "nominal.dsp"}, "simul", static_cast<int>(steps * ts));
    ASSERT_EQ(sim.status, 0) << tail(sim.out);
    expectDisplayColumns("disp/nominal.dsp", steps, nominal.displayed);
    fs::create_directories("startsWorn");
    InDirectory in("startsWorn");
    std::string def = PUMP_DEF;
    def.replace(def.find("m(ok, worn"), 10, "m(worn, ok");
    build("pump", PUMP_MDL, def, ts);
    if (HasFatalFailure()) return;
    writeFile("obs/m.dat", nominal.measures());
    sim = runSteps("pump", {"m.dat", "worn.dsp"}, "simul", static_cast<int>(steps * ts));
    ASSERT_EQ(sim.status, 0) << tail(sim.out);
    expectDisplayColumns("disp/worn.dsp", steps, pump(ts, steps, 0).displayed, 1);
  }
  for (int threshold : {3, 2}) {
    SCOPED_TRACE("threshold " + std::to_string(threshold));
    const int detection = real.detection(nominal, threshold);
    ASSERT_GT(detection, worn);
    const int placed = latestUntold(failingAt, worn, detection);
    // The latest step at which the weakened pump holds the measures.
    int weak = -1;
    for (int s = 0; s <= detection; ++s)
      if (pump(ts, steps, s, 2.4).holds(real, detection)) weak = s;
    ASSERT_EQ(weak >= 0, threshold == 2) << "the weakened pump holds the measures at threshold 2 only";
    std::map<std::string, int> wanted = {{"Fail to pmp.m=worn", placed}};
    if (weak >= 0) wanted["Fail to pmp.m=weak"] = weak;
    expectPlaced("pump", real, {"m.dat", "m.dat"}, steps, ts, threshold, detection, wanted, failingAt(placed), placed);
  }
}

}  // namespace
