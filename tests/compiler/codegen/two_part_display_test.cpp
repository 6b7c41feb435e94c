// A heating plant of two independent parts (heatparts/: in each, a burner,
// an exchanger, a circulator, four radiators and four rooms), compiled
// through tirva and run in detection on the measures of a plain simulator
// written here. Radiator 1 of part A fouls at 80: its fouling and its
// room's draught give the same measures, and both are kept. Part B's
// burner is shut at 100 and lit at 110 by the scenario. Whatever part A
// keeps, part B's columns of the display file are its own plant's, and
// each trajectory part A tracks is the simulation of its explanation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "application_runs.h"
#include "compile_fixture.h"
#include "detection_text.h"
#include "explanation_sets.h"
#include "output_text.h"
#include "plant_files.h"
#include "replay_explanations.h"
#include "run_program.h"

namespace fs = std::filesystem;
using namespace explanation_sets;

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

constexpr int STEPS = 130, FOUL = 80, SHUT = 100, LIGHT = 110, ROOMS = 4;

const char* const SCENARIO = "100 Command burnerB.cmd=shut\n110 Command burnerB.cmd=light\n";

// The failures of part A with predictions that reach room 1.
const std::vector<Failure> FAILURES = {{"rad1A.m=fouled", 0.006}, {"room1A.m=draughty", 0.005}};

// One part (instances suffixed `p`) over steps 0 to STEPS + 1, with
// `failure` (a target of FAILURES without its part's letter, or none)
// struck at `step` and its burner shut and lit at `shut` and `light`
// (never for negative steps). Each mode acts from the step after the one
// it was set in. The burner's fuel F is 5 (0 shut), its power ten times
// the fuel; the exchanger's heat H is the power of the step before; its
// water T, the circulator's supply S and each room's temperature lag:
// x(k) = a x(k-1) + (1 - a) u(k-1), a = exp(-3 / resptime), with u the heat
// H, the water T and 0.3 of the radiator's heat R (0.18, draughty); R is
// the supply (0.6 of it, fouled), a flow 0.25, the current 2.
Columns heatPart(const std::string& p, const std::string& failure, int step, int shut, int light) {
  const double ax = std::exp(-3.0 / 4.0), ac = std::exp(-3.0 / 2.0), am = std::exp(-1.0);
  bool lit = true, fouled = false, draughty = false;
  Columns c;
  Series &F = c["burner" + p + ".F"], &P = c["burner" + p + ".P"], &H = c["exchanger" + p + ".H"],
         &T = c["exchanger" + p + ".T"], &I = c["circulator" + p + ".I"], &S = c["circulator" + p + ".S"];
  for (int k = 0; k <= STEPS + 1; ++k) {
    const size_t b = static_cast<size_t>(k > 0 ? k - 1 : 0);
    F.push_back(lit ? 5.0 : 0.0);
    P.push_back(10.0 * F.back());
    I.push_back(2.0);
    if (k == 0) {
      H.push_back(50.0);
      T.push_back(50.0);
      S.push_back(50.0);
    } else {
      H.push_back(P[b]);
      T.push_back(ax * T[b] + (1 - ax) * H[b]);
      S.push_back(ac * S[b] + (1 - ac) * T[b]);
    }
    for (int i = 1; i <= ROOMS; ++i) {
      const std::string n = std::to_string(i) + p;
      Series &R = c["rad" + n + ".R"], &M = c["room" + n + ".T"];
      c["rad" + n + ".q"].push_back(0.25);
      R.push_back(k == 0 ? 50.0 : S.back() * (i == 1 && fouled ? 0.6 : 1.0));
      M.push_back(k == 0 ? 15.0 : am * M[b] + (1 - am) * (i == 1 && draughty ? 0.18 : 0.3) * R[b]);
    }
    if (k == step) {
      fouled = fouled || failure == "rad1.m=fouled";
      draughty = draughty || failure == "room1.m=draughty";
    }
    if (k == shut) lit = false;
    if (k == light) lit = true;
  }
  return c;
}

// The whole plant with `f` (one of FAILURES) struck in part A at `step`;
// part B runs its scenario whatever part A does.
Columns plant(const Failure* f, int step) {
  std::string target;
  if (f != nullptr) {
    target = f->target;
    target.erase(target.find('A'), 1);
  }
  Columns all = heatPart("A", target, step, -1, -1);
  const Columns b = heatPart("B", "", -1, SHUT, LIGHT);
  all.insert(b.begin(), b.end());
  return all;
}

bool sameShown(double a, double b) { return std::fabs(a - b) <= 2e-5 * std::max(1.0, std::max(std::fabs(a), std::fabs(b))); }

// The displays of `names` at `at` (their columns, low and high, from
// column 2 * at of `row`) against a plant's values at step k: each
// display that differs, with the value shown and the plant's.
std::string offColumns(const std::vector<double>& row, size_t at, const std::vector<std::string>& names,
                       const Columns& c, int k) {
  std::string off;
  for (size_t i = 0; i < names.size(); ++i) {
    const double want = c.at(names[i])[static_cast<size_t>(k)];
    const double low = row[2 * (at + i)], high = row[2 * (at + i) + 1];
    if (!sameShown(low, want) || !sameShown(high, want))
      off += " " + names[i] + " " + std::to_string(low) + " for " + std::to_string(want);
  }
  return off;
}

class TwoPartDisplay : public CompileCommand {};

TEST_F(TwoPartDisplay, APartShowsItsOwnPlantWhileTheOtherKeepsTwoExplanations) {
  const fs::path home = fs::current_path();
  fs::create_directories("run");
  fs::current_path("run");
  Files files;
  for (const char* f : {"heatparts.mdl", "burner.def", "exchanger.def", "circulator.def", "radiator.def", "room.def"})
    files.push_back({f, readFile(std::string(MODELS_DIR) + "/heatparts/" + f)});
  buildWrittenModel("heatparts", files);
  if (HasFatalFailure()) {
    fs::current_path(home);
    return;
  }
  RunShape shape{{}, {}, STEPS, 3, 1.0, {}};
  const ProgramRun names = printLists("heatparts", {"m.dat", "d.dat"}, {"mea", "dis"});
  shape.measured = listed(names.out, "Measure:\n");
  shape.displayed = listed(names.out, "Displays:\n");
  // The file holds part A's displays, then part B's.
  std::vector<std::string> partA, partB;
  for (const std::string& d : shape.displayed)
    (d.find('.') != std::string::npos && d[d.find('.') - 1] == 'A' ? partA : partB).push_back(d);
  ASSERT_EQ(partA.size(), 18u) << tail(names.out);
  ASSERT_EQ(partB.size(), 18u);
  ASSERT_TRUE(std::equal(partA.begin(), partA.end(), shape.displayed.begin())) << "part A's displays come first";

  const Failure& truth = FAILURES.front();
  const Simulator sim = [](const Failure* f, int step) { return plant(f, step); };
  const Expectation e = expectationOf(sim, FAILURES, truth, FOUL, shape);
  ASSERT_EQ(e.explaining.size(), 2u) << "both failures of part A must give its measures";
  const Columns data = plant(&truth, FOUL);
  writeFile("obs/m.dat", measureLines(data, shape));
  writeFile("inp/s.scn", SCENARIO);
  const ProgramRun r = runSteps("heatparts", {"m.dat", "m.dat", "s.scn"}, "detect", STEPS, shape.threshold);
  EXPECT_EQ(r.status, 0) << tail(r.out);
  EXPECT_FALSE(contains(r.out, "behaves since")) << tail(r.out);

  // Each failure kept alone at the latest step the measures cannot tell
  // from the others, missing nothing, the most probable first.
  const std::vector<std::string> kept = keptExplanations(r.out);
  ASSERT_EQ(kept.size(), 2u) << tail(r.out);
  std::vector<std::pair<const Failure*, int>> tracked;
  for (size_t i = 0; i < kept.size(); ++i) {
    const Explaining& x = e.explaining[i];
    const KeptLine line = readKeptLine(kept[i]);
    EXPECT_EQ(line.failed, std::vector<std::string>{x.failure.target}) << kept[i];
    EXPECT_EQ(stepOfTime(line.time, 1.0), x.steps.back()) << kept[i];
    EXPECT_EQ(line.missed, 0) << kept[i];
    tracked.push_back({&x.failure, x.steps.back()});
  }

  // Every row: part A's two trajectories, each its explanation's plant,
  // then part B's own plant. The row `init` writes holds the one
  // trajectory each part starts with.
  const std::vector<std::string> rows = lines(readFile("disp/m.dat"));
  ASSERT_EQ(rows.size(), static_cast<size_t>(STEPS + 1));
  for (int k = 0; k <= STEPS; ++k) {
    std::istringstream in(rows[static_cast<size_t>(k)]);
    std::vector<double> row;
    for (double v; in >> v;) row.push_back(v);
    const size_t trajectoriesOfA = k == 0 ? 1 : tracked.size();
    ASSERT_EQ(row.size(), 2 * (trajectoriesOfA * partA.size() + partB.size())) << "row " << k;
    std::string off;
    for (size_t t = 0; t < trajectoriesOfA; ++t)
      off += offColumns(row, t * partA.size(), partA, plant(tracked[t].first, tracked[t].second), k);
    off += offColumns(row, trajectoriesOfA * partA.size(), partB, data, k);
    EXPECT_TRUE(off.empty()) << "row " << k << ":" << off;
  }
  fs::current_path(home);
}

}  // namespace
