// A switched bath heater over a long run: the model of the folder bath
// compiled through tirva at a time step of 2 and run in detection on the
// measures of a plain simulator written here. Commands switch the heater
// on and off every 2 to 5 time units (drawn from a fixed seed) for 500
// time units and change the stirrer's speed three times; the heater's
// element warms the bath with a lag behind its current, and the current
// and the bath's temperature are measured. Three failures late in
// the run: the heater sticks on against its off command at 459, weakens
// while on at 470, the stirrer stops at 480. For each the run keeps exactly
// the failures that hold every measure of the steps it kept, each at the
// latest step the measures cannot tell from its others, with no missed
// measure, status 0, and the diagnosis search within its bound.
//
// The scenario and the three measure files are kept in the folder beside
// the model, so that a detection can be run by hand (the session
// detect.session, on bin/heating_xe); the test checks that they are the
// simulator's. SWITCHED_BATH_WRITE=1 writes them anew from the simulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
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

constexpr double TS = 2;
constexpr int RUN_TIME = 500, STEPS = 250, THRESHOLD = 3;
// The plant is simulated a few steps past the run: the application reads
// a line more than the steps it runs.
constexpr int SIMULATED = STEPS + 5;
// A hang's bound on each detection's processor time, in seconds.
constexpr int HANG_SECONDS = 300;

const std::string FOLDER = std::string(MODELS_DIR) + "/bath";
const std::vector<std::string> MODEL_FILES = {"heating.mdl", "heater.def", "stirrer.def", "bath.def"};

struct Command {
  int time;
  std::string what;  // "heater.cmd=on", ...
};

// A command fires at the first step whose time is at or after its date.
int stepOf(int time) { return static_cast<int>(std::ceil(time / TS)); }

// The heater's commands, on and off in turn from on, each 2 to 5 time
// units after the one before; the stirrer speeds up at 151, slows down at
// 301 and speeds up again at 421. In time order.
std::vector<Command> commands() {
  std::mt19937 draw(5489u);
  std::vector<Command> all = {{151, "stirrer.speed=fast"}, {301, "stirrer.speed=slow"}, {421, "stirrer.speed=fast"}};
  bool on = true;
  for (int t = 2 + static_cast<int>(draw() % 4); t < RUN_TIME; t += 2 + static_cast<int>(draw() % 4)) {
    all.push_back({t, on ? "heater.cmd=on" : "heater.cmd=off"});
    on = !on;
  }
  std::stable_sort(all.begin(), all.end(), [](const Command& a, const Command& b) { return a.time < b.time; });
  return all;
}

std::string scenario() {
  std::string text;
  for (const Command& c : commands()) text += std::to_string(c.time) + " Command " + c.what + "\n";
  return text;
}

const Failure STICK{"heater.m=stuck_on", 0.01}, WEAKEN{"heater.m=won", 0.005}, WEAKEN_OFF{"heater.m=woff", 0.005},
    STOP{"stirrer.m=stopped", 0.004};
const std::vector<Failure> FAILURES = {STICK, WEAKEN, WEAKEN_OFF, STOP};

// The heater's current and the stirrer's warmth read the modes their step
// began with. The element's heat lags the current, p(k) = a p(k-1) +
// (1 - a) c(k-1) with a = e^(-3 ts / 6); the bath integrates the heat and
// the warmth, T(k) = T(k-1) + ts (0.5 p(k-1) + mix(k-1) + 0.2 (15 - T(k-1))).
// A failure takes its component's move at its step in place of the
// commanded one; the stick needs the off command at its step.
Columns bathRun(const Failure* failure, int step) {
  std::vector<std::string> heaterCommand(SIMULATED + 1), stirrerCommand(SIMULATED + 1);
  for (const Command& c : commands()) {
    const size_t k = static_cast<size_t>(stepOf(c.time));
    const std::string::size_type eq = c.what.find('=');
    (c.what.rfind("heater.", 0) == 0 ? heaterCommand : stirrerCommand)[k] = c.what.substr(eq + 1);
  }
  std::string heater = "off", stirrer = "slow";
  const double a = std::exp(-3 * TS / 6);
  Series c, mix, p, t;
  for (int k = 0; k <= SIMULATED; ++k) {
    t.push_back(k == 0 ? 20.0 : t.back() + TS * (0.5 * p.back() + mix.back() + 0.2 * 15 - 0.2 * t.back()));
    p.push_back(k == 0 ? 0.0 : a * p.back() + (1 - a) * c.back());
    c.push_back(heater == "on" || heater == "stuck_on" ? 5.0 : heater == "won" ? 2.0 : 0.0);
    mix.push_back(stirrer == "slow" ? 0.5 : stirrer == "fast" ? 1.0 : 0.0);
    const std::string& hc = heaterCommand[static_cast<size_t>(k)];
    const std::string& sc = stirrerCommand[static_cast<size_t>(k)];
    const bool struck = failure != nullptr && k == step;
    if (struck && failure->target == STICK.target) {
      if (heater != "on" || hc != "off") return {};
      heater = "stuck_on";
    } else if (struck && failure->target == WEAKEN.target) {
      if (heater != "on") return {};
      heater = "won";
    } else if (struck && failure->target == WEAKEN_OFF.target) {
      if (heater != "off") return {};
      heater = "woff";
    } else if (hc == "on") {
      heater = heater == "off" ? "on" : heater == "woff" ? "won" : heater;
    } else if (hc == "off") {
      heater = heater == "on" ? "off" : heater == "won" ? "woff" : heater;
    }
    if (struck && failure->target == STOP.target) {
      if (stirrer != "slow" && stirrer != "fast") return {};
      stirrer = "stopped";
    } else if (!sc.empty() && stirrer != "stopped") {
      stirrer = sc;
    }
  }
  return {{"heater.c", c}, {"stirrer.mix", mix}, {"bath.p", p}, {"bath.T", t}};
}

// A late failure of a run, the measure file kept for it and the failures
// that hold its measures from step 0 on, each at its latest step.
struct Late {
  std::string name;
  Failure truth;
  int step;
  std::string measureFile;
  std::vector<std::string> holding;
};

const std::vector<Late> LATE = {
    {"the heater sticks on against its off command at 459", STICK, stepOf(459), "stuck_on.dat",
     {"heater.m=stuck_on at 460"}},
    {"the heater weakens while on at 470", WEAKEN, 235, "weakened.dat", {"heater.m=won at 470"}},
    {"the stirrer stops at 480", STOP, 240, "stirrer_stopped.dat", {"stirrer.m=stopped at 480"}}};

class SwitchedBath : public CompileCommand {
 protected:
  // The folder's model files (with `change` applied to each) written and
  // compiled at the time step 2 in the current directory; the run's shape
  // from the lists its application prints, none measured where the build
  // failed.
  RunShape build(const std::function<std::string(const std::string&, const std::string&)>& change) {
    for (const char* d : {"tmp", "bin", "C", "runtime", "fig", "inp", "obs", "disp"}) fs::create_directories(d);
    RunShape shape{{}, {}, STEPS, THRESHOLD, TS, {}};
    for (const std::string& f : MODEL_FILES) writeFile(f, change(f, readFile(FOLDER + "/" + f)));
    const ProgramRun r = tirvaOn(tirvadir_, {"heating.mdl"}, "compile " + timeText(TS) + "\nquit\n");
    if (r.out.find("Application \"heating\" compiled.\n") == std::string::npos) {
      ADD_FAILURE() << tail(r.out) << r.err;
      return shape;
    }
    buildFromScript("heating.build");
    if (!fs::exists("bin/heating_xe")) return shape;
    const ProgramRun names = printLists("heating", {"m.dat", "d.dat"}, {"mea", "dis"});
    shape.measured = listed(names.out, "Measure:\n");
    shape.displayed = listed(names.out, "Displays:\n");
    EXPECT_FALSE(shape.measured.empty()) << tail(names.out);
    return shape;
  }

  // The detection of the late failure `l` on the folder's measures, which
  // must be the simulator's, and its session; each run's processor time is
  // bounded (a hang).
  void detectLate(const Late& l, const RunShape& shape) {
    const Expectation e = expectationOf(bathRun, FAILURES, l.truth, l.step, shape);
    ASSERT_GE(e.detection, 0);
    ASSERT_LE(e.detection, STEPS);
    std::vector<std::string> holding;
    for (const Explaining& x : e.explaining) holding.push_back(x.failure.target + " at " + timeText(x.steps.back() * TS));
    EXPECT_EQ(holding, l.holding);
    expectMeasuresTellApart(bathRun, FAILURES, l.truth, l.step, shape, e.detection);

    const std::string kept = FOLDER + "/obs/" + l.measureFile;
    const std::string measures = measureLines(bathRun(&l.truth, l.step), shape);
    if (std::getenv("SWITCHED_BATH_WRITE") != nullptr) writeFile(kept, measures);
    const std::vector<std::vector<double>> want = numberRows(measures), have = numberRows(readFile(kept));
    ASSERT_EQ(have.size(), want.size()) << kept << " is not the simulator's";
    for (size_t k = 0; k < want.size(); ++k) {
      ASSERT_EQ(have[k].size(), want[k].size()) << kept << " line " << k + 1;
      for (size_t i = 0; i < want[k].size(); ++i)
        ASSERT_NEAR(have[k][i], want[k][i], 1e-12 * std::max(1.0, std::fabs(want[k][i])))
            << kept << " line " << k + 1 << " is not the simulator's";
    }
    fs::copy_file(kept, "obs/" + l.measureFile, fs::copy_options::overwrite_existing);

    const std::string display = fs::path(l.measureFile).stem().string() + ".dsp";
    const ProgramRun r = runProgram("/bin/sh",
                                    {"-c", "ulimit -t " + std::to_string(HANG_SECONDS) + "; exec \"$0\" \"$@\" 2>&1",
                                     "bin/heating_xe", l.measureFile, display, "commands.scn"},
                                    readFile(FOLDER + "/detect.session"));
    EXPECT_EQ(r.status, 0) << tail(r.out);
    // Every bound of a run says "more than the <n> ... it can keep" (or
    // "can be tracked"); a run with no explanation, "more than one failure".
    EXPECT_FALSE(contains(r.out, "The diagnosis search holds more than the 1024 trajectories it can keep !"))
        << tail(r.out);
    EXPECT_FALSE(contains(r.out, "more than the ")) << tail(r.out);
    EXPECT_FALSE(contains(r.out, "more than one failure")) << tail(r.out);
    expectExactlyTheHoldingFailures(r.out, "disp/" + display, bathRun, FAILURES, l.truth, l.step, shape);
  }
};

// The plain simulator is the model's: `simul` with each failure turned
// into a move that a command orders at its step gives the rows of the
// plant that failed there (the nominal rows up to it).
TEST_F(SwitchedBath, ThePlainSimulatorGivesTheRowsOfSimulWithEachFailureForced) {
  const struct {
    std::string file, label, from;
    Failure failure;
    int step;
  } cases[] = {{"heater.def", "stick", "on", STICK, stepOf(459)},
               {"heater.def", "weaken", "on", WEAKEN, 235},
               {"heater.def", "weakenOff", "off", WEAKEN_OFF, 237},
               {"stirrer.def", "jamSlow", "slow", STOP, 60},
               {"stirrer.def", "jamFast", "fast", STOP, 240}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label + " at time " + timeText(c.step * TS));
    const fs::path dir = "sim" + std::to_string(n++);
    fs::create_directories(dir);
    InDirectory in(dir);
    const RunShape shape = build([&c](const std::string& file, const std::string& text) {
      return file == c.file ? forcedFailure(text, c.label, "m", c.from) : text;
    });
    if (!shape.measured.empty()) {
      const Columns plant = bathRun(&c.failure, c.step);
      ASSERT_FALSE(plant.empty()) << "the model cannot take the failure there";
      const std::string instance = c.failure.target.substr(0, c.failure.target.find('.'));
      writeFile("obs/m.dat", measureLines(plant, shape));
      writeFile("inp/s.scn", scenario() + timeText(c.step * TS) + " Command " + instance + ".frc=go\n");
      ProgramRun r = runSteps("heating", {"m.dat", "m.dat", "s.scn"}, "simul", RUN_TIME);
      EXPECT_EQ(r.status, 0) << tail(r.out);
      std::vector<Series> columns;
      for (const std::string& d : shape.displayed) columns.push_back(plant.at(d));
      expectDisplayColumns("disp/m.dat", STEPS, columns);
    }
    if (HasFatalFailure()) return;
  }
}

// Each late failure on the scenario and measures kept in the folder.
TEST_F(SwitchedBath, ALateFailureIsKeptWithExactlyTheFailuresThatHoldTheMeasures) {
  fs::create_directories("bath");
  InDirectory in("bath");
  const RunShape shape = build([](const std::string&, const std::string& text) { return text; });
  if (shape.measured.empty()) return;
  if (std::getenv("SWITCHED_BATH_WRITE") != nullptr) writeFile(FOLDER + "/inp/commands.scn", scenario());
  ASSERT_EQ(readFile(FOLDER + "/inp/commands.scn"), scenario()) << "the folder's scenario is not the simulator's";
  fs::copy_file(FOLDER + "/inp/commands.scn", "inp/commands.scn", fs::copy_options::overwrite_existing);
  ASSERT_EQ(readFile(FOLDER + "/detect.session"),
            "init\ndetect " + std::to_string(RUN_TIME) + " fault1 " + std::to_string(THRESHOLD) + "\nquit\n");
  for (const Late& l : LATE) {
    SCOPED_TRACE(l.name);
    detectLate(l, shape);
  }
}

}  // namespace
