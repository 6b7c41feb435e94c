// Small models, compiled through tirva and run whole, on which a replay
// must keep step with the clock: a clock whose counter runs on whatever is
// diagnosed, a pipe closed by command whose close sets its flow, seen
// through a transport delay, and a feed whose failure comes before a stop
// that the tracking took with a mapping. Measures come from closed forms
// written here.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "application_runs.h"
#include "compile_fixture.h"
#include "detection_text.h"
#include "output_text.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

using ReplayModels = CompileCommand;

const char* const CLOCK_MDL = "uses ticker;\n<ticker> C1;\nC1(clk, NULL, NULL);\n";

// A clock (type ticker): e counts the steps; h follows it while the clock
// runs and stops where it jams (the jam sets h to `mapping` when it is not
// empty); y shows h and is measured.
std::string clockDef(const std::string& mapping) {
  return "uses ticker;\nComponent \"ticker\"\n{\n}\nvardef\n{\n  ModeVar m(runs, jammed);\n  variable e, h, y;\n"
         "  parameter one = 1;\n  measure y;\n  display e, h, y;\n}\nconstraints\n{\n  i1 : one -I-> e;\n"
         "  i2 : (m = \"runs\") one -I-> h;\n  i3 : h -S-> y;\n  init e = 0, h = 0;\n}\ntransitions\n{\n"
         "  Idle (m = \"runs\") Next (m = \"runs\") 0.99;\n  Idle (m = \"jammed\") Next (m = \"jammed\") 1.0;\n"
         "  jam : { Fail (m = \"runs\") Next (m = \"jammed\") 0.01;" +
         (mapping.empty() ? std::string() : " h = " + mapping + ";") + " }\n}\n";
}

// The clock jammed at step `at`, steps 0 to 30: e, h, y of step k. The jam
// takes effect from the step after it, and its mapping at once: h = 0
// gives 0, h = e the count of the jam's step.
std::vector<std::vector<double>> clockSteps(int at, const std::string& mapping) {
  std::vector<std::vector<double>> out;
  for (int k = 0; k <= 30; ++k) {
    double h = k < at ? k : mapping == "0" ? 0.0 : at;
    out.push_back({static_cast<double>(k), h, h});
  }
  return out;
}

// The clock jams at step 10, with no mapping or a mapping on h: the
// diagnosis places the jam, and from then on the counter still reads the
// time in every row, and every row from the placed step on is what the
// jammed clock gives from that step.
TEST_F(ReplayModels, CounterReadsTheTimeInEveryRowAfterADiagnosis) {
  for (const std::string mapping : {"", "0", "e"}) {
    SCOPED_TRACE("mapping h = " + mapping);
    const std::string dir = "clock" + std::to_string(mapping.size()) + (mapping == "0" ? "z" : "");
    fs::create_directories(dir);
    InDirectory in(dir);
    buildWrittenModel("ticker", {{"ticker.mdl", CLOCK_MDL}, {"ticker.def", clockDef(mapping)}});
    if (HasFatalFailure()) return;
    std::ostringstream measures;
    for (const auto& s : clockSteps(10, mapping)) measures << s[2] << "\n";
    writeFile("obs/jam.dat", measures.str());
    ProgramRun r = runSteps("ticker", {"jam.dat", "jam.dat"}, "detect", 30);
    ASSERT_EQ(r.status, 0) << tail(r.out);
    const auto kept = keptExplanation(r.out);
    ASSERT_TRUE(contains(kept.first, "Fail to clk.m=jammed")) << kept.first << "\n" << tail(r.out);
    ASSERT_GE(kept.second, 0.0) << kept.first;
    const int placed = static_cast<int>(kept.second);
    EXPECT_FALSE(contains(r.out, "all trajs misbehave")) << tail(r.out);
    const std::vector<std::string> display = lines(readFile("disp/jam.dat"));
    ASSERT_EQ(display.size(), 31u);
    const auto jammed = clockSteps(placed, mapping);
    for (int k = 0; k <= 30; ++k) {
      std::istringstream values(display[static_cast<size_t>(k)]);
      double low = -1, high = -1;
      values >> low >> high;
      EXPECT_EQ(low, k) << "row " << k << ": " << display[static_cast<size_t>(k)];
      EXPECT_EQ(high, k) << "row " << k << ": " << display[static_cast<size_t>(k)];
      if (k >= placed) {
        EXPECT_EQ(display[static_cast<size_t>(k)], pointRow(jammed[static_cast<size_t>(k)])) << "row " << k;
      }
    }
  }
}

const char* const PIPE_MDL = "uses pipe;\n<pipe> P1;\nP1(pp, NULL, NULL);\n";

// A pipe: its flow q is 5 while open; a command closes it and sets q to 0
// at once; r receives q `delay` steps later.
std::string pipeDef(int delay) {
  return "uses pipe;\nComponent \"pipe\"\n{\n  cin: CommandVar cmd(none, close);\n}\nvardef\n{\n"
         "  ModeVar v(open, closed);\n  variable q, r;\n  parameter s = 10, z = 0;\n  measure q, r;\n"
         "  display q, r;\n}\nconstraints\n{\n  i1 : (v = \"open\") s -S-> q : gain = 0.5;\n"
         "  i2 : (v = \"closed\") z -S-> q;\n  i3 : q -S-> r : delay = " +
         std::to_string(delay) +
         ";\n}\ntransitions\n{\n  Idle (v = \"open\") Next (v = \"open\") 0.99;\n"
         "  Idle (v = \"closed\") Next (v = \"closed\") 1.0;\n"
         "  shut : { Nominal (v = \"open\") & (cmd = \"close\") Next (v = \"closed\") 0.99; q = 0; }\n}\n";
}

// Closed by command at step 5 on data that follow the model, at transport
// delays 1, 2 and 3: no alarm, and every row is the truth.
TEST_F(ReplayModels, CommandedCloseWithAMappingRaisesNoAlarm) {
  for (int delay : {1, 2, 3}) {
    SCOPED_TRACE("delay " + std::to_string(delay));
    const std::string dir = "pipe" + std::to_string(delay);
    fs::create_directories(dir);
    InDirectory in(dir);
    buildWrittenModel("pipe", {{"pipe.mdl", PIPE_MDL}, {"pipe.def", pipeDef(delay)}});
    if (HasFatalFailure()) return;
    std::ostringstream measures;
    std::vector<std::string> expected;
    for (int k = 0; k <= 30; ++k) {
      const double q = k < 5 ? 5.0 : 0.0, r = k < 5 + delay ? 5.0 : 0.0;
      measures << q << " " << r << "\n";
      expected.push_back(pointRow({q, r}));
    }
    writeFile("obs/closed.dat", measures.str());
    writeFile("inp/close.scn", "5 Command pp.cmd=close\n");
    ProgramRun r = runSteps("pipe", {"closed.dat", "closed.dat", "close.scn"}, "detect", 30);
    EXPECT_EQ(r.status, 0) << tail(r.out);
    EXPECT_TRUE(contains(r.out, "pp.cmd=close\n")) << tail(r.out);
    EXPECT_FALSE(contains(r.out, "Diagnos")) << tail(r.out);
    EXPECT_FALSE(contains(r.out, "misbehave")) << tail(r.out);
    EXPECT_EQ(lines(readFile("disp/closed.dat")), expected);
  }
}

// A feed: s = 2 u; the level integrates s while the feed fills or is
// jammed; u reaching 3 stops it (the stop sets the level to 0). The wear
// w is 1, and 3 once jammed.
const char* const FEED_MDL = "uses feed;\n<feed> F1;\nF1(fd, NULL, NULL);\n";
const char* const FEED_DEF =
    "uses feed;\nComponent \"feed\"\n{\n}\nvardef\n{\n  ModeVar m(filling, stopped, jammed);\n"
    "  variable u, s, lvl, wear;\n  parameter one = 1;\n  input u;\n  measure wear;\n  display s, lvl, wear;\n"
    "  CondVar c(u < 3, u >= 3);\n}\nconstraints\n{\n  i1 : u -S-> s : gain = 2;\n"
    "  i2 : (m = \"filling\") | (m = \"jammed\") s -I-> lvl;\n"
    "  i3 : (m = \"filling\") | (m = \"stopped\") one -S-> wear;\n"
    "  i4 : (m = \"jammed\") one -S-> wear : gain = 3;\n  init lvl = 0;\n}\ntransitions\n{\n"
    "  Idle (m = \"filling\") Next (m = \"filling\") 0.99;\n  Idle (m = \"stopped\") Next (m = \"stopped\") 1.0;\n"
    "  Idle (m = \"jammed\") Next (m = \"jammed\") 1.0;\n"
    "  stop : { Nominal (m = \"filling\") & (c = \"c1\") Next (m = \"stopped\") 1.0; lvl = 0; }\n"
    "  jam : { Fail (m = \"filling\") Next (m = \"jammed\") 0.01; }\n}\n";

// The feed jams at step 10 and u reaches 3 at step 12: the tracking, which
// knows nothing of the jam, stops the feed there and maps its level, and
// the jam is seen at 11 and diagnosed a few steps on. The replay goes back
// before the stop: s of step 10 must be that step's, not the stop's, so
// the jammed feed's level goes on as it did. Every row from the placed step
// on is the jammed feed's.
TEST_F(ReplayModels, AFailureBeforeAMappedStopIsReplayedFromItsOwnValues) {
  buildWrittenModel("feed", {{"feed.mdl", FEED_MDL}, {"feed.def", FEED_DEF}});
  if (HasFatalFailure()) return;
  std::ostringstream inputs, measures;
  std::vector<double> u;
  for (int k = 0; k <= 30; ++k) {
    u.push_back(k >= 12 ? 3 : k % 3);
    inputs << u.back() << "\n";
    measures << (k >= 11 ? 3 : 1) << "\n";
  }
  writeFile("inp/u.dat", inputs.str());
  writeFile("obs/jam.dat", measures.str());
  ProgramRun r = runSteps("feed", {"u.dat", "jam.dat", "jam.dat"}, "detect", 30);
  ASSERT_EQ(r.status, 0) << tail(r.out);
  const auto kept = keptExplanation(r.out);
  ASSERT_TRUE(contains(kept.first, "Fail to fd.m=jammed")) << kept.first << "\n" << tail(r.out);
  const int placed = static_cast<int>(kept.second);
  ASSERT_TRUE(placed >= 1 && placed <= 10) << kept.first;
  const std::vector<std::string> display = lines(readFile("disp/jam.dat"));
  ASSERT_EQ(display.size(), 31u);
  double level = 0;
  for (int k = 0; k <= 30; ++k) {
    if (k >= placed) {
      const double wear = k > placed ? 3.0 : 1.0;
      EXPECT_EQ(display[static_cast<size_t>(k)], pointRow({2 * u[static_cast<size_t>(k)], level, wear})) << "row " << k;
    }
    level += 2 * u[static_cast<size_t>(k)];
  }
}

}  // namespace
