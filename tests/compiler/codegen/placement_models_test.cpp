// Failures that follow a command, disobey one, strike between two events,
// come with no event at all or strike one of several instances that share
// a command: small models
// compiled through tirva, run in detection on measures of an independent
// simulator written here. Each failure is detected, explained by the right
// transition of the right instance, placed at the step where it struck,
// and tracked to the end of the run.
#include <gtest/gtest.h>

#include <functional>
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

namespace {

constexpr int STEPS = 30;

// A value that follows a flow: v(0) = 0, v(k) = v(k - 1) + f(k - 1).
std::vector<double> gathered(const std::vector<double>& f) {
  std::vector<double> v(f.size(), 0.0);
  for (size_t k = 1; k < f.size(); ++k) v[k] = v[k - 1] + f[k - 1];
  return v;
}

// One run: what the plant did, step by step, as columns of values.
struct Plant {
  std::vector<std::vector<double>> measured;   // in the measure file's order
  std::vector<std::vector<double>> displayed;  // in the display file's order

  std::string measures() const { return dataLines(measured); }
  std::string row(int k) const {
    std::vector<double> values;
    for (const auto& c : displayed) values.push_back(c[static_cast<size_t>(k)]);
    return pointRow(values);
  }
};

// A failed mode acts from the step after the one where it struck, as a
// mode a command sets does: step T's values are still the old mode's.
std::vector<double> series(const std::function<double(int)>& at) {
  std::vector<double> v;
  for (int k = 0; k <= STEPS + 10; ++k) v.push_back(at(k));
  return v;
}

// The heater, switched on by command at 5, burns open at `burn`: its
// power is 4 from step 6 up to the burn, then 0.
Plant heater(int burn) {
  std::vector<double> pw = series([&](int k) { return k > 5 && k <= burn ? 4.0 : 0.0; });
  std::vector<double> ht = gathered(pw);
  return Plant{{pw, ht}, {pw, ht}};
}

// Two heaters: the first switched on at 5 burns open at `burn`, the second
// is switched on at `second`, between the burn and its detection.
Plant heaters(int burn, int second) {
  Plant first = heater(burn);
  std::vector<double> pw = series([&](int k) { return k > second ? 4.0 : 0.0; });
  std::vector<double> ht = gathered(pw);
  first.measured.push_back(pw);
  first.measured.push_back(ht);
  first.displayed.push_back(pw);
  first.displayed.push_back(ht);
  return first;
}

// The pump, started by command at 5 and told to stop at 25, sticks on at
// the stop and goes on pumping 2 a step.
Plant pump() {
  std::vector<double> f = series([](int k) { return k > 5 ? 2.0 : 0.0; });
  std::vector<double> v = gathered(f);
  return Plant{{f, v}, {f, v}};
}

// Three motors started by their panel's one command at 4 turn at 3 a step;
// motor `jammed` (1 to 3) stops at `jam`.
Plant motors(int jammed, int jam) {
  Plant p;
  for (int i = 1; i <= 3; ++i) {
    std::vector<double> s = series([&](int k) { return k > 4 && !(i == jammed && k > jam) ? 3.0 : 0.0; });
    p.measured.push_back(s);
    p.displayed.push_back(s);
  }
  return p;
}

// The line: the feed's pressure 8, the pipe's flow half of it until it is
// blocked at `block`, the meter reading the flow and gathering it.
Plant line(int block) {
  std::vector<double> p = series([](int) { return 8.0; });
  std::vector<double> q = series([&](int k) { return k <= block ? 4.0 : 0.0; });
  std::vector<double> l = gathered(q);
  return Plant{{p, q, l}, {p, q, l, q}};
}

// The screw feeder slips at `slip` and delivers nothing from the next
// step on; the hopper is dumped at 28, which maps its load to 0 in that
// step, and closed at 32.
Plant batch(int slip) {
  std::vector<double> f = series([&](int k) { return k <= slip ? 2.0 : 0.0; });
  std::vector<double> ld(f.size(), 0.0);
  for (size_t k = 1; k < f.size(); ++k)
    ld[k] = k == 28 ? 0.0 : k > 28 && k <= 32 ? ld[k - 1] : ld[k - 1] + f[k - 1];
  return Plant{{ld}, {ld, f}};  // displays in the order of their names
}

struct Case {
  const char* name;
  std::vector<std::string> files;  // the .mdl file first
  const char* scenario;            // empty: none
  Plant plant;
  int faultStep;                   // the step where the failure struck
  const char* fault;               // the explanation kept first begins so
};

// Detected after three deviating steps, explained by the failure of the
// right instance at the step where it struck, tracked to the end without
// another alarm: every display row is the plant's, but the row of the
// placed step, which the replay writes as it restarts there.
TEST_F(CompileCommand, FailuresArePlacedWhereTheyStruck) {
  const Case cases[] = {
      {"after a command", {"heater.mdl", "heater.def"}, "5 Command htr.cmd=on\n", heater(20), 20,
       "Fail to htr.m=open at time 20,"},
      {"between two events", {"heaters.mdl", "heater.def"}, "5 Command htr.cmd=on\n22 Command ht2.cmd=on\n",
       heaters(20, 22), 20, "Fail to htr.m=open at time 20,"},
      {"against a command", {"pump.mdl", "pump.def"}, "5 Command pmp.cmd=start\n25 Command pmp.cmd=stop\n", pump(), 25,
       "Fail to pmp.m=stuck_on"},
      {"no event", {"line.mdl", "feed.def", "pipe.def", "meter.def"}, "", line(12), 12,
       "Fail to pp.m=blocked at time 12,"},
      {"shared command", {"motors.mdl", "panel.def", "motor.def"}, "4 Command pnl.go=on\n", motors(2, 15), 15,
       "Fail to mtr2.m=jammed at time 15,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = std::string("run_") + c.files[0].substr(0, c.files[0].find('.'));
    std::filesystem::create_directory(dir);
    InDirectory in(dir);
    buildModel("placement", c.files);
    if (HasFatalFailure()) return;
    writeFile("obs/m.dat", c.plant.measures());
    std::vector<std::string> args = {"m.dat", "m.dat"};
    if (*c.scenario != '\0') {
      writeFile("inp/s.scn", c.scenario);
      args.push_back("s.scn");
    }
    ProgramRun r = runSteps(c.files[0].substr(0, c.files[0].find('.')), args, "detect", STEPS);
    ASSERT_EQ(r.status, 0) << tail(r.out);
    expectDetectedAt(r.out, c.faultStep + 3);
    std::vector<std::string> kept = keptExplanations(r.out);
    ASSERT_FALSE(kept.empty()) << tail(r.out);
    EXPECT_EQ(kept[0].rfind(c.fault, 0), 0u) << kept[0];
    EXPECT_TRUE(contains(kept[0], " at time " + std::to_string(c.faultStep) + ",")) << kept[0];
    expectTrackedToTheEnd(r.out);
    expectDisplayRows("disp/m.dat", STEPS, [&c](int k) { return k == c.faultStep ? std::string() : c.plant.row(k); });
  }
}

// The pipe may leak (a quarter of the flow, the more probable failure) or
// block (none): on a blocked pipe's measures the leak's replay leaves the
// measures after the failure, and the block is the one explanation kept.
TEST_F(CompileCommand, TheExplanationTheMeasuresSupportWins) {
  buildModel("placement", {"line.mdl", "feed.def", "pipe.def", "meter.def"});
  if (HasFatalFailure()) return;
  writeFile("obs/m.dat", line(12).measures());
  ProgramRun r = runSteps("line", {"m.dat", "m.dat"}, "detect", 30);
  ASSERT_EQ(r.status, 0) << tail(r.out);
  std::vector<std::string> kept = keptExplanations(r.out);
  ASSERT_EQ(kept.size(), 1u) << tail(r.out);
  EXPECT_EQ(kept[0].rfind("Fail to pp.m=blocked at time 12,", 0), 0u) << kept[0];
}

// The feeder slips at 25: the load deviates at 27 alone (one step, below
// the alarm threshold), the dump at 28 empties the hopper and the open
// gate keeps it empty up to the close at 32, so the rows agree again; from
// 33 the slip shows and the misbehaviour is declared at 35. A slip placed
// after the dump predicts every later row but not the deviation at 27:
// only the slip at 25 explains the data, and it is the one kept, its rows
// the plant's from there on.
TEST_F(CompileCommand, ADeviationBeforeRowsThatAgreeAgainCountsAgainstLaterPlacements) {
  buildModel("placement", {"batch.mdl", "screw.def", "hopper.def"});
  if (HasFatalFailure()) return;
  const Plant plant = batch(25);
  writeFile("obs/m.dat", plant.measures());
  writeFile("inp/s.scn", "28 Command hp.cmd=dump\n32 Command hp.cmd=close\n");
  const int steps = STEPS + 10;
  ProgramRun r = runSteps("batch", {"m.dat", "m.dat", "s.scn"}, "detect", steps);
  ASSERT_EQ(r.status, 0) << tail(r.out);
  expectDetectedAt(r.out, 35);
  // The slip at 25, and no transition but the slip and the slipping
  // feeder's own staying slipped.
  const std::vector<std::string> kept = keptExplanations(r.out);
  ASSERT_FALSE(kept.empty()) << tail(r.out);
  for (const std::string& k : kept) {
    const std::string::size_type at = k.find(" at time ");
    ASSERT_NE(at, std::string::npos) << k;
    std::istringstream taken(k.substr(0, at) + ",");
    std::string first;
    std::getline(taken, first, ',');
    EXPECT_EQ(first, "Fail to sc.m=slips") << k;
    for (std::string t; std::getline(taken, t, ',');) EXPECT_EQ(t, " Nominal to sc.m=slips") << k;
    EXPECT_EQ(k.compare(at, 18, " at time 25, rank "), 0) << k;
    EXPECT_TRUE(contains(k, "missed measures 0")) << k;
  }
  EXPECT_FALSE(contains(r.out, "all trajs misbehave")) << tail(r.out);
  expectDisplayColumns("disp/m.dat", steps, plant.displayed, 25);
}

}  // namespace
