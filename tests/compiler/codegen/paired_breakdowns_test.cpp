// Two instances of one type, coupled into one part, jam at one step while
// their commands are pushed every 3 steps. Each twin's mode may follow its
// input's condition, its push or neither at nearly every step, so a failure
// of one twin is explained along many nominal paths; the two failures
// together are the only explanation that holds both measures. A small
// model compiled through tirva runs in detection on the measures of a
// plain simulator written here: the run ends with status 0 and keeps the
// failures of both twins, at the step they jammed, rank 2; a single jam is
// still the one failure kept; from the placed step on the display rows are
// the simulation's. Twins whose pushed moves empty a measured level jam in
// place of those moves, at the step of a push: the isolation saw the modes
// before the commands, and only the failures of both in place of their
// commanded moves explain the level left full; they are kept, rank 2, at
// that step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application_runs.h"
#include "compile_fixture.h"
#include "detection_text.h"
#include "output_text.h"
#include "plant_files.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

constexpr int STEPS = 30;

const char* const TWINS_MDL =
    "uses twin;\n<twin> T1;\n<twin> T2;\n;;\nT1(one, NULL, NULL, T2);\nT2(two, NULL, NULL, T1);\n";

// A twin wears 1.5 a step while running (s0 or s1), three times that once
// jammed. It goes to s1 on a low input or a push, back to s0 on a high
// input or a push, or stays; it jams or is lost from either mode. Its x,
// fed by its input and the other twin's x two steps late, ties the twins
// into one part.
const char* const TWIN_DEF =
    "Component \"twin\"\n{\n  cin: CommandVar kick(none, push);\n  others: twin f1;\n}\nvardef\n{\n"
    "  ModeVar m(s0, s1, brk, unknown);\n  variable u, x, wear;\n  parameter p = 1.5;\n  input u;\n"
    "  display wear;\n  measure wear;\n  CondVar cv(u < 3, u >= 3);\n}\nconstraints\n{\n"
    "  r1 : u -I-> x;\n  r2 : f1.x -I-> x : delay = 2;\n"
    "  rw1 : (m = \"s0\") | (m = \"s1\") p -S-> wear;\n  rw2 : (m = \"brk\") p -S-> wear : gain = 3;\n}\n"
    "transitions\n{\n"
    "  up : { Nominal (m = \"s0\") & (cv = \"cv0\") Next (m = \"s1\") 0.9; }\n"
    "  down : { Nominal (m = \"s1\") & (cv = \"cv1\") Next (m = \"s0\") 0.9; }\n"
    "  Idle (m = \"s0\") Next (m = \"s0\") 0.99;\n  Idle (m = \"s1\") Next (m = \"s1\") 1.0;\n"
    "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n  Idle (m = \"brk\") Next (m = \"brk\") 1.0;\n"
    "  move0 : { Nominal (m = \"s0\") & (kick = \"push\") Next (m = \"s1\") 0.99; }\n"
    "  move1 : { Nominal (m = \"s1\") & (kick = \"push\") Next (m = \"s0\") 0.99; }\n"
    "  lost : { Fail (m = \"s0\") Next (m = \"unknown\") 0.01; }\n"
    "  lost1 : { Fail (m = \"s1\") Next (m = \"unknown\") 0.01; }\n"
    "  jam0 : { Fail (m = \"s0\") Next (m = \"brk\") 0.02; }\n"
    "  jam1 : { Fail (m = \"s1\") Next (m = \"brk\") 0.02; }\n}\n";

// Both twins' inputs: 1, 3, 2 over and over, so the condition changes at
// nearly every step.
std::vector<double> inputs() {
  std::vector<double> u;
  for (int k = 0; k <= STEPS; ++k) u.push_back(k % 3 == 0 ? 1.0 : k % 3 == 1 ? 3.0 : 2.0);
  return u;
}

// Both twins pushed every 3 steps.
std::string pushes() {
  std::string s;
  for (int k = 3; k <= STEPS; k += 3)
    s += std::to_string(k) + " Command one.kick=push\n" + std::to_string(k) + " Command two.kick=push\n";
  return s;
}

// A twin's wear when it jams at step `at` (never for a negative one): a
// mode acts from the step after the one that set it.
std::vector<double> wear(int at) {
  std::vector<double> w;
  for (int k = 0; k <= STEPS; ++k) w.push_back(at >= 0 && k > at ? 4.5 : 1.5);
  return w;
}

struct Case {
  const char* name;
  int oneAt, twoAt;  // the step each twin jams at; never for -1
  std::vector<std::string> failures;  // every failure each explanation kept names
  int rank;
};

// Every explanation a detection's output `out` kept names the failures of
// c and no other, placed at the step c.oneAt with c's rank, missing no
// measure.
void expectKeptAsCase(const std::string& out, const Case& c) {
  const std::vector<std::string> kept = keptExplanations(out);
  ASSERT_FALSE(kept.empty()) << tail(out);
  const std::string placedText =
      " at time " + std::to_string(c.oneAt) + ", rank " + std::to_string(c.rank) + ", missed measures 0";
  for (const std::string& k : kept) {
    EXPECT_NE(k.find(placedText), std::string::npos) << k;
    for (const std::string& f : c.failures) EXPECT_TRUE(contains(k, f)) << k;
    // No failure of the other twin, nor one into another mode.
    size_t fails = 0;
    for (size_t p = k.find("Fail to "); p != std::string::npos; p = k.find("Fail to ", p + 1)) ++fails;
    EXPECT_EQ(fails, c.failures.size()) << k;
  }
}

using PairedBreakdowns = CompileCommand;

TEST_F(PairedBreakdowns, TwinsJammedAtOneStepUnderPushesAreBothKeptAtThatStep) {
  const Case cases[] = {
      {"both jam between two pushes", 14, 14, {"Fail to one.m=brk", "Fail to two.m=brk"}, 2},
      {"both jam at a push", 12, 12, {"Fail to one.m=brk", "Fail to two.m=brk"}, 2},
      {"one jams alone", 14, -1, {"Fail to one.m=brk"}, 1},
  };
  fs::create_directories("twins");
  InDirectory in("twins");
  buildWrittenModel("twin", {{"twin.mdl", TWINS_MDL}, {"twin.def", TWIN_DEF}});
  if (HasFatalFailure()) return;
  writeFile("inp/u.dat", dataLines({inputs(), inputs()}));
  writeFile("inp/s.scn", pushes());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The application lists two's input, measure and display before one's.
    const std::vector<std::vector<double>> plant = {wear(c.twoAt), wear(c.oneAt)};
    writeFile("obs/m.dat", dataLines(plant));
    ProgramRun r = runSteps("twin", {"u.dat", "m.dat", "d.dat", "s.scn"}, "detect", STEPS);
    ASSERT_EQ(r.status, 0) << tail(r.out);
    EXPECT_FALSE(contains(r.out, "trajectories it can keep")) << tail(r.out);
    expectKeptAsCase(r.out, c);
    EXPECT_EQ(static_cast<int>(keptExplanation(r.out).second), c.oneAt) << tail(r.out);
    expectDisplayColumns("disp/d.dat", STEPS, plant, c.oneAt);
  }
}

// The twin whose pushed moves empty its level lv, which fills 1.5 a step.
const char* const MAPPED_TWIN_DEF =
    "Component \"twin\"\n{\n  cin: CommandVar kick(none, push);\n  others: twin f1;\n}\nvardef\n{\n"
    "  ModeVar m(s0, s1, brk, unknown);\n  variable u, x, wear, lv;\n  parameter p = 1.5;\n  input u;\n"
    "  display wear, lv;\n  measure wear, lv;\n  CondVar cv(u < 3, u >= 3);\n}\nconstraints\n{\n"
    "  r1 : u -I-> x;\n  r2 : f1.x -I-> x : delay = 2;\n  r3 : p -I-> lv;\n"
    "  rw1 : (m = \"s0\") | (m = \"s1\") p -S-> wear;\n  rw2 : (m = \"brk\") p -S-> wear : gain = 3;\n}\n"
    "transitions\n{\n"
    "  up : { Nominal (m = \"s0\") & (cv = \"cv0\") Next (m = \"s1\") 0.9; }\n"
    "  down : { Nominal (m = \"s1\") & (cv = \"cv1\") Next (m = \"s0\") 0.9; }\n"
    "  Idle (m = \"s0\") Next (m = \"s0\") 0.99;\n  Idle (m = \"s1\") Next (m = \"s1\") 1.0;\n"
    "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n  Idle (m = \"brk\") Next (m = \"brk\") 1.0;\n"
    "  move0 : { Nominal (m = \"s0\") & (kick = \"push\") Next (m = \"s1\") 0.99; lv = 0; }\n"
    "  move1 : { Nominal (m = \"s1\") & (kick = \"push\") Next (m = \"s0\") 0.99; lv = 0; }\n"
    "  lost : { Fail (m = \"s0\") Next (m = \"unknown\") 0.01; }\n"
    "  lost1 : { Fail (m = \"s1\") Next (m = \"unknown\") 0.01; }\n"
    "  jam0 : { Fail (m = \"s0\") Next (m = \"brk\") 0.02; }\n"
    "  jam1 : { Fail (m = \"s1\") Next (m = \"brk\") 0.02; }\n}\n";

// A mapped twin's level when it jams at step `at` (never for a negative
// one) in place of that step's push: each push it takes empties the level
// in its own row; a jammed twin takes none.
std::vector<double> level(int at) {
  std::vector<double> lv = {0.0};
  for (int k = 1; k <= STEPS; ++k) {
    const bool pushed = k % 3 == 0 && (at < 0 || k < at);
    lv.push_back(pushed ? 0.0 : lv.back() + 1.5);
  }
  return lv;
}

// A mapped twin's wear when it jams at step `at` in place of that step's
// push and the other twin at `otherAt`: where the other takes its push at
// that step, its mapping makes the row recomputed under the modes the step
// reached, the jam's among them.
std::vector<double> wearBeside(int at, int otherAt) {
  std::vector<double> w = wear(at);
  if (at >= 0 && at % 3 == 0 && (otherAt < 0 || otherAt > at)) w[static_cast<size_t>(at)] = 4.5;
  return w;
}

TEST_F(PairedBreakdowns, TwinsJammedInPlaceOfTheirEmptyingPushesAreBothKeptAtThatStep) {
  const Case cases[] = {
      {"both jam in place of a push", 12, 12, {"Fail to one.m=brk", "Fail to two.m=brk"}, 2},
      {"one jams in place of a push", 12, -1, {"Fail to one.m=brk"}, 1},
  };
  fs::create_directories("mapped");
  InDirectory in("mapped");
  buildWrittenModel("twin", {{"twin.mdl", TWINS_MDL}, {"twin.def", MAPPED_TWIN_DEF}});
  if (HasFatalFailure()) return;
  writeFile("inp/u.dat", dataLines({inputs(), inputs()}));
  writeFile("inp/s.scn", pushes());
  for (const Case& c : cases)
    for (int threshold : {1, 3}) {
      SCOPED_TRACE(std::string(c.name) + ", threshold " + std::to_string(threshold));
      // two's measures and displays before one's, each its wear then its level.
      const std::vector<std::vector<double>> plant = {wearBeside(c.twoAt, c.oneAt), level(c.twoAt),
                                                      wearBeside(c.oneAt, c.twoAt), level(c.oneAt)};
      writeFile("obs/m.dat", dataLines(plant));
      ProgramRun r = runSteps("twin", {"u.dat", "m.dat", "d.dat", "s.scn"}, "detect", STEPS, threshold);
      ASSERT_EQ(r.status, 0) << tail(r.out);
      expectKeptAsCase(r.out, c);
      expectDisplayColumns("disp/d.dat", STEPS, plant, c.oneAt);
    }
}

}  // namespace
