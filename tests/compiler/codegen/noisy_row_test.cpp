// A measure off its prediction in one row alone, the rows around it
// agreeing (one noisy row), in the data of a pump worn at 20: a small model
// compiled through tirva and run in detection on the measures of a plain
// simulator written here. Where no failure holds that row, it counts
// against none: the wear is kept at its step with no missed measure, and
// the run ends with status 0, whether the noisy row lies before the wear or
// after it. A deviation of two rows in a row is no noise: the wear misses
// it, and only the pump's failure into unknown holds every measure, struck
// at the step before them (a mode acts from the row after its step). A row
// that some single failure holds is no noise for a pair of failures.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "application_runs.h"
#include "compile_fixture.h"
#include "detection_checks.h"
#include "detection_text.h"
#include "output_text.h"
#include "run_program.h"

namespace {

constexpr int STEPS = 30, WORN = 20;

// A pump delivers 3, 2 once worn; a meter reads its flow. Both may fail to
// `unknown`; the pump may also weaken.
const char* const PUMP_MDL = "uses pump;\n<pump> P1;\nP1(pmp, NULL, NULL);\n";
const char* const PUMP_DEF =
    "uses pump;\nComponent \"pump\"\n{\n}\nvardef\n{\n  ModeVar m(ok, worn, weak, unknown);\n"
    "  variable f, q;\n  parameter a = 3, aw = 2, ak = 2.5;\n  measure q;\n  display q;\n}\nconstraints\n{\n"
    "  i1 : (m = \"ok\") a -C-> f;\n  i2 : (m = \"worn\") aw -C-> f;\n  i3 : (m = \"weak\") ak -C-> f;\n"
    "  i4 : f -S-> q : gain = 1, delay = 0;\n  init f = 3, q = 3;\n}\ntransitions\n{\n"
    "  Idle (m = \"ok\") Next (m = \"ok\") 0.99;\n  Idle (m = \"worn\") Next (m = \"worn\") 1.0;\n"
    "  Idle (m = \"weak\") Next (m = \"weak\") 1.0;\n  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
    "  wear : { Fail (m = \"ok\") Next (m = \"worn\") 0.01; }\n"
    "  weaken : { Fail (m = \"ok\") Next (m = \"weak\") 0.01; }\n"
    "  lose : { Fail (m = \"ok\") Next (m = \"unknown\") 0.001; }\n}\n";

// The flow, worn at WORN (its mode acts from the next step), each row of
// `noisy` off by a tenth.
std::string measures(const std::vector<int>& noisy) {
  std::ostringstream text;
  for (int k = 0; k <= STEPS + 5; ++k) {
    double q = k > WORN ? 2.0 : 3.0;
    for (int n : noisy)
      if (n == k) q *= 1.1;
    text << q << "\n";
  }
  return text.str();
}

using NoisyRow = CompileCommand;

TEST_F(NoisyRow, ADeviationAloneInItsRowThatNoFailureHoldsCountsAgainstNone) {
  buildWrittenModel("pump", {{"pump.mdl", PUMP_MDL}, {"pump.def", PUMP_DEF}});
  if (HasFatalFailure()) return;
  const struct {
    const char* name;
    std::vector<int> noisy;
    const char* kept;
    int at;
  } cases[] = {{"a noisy row before the wear", {15}, "Fail to pmp.m=worn", WORN},
               {"a noisy row after the wear", {22}, "Fail to pmp.m=worn", WORN},
               {"no noisy row", {}, "Fail to pmp.m=worn", WORN},
               {"two rows off before the wear, no noise", {14, 15}, "Fail to pmp.m=unknown", 13}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile("obs/m.dat", measures(c.noisy));
    ProgramRun r = runSteps("pump", {"m.dat", "m.dat"}, "detect", STEPS);
    EXPECT_EQ(r.status, 0) << tail(r.out);
    expectDetectedAt(r.out, WORN + 3);
    expectOnlyKept(r.out, c.kept, c.at);
  }
}

// Two valves feed one measured flow, 2 from each once it leaks: the first
// leaks at 8, the second at 9. The single leak at 8 holds the row of step
// 9, so that row is no noise for the pair struck at 8, which predicts 4
// there: no single failure and no pair holds every measure, and the run
// says so and ends with status 2.
const char* const FEED_MDL =
    "uses valve, feed;\n<valve> V1;\n<valve> V2;\n<feed> F1;\nV1(vlv1, NULL, NULL);\nV2(vlv2, NULL, NULL);\n"
    "F1(feed, NULL, NULL, V1, V2);\n";
const char* const VALVE_DEF =
    "uses valve, feed;\nComponent \"valve\"\n{\n}\nvardef\n{\n  ModeVar m(closed, leaking);\n  variable f;\n"
    "  parameter none = 0, some = 2;\n  display f;\n}\nconstraints\n{\n  v1 : (m = \"closed\") none -C-> f;\n"
    "  v2 : (m = \"leaking\") some -C-> f;\n  init f = 0;\n}\ntransitions\n{\n"
    "  Idle (m = \"closed\") Next (m = \"closed\") 0.99;\n  Idle (m = \"leaking\") Next (m = \"leaking\") 1.0;\n"
    "  leak : { Fail (m = \"closed\") Next (m = \"leaking\") 0.01; }\n}\n";
const char* const FEED_DEF =
    "uses valve, feed;\nComponent \"feed\"\n{\n  others: valve a, valve b;\n}\nvardef\n{\n  ModeVar m(ok);\n"
    "  variable q;\n  measure q;\n  display q;\n}\nconstraints\n{\n  s1 : a.f -S-> q : gain = 1, delay = 0;\n"
    "  s2 : b.f -S-> q : gain = 1, delay = 0;\n  init q = 0;\n}\ntransitions\n{\n"
    "  Idle (m = \"ok\") Next (m = \"ok\") 1.0;\n}\n";

TEST_F(NoisyRow, ARowThatASingleFailureHoldsIsNoNoiseForAPair) {
  buildWrittenModel("feed", {{"feed.mdl", FEED_MDL}, {"valve.def", VALVE_DEF}, {"feed.def", FEED_DEF}});
  if (HasFatalFailure()) return;
  std::ostringstream flow;
  for (int k = 0; k <= STEPS + 5; ++k) flow << (k > 9 ? 4 : k > 8 ? 2 : 0) << "\n";
  writeFile("obs/m.dat", flow.str());
  const ProgramRun r = runSteps("feed", {"m.dat", "m.dat"}, "detect", STEPS);
  EXPECT_EQ(r.status, 2) << tail(r.out);
  EXPECT_TRUE(contains(r.out, "[placeFailures] --> no explanation holds every measure of the kept steps"))
      << tail(r.out);
  for (const std::string& k : keptExplanations(r.out))
    EXPECT_FALSE(contains(k, "missed measures 0")) << "kept " << k << "\n" << tail(r.out);
}

}  // namespace
