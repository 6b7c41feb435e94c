// A pump worn at a half time step: models compiled through tirva and run
// in detection on the measures of a plain simulator written here. A pump
// delivers 3, 2 once worn at 20 (step 40 at a time step of 0.5); a pipe
// passes its flow a time unit later (two steps back), less once it leaks,
// nothing once blocked; a second-order gauge reads the pipe's flow. The
// pump's weaker failure (a smaller loss) comes close to the wear, half a
// step before or after it, but the measures tell them apart. A pipe whose
// leak takes 1 gives the wear's very measures when it leaks at 21; one
// whose leak takes 0.5 gives them at no step. At thresholds 2 and 3 the
// run keeps exactly the failures that hold every measure of the steps it
// kept, each at the latest step the measures cannot tell from its others:
// the wear at 20 (and the leak at 21 where it takes 1), no `unknown`, no
// missed measure, status 0.
#include <gtest/gtest.h>

#include <algorithm>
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

constexpr double TS = 0.5;
constexpr int STEPS = 80, WORN = 40;
// The plant is simulated a few steps past the run: the application reads
// a line more than the steps it runs.
constexpr int SIMULATED = STEPS + 5;
constexpr double XI = 0.7, W = 2;

// The pipe's leak takes `leak`. Every type may fail to `unknown`; the
// gauge has no other failure.
Files pumpPipeGauge(double leak) {
  const std::string u = "uses pump, pipe, gauge;\n";
  return {{"wear.mdl", u + "<pump> P1;\n<pipe> L1;\n<gauge> G1;\nP1(pump, NULL, NULL);\nL1(pipe, NULL, NULL, P1);\n"
                           "G1(gauge, NULL, NULL, L1);\n"},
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
          {"pipe.def", u + "Component \"pipe\"\n{\n  others: pump p;\n}\nvardef\n{\n"
                           "  ModeVar m(open, leaking, blocked, unknown);\n  variable q;\n"
                           "  parameter lk = " + timeText(leak) + ", zero = 0;\n  display q;\n}\nconstraints\n{\n"
                           "  i1 : (m = \"open\") | (m = \"leaking\") p.f -S-> q : gain = 1, delay = 1;\n"
                           "  i2 : (m = \"leaking\") lk -S-> q : gain = -1, delay = 0;\n"
                           "  i3 : (m = \"blocked\") zero -C-> q;\n  init q = 3;\n}\ntransitions\n{\n"
                           "  Idle (m = \"open\") Next (m = \"open\") 0.99;\n"
                           "  Idle (m = \"leaking\") Next (m = \"leaking\") 1.0;\n"
                           "  Idle (m = \"blocked\") Next (m = \"blocked\") 1.0;\n"
                           "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
                           "  leak : { Fail (m = \"open\") Next (m = \"leaking\") 0.01; }\n"
                           "  block : { Fail (m = \"open\") Next (m = \"blocked\") 0.002; }\n"
                           "  lose : { Fail (m = \"open\") Next (m = \"unknown\") 0.001; }\n}\n"},
          {"gauge.def", u + "Component \"gauge\"\n{\n  others: pipe l;\n}\nvardef\n{\n  ModeVar m(ok, unknown);\n"
                            "  variable s;\n  measure s;\n  display s;\n}\nconstraints\n{\n"
                            "  g1 : (m = \"ok\") l.q -D2-> s : xi = " + timeText(XI) + ", w = " + timeText(W) +
                            ";\n  init s = 3;\n}\ntransitions\n{\n"
                            "  Idle (m = \"ok\") Next (m = \"ok\") 0.999;\n"
                            "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
                            "  lose : { Fail (m = \"ok\") Next (m = \"unknown\") 0.001; }\n}\n"}};
}

const Failure WEAR{"pump.m=worn", 0.02}, WEAKEN{"pump.m=weak", 0.005}, LEAK{"pipe.m=leaking", 0.01},
    BLOCK{"pipe.m=blocked", 0.002};
const std::vector<Failure> FAILURES = {WEAR, WEAKEN, LEAK, BLOCK};

// Each flow reads the modes its step began with. The pipe passes the
// pump's flow of two steps back (values before step 0 the initial ones),
// less `leak` while leaking, nothing once blocked. The underdamped gauge steps
// s(k) = a1 s(k-1) + a2 s(k-2) + b1 q(k-1) + b2 q(k-2), with N = -xi w ts,
// r = sqrt(1 - xi^2), c and n the cosine and sine of r w ts,
// a1 = 2 e^N c, a2 = -e^2N, b1 = 1 - e^N (xi/r n + c),
// b2 = e^2N + (xi/r n - c) e^N.
Columns wearRun(double leak, const Failure* failure, int step) {
  const double n = -XI * W * TS, r = std::sqrt(1 - XI * XI), th = r * W * TS;
  const double e = std::exp(n), sn = XI / r * std::sin(th);
  const double a1 = 2 * e * std::cos(th), a2 = -std::exp(2 * n);
  const double b1 = 1 - e * (sn + std::cos(th)), b2 = std::exp(2 * n) + (sn - std::cos(th)) * e;
  enum class Pump { ok, worn, weak } pump = Pump::ok;
  enum class Pipe { open, leaking, blocked } pipe = Pipe::open;
  Series f, q, s;
  auto at = [](const Series& x, int k) { return k < 0 ? 3.0 : x[static_cast<size_t>(k)]; };
  for (int k = 0; k <= SIMULATED; ++k) {
    f.push_back(pump == Pump::ok ? 3.0 : pump == Pump::worn ? 2.0 : 2.4);
    q.push_back(k == 0 ? 3.0 : pipe == Pipe::blocked ? 0.0 : at(f, k - 2) - (pipe == Pipe::leaking ? leak : 0.0));
    s.push_back(k == 0 ? 3.0 : a1 * at(s, k - 1) + a2 * at(s, k - 2) + b1 * at(q, k - 1) + b2 * at(q, k - 2));
    if (failure == nullptr || k != step) continue;
    const bool ofPump = failure->target.rfind("pump.", 0) == 0;
    if (ofPump ? pump != Pump::ok : pipe != Pipe::open) return {};
    if (ofPump)
      pump = failure->target == WEAR.target ? Pump::worn : Pump::weak;
    else
      pipe = failure->target == LEAK.target ? Pipe::leaking : Pipe::blocked;
  }
  return {{"pump.f", f}, {"pipe.q", q}, {"gauge.s", s}};
}

class HalfStepWear : public CompileCommand {
 protected:
  // The model files written and compiled at the half time step in the
  // current directory; the run's shape from the lists its application
  // prints, none measured where the build failed.
  RunShape build(const Files& files, int threshold) {
    for (const char* d : {"tmp", "bin", "C", "runtime", "fig", "inp", "obs", "disp"}) fs::create_directories(d);
    RunShape shape{{}, {}, STEPS, threshold, TS, {}};
    for (const auto& f : files) writeFile(f.first, f.second);
    const ProgramRun r = tirvaOn(tirvadir_, {files.front().first}, "compile " + timeText(TS) + "\nquit\n");
    if (r.out.find("Application \"wear\" compiled.\n") == std::string::npos) {
      ADD_FAILURE() << tail(r.out) << r.err;
      return shape;
    }
    buildFromScript("wear.build");
    if (!fs::exists("bin/wear_xe")) return shape;
    const ProgramRun names = printLists("wear", {"m.dat", "d.dat"}, {"mea", "dis"});
    shape.measured = listed(names.out, "Measure:\n");
    shape.displayed = listed(names.out, "Displays:\n");
    EXPECT_FALSE(shape.measured.empty()) << tail(names.out);
    return shape;
  }

  // A detection at `threshold` on the measures of the pump worn at step
  // 40 behind the pipe whose leak takes `leak`, checked against every
  // failure struck at every step the run kept; `holding` the failures that
  // hold the measures from step 0 on, each at its latest step.
  void detectWear(RunShape shape, double leak, int threshold, const std::vector<std::string>& holding) {
    shape.threshold = threshold;
    const Simulator sim = [leak](const Failure* f, int s) { return wearRun(leak, f, s); };
    // The plant as meant, and no failure within rounding of its measures.
    const Expectation e = expectationOf(sim, FAILURES, WEAR, WORN, shape);
    ASSERT_GT(e.detection, WORN + 1);
    std::vector<std::string> found;
    for (const Explaining& x : e.explaining) found.push_back(x.failure.target + " at " + timeText(x.steps.back() * TS));
    EXPECT_EQ(found, holding);
    expectMeasuresTellApart(sim, FAILURES, WEAR, WORN, shape, e.detection);

    writeFile("obs/m.dat", measureLines(sim(&WEAR, WORN), shape));
    const ProgramRun r =
        runSteps("wear", {"m.dat", "m.dat"}, "detect", static_cast<int>(std::lround(STEPS * TS)), threshold);
    EXPECT_EQ(r.status, 0) << tail(r.out);
    expectExactlyTheHoldingFailures(r.out, "disp/m.dat", sim, FAILURES, WEAR, WORN, shape);
  }
};

// The plain simulator is the model's: `simul` with each failure turned
// into a move that a command orders at its step gives the rows of the
// plant that failed there (the nominal rows up to it).
TEST_F(HalfStepWear, ThePlainSimulatorGivesTheRowsOfSimulWithEachFailureForced) {
  const struct {
    std::string file, label;
    Failure failure;
    int step;
    double leak;
  } cases[] = {{"pump.def", "wear", WEAR, WORN, 1},
               {"pump.def", "weaken", WEAKEN, WORN + 1, 1},
               {"pipe.def", "leak", LEAK, WORN + 2, 1},
               {"pipe.def", "leak", LEAK, WORN + 1, 0.5},
               {"pipe.def", "block", BLOCK, WORN - 3, 1}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failure.target + " struck at time " + timeText(c.step * TS) + ", a leak of " + timeText(c.leak));
    Files files = pumpPipeGauge(c.leak);
    const std::string from = c.file == "pump.def" ? "ok" : "open";
    for (auto& f : files)
      if (f.first == c.file) f.second = forcedFailure(f.second, c.label, "m", from);
    const fs::path dir = "sim" + std::to_string(n++);
    fs::create_directories(dir);
    InDirectory in(dir);
    const RunShape shape = build(files, 3);
    if (!shape.measured.empty()) {
      const Columns plant = wearRun(c.leak, &c.failure, c.step);
      const std::string instance = c.failure.target.substr(0, c.failure.target.find('.'));
      writeFile("obs/m.dat", measureLines(plant, shape));
      writeFile("inp/s.scn", timeText(c.step * TS) + " Command " + instance + ".frc=go\n");
      ProgramRun r = runSteps("wear", {"m.dat", "m.dat", "s.scn"}, "simul", static_cast<int>(std::lround(STEPS * TS)));
      EXPECT_EQ(r.status, 0) << tail(r.out);
      std::vector<Series> columns;
      for (const std::string& d : shape.displayed) columns.push_back(plant.at(d));
      expectDisplayColumns("disp/m.dat", STEPS, columns);
    }
    if (HasFatalFailure()) return;
  }
}

// The pump worn at step 40 behind each pipe, detected at alarm thresholds
// 2 and 3.
TEST_F(HalfStepWear, APumpWornAtAHalfStepIsKeptThereWithExactlyTheFailuresThatHoldTheMeasures) {
  const struct {
    const char* name;
    double leak;
    std::vector<std::string> holding;
  } pipes[] = {{"a leak of 1, which gives the wear's measures a step later", 1,
                {"pump.m=worn at 20", "pipe.m=leaking at 21"}},
               {"a leak of 0.5, which gives them at no step", 0.5, {"pump.m=worn at 20"}}};
  int n = 0;
  for (const auto& p : pipes) {
    SCOPED_TRACE(p.name);
    const fs::path dir = "wear" + std::to_string(n++);
    fs::create_directories(dir);
    InDirectory in(dir);
    const RunShape shape = build(pumpPipeGauge(p.leak), 2);
    if (shape.measured.empty()) continue;
    for (const int threshold : {2, 3}) {
      SCOPED_TRACE("threshold " + std::to_string(threshold));
      detectWear(shape, p.leak, threshold, p.holding);
    }
  }
}

}  // namespace
