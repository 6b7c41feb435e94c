// Failures of several components of one part at one step, which no single
// failure explains: small models compiled through tirva and run in
// detection on measures of a plain simulator written here. Two or three
// valves that fill one tank block at one step, and only the tank's level,
// fed by every flow, is measured. A drain that opens on its tank only when
// it leaks, swapped between two closed modes every other step, and the
// valve that fills the tank break at one step: the leak turns a share of the
// level on, the blocked valve drops its own, and the level alone shows
// both. A fan slips and the room it cools leaks
// its heat at one step: the fan's flow shows the slip a step before the
// room's temperature shows the leak, so the two measures reach the alarm
// one step apart, at every alarm threshold from 2 to 5. Each time the
// failures together are kept, at their step, with their number as rank and
// no missed measure; the run ends with status 0 on a behaving trajectory,
// and from that step on the display rows are the simulation's.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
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
// A failure step past the run: the plant stays nominal.
constexpr int NEVER = STEPS + 1;

using Series = std::vector<double>;
using Files = std::vector<std::pair<std::string, std::string>>;

// What a plant did: its displayed columns in the display file's order, and
// which of them are measured, in the measure file's order. The measures
// are written with every digit, so that the tracking, which narrows its
// predictions to them, keeps the simulation's values.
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
  // Whether column c at step k is off other's by the measure check's
  // precision (1% of their sum) or more.
  bool deviates(const Plant& other, size_t c, size_t k) const {
    const double a = displayed[c][k], b = other.displayed[c][k];
    return !(a == 0.0 && b == 0.0) && std::fabs(a - b) / (std::fabs(a) + std::fabs(b)) >= 0.01;
  }
  bool deviatesAt(const Plant& other, size_t k) const {
    for (size_t c : measured)
      if (deviates(other, c, k)) return true;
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
  // The measured columns agree with other's at every step up to `last`.
  bool measuresAgree(const Plant& other, int last) const {
    for (size_t c : measured)
      for (int k = 0; k <= last; ++k)
        if (displayed[c][static_cast<size_t>(k)] != other.displayed[c][static_cast<size_t>(k)]) return false;
    return true;
  }
};

// The latest step from `truth` on at which the failures, struck there, give
// the measures up to `detection` that they give struck at `truth`.
int latestUntold(const std::function<Plant(int)>& failingAt, int truth, int detection) {
  const Plant real = failingAt(truth);
  int latest = truth;
  for (int s = truth + 1; s < detection; ++s)
    if (failingAt(s).measuresAgree(real, detection)) latest = s;
  return latest;
}

// ---- The valves and their tank ---------------------------------------------

// A tank whose level h gathers the flows of the valves that import it; it
// may leak. Only its level is measured.
const char* const TANK_DEF =
    "uses tank, valve;\nComponent \"tank\"\n{\n}\nvardef\n{\n  ModeVar m(sound, leaking);\n  variable h;\n"
    "  measure h;\n  display h;\n}\nconstraints\n{\n  i1 : (m = \"leaking\") h -I-> h : gain = -0.125;\n"
    "  init h = 0;\n}\ntransitions\n{\n  Idle (m = \"sound\") Next (m = \"sound\") 0.99;\n"
    "  Idle (m = \"leaking\") Next (m = \"leaking\") 1.0;\n"
    "  leak : { Fail (m = \"sound\") Next (m = \"leaking\") 0.01; }\n}\n";

// An open valve lets 1 a step into its tank, a blocked one nothing; lost
// to `unknown`, it says nothing of its flow and its influence on the level
// is inactive.
const char* const VALVE_DEF =
    "uses tank, valve;\nComponent \"valve\"\n{\n  others: tank tk;\n}\nvardef\n{\n"
    "  ModeVar m(open, blocked, unknown);\n  variable q;\n  parameter rate = 1, zero = 0;\n  display q;\n}\n"
    "constraints\n{\n  i1 : (m = \"open\") rate -C-> q;\n  i2 : (m = \"blocked\") zero -C-> q;\n"
    "  i3 : (m = \"open\") | (m = \"blocked\") q -I-> tk.h : gain = 1;\n  init q = 1;\n}\n"
    "transitions\n{\n  Idle (m = \"open\") Next (m = \"open\") 0.99;\n"
    "  Idle (m = \"blocked\") Next (m = \"blocked\") 1.0;\n  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
    "  block : { Fail (m = \"open\") Next (m = \"blocked\") 0.01; }\n"
    "  lose : { Fail (m = \"open\") Next (m = \"unknown\") 0.001; }\n}\n";

// Valves 1 to n, all importing the tank: one part.
std::string valvesMdl(int n) {
  std::string mdl = "uses tank, valve;\n<tank> K;\n";
  for (int i = 1; i <= n; ++i) mdl += "<valve> V" + std::to_string(i) + ";\n";
  for (int i = 1; i <= n; ++i) mdl += "V" + std::to_string(i) + "(valve" + std::to_string(i) + ", NULL, NULL, K);\n";
  return mdl + "K(tank, NULL, NULL);\n";
}

// n valves that block at step `blocked`: each flow is 1 up to that step
// and 0 after it (a mode acts from the step after the one that set it);
// the level adds the flows of the step before. Displayed: the level, then
// each valve's flow; measured: the level.
Plant valvesPlant(int n, int blocked) {
  Series q, h;
  for (int k = 0; k <= STEPS; ++k) {
    q.push_back(k <= blocked ? 1.0 : 0.0);
    h.push_back(k == 0 ? 0.0 : h.back() + n * q[static_cast<size_t>(k - 1)]);
  }
  Plant p{{h}, {0}};
  for (int i = 0; i < n; ++i) p.displayed.push_back(q);
  return p;
}

// ---- The drain and the valve of one tank -----------------------------------

// A drain, closed in its modes left and right, which a swap command moves
// between; leaking, it takes 1 a step from its tank, through an influence
// inactive while it works.
const char* const DRAIN_DEF =
    "uses tank, valve, drain;\nComponent \"drain\"\n{\n  cin: CommandVar cmd(none, swap);\n  others: tank tk;\n}\n"
    "vardef\n{\n  ModeVar m(left, right, leaking, unknown);\n  parameter spill = 1;\n}\n"
    "constraints\n{\n  i1 : (m = \"leaking\") spill -I-> tk.h : gain = -1;\n}\n"
    "transitions\n{\n  Idle (m = \"left\") & (cmd != \"swap\") Next (m = \"left\") 0.99;\n"
    "  Idle (m = \"right\") & (cmd != \"swap\") Next (m = \"right\") 0.99;\n"
    "  Idle (m = \"leaking\") Next (m = \"leaking\") 1.0;\n  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
    "  toRight : { Nominal (m = \"left\") & (cmd = \"swap\") Next (m = \"right\") 0.99; }\n"
    "  toLeft : { Nominal (m = \"right\") & (cmd = \"swap\") Next (m = \"left\") 0.99; }\n"
    "  leakLeft : { Fail (m = \"left\") Next (m = \"leaking\") 0.01; }\n"
    "  leakRight : { Fail (m = \"right\") Next (m = \"leaking\") 0.01; }\n"
    "  loseLeft : { Fail (m = \"left\") Next (m = \"unknown\") 0.001; }\n"
    "  loseRight : { Fail (m = \"right\") Next (m = \"unknown\") 0.001; }\n}\n";

const char* const DRAIN_MDL =
    "uses tank, valve, drain;\n<tank> K;\n<valve> V;\n<drain> D;\nV(valve, NULL, NULL, K);\n"
    "D(drain, NULL, NULL, K);\nK(tank, NULL, NULL);\n";

// The drain swapped at every odd step.
std::string drainSwaps() {
  std::string text;
  for (int t = 1; t <= STEPS; t += 2) text += std::to_string(t) + " Command drain.cmd=swap\n";
  return text;
}

// The valve blocked and the drain leaking from step `failed`: the flow is
// 1 up to that step and 0 after it; the level adds the flow of the step
// before, and the leak, whose influence reads the mode itself, takes 1 from
// it at every step after `failed`. Displayed: the level, the flow;
// measured: the level.
Plant drainPlant(int failed) {
  Series h, q;
  for (int k = 0; k <= STEPS; ++k) {
    q.push_back(k <= failed ? 1.0 : 0.0);
    const double drained = k > failed ? 1.0 : 0.0;
    h.push_back(k == 0 ? 0.0 : h.back() + q[static_cast<size_t>(k - 1)] - drained);
  }
  return Plant{{h, q}, {0}};
}

// ---- The fan and its room --------------------------------------------------

// A fan whose flow a (4 turning, 2 slipping) cools the room it imports.
const char* const FAN_DEF =
    "uses fan, room;\nComponent \"fan\"\n{\n  others: room rm;\n}\nvardef\n{\n"
    "  ModeVar m(turning, slipping, unknown);\n  variable a;\n  parameter full = 4, half = 2;\n  measure a;\n"
    "  display a;\n}\nconstraints\n{\n  i1 : (m = \"turning\") full -C-> a;\n  i2 : (m = \"slipping\") half -C-> a;\n"
    "  i3 : (m = \"turning\") | (m = \"slipping\") a -I-> rm.T : gain = -0.25;\n  init a = 4;\n}\n"
    "transitions\n{\n  Idle (m = \"turning\") Next (m = \"turning\") 0.99;\n"
    "  Idle (m = \"slipping\") Next (m = \"slipping\") 1.0;\n  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
    "  slip : { Fail (m = \"turning\") Next (m = \"slipping\") 0.01; }\n"
    "  lose : { Fail (m = \"turning\") Next (m = \"unknown\") 0.001; }\n}\n";

// A room heated by 3 a step; leaking, it loses l, an eighth of its
// temperature of the same step, from the next step on.
const char* const ROOM_DEF =
    "uses fan, room;\nComponent \"room\"\n{\n}\nvardef\n{\n  ModeVar s(tight, leaking, unknown);\n"
    "  variable T, l;\n  parameter p = 3, zero = 0;\n  measure T;\n  display T;\n}\nconstraints\n{\n"
    "  i1 : p -I-> T : gain = 1;\n  i2 : (s = \"leaking\") T -S-> l : gain = 0.125, delay = 0;\n"
    "  i3 : (s = \"tight\") zero -C-> l;\n  i4 : l -I-> T : gain = -1;\n  init T = 20, l = 0;\n}\n"
    "transitions\n{\n  Idle (s = \"tight\") Next (s = \"tight\") 0.99;\n"
    "  Idle (s = \"leaking\") Next (s = \"leaking\") 1.0;\n  Idle (s = \"unknown\") Next (s = \"unknown\") 1.0;\n"
    "  leak : { Fail (s = \"tight\") Next (s = \"leaking\") 0.01; }\n"
    "  lose : { Fail (s = \"tight\") Next (s = \"unknown\") 0.001; }\n}\n";

const char* const FANROOM_MDL = "uses fan, room;\n<room> R;\n<fan> F;\nF(fan, NULL, NULL, R);\nR(room, NULL, NULL);\n";

// The fan slipping and the room leaking from step `failed`: the flow
// drops at the next step; the leak, read on the temperature of its own
// step, lowers the temperature a step later, as the slower flow does.
// Displayed and measured: the flow, the temperature.
Plant fanRoomPlant(int failed) {
  Series a, T, l;
  for (int k = 0; k <= STEPS; ++k) {
    a.push_back(k <= failed ? 4.0 : 2.0);
    const size_t b = static_cast<size_t>(k - 1);
    T.push_back(k == 0 ? 20.0 : T.back() + 3.0 - 0.25 * a[b] - l[b]);
    l.push_back(k > failed ? 0.125 * T.back() : 0.0);
  }
  return Plant{{a, T}, {0, 1}};
}

// ---- The checks ------------------------------------------------------------

std::vector<std::string> valveBlocks(int n) {
  std::vector<std::string> failures;
  for (int i = 1; i <= n; ++i) failures.push_back("Fail to valve" + std::to_string(i) + ".m=blocked");
  return failures;
}

// The Fail transitions an explanation names.
size_t failsIn(const std::string& kept) {
  size_t fails = 0;
  for (size_t p = kept.find("Fail to "); p != std::string::npos; p = kept.find("Fail to ", p + 1)) ++fails;
  return fails;
}

class JointFailures : public CompileCommand {
 protected:
  // A detection of the plant that fails at `failed` through `failingAt`:
  // status 0 and a run tracked to its end, the detection where the
  // measures say, every explanation kept naming each of `failures` and no
  // other failure, at the latest step the measures up to the detection
  // cannot tell from `failed`, of their number as rank, missing no
  // measure; from that step on, the display rows of the simulation with
  // the failures struck there.
  void expectJointlyKept(const std::string& app, const std::function<Plant(int)>& failingAt, int failed,
                         const std::vector<std::string>& failures, int threshold,
                         const std::vector<std::string>& files = {"m.dat", "m.dat"}) {
    const Plant nominal = failingAt(NEVER), truth = failingAt(failed);
    const int detection = truth.detection(nominal, threshold);
    ASSERT_GT(detection, failed);
    const int placed = latestUntold(failingAt, failed, detection);
    writeFile("obs/m.dat", truth.measures());
    ProgramRun r = runSteps(app, files, "detect", STEPS, threshold);
    EXPECT_EQ(r.status, 0) << tail(r.out);
    expectDetectedAt(r.out, detection);
    expectTrackedToTheEnd(r.out);
    EXPECT_FALSE(contains(r.out, "No tracked trajectory behaves")) << tail(r.out);
    const std::vector<std::string> kept = keptExplanations(r.out);
    ASSERT_FALSE(kept.empty()) << tail(r.out);
    const std::string placedText = " at time " + std::to_string(placed) + ", rank " +
                                   std::to_string(failures.size()) + ", missed measures 0";
    for (const std::string& k : kept) {
      EXPECT_TRUE(contains(k, placedText)) << k << "\nwanted:" << placedText;
      for (const std::string& f : failures) EXPECT_TRUE(contains(k, f)) << k << "\nwanted: " << f;
      EXPECT_EQ(failsIn(k), failures.size()) << k;
    }
    expectDisplayColumns("disp/m.dat", STEPS, failingAt(placed).displayed, placed);
  }
};

// Two and three valves blocked at step 10: the level stops at once, and
// only all the valves blocked together hold it.
TEST_F(JointFailures, ValvesBlockedAtOneStepSeenThroughTheirTanksLevelAreOneExplanation) {
  const int blocked = 10, threshold = 3;
  for (int n : {2, 3}) {
    SCOPED_TRACE(std::to_string(n) + " valves");
    const std::string dir = "valves" + std::to_string(n);
    fs::create_directories(dir);
    InDirectory in(dir);
    buildWrittenModel("valves", {{"valves.mdl", valvesMdl(n)}, {"tank.def", TANK_DEF}, {"valve.def", VALVE_DEF}});
    if (HasFatalFailure()) return;
    std::string displays = "Displays:\n  tank.h ?\n";
    for (int i = 1; i <= n; ++i) displays += "  valve" + std::to_string(i) + ".q ?\n";
    const ProgramRun lists = printLists("valves", {"m.dat", "m.dat"}, {"mea", "dis"});
    ASSERT_TRUE(contains(lists.out, "Measure:\n  tank.h ?\n")) << tail(lists.out);
    ASSERT_TRUE(contains(lists.out, displays)) << tail(lists.out);
    const auto failingAt = [n](int s) { return valvesPlant(n, s); };
    expectJointlyKept("valves", failingAt, blocked, valveBlocks(n), threshold);
  }
}

// The valve blocks and the drain leaks at step 10: each alone leaves the
// level flat, both make it fall. The leak acts through an influence it
// turns on, the blocked valve through the one it had active; the drain,
// swapped every other step, is seen in either of its closed modes.
TEST_F(JointFailures, FailuresThatTurnAShareOnAndDropAnotherOfOneMeasureAreOneExplanation) {
  const int failed = 10, threshold = 3;
  buildWrittenModel("drain", {{"drain.mdl", DRAIN_MDL}, {"tank.def", TANK_DEF}, {"valve.def", VALVE_DEF},
                              {"drain.def", DRAIN_DEF}});
  if (HasFatalFailure()) return;
  const ProgramRun lists = printLists("drain", {"m.dat", "m.dat"}, {"mea", "dis"});
  ASSERT_TRUE(contains(lists.out, "Measure:\n  tank.h ?\n")) << tail(lists.out);
  ASSERT_TRUE(contains(lists.out, "Displays:\n  tank.h ?\n  valve.q ?\n")) << tail(lists.out);
  writeFile("inp/s.scn", drainSwaps());
  expectJointlyKept("drain", drainPlant, failed, {"Fail to valve.m=blocked", "Fail to drain.m=leaking"}, threshold,
                    {"m.dat", "m.dat", "s.scn"});
}

// The fan slips and its room leaks at step 10: the flow deviates from 11
// on, the temperature from 12 on. At alarm thresholds 2 to 5 both failures
// are kept at 10.
TEST_F(JointFailures, FailuresAtOneStepWhoseMeasuresReachTheAlarmOneStepApartAreOneExplanation) {
  const int failed = 10;
  buildWrittenModel("fanroom", {{"fanroom.mdl", FANROOM_MDL}, {"fan.def", FAN_DEF}, {"room.def", ROOM_DEF}});
  if (HasFatalFailure()) return;
  const ProgramRun lists = printLists("fanroom", {"m.dat", "m.dat"}, {"mea", "dis"});
  ASSERT_TRUE(contains(lists.out, "Measure:\n  fan.a ?\n  room.T ?\n")) << tail(lists.out);
  ASSERT_TRUE(contains(lists.out, "Displays:\n  fan.a ?\n  room.T ?\n")) << tail(lists.out);
  // The flow first deviates at 11, the temperature at 12.
  const Plant nominal = fanRoomPlant(NEVER), truth = fanRoomPlant(failed);
  const size_t first = failed + 1;
  ASSERT_FALSE(truth.deviatesAt(nominal, first - 1));
  ASSERT_TRUE(truth.deviates(nominal, 0, first));
  ASSERT_FALSE(truth.deviates(nominal, 1, first));
  ASSERT_TRUE(truth.deviates(nominal, 1, first + 1));
  for (int threshold : {2, 3, 4, 5}) {
    SCOPED_TRACE("threshold " + std::to_string(threshold));
    expectJointlyKept("fanroom", fanRoomPlant, failed, {"Fail to fan.m=slipping", "Fail to room.s=leaking"},
                      threshold);
  }
}

}  // namespace
