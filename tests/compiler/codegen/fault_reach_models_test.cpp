// Failures that the measures show only through an influence the tracking
// holds off (a station told to stop keeps pumping, its stopped mode writing
// no flow or a flow of 0) or through a chain of delays (a sluice whose
// flow reaches its gauge three delayed influences later): small models
// compiled through tirva and run in detection on measures of a plain
// simulator written here. The right failure of the right instance is kept,
// placed at the step where it struck, and every display row from there on
// is the simulation's with the failure at that step.
#include <gtest/gtest.h>

#include <functional>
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

constexpr int STEPS = 30;

// What a plant did: columns of values, one per displayed variable in the
// display file's order, and which of them are measured, in the measure
// file's order.
struct Plant {
  std::vector<std::vector<double>> displayed;
  std::vector<size_t> measured;

  std::string measures() const {
    std::vector<std::vector<double>> columns;
    for (size_t c : measured) columns.push_back(displayed[c]);
    return dataLines(columns);
  }
};

std::vector<double> series(const std::function<double(int)>& at) {
  std::vector<double> v;
  for (int k = 0; k <= STEPS; ++k) v.push_back(at(k));
  return v;
}

// ---- The pumping station -------------------------------------------------

const char* const STATION_MDL = "uses station;\n<station> S1;\nS1(stn, NULL, NULL);\n";

// A station pumps 3 a step while on (or stuck on) into a main whose
// delivered volume d gathers the flow. Stopped, it has no influence on the
// flow at all, or (`writesZero`) one that writes 0. It may stick on; staying
// on under the stop command is no nominal behaviour.
std::string stationDef(bool writesZero) {
  return std::string("uses station;\nComponent \"station\"\n{\n  cin: CommandVar cmd(none, start, stop);\n}\n") +
         "vardef\n{\n  ModeVar m(off, on, stuck_on);\n  variable f, d;\n  parameter q = 3, z = 0;\n"
         "  measure f, d;\n  display f, d;\n}\nconstraints\n{\n"
         "  i1 : (m = \"on\") | (m = \"stuck_on\") q -S-> f;\n" +
         (writesZero ? "  i2 : (m = \"off\") z -S-> f;\n" : "") +
         "  i3 : f -I-> d;\n  init d = 0;\n}\ntransitions\n{\n"
         "  Idle (m = \"off\") Next (m = \"off\") 0.99;\n"
         "  Idle (m = \"on\") & (cmd != \"stop\") Next (m = \"on\") 0.99;\n"
         "  Idle (m = \"stuck_on\") Next (m = \"stuck_on\") 1.0;\n"
         "  start : { Nominal (m = \"off\") & (cmd = \"start\") Next (m = \"on\") 0.99; }\n"
         "  stop : { Nominal (m = \"on\") & (cmd = \"stop\") Next (m = \"off\") 0.99; }\n"
         "  stick : { Fail (m = \"on\") Next (m = \"stuck_on\") 0.01; }\n}\n";
}

// The station started at 5 and told to stop at 25, stuck on from step
// `stuck` (never when past the run): a mode acts from the step after the
// one that set it.
Plant station(int stuck) {
  std::vector<double> f = series([&](int k) { return k > 5 && (k <= 25 || stuck <= 25) ? 3.0 : 0.0; });
  std::vector<double> d(f.size(), 0.0);
  for (size_t k = 1; k < f.size(); ++k) d[k] = d[k - 1] + f[k - 1];
  return Plant{{f, d}, {0, 1}};
}

// ---- The sluice ---------------------------------------------------------------

const char* const SLUICE_MDL = "uses sluice;\n<sluice> L1;\nL1(slc, NULL, NULL);\n";

// A sluice lets half of its head through while open, nothing once jammed;
// the flow reaches the gauge g through two channels and a weir, each
// delaying it by 2 steps.
const char* const SLUICE_DEF =
    "uses sluice;\nComponent \"sluice\"\n{\n}\nvardef\n{\n  ModeVar s(open, jammed);\n"
    "  variable q, c1, c2, g;\n  parameter head = 8;\n  measure g;\n  display q, c1, c2, g;\n}\n"
    "constraints\n{\n  i1 : (s = \"open\") head -S-> q : gain = 0.5;\n  i2 : q -S-> c1 : delay = 2;\n"
    "  i3 : c1 -S-> c2 : delay = 2;\n  i4 : c2 -S-> g : delay = 2;\n"
    "  init q = 4, c1 = 4, c2 = 4, g = 4;\n}\ntransitions\n{\n"
    "  Idle (s = \"open\") Next (s = \"open\") 0.99;\n  Idle (s = \"jammed\") Next (s = \"jammed\") 1.0;\n"
    "  jam : { Fail (s = \"open\") Next (s = \"jammed\") 0.01; }\n}\n";

// The sluice jammed at step `jam`: its flow is 0 from the next step on,
// and each delayed influence passes on what its cause held 2 steps before
// (the initial value before step 0).
Plant sluice(int jam) {
  std::vector<double> q = series([&](int k) { return k > jam ? 0.0 : 4.0; });
  auto delayed = [](const std::vector<double>& cause) {
    return series([&](int k) { return k >= 2 ? cause[static_cast<size_t>(k - 2)] : 4.0; });
  };
  std::vector<double> c1 = delayed(q), c2 = delayed(c1), g = delayed(c2);
  return Plant{{q, c1, c2, g}, {3}};
}

// ---- The runs -------------------------------------------------------------------

struct Case {
  const char* name;
  std::string mdl, type, def;
  const char* scenario;  // empty: none
  std::function<Plant(int)> plant;  // the plant with its failure at a step
  int faultStep, detection;
  const char* failure;  // the failure kept, as the explanation names it
};

using FaultReachModels = CompileCommand;

// Detected where the deviating measures reach the alarm threshold, the
// failure of the right instance is the only explanation kept, placed at
// the step where it struck; the run ends with status 0 and no other
// alarm, and every display row from the placed step on is the simulation
// with the failure at that step.
TEST_F(FaultReachModels, FailuresSeenThroughInactiveInfluencesOrLongDelaysArePlacedWhereTheyStruck) {
  const Case cases[] = {
      {"a stopped station that writes no flow keeps pumping", STATION_MDL, "station", stationDef(false),
       "5 Command stn.cmd=start\n25 Command stn.cmd=stop\n", station, 25, 28, "Fail to stn.m=stuck_on"},
      {"a stopped station that writes a flow of 0 keeps pumping", STATION_MDL, "station", stationDef(true),
       "5 Command stn.cmd=start\n25 Command stn.cmd=stop\n", station, 25, 28, "Fail to stn.m=stuck_on"},
      {"a sluice jams three delayed influences before its gauge", SLUICE_MDL, "sluice", SLUICE_DEF, "", sluice, 10,
       19, "Fail to slc.s=jammed"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = "run" + std::to_string(n++);
    fs::create_directories(dir);
    InDirectory in(dir);
    buildWrittenModel(c.type, {{c.type + ".mdl", c.mdl}, {c.type + ".def", c.def}});
    if (HasFatalFailure()) return;
    writeFile("obs/m.dat", c.plant(c.faultStep).measures());
    std::vector<std::string> args = {"m.dat", "m.dat"};
    if (*c.scenario != '\0') {
      writeFile("inp/s.scn", c.scenario);
      args.push_back("s.scn");
    }
    ProgramRun r = runSteps(c.type, args, "detect", STEPS);
    ASSERT_EQ(r.status, 0) << tail(r.out);
    expectDetectedAt(r.out, c.detection);
    const std::vector<std::string> kept = keptExplanations(r.out);
    ASSERT_FALSE(kept.empty()) << tail(r.out);
    EXPECT_EQ(kept[0].rfind(c.failure, 0), 0u) << kept[0];
    EXPECT_TRUE(contains(kept[0], " at time " + std::to_string(c.faultStep) + ",")) << kept[0];
    // Every explanation kept is the failure at the step it struck: a Fail
    // guarded by the stop command holds only where the stop was given.
    for (const std::string& k : kept)
      EXPECT_TRUE(contains(k, c.failure) && contains(k, " at time " + std::to_string(c.faultStep) + ",")) << k;
    const int placed = static_cast<int>(keptExplanation(r.out).second);
    EXPECT_EQ(placed, c.faultStep) << kept[0];
    EXPECT_FALSE(contains(r.out, "all trajs misbehave")) << tail(r.out);
    expectDisplayColumns("disp/m.dat", STEPS, c.plant(placed).displayed, placed);
  }
}

}  // namespace
