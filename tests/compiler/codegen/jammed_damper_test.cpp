// A damper that jams open against its close command while the blower
// behind it is off: a small model compiled through tirva and run in
// detection on the measures of a plain simulator written here. The
// blower's speed and the temperature of the room the damper feeds are
// measured; warm air reaches the room only while the blower runs, so the
// jam at 20 shows only once the blower starts at 23. At threshold 3 the
// misbehaviour is declared at 27, the step of the damper's open command.
// Every single failure into a mode with predictions that holds the
// measures of the steps the run kept is kept (the jam at 20 among them),
// with no miss, no `unknown` and status 0; the same data without the open
// command keep the jam too.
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

constexpr int STEPS = 35, CLOSE = 20, START = 23, OPEN = 27;
// The application reads a line past the steps it runs.
constexpr int SIMULATED = STEPS + 1;

const char* const USES = "uses blower, damper, room;\n";

// The blower runs at 3 once started, 1.5 once weak, 0 off.
const std::string BLOWER_DEF = std::string(USES) +
    "Component \"blower\"\n{\n  cin: CommandVar cmd(none, start);\n}\nvardef\n{\n"
    "  ModeVar m(off, on, weak, unknown);\n  variable spd;\n  parameter full = 3, half = 1.5, zero = 0;\n"
    "  measure spd;\n  display spd;\n}\nconstraints\n{\n  b1 : (m = \"on\") full -S-> spd : gain = 1, delay = 0;\n"
    "  b2 : (m = \"weak\") half -S-> spd : gain = 1, delay = 0;\n"
    "  b3 : (m = \"off\") zero -S-> spd : gain = 1, delay = 0;\n  init spd = 0;\n}\ntransitions\n{\n"
    "  Idle (m = \"off\") & (cmd != \"start\") Next (m = \"off\") 0.99;\n"
    "  Idle (m = \"on\") Next (m = \"on\") 0.99;\n  Idle (m = \"weak\") Next (m = \"weak\") 1.0;\n"
    "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
    "  starting : { Nominal (m = \"off\") & (cmd = \"start\") Next (m = \"on\") 0.99; }\n"
    "  weaken : { Fail (m = \"on\") Next (m = \"weak\") 0.005; }\n"
    "  lose : { Fail (m = \"on\") Next (m = \"unknown\") 0.001; }\n}\n";

// The damper passes the blower's air f: all of it open (or jammed open),
// half of it ajar, none closed. Against its close it may jam open; closed,
// it may slip ajar.
const std::string DAMPER_DEF = std::string(USES) +
    "Component \"damper\"\n{\n  cin: CommandVar cmd(none, close, open);\n  others: blower bl;\n}\nvardef\n{\n"
    "  ModeVar m(open, closed, jammed_open, ajar, unknown);\n  variable f;\n  parameter zero = 0;\n"
    "  display f;\n}\nconstraints\n{\n"
    "  d1 : (m = \"open\") | (m = \"jammed_open\") bl.spd -S-> f : gain = 1, delay = 0;\n"
    "  d2 : (m = \"ajar\") bl.spd -S-> f : gain = 0.5, delay = 0;\n"
    "  d3 : (m = \"closed\") zero -S-> f : gain = 1, delay = 0;\n  init f = 0;\n}\ntransitions\n{\n"
    "  Idle (m = \"open\") & (cmd != \"close\") Next (m = \"open\") 0.99;\n"
    "  Idle (m = \"closed\") & (cmd != \"open\") Next (m = \"closed\") 0.99;\n"
    "  Idle (m = \"jammed_open\") Next (m = \"jammed_open\") 1.0;\n  Idle (m = \"ajar\") Next (m = \"ajar\") 1.0;\n"
    "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
    "  closing : { Nominal (m = \"open\") & (cmd = \"close\") Next (m = \"closed\") 0.99; }\n"
    "  opening : { Nominal (m = \"closed\") & (cmd = \"open\") Next (m = \"open\") 0.99; }\n"
    "  jam : { Fail (m = \"open\") & (cmd = \"close\") Next (m = \"jammed_open\") 0.01; }\n"
    "  slip : { Fail (m = \"closed\") Next (m = \"ajar\") 0.005; }\n"
    "  lose : { Fail (m = \"closed\") Next (m = \"unknown\") 0.001; }\n}\n";

// The room's T gathers twice the air let in and loses a tenth of its gap
// to the ambient 10 a step, three tenths once leaky.
const std::string ROOM_DEF = std::string(USES) +
    "Component \"room\"\n{\n  others: damper dp;\n}\nvardef\n{\n  ModeVar m(sound, leaky, unknown);\n"
    "  variable T;\n  parameter amb = 10;\n  measure T;\n  display T;\n}\nconstraints\n{\n"
    "  r1 : (m = \"sound\") | (m = \"leaky\") dp.f -I-> T : gain = 2, delay = 0;\n"
    "  r2 : (m = \"sound\") amb -I-> T : gain = 0.1, delay = 0;\n"
    "  r3 : (m = \"sound\") T -I-> T : gain = -0.1, delay = 0;\n"
    "  r4 : (m = \"leaky\") amb -I-> T : gain = 0.3, delay = 0;\n"
    "  r5 : (m = \"leaky\") T -I-> T : gain = -0.3, delay = 0;\n  init T = 10;\n}\ntransitions\n{\n"
    "  Idle (m = \"sound\") Next (m = \"sound\") 0.99;\n  Idle (m = \"leaky\") Next (m = \"leaky\") 1.0;\n"
    "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
    "  leak : { Fail (m = \"sound\") Next (m = \"leaky\") 0.005; }\n"
    "  lose : { Fail (m = \"sound\") Next (m = \"unknown\") 0.001; }\n}\n";

Files hall() {
  return {{"hall.mdl", std::string(USES) + "<blower> W1;\n<damper> D1;\n<room> R1;\nW1(blower, NULL, NULL);\n"
                                           "D1(damper, NULL, NULL, W1);\nR1(room, NULL, NULL, D1);\n"},
          {"blower.def", BLOWER_DEF},
          {"damper.def", DAMPER_DEF},
          {"room.def", ROOM_DEF}};
}

std::string scenario(bool open) {
  return std::to_string(CLOSE) + " Command damper.cmd=close\n" + std::to_string(START) + " Command blower.cmd=start\n" +
         (open ? std::to_string(OPEN) + " Command damper.cmd=open\n" : "");
}

// Every Fail transition into a mode with predictions, and how a simulation
// forces it: its type's file, label and the mode it leaves.
struct HallFailure {
  Failure failure;
  std::string file, label, from;
};

const std::vector<HallFailure> FAILURES = {{{"damper.m=jammed_open", 0.01}, "damper.def", "jam", "open"},
                                           {{"damper.m=ajar", 0.005}, "damper.def", "slip", "closed"},
                                           {{"blower.m=weak", 0.005}, "blower.def", "weaken", "on"},
                                           {{"room.m=leaky", 0.005}, "room.def", "leak", "sound"}};

std::vector<Failure> failures() {
  std::vector<Failure> all;
  for (const HallFailure& f : FAILURES) all.push_back(f.failure);
  return all;
}

// The hall with `f` struck at `step`, the damper opened at OPEN when
// `open`. A mode set at step k acts from step k + 1: the blower's speed
// and the damper's air read the modes their step began with; the room
// adds its causes of the step before under those modes.
Columns hallRun(const Failure* f, int step, bool open) {
  enum { OPENED, CLOSED, JAMMED, AJAR } damper = OPENED;
  enum { OFF, ON, WEAK } blower = OFF;
  bool leaky = false;
  Series spd, air, T;
  for (int k = 0; k <= SIMULATED; ++k) {
    spd.push_back(blower == ON ? 3.0 : blower == WEAK ? 1.5 : 0.0);
    air.push_back(damper == OPENED || damper == JAMMED ? spd.back() : damper == AJAR ? 0.5 * spd.back() : 0.0);
    if (k == 0) {
      T.push_back(10.0);
    } else {
      const double t = T.back();
      T.push_back(t + 2.0 * air[static_cast<size_t>(k - 1)] + (leaky ? 0.3 : 0.1) * (10.0 - t));
    }
    // The discrete half of step k: the failure takes the place of its
    // component's move there.
    const bool damperFails = f != nullptr && k == step && f->target.rfind("damper.", 0) == 0;
    if (f != nullptr && k == step) {
      if (f->target == "damper.m=jammed_open") {
        if (damper != OPENED || k != CLOSE) return {};
        damper = JAMMED;
      } else if (f->target == "damper.m=ajar") {
        if (damper != CLOSED) return {};
        damper = AJAR;
      } else if (f->target == "blower.m=weak") {
        if (blower != ON) return {};
        blower = WEAK;
      } else if (f->target == "room.m=leaky") {
        if (leaky) return {};
        leaky = true;
      } else {
        ADD_FAILURE() << "the hall has no failure " << f->target;
        return {};
      }
    }
    if (!damperFails && k == CLOSE && damper == OPENED) damper = CLOSED;
    if (k == START && blower == OFF) blower = ON;
    if (!damperFails && open && k == OPEN && damper == CLOSED) damper = OPENED;
  }
  return {{"blower.spd", spd}, {"damper.f", air}, {"room.T", T}};
}

class JammedDamper : public CompileCommand {
 protected:
  // The model `files` built in the directory `dir`, which becomes the
  // current one; the run's shape from the lists its application prints,
  // none measured where the build failed.
  RunShape build(const std::string& dir, const Files& files) {
    fs::create_directories(dir);
    fs::current_path(dir);
    buildWrittenModel("hall", files);
    RunShape shape{{}, {}, STEPS, 3, 1.0, {}};
    if (HasFatalFailure()) return shape;
    const ProgramRun names = printLists("hall", {"m.dat", "d.dat"}, {"mea", "dis"});
    shape.measured = listed(names.out, "Measure:\n");
    shape.displayed = listed(names.out, "Displays:\n");
    EXPECT_FALSE(shape.measured.empty()) << tail(names.out);
    return shape;
  }
};

// The plain simulator is the model's: `simul` gives the nominal hall's
// rows, and with each failure turned into a move that a command orders at
// a step where it can fire, the rows of the hall that failed there.
TEST_F(JammedDamper, PlainSimulatorGivesTheRowsOfSimulNominalAndWithEachFailureForced) {
  const std::vector<int> steps = {CLOSE, 22, 25, 21};  // one for each of FAILURES
  int n = 0;
  for (size_t i = 0; i <= FAILURES.size(); ++i) {
    const HallFailure* forced = i < FAILURES.size() ? &FAILURES[i] : nullptr;
    const int step = forced != nullptr ? steps[i] : 0;
    SCOPED_TRACE(forced != nullptr ? forced->failure.target + " forced at " + std::to_string(step) : "nominal");
    Files files = hall();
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
      const Columns plant = hallRun(forced != nullptr ? &forced->failure : nullptr, step, true);
      ASSERT_FALSE(plant.empty());
      writeFile("obs/m.dat", measureLines(plant, shape));
      writeFile("inp/s.scn", scn);
      ProgramRun r = runSteps("hall", {"m.dat", "m.dat", "s.scn"}, "simul", STEPS);
      EXPECT_EQ(r.status, 0) << tail(r.out);
      std::vector<Series> columns;
      for (const std::string& d : shape.displayed) columns.push_back(plant.at(d));
      expectDisplayColumns("disp/m.dat", STEPS, columns);
    }
    fs::current_path(home);
    if (HasFatalFailure()) return;
  }
}

// The damper jammed at 20 is declared at 27, its open command, which a
// jammed damper ignores and a closed one obeys from 28 on: nothing up to
// 27 tells the jam from the plant told to open or not.
TEST_F(JammedDamper, ADamperJammedOpenAgainstItsCloseIsKeptWhetherOrNotItIsOpenedAtTheDetection) {
  const Failure& jam = FAILURES.front().failure;
  const fs::path home = fs::current_path();
  const RunShape shape = build("run", hall());
  if (!shape.measured.empty()) {
    // The open command changes no measure up to its own step.
    const std::vector<std::string> opened = lines(measureLines(hallRun(&jam, CLOSE, true), shape)),
                                   shut = lines(measureLines(hallRun(&jam, CLOSE, false), shape));
    ASSERT_GT(opened.size(), static_cast<size_t>(OPEN));
    ASSERT_GT(shut.size(), static_cast<size_t>(OPEN));
    EXPECT_EQ(std::vector<std::string>(opened.begin(), opened.begin() + OPEN + 1),
              std::vector<std::string>(shut.begin(), shut.begin() + OPEN + 1));
    for (const bool open : {true, false}) {
      SCOPED_TRACE(open ? "the damper opened at the detection's step" : "never opened");
      const Simulator sim = [open](const Failure* f, int s) { return hallRun(f, s, open); };
      const Expectation e = expectationOf(sim, failures(), jam, CLOSE, shape);
      EXPECT_EQ(e.detection, OPEN) << "the model's numbers no longer put the detection on the open command";
      writeFile("obs/m.dat", measureLines(sim(&jam, CLOSE), shape));
      writeFile("inp/s.scn", scenario(open));
      const ProgramRun r = runSteps("hall", {"m.dat", "m.dat", "s.scn"}, "detect", STEPS, shape.threshold);
      EXPECT_EQ(r.status, 0) << tail(r.out);
      expectExactlyTheHoldingFailures(r.out, "disp/m.dat", sim, failures(), jam, CLOSE, shape);
      bool jamAt20 = false;
      for (const std::string& k : keptExplanations(r.out))
        jamAt20 = jamAt20 || (k.rfind("Fail to " + jam.target, 0) == 0 &&
                              contains(k, " at time " + std::to_string(CLOSE) + ", rank 1, missed measures 0"));
      EXPECT_TRUE(jamAt20) << "the jam at " << CLOSE << " is not kept\n" << tail(r.out);
    }
  }
  fs::current_path(home);
}

}  // namespace
