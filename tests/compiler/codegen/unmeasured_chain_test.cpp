// Failures along a chain of components that nothing measures, compiled
// through tirva from the model of heating/ and run in detection on the
// measures of a plain simulator written here. A burner heats the water of
// an exchanger (a first-order lag of 4 time units, its heat a time unit
// late), a circulator passes it on (a lag of 2) to four radiators (a lag
// of 3) that heat four rooms. Measured: the burner's fuel, the
// circulator's current, each radiator's flow and room. The burner turns
// sooty at 60 (its power 50 to 40 on the same fuel); the measures cannot
// tell it from an exchanger scaled a step later or leaking two steps
// later, which take the same heat from the exchanger's water, while a
// burner starved of fuel, a worn circulator or a fouled radiator show
// otherwise. At thresholds 3 and 2 the run must keep exactly the failures
// that the simulator finds holding every measure of the steps it kept,
// each at the latest step the measures cannot tell from it, no `unknown`,
// no missed measure, status 0 and the rows of the most probable one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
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

constexpr int STEPS = 80;
// The application reads a line more than the steps it runs.
constexpr int SIMULATED = STEPS + 5;
constexpr int SOOTY = 60;
constexpr int RADIATORS = 4;

// The model's files, the .mdl file first.
Files heatingFiles() {
  Files files;
  for (const char* f : {"heating.mdl", "burner.def", "exchanger.def", "circulator.def", "radiator.def"})
    files.push_back({f, readFile(std::string(MODELS_DIR) + "/heating/" + f)});
  return files;
}

// Every failure into a mode with predictions, by the instance's display
// name, with its transition's probability.
const std::vector<Failure> FAILURES = {
    {"burner.m=sooty", 0.01},      {"burner.m=weak", 0.004},    {"exchanger.m=scaled", 0.005},
    {"exchanger.m=leaking", 0.002}, {"circulator.m=worn", 0.008}, {"rad1.m=fouled", 0.006},
    {"rad2.m=fouled", 0.006},      {"rad3.m=fouled", 0.006},    {"rad4.m=fouled", 0.006}};
const Failure& SOOT = FAILURES[0];

// The plant with `f` struck at `step`, each component's mode read by the
// rows of the steps after the one it was set in. The burner's fuel F is 5
// (4.5 starved) and its power P ten times the fuel (eight times, sooty);
// the exchanger's heat H is the power of the step before (0.8 of it,
// scaled); its water T, the circulator's supply S and each radiator's
// heat R step x(k) = a x(k-1) + (1 - a) u(k-1), a = exp(-3 / resptime),
// with u the heat H (less 10 while leaking), the water T (0.8 of it, worn)
// and the supply S (0.6 of it, fouled); a room is 5 + 0.3 R, a flow 0.25
// (0.2 fouled), the current 2. Every failure leaves `ok`.
Columns heating(const Failure* f, int step) {
  const double ax = std::exp(-3.0 / 4.0), ac = std::exp(-3.0 / 2.0), ar = std::exp(-3.0 / 3.0);
  std::map<std::string, std::string> mode = {{"burner", "ok"}, {"exchanger", "ok"}, {"circulator", "ok"}};
  for (int i = 1; i <= RADIATORS; ++i) mode["rad" + std::to_string(i)] = "ok";
  Columns c;
  Series &F = c["burner.F"], &P = c["burner.P"], &H = c["exchanger.H"], &T = c["exchanger.T"];
  Series &I = c["circulator.I"], &S = c["circulator.S"];
  for (int k = 0; k <= SIMULATED; ++k) {
    const size_t b = static_cast<size_t>(k > 0 ? k - 1 : 0);
    F.push_back(mode["burner"] == "weak" ? 4.5 : 5.0);
    P.push_back(F.back() * (mode["burner"] == "sooty" ? 8.0 : 10.0));
    I.push_back(2.0);
    if (k == 0) {
      H.push_back(50.0);
      T.push_back(50.0);
      S.push_back(50.0);
    } else {
      H.push_back(P[b] * (mode["exchanger"] == "scaled" ? 0.8 : 1.0));
      T.push_back(ax * T[b] + (1 - ax) * (H[b] - (mode["exchanger"] == "leaking" ? 10.0 : 0.0)));
      S.push_back(ac * S[b] + (1 - ac) * T[b] * (mode["circulator"] == "worn" ? 0.8 : 1.0));
    }
    for (int i = 1; i <= RADIATORS; ++i) {
      const std::string r = "rad" + std::to_string(i);
      const bool fouled = mode[r] == "fouled";
      Series& R = c[r + ".R"];
      R.push_back(k == 0 ? 50.0 : ar * R[b] + (1 - ar) * S[b] * (fouled ? 0.6 : 1.0));
      c[r + ".room"].push_back(5.0 + 0.3 * R.back());
      c[r + ".q"].push_back(fouled ? 0.2 : 0.25);
    }
    if (f != nullptr && k == step) {
      const std::string component = f->target.substr(0, f->target.find('.'));
      if (mode[component] != "ok") return {};
      mode[component] = f->target.substr(f->target.find('=') + 1);
    }
  }
  return c;
}

// The widest gap between the measures of two plants over rows first to
// last, as the measure check reckons a gap: relative to their sum.
double widestGap(const Columns& a, const Columns& b, const std::vector<std::string>& measured, int first, int last) {
  double widest = 0.0;
  for (const std::string& m : measured)
    for (int k = first; k <= last; ++k) {
      const double x = a.at(m)[static_cast<size_t>(k)], y = b.at(m)[static_cast<size_t>(k)];
      if (x != 0.0 || y != 0.0) widest = std::max(widest, std::fabs(x - y) / (std::fabs(x) + std::fabs(y)));
    }
  return widest;
}

class UnmeasuredChain : public CompileCommand {
 protected:
  // Builds `files` in the directory `dir`, which becomes the current one,
  // and gives the run's shape from the lists its application prints, none
  // measured where the build failed.
  RunShape build(const std::string& dir, const Files& files, int threshold) {
    fs::create_directories(dir);
    fs::current_path(dir);
    buildWrittenModel("heating", files);
    RunShape shape{{}, {}, STEPS, threshold, 1.0, {}};
    if (HasFatalFailure()) return shape;
    const ProgramRun names = printLists("heating", {"m.dat", "d.dat"}, {"mea", "dis"});
    shape.measured = listed(names.out, "Measure:\n");
    shape.displayed = listed(names.out, "Displays:\n");
    EXPECT_FALSE(shape.measured.empty()) << tail(names.out);
    return shape;
  }

  // `simul` of the built model on the plant's measures with `scenario`:
  // its rows are the plant's.
  void expectSimulRows(const RunShape& shape, const Columns& plant, const std::string& scenario) {
    ASSERT_FALSE(plant.empty());
    writeFile("obs/m.dat", measureLines(plant, shape));
    writeFile("inp/s.scn", scenario);
    const ProgramRun r = runSteps("heating", {"m.dat", "m.dat", "s.scn"}, "simul", STEPS);
    EXPECT_EQ(r.status, 0) << tail(r.out);
    std::vector<Series> columns;
    for (const std::string& d : shape.displayed) columns.push_back(plant.at(d));
    expectDisplayColumns("disp/m.dat", STEPS, columns);
  }
};

// The plain simulator is the model's: `simul` gives the nominal plant's
// rows, and with a failure turned into a move that a command orders at its
// step, those of the plant that failed there. The failures are forced in
// two models, each with at most one of them a type.
TEST_F(UnmeasuredChain, PlainSimulatorGivesTheRowsOfSimulNominalAndWithEachFailureForced) {
  const fs::path home = fs::current_path();
  {
    SCOPED_TRACE("nominal");
    const RunShape shape = build("nominal", heatingFiles(), 3);
    if (!shape.measured.empty()) expectSimulRows(shape, heating(nullptr, 0), "");
    fs::current_path(home);
    if (HasFatalFailure()) return;
  }
  struct Forced {
    std::string file, label, instance;
    Failure failure;
    int step;
  };
  const std::vector<std::vector<Forced>> models = {
      {{"burner.def", "soot", "burner", FAILURES[0], SOOTY},
       {"exchanger.def", "scale", "exchanger", FAILURES[2], SOOTY + 1},
       {"circulator.def", "wear", "circulator", FAILURES[4], SOOTY + 3},
       {"radiator.def", "foul", "rad3", FAILURES[7], SOOTY}},
      {{"burner.def", "weaken", "burner", FAILURES[1], SOOTY},
       {"exchanger.def", "leak", "exchanger", FAILURES[3], SOOTY + 2}}};
  int n = 0;
  for (const std::vector<Forced>& model : models) {
    Files files = heatingFiles();
    for (const Forced& f : model)
      for (auto& file : files)
        if (file.first == f.file) file.second = forcedFailure(file.second, f.label, "m", "ok");
    const RunShape shape = build("forced" + std::to_string(n++), files, 3);
    for (const Forced& f : model) {
      SCOPED_TRACE(f.failure.target + " forced at step " + std::to_string(f.step));
      if (!shape.measured.empty())
        expectSimulRows(shape, heating(&f.failure, f.step),
                        std::to_string(f.step) + " Command " + f.instance + ".frc=go\n");
    }
    fs::current_path(home);
    if (HasFatalFailure()) return;
  }
}

// The burner sooty at 60, detected at thresholds 3 and 2: the failures
// that hold every measure of the kept steps are several, of several
// components, and the run keeps exactly them.
TEST_F(UnmeasuredChain, EveryFailureAlongTheChainThatHoldsTheMeasuresIsKeptAtItsLatestStep) {
  int n = 0;
  for (const int threshold : {3, 2}) {
    SCOPED_TRACE("threshold " + std::to_string(threshold));
    const fs::path home = fs::current_path();
    const RunShape shape = build("run" + std::to_string(n++), heatingFiles(), threshold);
    if (!shape.measured.empty()) {
      // Rivals exist: failures of two components at least hold the
      // measures up to the detection.
      const Expectation e = expectationOf(heating, FAILURES, SOOT, SOOTY, shape);
      ASSERT_GT(e.detection, SOOTY);
      std::set<std::string> components;
      std::string rivals;
      for (const Explaining& x : e.explaining) {
        components.insert(x.failure.target.substr(0, x.failure.target.find('.')));
        rivals += " " + x.failure.target + " at " + std::to_string(x.steps.back());
      }
      EXPECT_GT(e.explaining.size(), 1u) << "holding:" << rivals;
      EXPECT_GE(components.size(), 2u) << "holding:" << rivals;
      // The simulator's verdicts are the measure check's: every failure
      // struck at every step either gives the plant's measures or leaves
      // them somewhere by well over the check's precision (1%).
      const Columns real = heating(&SOOT, SOOTY);
      for (const Failure& f : FAILURES)
        for (int s = 0; s <= e.detection; ++s) {
          const double gap = widestGap(heating(&f, s), real, shape.measured, 0, e.detection);
          EXPECT_TRUE(gap < 1e-9 || gap >= 0.015)
              << f.target << " at step " << s << " leaves the measures by " << gap << " of their sum";
        }

      writeFile("obs/m.dat", measureLines(real, shape));
      const ProgramRun r = runSteps("heating", {"m.dat", "m.dat"}, "detect", STEPS, threshold);
      EXPECT_EQ(r.status, 0) << tail(r.out);
      // The steps the run kept reach the burner's failure.
      const double first = firstReplayedTime(r.out);
      EXPECT_LE(first, SOOTY) << "single failures replayed from time " << first;
      expectExactlyTheHoldingFailures(r.out, "disp/m.dat", heating, FAILURES, SOOT, SOOTY, shape);
    }
    fs::current_path(home);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
