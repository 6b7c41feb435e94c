// Every explanation of the lowest rank, whatever way its failure acts:
// small models compiled through tirva and run in detection on the measures
// of a plain simulator written here. A heating network where a pump worn
// (its running influence weaker), a zone's crack and a vent's leak (each an
// influence that only the failure turns on) cool a zone alike: all three
// are kept, most probable first, and where the vent is opened later only
// the leak goes on holding the measures, to the end of the run. A tank
// that leaks at a mixer's mapped step, where its feeder worn (a static
// flow into the level) explains alike, the row of that step being computed
// again under every move of the step. Four plants where a failure to
// `unknown` would miss nothing beside a failure with predictions: a damper
// jammed open against its close, seen only once its blower starts, with
// its own open command at or just before the detection; a pipe's leak
// seen through a delay, beside a bypass whose `unknown` drops only its own
// share of the measure; a valve whose heat needs its fan on too (a
// condition over two components' modes), stuck closed against its open
// command or jammed closed later, beside the fan's breakdown; a shutter
// whose open command maps its opening, and whose modes differ only by that
// mapping, stuck closed against it, and the same with a lamp that only the
// open mode lights, which the stuck shutter leaves without a prediction as
// `unknown` does. Each time every failure whose simulation gives the
// plant's measures up to the detection is kept (the true one at its step),
// with no missed measure, no `unknown` kept, status 0 and the rows of the
// most probable explanation that holds.
#include <gtest/gtest.h>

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

constexpr int STEPS = 30;
// The plants are simulated a few steps past the run: the application reads
// a line more than the steps it runs.
constexpr int SIMULATED = STEPS + 5;

using Files = std::vector<std::pair<std::string, std::string>>;

// A failure of a case forced in simulation: the type's file, the failure's
// label, its mode variable and the mode it leaves, the instance.
struct Forcing {
  std::string file, label, var, from, instance;
};

struct Case {
  std::string name;
  Files files;  // the .mdl file first
  std::string scenario;
  Simulator sim;
  std::vector<Failure> failures;  // the model's failures into modes with predictions
  Failure truth;
  int truthStep;
  Forcing forcing;  // how a simulation forces the true failure
  std::vector<int> mappedSteps;  // where the nominal plant's moves map values
};

// ---- The heating network --------------------------------------------------

// A boiler's supply S of 4 heats two zones through their pumps (three
// degrees a step running, two once worn); a zone loses a degree a step to
// its surroundings, one more once cracked; a vent loses two once opened by
// command, one while it leaks shut. Every type may fail to `unknown`.
const char* const HEAT_USES = "uses boiler, pump, zone, vent;\n";

Files heatingNetwork() {
  const std::string u = HEAT_USES;
  return {{"heat.mdl", u + "<boiler> B1;\n<zone> Z1;\n<zone> Z2;\n<pump> P1;\n<pump> P2;\n<vent> V1;\n<vent> V2;\n"
                           "B1(bo, NULL, NULL);\nZ1(za, NULL, NULL);\nZ2(zb, NULL, NULL);\n"
                           "P1(pa, NULL, NULL, B1, Z1);\nP2(pb, NULL, NULL, B1, Z2);\n"
                           "V1(va, NULL, NULL, Z1);\nV2(vb, NULL, NULL, Z2);\n"},
          {"boiler.def", u + "Component \"boiler\"\n{\n}\nvardef\n{\n  ModeVar m(on, unknown);\n  variable S;\n"
                             "  parameter s0 = 4;\n  display S;\n}\nconstraints\n{\n  i1 : (m = \"on\") s0 -C-> S;\n"
                             "  init S = 4;\n}\ntransitions\n{\n  Idle (m = \"on\") Next (m = \"on\") 0.99;\n"
                             "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
                             "  lose : { Fail (m = \"on\") Next (m = \"unknown\") 0.001; }\n}\n"},
          {"pump.def", u + "Component \"pump\"\n{\n  others: boiler b, zone z;\n}\nvardef\n{\n"
                           "  ModeVar m(on, worn, unknown);\n}\nconstraints\n{\n"
                           "  i1 : (m = \"on\") b.S -I-> z.T : gain = 0.75;\n"
                           "  i2 : (m = \"worn\") b.S -I-> z.T : gain = 0.5;\n}\ntransitions\n{\n"
                           "  Idle (m = \"on\") Next (m = \"on\") 0.99;\n  Idle (m = \"worn\") Next (m = \"worn\") 1.0;\n"
                           "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
                           "  wear : { Fail (m = \"on\") Next (m = \"worn\") 0.02; }\n"
                           "  lose : { Fail (m = \"on\") Next (m = \"unknown\") 0.001; }\n}\n"},
          {"zone.def", u + "Component \"zone\"\n{\n}\nvardef\n{\n  ModeVar m(sound, cracked, unknown);\n"
                           "  variable T;\n  parameter amb = 1, crk = 1;\n  measure T;\n  display T;\n}\n"
                           "constraints\n{\n  i1 : (m = \"sound\") | (m = \"cracked\") amb -I-> T : gain = -1;\n"
                           "  i2 : (m = \"cracked\") crk -I-> T : gain = -1;\n  init T = 10;\n}\ntransitions\n{\n"
                           "  Idle (m = \"sound\") Next (m = \"sound\") 0.99;\n"
                           "  Idle (m = \"cracked\") Next (m = \"cracked\") 1.0;\n"
                           "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
                           "  crack : { Fail (m = \"sound\") Next (m = \"cracked\") 0.01; }\n"
                           "  lose : { Fail (m = \"sound\") Next (m = \"unknown\") 0.001; }\n}\n"},
          {"vent.def", u + "Component \"vent\"\n{\n  cin: CommandVar cmd(none, open);\n  others: zone z;\n}\n"
                           "vardef\n{\n  ModeVar m(shut, open, leaking, unknown);\n  parameter vo = 2, vl = 1;\n}\n"
                           "constraints\n{\n  i1 : (m = \"open\") vo -I-> z.T : gain = -1;\n"
                           "  i2 : (m = \"leaking\") vl -I-> z.T : gain = -1;\n}\ntransitions\n{\n"
                           "  Idle (m = \"shut\") & (cmd != \"open\") Next (m = \"shut\") 0.99;\n"
                           "  Idle (m = \"open\") Next (m = \"open\") 1.0;\n"
                           "  Idle (m = \"leaking\") & (cmd != \"open\") Next (m = \"leaking\") 1.0;\n"
                           "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
                           "  opening : { Nominal (m = \"shut\") & (cmd = \"open\") Next (m = \"open\") 0.99; }\n"
                           "  leakOpening : { Nominal (m = \"leaking\") & (cmd = \"open\") Next (m = \"open\") 0.99; }\n"
                           "  leak : { Fail (m = \"shut\") Next (m = \"leaking\") 0.005; }\n"
                           "  lose : { Fail (m = \"shut\") Next (m = \"unknown\") 0.001; }\n}\n"}};
}

const std::vector<Failure> HEAT_FAILURES = {{"pa.m=worn", 0.02},    {"pb.m=worn", 0.02},
                                            {"za.m=cracked", 0.01}, {"zb.m=cracked", 0.01},
                                            {"va.m=leaking", 0.005}, {"vb.m=leaking", 0.005}};

// The network with zone a's vent opened at `ventOpen` (never for -1). A
// mode set at step k acts from step k + 1: the zone's temperature gathers
// the rates of the modes its step began with.
Columns heat(const Failure* f, int step, int ventOpen) {
  struct Loop {
    bool worn = false, cracked = false;
    enum { SHUT, OPEN, LEAKING } vent = SHUT;
    double rate() const {
      return (worn ? 2.0 : 3.0) - 1.0 - (cracked ? 1.0 : 0.0) - (vent == OPEN ? 2.0 : vent == LEAKING ? 1.0 : 0.0);
    }
  } loops[2];
  Series s, ta, tb;
  for (int k = 0; k <= SIMULATED; ++k) {
    s.push_back(4.0);
    ta.push_back(k == 0 ? 10.0 : ta.back() + loops[0].rate());
    tb.push_back(k == 0 ? 10.0 : tb.back() + loops[1].rate());
    bool ventFailed = false;
    if (f != nullptr && k == step) {
      Loop& l = loops[f->target[1] == 'a' ? 0 : 1];
      const char kind = f->target[0];
      if (kind == 'p') {
        if (l.worn) return {};
        l.worn = true;
      } else if (kind == 'z') {
        if (l.cracked) return {};
        l.cracked = true;
      } else {
        if (l.vent != Loop::SHUT) return {};
        l.vent = Loop::LEAKING;
        ventFailed = f->target[1] == 'a';
      }
    }
    if (k == ventOpen && !ventFailed) loops[0].vent = Loop::OPEN;
  }
  return {{"bo.S", s}, {"za.T", ta}, {"zb.T", tb}};
}

// ---- The damper and its blower --------------------------------------------

// A blower started by command blows 3; an open damper lets its flow q
// through, closed nothing, and the volume v gathers q. Against its close
// the damper may jam open. Both may fail to `unknown`.
Files damperAndBlower() {
  const std::string u = "uses blower, damper;\n";
  return {{"damper.mdl", u + "<blower> W1;\n<damper> D1;\nW1(bl, NULL, NULL);\nD1(dp, NULL, NULL, W1);\n"},
          {"blower.def", u + "Component \"blower\"\n{\n  cin: CommandVar cmd(none, start);\n}\nvardef\n{\n"
                             "  ModeVar m(off, on, unknown);\n  variable f;\n  parameter fo = 3, z = 0;\n"
                             "  display f;\n}\nconstraints\n{\n  i1 : (m = \"on\") fo -S-> f;\n"
                             "  i2 : (m = \"off\") z -S-> f;\n  init f = 0;\n}\ntransitions\n{\n"
                             "  Idle (m = \"off\") & (cmd != \"start\") Next (m = \"off\") 0.99;\n"
                             "  Idle (m = \"on\") Next (m = \"on\") 0.99;\n"
                             "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
                             "  starting : { Nominal (m = \"off\") & (cmd = \"start\") Next (m = \"on\") 0.99; }\n"
                             "  lose0 : { Fail (m = \"off\") Next (m = \"unknown\") 0.001; }\n"
                             "  lose1 : { Fail (m = \"on\") Next (m = \"unknown\") 0.001; }\n}\n"},
          {"damper.def",
           u + "Component \"damper\"\n{\n  cin: CommandVar cmd(none, close, open);\n  others: blower bl;\n}\n"
               "vardef\n{\n  ModeVar m(open, closed, jammed_open, unknown);\n  variable q, v;\n"
               "  parameter z = 0;\n  measure v;\n  display q, v;\n}\nconstraints\n{\n"
               "  i1 : ((m = \"open\") | (m = \"jammed_open\")) & (bl.m = \"on\") bl.f -S-> q;\n"
               "  i2 : ((m = \"open\") | (m = \"jammed_open\")) & (bl.m = \"off\") z -S-> q;\n"
               "  i3 : (m = \"closed\") z -S-> q;\n  i4 : q -I-> v;\n  init q = 0, v = 0;\n}\ntransitions\n{\n"
               "  Idle (m = \"open\") & (cmd != \"close\") Next (m = \"open\") 0.99;\n"
               "  Idle (m = \"closed\") & (cmd != \"open\") Next (m = \"closed\") 0.99;\n"
               "  Idle (m = \"jammed_open\") Next (m = \"jammed_open\") 1.0;\n"
               "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
               "  closing : { Nominal (m = \"open\") & (cmd = \"close\") Next (m = \"closed\") 0.99; }\n"
               "  opening : { Nominal (m = \"closed\") & (cmd = \"open\") Next (m = \"open\") 0.99; }\n"
               "  jam : { Fail (m = \"open\") & (cmd = \"close\") Next (m = \"jammed_open\") 0.01; }\n"
               "  lose0 : { Fail (m = \"open\") Next (m = \"unknown\") 0.001; }\n"
               "  lose1 : { Fail (m = \"closed\") Next (m = \"unknown\") 0.001; }\n}\n"}};
}

constexpr int DAMPER_CLOSE = 20, BLOWER_START = 21;

std::string damperScenario(int open) {
  return std::to_string(DAMPER_CLOSE) + " Command dp.cmd=close\n" + std::to_string(BLOWER_START) +
         " Command bl.cmd=start\n" + (open >= 0 ? std::to_string(open) + " Command dp.cmd=open\n" : "");
}

// The damper closed at 20, the blower started at 21, the damper opened at
// `open` (never for -1). The static flows read the modes of their step;
// the volume gathers the flow of the step before.
Columns damper(const Failure* f, int step, int open) {
  enum { OPEN, CLOSED, JAMMED } d = OPEN;
  bool on = false;
  Series bf, q, v;
  for (int k = 0; k <= SIMULATED; ++k) {
    bf.push_back(on ? 3.0 : 0.0);
    q.push_back(d != CLOSED && on ? 3.0 : 0.0);
    v.push_back(k == 0 ? 0.0 : v.back() + q[static_cast<size_t>(k - 1)]);
    const bool failing = f != nullptr && k == step;
    if (failing) {
      if (d != OPEN || k != DAMPER_CLOSE) return {};
      d = JAMMED;
    }
    if (k == DAMPER_CLOSE && !failing && d == OPEN) d = CLOSED;
    if (k == BLOWER_START) on = true;
    if (k == open && !failing && d == CLOSED) d = OPEN;
  }
  return {{"bl.f", bf}, {"dp.q", q}, {"dp.v", v}};
}

// ---- The pipe and its bypass ----------------------------------------------

// A bypass junction carries a main flow of 4 through two steps of pipe
// into F, and adds its own share of 1 while open; the pipe's only
// influence is its leak, which takes 1 from the main flow.
Files pipeAndBypass() {
  const std::string u = "uses pipe, bypass;\n";
  return {{"pipe.mdl", u + "<bypass> B1;\n<pipe> P1;\nB1(by, NULL, NULL);\nP1(pp, NULL, NULL, B1);\n"},
          {"pipe.def", u + "Component \"pipe\"\n{\n  others: bypass by;\n}\nvardef\n{\n"
                           "  ModeVar m(tight, leaking, unknown);\n  parameter lk = 1;\n}\nconstraints\n{\n"
                           "  i1 : (m = \"leaking\") lk -S-> by.U : gain = -1;\n}\ntransitions\n{\n"
                           "  Idle (m = \"tight\") Next (m = \"tight\") 0.99;\n"
                           "  Idle (m = \"leaking\") Next (m = \"leaking\") 1.0;\n"
                           "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
                           "  leak : { Fail (m = \"tight\") Next (m = \"leaking\") 0.01; }\n"
                           "  lose : { Fail (m = \"tight\") Next (m = \"unknown\") 0.001; }\n}\n"},
          {"bypass.def", u + "Component \"bypass\"\n{\n}\nvardef\n{\n  ModeVar m(open, unknown);\n"
                             "  variable U, F;\n  parameter qs = 4, bq = 1;\n  measure F;\n  display U, F;\n}\n"
                             "constraints\n{\n  j0 : qs -S-> U;\n  j1 : U -S-> F : delay = 2;\n"
                             "  j2 : (m = \"open\") bq -S-> F;\n  init U = 4, F = 5;\n}\ntransitions\n{\n"
                             "  Idle (m = \"open\") Next (m = \"open\") 0.99;\n"
                             "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
                             "  lose : { Fail (m = \"open\") Next (m = \"unknown\") 0.001; }\n}\n"}};
}

// The main flow U reads the pipe's mode of its step; F reads U two steps
// back (the initial 4 before step 0) and the bypass's share.
Columns pipe(const Failure* f, int step) {
  bool leaking = false;
  Series u, fl;
  for (int k = 0; k <= SIMULATED; ++k) {
    u.push_back(leaking ? 3.0 : 4.0);
    fl.push_back((k >= 2 ? u[static_cast<size_t>(k - 2)] : 4.0) + 1.0);
    if (f != nullptr && k == step) {
      if (leaking) return {};
      leaking = true;
    }
  }
  return {{"by.U", u}, {"by.F", fl}};
}

// ---- The valve, its fan and the room --------------------------------------

// An open valve heats the room by 3 a step, under `twoModes` only while
// the fan runs (a condition over both components' modes); the room loses
// 1 a step. The valve, opened by command, may stick closed against the
// command or jam closed once open; the fan may break down. Every type may
// fail to `unknown`.
Files valveFanRoom(bool twoModes) {
  const std::string u = "uses fan, valve, room;\n";
  return {{"valve.mdl", u + "<room> R1;\n<fan> F1;\n<valve> V1;\nR1(rm, NULL, NULL);\nF1(fn, NULL, NULL);\n"
                            "V1(vl, NULL, NULL, F1, R1);\n"},
          {"fan.def", u + "Component \"fan\"\n{\n}\nvardef\n{\n  ModeVar mode(on, broken, unknown);\n"
                          "  variable sp;\n  parameter wo = 1, z = 0;\n  display sp;\n}\nconstraints\n{\n"
                          "  i1 : (mode = \"on\") wo -S-> sp;\n  i2 : (mode = \"broken\") z -S-> sp;\n"
                          "  init sp = 1;\n}\ntransitions\n{\n"
                          "  Idle (mode = \"on\") Next (mode = \"on\") 0.99;\n"
                          "  Idle (mode = \"broken\") Next (mode = \"broken\") 1.0;\n"
                          "  Idle (mode = \"unknown\") Next (mode = \"unknown\") 1.0;\n"
                          "  breaking : { Fail (mode = \"on\") Next (mode = \"broken\") 0.002; }\n"
                          "  lose : { Fail (mode = \"on\") Next (mode = \"unknown\") 0.001; }\n}\n"},
          {"room.def", u + "Component \"room\"\n{\n}\nvardef\n{\n  ModeVar mode(normal, unknown);\n"
                           "  variable T;\n  parameter ls = 1;\n  measure T;\n  display T;\n}\nconstraints\n{\n"
                           "  r1 : (mode = \"normal\") ls -I-> T : gain = -1;\n  init T = 20;\n}\ntransitions\n{\n"
                           "  Idle (mode = \"normal\") Next (mode = \"normal\") 0.99;\n"
                           "  Idle (mode = \"unknown\") Next (mode = \"unknown\") 1.0;\n"
                           "  lose : { Fail (mode = \"normal\") Next (mode = \"unknown\") 0.001; }\n}\n"},
          {"valve.def",
           u + "Component \"valve\"\n{\n  cin: CommandVar cmd(none, open);\n  others: fan fn, room rm;\n}\n"
               "vardef\n{\n  ModeVar mode(closed, open, stuck_closed, unknown);\n  parameter h = 3;\n}\n"
               "constraints\n{\n" +
               (twoModes ? "  v1 : (mode = \"open\") & (fn.mode = \"on\") h -I-> rm.T;\n"
                         : "  v1 : (mode = \"open\") h -I-> rm.T;\n") +
               "}\ntransitions\n{\n"
               "  Idle (mode = \"closed\") & (cmd != \"open\") Next (mode = \"closed\") 0.99;\n"
               "  Idle (mode = \"open\") Next (mode = \"open\") 0.99;\n"
               "  Idle (mode = \"stuck_closed\") Next (mode = \"stuck_closed\") 1.0;\n"
               "  Idle (mode = \"unknown\") Next (mode = \"unknown\") 1.0;\n"
               "  opening : { Nominal (mode = \"closed\") & (cmd = \"open\") Next (mode = \"open\") 0.99; }\n"
               "  stick : { Fail (mode = \"closed\") & (cmd = \"open\") Next (mode = \"stuck_closed\") 0.01; }\n"
               "  jam : { Fail (mode = \"open\") Next (mode = \"stuck_closed\") 0.01; }\n"
               "  lose0 : { Fail (mode = \"closed\") Next (mode = \"unknown\") 0.001; }\n"
               "  lose1 : { Fail (mode = \"open\") Next (mode = \"unknown\") 0.001; }\n}\n"}};
}

const std::vector<Failure> VALVE_FAILURES = {{"vl.mode=stuck_closed", 0.01}, {"fn.mode=broken", 0.002}};

// The valve opened at `open`; the room gathers the heat of the modes its
// step began with, the fan's speed reads the fan's mode of its step. The
// valve sticks closed at its open command, or jams closed once open.
Columns valveRoom(const Failure* f, int step, bool twoModes, int open) {
  enum { CLOSED, OPEN, STUCK } v = CLOSED;
  bool fanOn = true;
  Series sp, t;
  for (int k = 0; k <= SIMULATED; ++k) {
    sp.push_back(fanOn ? 1.0 : 0.0);
    t.push_back(k == 0 ? 20.0 : t.back() - 1.0 + (v == OPEN && (fanOn || !twoModes) ? 3.0 : 0.0));
    const bool valveFails = f != nullptr && k == step && f->target[0] == 'v';
    if (valveFails) {
      if (!(v == OPEN || (v == CLOSED && k == open))) return {};
      v = STUCK;
    }
    if (f != nullptr && k == step && f->target[0] == 'f') {
      if (!fanOn) return {};
      fanOn = false;
    }
    if (k == open && !valveFails && v == CLOSED) v = OPEN;
  }
  return {{"fn.sp", sp}, {"rm.T", t}};
}

// ---- The shutter ----------------------------------------------------------

// The definition of a shutter type `type`: its opening a lets 3 times
// itself through; its open command maps a to 1, and its modes differ by
// nothing else. It may stick closed against the command, or fail to
// `unknown`, where neither influence acts. With `lamp`, a lamp l shines 1
// while the shutter is open (a static influence of the open mode alone).
std::string shutterDef(const std::string& type, bool lamp) {
  return "uses " + type + ";\nComponent \"" + type + "\"\n{\n  cin: CommandVar cmd(none, open);\n}\nvardef\n{\n" +
         "  ModeVar m(closed, open, stuck_closed, unknown);\n  variable a, q" + (lamp ? ", l" : "") +
         ";\n  parameter z = 0" + (lamp ? ", one = 1" : "") + ";\n  measure q" + (lamp ? ", l" : "") +
         ";\n  display a, q" + (lamp ? ", l" : "") + ";\n}\nconstraints\n{\n" +
         "  i1 : (m = \"closed\") | (m = \"open\") | (m = \"stuck_closed\") z -I-> a;\n"
         "  i2 : (m = \"closed\") | (m = \"open\") | (m = \"stuck_closed\") a -S-> q : gain = 3;\n" +
         (lamp ? "  i3 : (m = \"open\") one -S-> l;\n" : "") + "  init a = 0, q = 0" + (lamp ? ", l = 0" : "") +
         ";\n}\ntransitions\n{\n"
         "  Idle (m = \"closed\") & (cmd != \"open\") Next (m = \"closed\") 0.99;\n"
         "  Idle (m = \"open\") Next (m = \"open\") 1.0;\n"
         "  Idle (m = \"stuck_closed\") Next (m = \"stuck_closed\") 1.0;\n"
         "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
         "  opening : { Nominal (m = \"closed\") & (cmd = \"open\") Next (m = \"open\") 0.99; a = 1; }\n"
         "  stick : { Fail (m = \"closed\") & (cmd = \"open\") Next (m = \"stuck_closed\") 0.01; }\n"
         "  lose0 : { Fail (m = \"closed\") Next (m = \"unknown\") 0.001; }\n"
         "  lose1 : { Fail (m = \"open\") Next (m = \"unknown\") 0.001; }\n}\n";
}

Files shutter() {
  return {{"shutter.mdl", "uses shutter;\n<shutter> S1;\nS1(sh, NULL, NULL);\n"},
          {"shutter.def", shutterDef("shutter", false)}};
}

constexpr int SHUTTER_OPEN = 10;

// The open command's mapping acts in its own step: that row holds the
// opening and the flow it lets through. A stuck shutter keeps both at 0.
Columns shutterRun(const Failure* f, int step) {
  enum { CLOSED, OPEN, STUCK } m = CLOSED;
  Series a, q;
  for (int k = 0; k <= SIMULATED; ++k) {
    a.push_back(k == 0 ? 0.0 : a.back());
    const bool failing = f != nullptr && k == step;
    if (failing) {
      if (m != CLOSED || k != SHUTTER_OPEN) return {};
      m = STUCK;
    }
    if (k == SHUTTER_OPEN && !failing && m == CLOSED) {
      m = OPEN;
      a.back() = 1.0;
    }
    q.push_back(3.0 * a.back());
  }
  return {{"sh.a", a}, {"sh.q", q}};
}

// ---- The shutter and its lamp ----------------------------------------------

// The shutter above with its lamp: a shutter stuck closed leaves the lamp
// without a prediction, as the closed one does, and lets its opening and
// flow through as any working mode. Its failure is no last resort:
// `unknown` silences the opening and the flow too.
Files shutterAndLamp() {
  return {{"lamp.mdl", "uses lamp;\n<lamp> S1;\nS1(sh, NULL, NULL);\n"}, {"lamp.def", shutterDef("lamp", true)}};
}

// The shutter's run with the lamp: lit from the opening's own row (the
// mapped row holds the new mode's static influences), dark while closed or
// stuck.
Columns shutterLampRun(const Failure* f, int step) {
  Columns c = shutterRun(f, step);
  if (c.empty()) return c;
  Series l;
  for (int k = 0; k <= SIMULATED; ++k) l.push_back(c["sh.a"][static_cast<size_t>(k)] > 0.0 ? 1.0 : 0.0);
  c["sh.l"] = l;
  return c;
}

// ---- The tank, its feeder and a mixer --------------------------------------

// A feeder's flow q (3, or 0 once worn) fills a tank's level L; a leaking
// tank loses 3 a step. A mixer in the tank, started by command at 10
// (stirring adds nothing to L) and stopped at 12, maps its speed s to 2 as
// it starts: that row is computed again under every move of its step, so
// a feeder worn there sends no flow from that row on, as a wear the step
// before does, and lowers L from the next step as a leak at 10 does.
Files tankFeedMixer() {
  const std::string u = "uses feed, tank, mixer;\n";
  return {{"tank.mdl", u + "<tank> T1;\n<feed> F1;\n<mixer> M1;\nT1(tk, NULL, NULL);\nF1(fd, NULL, NULL, T1);\n"
                           "M1(mx, NULL, NULL, T1);\n"},
          {"tank.def", u + "Component \"tank\"\n{\n}\nvardef\n{\n  ModeVar m(sound, leaking, unknown);\n"
                           "  variable L;\n  parameter lk = 3;\n  measure L;\n  display L;\n}\nconstraints\n{\n"
                           "  i1 : (m = \"leaking\") lk -I-> L : gain = -1;\n  init L = 0;\n}\ntransitions\n{\n"
                           "  Idle (m = \"sound\") Next (m = \"sound\") 0.99;\n"
                           "  Idle (m = \"leaking\") Next (m = \"leaking\") 1.0;\n"
                           "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
                           "  leak : { Fail (m = \"sound\") Next (m = \"leaking\") 0.01; }\n"
                           "  lose : { Fail (m = \"sound\") Next (m = \"unknown\") 0.001; }\n}\n"},
          {"feed.def", u + "Component \"feed\"\n{\n  others: tank t;\n}\nvardef\n{\n"
                           "  ModeVar m(ok, worn, unknown);\n  variable q;\n  parameter qo = 3, qw = 0;\n"
                           "  display q;\n}\nconstraints\n{\n  i1 : (m = \"ok\") qo -S-> q;\n"
                           "  i2 : (m = \"worn\") qw -S-> q;\n  i3 : q -I-> t.L;\n  init q = 3;\n}\n"
                           "transitions\n{\n  Idle (m = \"ok\") Next (m = \"ok\") 0.99;\n"
                           "  Idle (m = \"worn\") Next (m = \"worn\") 1.0;\n"
                           "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
                           "  wear : { Fail (m = \"ok\") Next (m = \"worn\") 0.02; }\n"
                           "  lose : { Fail (m = \"ok\") Next (m = \"unknown\") 0.001; }\n}\n"},
          {"mixer.def", u + "Component \"mixer\"\n{\n  cin: CommandVar cmd(none, go, stop);\n  others: tank t;\n}\n"
                            "vardef\n{\n"
                            "  ModeVar m(idle, run, unknown);\n  variable s;\n  parameter z = 0;\n  display s;\n}\n"
                            "constraints\n{\n  i1 : (m = \"idle\") | (m = \"run\") z -I-> s;\n"
                            "  i2 : (m = \"run\") z -I-> t.L;\n  init s = 0;\n}\n"
                            "transitions\n{\n  Idle (m = \"idle\") & (cmd != \"go\") Next (m = \"idle\") 0.99;\n"
                            "  Idle (m = \"run\") & (cmd != \"stop\") Next (m = \"run\") 0.99;\n"
                            "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
                            "  starting : { Nominal (m = \"idle\") & (cmd = \"go\") Next (m = \"run\") 0.99; s = 2; }\n"
                            "  stopping : { Nominal (m = \"run\") & (cmd = \"stop\") Next (m = \"idle\") 0.99; }\n"
                            "  lose : { Fail (m = \"idle\") Next (m = \"unknown\") 0.001; }\n}\n"}};
}

constexpr int MIXER_GO = 10;

const std::vector<Failure> TANK_FAILURES = {{"fd.m=worn", 0.02}, {"tk.m=leaking", 0.01}};

// The level gathers the flow of the step before and the leak of the modes
// its step began with; the flow reads the feeder's mode of its step, and
// in the mixer's mapped step the mode that step reached.
Columns tankRun(const Failure* f, int step) {
  bool worn = false, leaking = false;
  Series q, l, s;
  for (int k = 0; k <= SIMULATED; ++k) {
    const double flow = worn ? 0.0 : 3.0;
    l.push_back(k == 0 ? 0.0 : l.back() + q.back() - (leaking ? 3.0 : 0.0));
    s.push_back(k == MIXER_GO ? 2.0 : k == 0 ? 0.0 : s.back());
    if (f != nullptr && k == step) {
      bool& mode = f->target[0] == 'f' ? worn : leaking;
      if (mode) return {};
      mode = true;
    }
    q.push_back(k == MIXER_GO ? (worn ? 0.0 : 3.0) : flow);
  }
  return {{"fd.q", q}, {"tk.L", l}, {"mx.s", s}};
}

// ---- The cases ------------------------------------------------------------

std::vector<Case> cases() {
  std::vector<Case> all;
  const Forcing crack{"zone.def", "crack", "m", "sound", "za"};
  const Forcing leak{"vent.def", "leak", "m", "shut", "va"};
  all.push_back({"a zone cracks, which a worn pump and a leaking vent explain alike", heatingNetwork(), "",
                 [](const Failure* f, int s) { return heat(f, s, -1); }, HEAT_FAILURES, HEAT_FAILURES[2], 10, crack, {}});
  all.push_back({"a vent leaks, and is opened ten steps later", heatingNetwork(), "20 Command va.cmd=open\n",
                 [](const Failure* f, int s) { return heat(f, s, 20); }, HEAT_FAILURES, HEAT_FAILURES[4], 10, leak, {}});
  const Failure jam{"dp.m=jammed_open", 0.01};
  const Forcing jamming{"damper.def", "jam", "m", "open", "dp"};
  for (const auto& open : std::vector<std::pair<int, const char*>>{
           {25, "opened at the detection's step"}, {24, "opened the step before the detection"}, {-1, "never opened"}}) {
    const int at = open.first;
    all.push_back({std::string("a damper jams open against its close, seen once its blower starts, ") + open.second,
                   damperAndBlower(), damperScenario(at), [at](const Failure* f, int s) { return damper(f, s, at); },
                   {jam}, jam, DAMPER_CLOSE, jamming, {}});
  }
  const Failure leaking{"pp.m=leaking", 0.01};
  all.push_back({"a pipe leaks upstream of a bypass whose unknown drops only its own share", pipeAndBypass(), "", pipe,
                 {leaking}, leaking, 10, Forcing{"pipe.def", "leak", "m", "tight", "pp"}, {}});
  for (const bool twoModes : {true, false}) {
    const std::string condition = twoModes ? ", its heat conditioned on its fan's mode too" : "";
    all.push_back({"a valve sticks closed against its open command" + condition, valveFanRoom(twoModes),
                   "10 Command vl.cmd=open\n",
                   [twoModes](const Failure* f, int s) { return valveRoom(f, s, twoModes, 10); }, VALVE_FAILURES,
                   VALVE_FAILURES[0], 10, Forcing{"valve.def", "stick", "mode", "closed", "vl"}, {}});
    all.push_back({"a valve opened at 5 jams closed at 15" + condition, valveFanRoom(twoModes),
                   "5 Command vl.cmd=open\n",
                   [twoModes](const Failure* f, int s) { return valveRoom(f, s, twoModes, 5); }, VALVE_FAILURES,
                   VALVE_FAILURES[0], 15, Forcing{"valve.def", "jam", "mode", "open", "vl"}, {}});
  }
  all.push_back({"a tank leaks at a mixer's mapped step, where a feeder worn explains alike", tankFeedMixer(),
                 std::to_string(MIXER_GO) + " Command mx.cmd=go\n" + std::to_string(MIXER_GO + 2) +
                     " Command mx.cmd=stop\n",
                 tankRun, TANK_FAILURES, TANK_FAILURES[1], MIXER_GO, Forcing{"tank.def", "leak", "m", "sound", "tk"},
                 {MIXER_GO}});
  const Failure stuck{"sh.m=stuck_closed", 0.01};
  all.push_back({"a shutter whose open command maps its opening sticks closed against it", shutter(),
                 std::to_string(SHUTTER_OPEN) + " Command sh.cmd=open\n", shutterRun, {stuck}, stuck, SHUTTER_OPEN,
                 Forcing{"shutter.def", "stick", "m", "closed", "sh"}, {SHUTTER_OPEN}});
  all.push_back({"a shutter whose open command maps its opening and lights its lamp sticks closed against it",
                 shutterAndLamp(), std::to_string(SHUTTER_OPEN) + " Command sh.cmd=open\n", shutterLampRun, {stuck},
                 stuck, SHUTTER_OPEN, Forcing{"lamp.def", "stick", "m", "closed", "sh"}, {SHUTTER_OPEN}});
  return all;
}

class EveryExplanationModels : public CompileCommand {
 protected:
  // Builds the model `files` in the directory `dir`, which becomes the
  // current one, and gives its run's shape from the lists its application
  // prints, none measured where the build failed.
  RunShape build(const std::string& dir, const Files& files, int threshold, const std::vector<int>& mapped) {
    fs::create_directories(dir);
    fs::current_path(dir);
    const std::string app = fs::path(files.front().first).stem().string();
    buildWrittenModel(app, files);
    RunShape shape{{}, {}, STEPS, threshold, 1.0, mapped};
    if (HasFatalFailure()) return shape;
    const ProgramRun names = printLists(app, {"m.dat", "d.dat"}, {"mea", "dis"});
    shape.measured = listed(names.out, "Measure:\n");
    shape.displayed = listed(names.out, "Displays:\n");
    EXPECT_FALSE(shape.measured.empty()) << tail(names.out);
    return shape;
  }
};

// The plain simulators are the models': `simul` of each model gives the
// nominal plant's rows, and with the true failure turned into a move that
// a command orders at its step, the rows of the plant that failed there.
TEST_F(EveryExplanationModels, PlainSimulatorsGiveTheRowsOfSimulNominalAndWithTheFailureForced) {
  int n = 0;
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    for (const bool forced : {false, true}) {
      SCOPED_TRACE(forced ? "the true failure forced" : "nominal");
      Files files = c.files;
      std::string scenario = c.scenario;
      if (forced) {
        for (auto& f : files)
          if (f.first == c.forcing.file) f.second = forcedFailure(f.second, c.forcing.label, c.forcing.var, c.forcing.from);
        scenario += std::to_string(c.truthStep) + " Command " + c.forcing.instance + ".frc=go\n";
      }
      const fs::path home = fs::current_path();
      const RunShape shape = build("sim" + std::to_string(n++), files, 3, c.mappedSteps);
      if (!shape.measured.empty()) {
        const Columns plant = c.sim(forced ? &c.truth : nullptr, c.truthStep);
        writeFile("obs/m.dat", measureLines(plant, shape));
        writeFile("inp/s.scn", scenario);
        const std::string app = fs::path(files.front().first).stem().string();
        ProgramRun r = runSteps(app, {"m.dat", "m.dat", "s.scn"}, "simul", STEPS);
        EXPECT_EQ(r.status, 0) << tail(r.out);
        std::vector<Series> columns;
        for (const std::string& d : shape.displayed) columns.push_back(plant.at(d));
        expectDisplayColumns("disp/m.dat", STEPS, columns);
      }
      fs::current_path(home);
      if (HasFatalFailure()) return;
    }
  }
}

TEST_F(EveryExplanationModels, EveryFailureThatHoldsTheMeasuresIsKeptAndUnknownNone) {
  int n = 0;
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const fs::path home = fs::current_path();
    const RunShape shape = build("run" + std::to_string(n++), c.files, 3, c.mappedSteps);
    if (!shape.measured.empty()) {
      const Expectation e = expectationOf(c.sim, c.failures, c.truth, c.truthStep, shape);
      writeFile("obs/m.dat", measureLines(c.sim(&c.truth, c.truthStep), shape));
      std::vector<std::string> args = {"m.dat", "m.dat"};
      if (!c.scenario.empty()) {
        writeFile("inp/s.scn", c.scenario);
        args.push_back("s.scn");
      }
      const std::string app = fs::path(c.files.front().first).stem().string();
      ProgramRun r = runSteps(app, args, "detect", STEPS, shape.threshold);
      EXPECT_EQ(r.status, 0) << tail(r.out);
      expectEveryExplanationKept(r.out, "disp/m.dat", c.sim, e, c.truth, c.truthStep, shape);
    }
    fs::current_path(home);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
