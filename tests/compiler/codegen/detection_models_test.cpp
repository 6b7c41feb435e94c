// Small models compiled through tirva and run whole in detection and in a
// discrete-only run, on measures of an independent simulator written here:
// a source, a valve and a sink in a chain whose flows are static (no
// condition event, no command unless a scenario gives one), two tanks and a
// pump that switches on a level band, and a relay whose nominal follow-up of
// a lever no command triggers.
#include <gtest/gtest.h>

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

// The chain as it behaves, steps 0 to 40. The source gives p = 10 (5 once
// weak, from step `weak`); the valve lets q = p / 2 through while open, 0
// from step `stuck` (stuck closed) or `closed` (commanded); the sink
// receives r(k) = q(k - 1) (r(0) = q(0)) and its level l(k) = l(k - 1) +
// r(k - 1) from l(0) = 0, less `leak` a step from step `leakFrom` on.
struct ChainTruth {
  int stuck = -1, weak = -1, closed = -1, leakFrom = -1;
  double leak = 0.0;
  // Values of step k: r, l, p, q.
  std::vector<std::vector<double>> steps() const {
    std::vector<std::vector<double>> out;
    double qPrev = 0.0, rPrev = 0.0, l = 0.0;
    for (int k = 0; k <= 40; ++k) {
      double p = weak >= 0 && k >= weak ? 5.0 : 10.0;
      bool shut = (stuck >= 0 && k >= stuck) || (closed >= 0 && k >= closed);
      double q = shut ? 0.0 : p / 2;
      double r = k == 0 ? q : qPrev;
      if (k > 0) l += rPrev - (leakFrom >= 0 && k >= leakFrom ? leak : 0.0);
      out.push_back({r, l, p, q});
      qPrev = q;
      rPrev = r;
    }
    return out;
  }
  // The measure file: r, l, p a line.
  std::string measures() const {
    std::ostringstream text;
    for (const auto& s : steps()) text << s[0] << " " << s[1] << " " << s[2] << "\n";
    return text.str();
  }
  // The display row of step k: the bounds of r, l, p, q.
  std::string row(int k) const { return pointRow(steps()[static_cast<size_t>(k)]); }
};

// The valve stuck closed (no flow from step 10) and the source weak from
// step 15 are each detected three deviating steps later (r from 11, p from
// 15). The trajectory never left its first step: the fault goes into a new
// step, placed where the measures put it, the step after which the failed
// mode acts (9 and 14), from which the replay steps the record again. The
// run goes on to its end, every row written, without another alarm. Every
// row is the truth but the placed step's, which the replay writes as it
// restarts there.
TEST_F(CompileCommand, ChainWithStaticFlowsDiagnosesItsFaults) {
  buildModel("chain", {"chain.mdl", "source.def", "valve.def", "sink.def"});
  if (HasFatalFailure()) return;
  struct Case {
    const char* name;
    ChainTruth truth;
    const char* detectedAt;
    const char* fault;
    int faultStep;
  } cases[] = {
      {"stuck", ChainTruth{10, -1, -1, -1, 0.0}, "-- time = 13 ",
       "Fail (0.01) : (vlv.v=open  ) =>O  and (vlv.v=stuck  )", 9},
      {"weak", ChainTruth{-1, 15, -1, -1, 0.0}, "-- time = 17 ",
       "Fail (0.01) : (src.m=ok  ) =>O  and (src.m=weak  )", 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string data = std::string(c.name) + ".dat";
    writeFile("obs/" + data, c.truth.measures());
    ProgramRun r = runSteps("chain", {data, data}, "detect", 30);
    ASSERT_EQ(r.status, 0) << tail(r.out);
    Detection d = detectionOf(r.out);
    EXPECT_EQ(d.detectedAt.rfind(c.detectedAt, 0), 0u) << d.detectedAt;
    EXPECT_TRUE(contains(d.diagnosis, "viewing Trajectory (1)")) << d.diagnosis;
    EXPECT_TRUE(contains(d.diagnosis, c.fault)) << d.diagnosis;
    EXPECT_TRUE(contains(d.kept, " at time " + std::to_string(c.faultStep) + ",")) << d.kept;
    EXPECT_FALSE(contains(r.out, "all trajs misbehave")) << tail(r.out);
    expectDisplayRows("disp/" + data, 30, [&c](int k) { return k == c.faultStep ? std::string() : c.truth.row(k); });
  }
}

// Closed by command at step 5 on data where it is: the transition's mapping
// gives the flow 0 at once and the level, which no assignment names, keeps
// its step's value (25, not 25 + 5). No alarm, no diagnosis.
TEST_F(CompileCommand, ChainValveClosedByCommandRaisesNoAlarm) {
  buildModel("chain", {"chain.mdl", "source.def", "valve.def", "sink.def"});
  if (HasFatalFailure()) return;
  ChainTruth closed;
  closed.closed = 5;
  writeFile("obs/closed.dat", closed.measures());
  writeFile("inp/close.scn", "5 Command vlv.cmd=close\n");
  ProgramRun r = runSteps("chain", {"closed.dat", "closed.dat", "close.scn"}, "detect", 30);
  ASSERT_EQ(r.status, 0) << tail(r.out);
  EXPECT_TRUE(contains(r.out, "vlv.cmd=close\n"));
  EXPECT_FALSE(contains(r.out, "Diagnos")) << tail(r.out);
  EXPECT_FALSE(contains(r.out, "misbehave")) << tail(r.out);
  // Step 5: r still brings the open valve's flow of step 4, q is 0.
  expectDisplayRows("disp/closed.dat", 30, [&closed](int k) { return closed.row(k); });
}

// The sink's level falls behind its inflow from step 20 (a leak that the
// model lacks): its one influence is suspected, under the sink's only mode,
// which no transition leaves. Nothing explains the fault: status 255, and
// the display file still holds the initial line and the rows of the 22
// steps made.
TEST_F(CompileCommand, RunThatNothingExplainsKeepsItsDisplayRows) {
  buildModel("chain", {"chain.mdl", "source.def", "valve.def", "sink.def"});
  if (HasFatalFailure()) return;
  ChainTruth leaking;
  leaking.leakFrom = 20;
  leaking.leak = 3.0;
  writeFile("obs/leak.dat", leaking.measures());
  ProgramRun r = runSteps("chain", {"leak.dat", "leak.dat"}, "detect", 30);
  EXPECT_EQ(r.status, 255);
  EXPECT_TRUE(contains(r.out, "[Error]: Can't find any diagnose for this fault.\n")) << tail(r.out);
  std::vector<std::string> display = lines(readFile("disp/leak.dat"));
  ASSERT_EQ(display.size(), 23u) << readFile("disp/leak.dat");
  ChainTruth sound;
  for (int k = 0; k <= 22; ++k) EXPECT_EQ(display[k], sound.row(k)) << "step " << k;
}

// Two chains, each an independent part of the application, on measures
// that no trajectory of either part follows: each part keeps the
// explanations that miss the fewest measures, and the run ends with
// status 2, a line per part saying since when none behaves, and the
// display file of every step, each row with both chains' bounds (the
// parts' trajectories given back to them before they are read).
TEST_F(CompileCommand, TwoPartsThatNothingExplainsEndWithTheirDisplayRows) {
  buildModel("chain", {"chain.mdl", "source.def", "valve.def", "sink.def"});
  if (HasFatalFailure()) return;
  writeFile("chain.mdl",
            "uses source, valve, sink;\n<source> S1;\n<valve> V1;\n<sink> K1;\n<source> S2;\n<valve> V2;\n"
            "<sink> K2;\nS1(src1, NULL, NULL);\nK1(snk1, NULL, NULL);\nV1(vlv1, NULL, NULL, S1, K1);\n"
            "S2(src2, NULL, NULL);\nK2(snk2, NULL, NULL);\nV2(vlv2, NULL, NULL, S2, K2);\n");
  ProgramRun c = tirvaOn(tirvadir_, {"chain.mdl"}, "compile\nquit\n");
  ASSERT_EQ(c.status, 0) << tail(c.out) << c.err;
  buildFromScript("chain.build");
  ChainTruth leaking;
  leaking.leakFrom = 20;
  leaking.leak = 3.0;
  std::string both;
  for (const std::string& l : lines(leaking.measures())) both += l + " " + l + "\n";
  writeFile("obs/leak2.dat", both);
  ProgramRun r = runSteps("chain", {"leak2.dat", "leak2.dat"}, "detect", 30);
  EXPECT_EQ(r.status, 2) << tail(r.out);
  for (const char* part : {"1", "2"})
    EXPECT_TRUE(contains(r.out, std::string("No tracked trajectory of part ") + part + " behaves since time "))
        << tail(r.out);
  // The rows of every step, each with both chains' bounds of r, l, p, q.
  const std::vector<std::string> display = lines(readFile("disp/leak2.dat"));
  EXPECT_EQ(display.size(), 31u);
  for (const std::string& row : display) {
    std::istringstream values(row);
    double v;
    int n = 0;
    while (values >> v) ++n;
    EXPECT_EQ(n, 16) << row;
  }
}

// Two tanks: the well gains 0.5 a step, the basin loses 0.5; the pump
// moves 1 a step from the well to the basin while on. It starts off with
// the basin at 3, inside its middle band, switches on where the basin
// falls below 2 and off where it reaches 6. Measured as it behaves: no
// alarm in 40 steps, and every row is the measure.
TEST_F(CompileCommand, TwoTanksAndAPumpOnNominalData) {
  buildModel("pumps", {"pump.mdl", "well.def", "basin.def", "pump.def"});
  if (HasFatalFailure()) return;
  std::ostringstream data, expected;
  double a = 10.0, b = 3.0;
  bool on = false;
  for (int k = 0; k <= 40; ++k) {
    if (k > 0) {
      double flow = on ? 1.0 : 0.0;
      a += 0.5 - flow;
      b += flow - 0.5;
    }
    data << b << " " << a << "\n";
    expected << b << " " << b << " " << a << " " << a << " \n";
    if (!on && b < 2) on = true;
    if (on && b >= 6) on = false;
  }
  writeFile("obs/nominal.dat", data.str());
  ProgramRun r = runSteps("pump", {"nominal.dat", "nominal.dat"}, "detect", 40);
  ASSERT_EQ(r.status, 0) << tail(r.out);
  EXPECT_FALSE(contains(r.out, "Diagnos")) << tail(r.out);
  EXPECT_FALSE(contains(r.out, "misbehave")) << tail(r.out);
  EXPECT_TRUE(contains(r.out, "basin.c=c0\n"));
  EXPECT_TRUE(contains(r.out, "basin.c=c2\n"));
  EXPECT_EQ(readFile("disp/nominal.dat"), expected.str());
}

// Discrete-only: the relay is observed on one step after the start. The
// search of rank 1 first meets the relay's nominal follow-up of the lever,
// which no command triggered: a successor that took no fault, rank 0, is
// no explanation at rank 1 and is passed over. The weld, of rank 1, is the
// explanation, and the run goes on tracking it.
TEST_F(CompileCommand, DiscreteDiagnosisPassesOverASuccessorBelowItsRank) {
  buildModel("relay", {"relay.mdl", "relay.def", "lever.def"}, {"-disc"});
  if (HasFatalFailure()) return;
  writeFile("inp/sc.txt", "Command sw.cmd=none\nObservation rl.m=on\nObservation rl.m=on\n");
  ProgramRun r = runProgram("bin/relay_xe", {"sc.txt"}, "init\ndisc\nquit\n");
  ASSERT_EQ(r.status, 0) << tail(r.err);
  EXPECT_TRUE(contains(r.err, "rank below the bound found: 0\n")) << tail(r.err);
  EXPECT_FALSE(contains(r.err, "too high rank found")) << tail(r.err);
  EXPECT_TRUE(contains(r.err, "res's size : 1\n")) << tail(r.err);
  std::string::size_type result = r.out.rfind(">>>>>>>>>>> viewing Trajectory");
  ASSERT_NE(result, std::string::npos);
  std::string shown = r.out.substr(result, r.out.find("\n\n", result) - result);
  EXPECT_EQ(shown.rfind(">>>>>>>>>>> viewing Trajectory (1)", 0), 0u) << shown;
  EXPECT_TRUE(contains(shown, "Fail (0.01) : (rl.m=off  ) =>O  and (rl.m=on  )")) << shown;
  // The explanation is tracked: it takes the next observation as it is.
  std::string::size_type after = r.err.find("res's size : 1\n");
  EXPECT_NE(r.err.find("normalized proba after inserting obs : 1\n", after), std::string::npos)
      << tail(r.err);
  EXPECT_FALSE(contains(r.err, "no tracked trajectory left")) << tail(r.err);
}

}  // namespace

namespace {

// The gate as it behaves, steps 0 to 25: u = 2 + k mod 3; open, closed by
// command from step 4 to 6, open again, stuck from step 10 (q = u / 2); l
// gathers q, m = 2 u of the step before. Values of step k: q, l, m.
std::vector<std::vector<double>> gateSteps() {
  std::vector<std::vector<double>> out;
  double l = 0.0, qPrev = 0.0, uPrev = 2.0;
  for (int k = 0; k <= 25; ++k) {
    double u = 2 + k % 3;
    double q = k >= 10 ? u / 2 : (k >= 4 && k <= 6 ? 0.0 : u);
    if (k > 0) l += qPrev;
    out.push_back({q, l, 2 * (k > 0 ? uPrev : u)});
    qPrev = q;
    uPrev = u;
  }
  return out;
}

}  // namespace

// The gate sticks after the commands' events (at times 3 and 6): its
// stuck flow u / 2 shows from step 10 on. The failure is placed in a new
// step at time 9, after the last event, the step after which the stuck
// mode acts; explanations placed at the events, which the measures of
// steps 7 to 9 contradict, are not kept. The explanation is replayed in the
// discrete states of its own steps: every row is the truth but the placed
// step's and the next one's, which the replay writes as it restarts there
// (the next one's m, delayed, still reads the input of a step too early).
TEST_F(CompileCommand, ReplayFollowsEveryStepOfAnExplanation) {
  buildModel("gate", {"gate.mdl", "gate.def"});
  if (HasFatalFailure()) return;
  const std::vector<std::vector<double>> truth = gateSteps();
  std::ostringstream inputs, measures;
  for (int k = 0; k <= 25; ++k) {
    inputs << 2 + k % 3 << "\n";
    measures << truth[k][0] << " " << truth[k][1] << " " << truth[k][2] << "\n";
  }
  writeFile("inp/u.dat", inputs.str());
  writeFile("obs/stuck.dat", measures.str());
  writeFile("inp/cmd.scn", "3 Command ln.cmd=close\n6 Command ln.cmd=open\n");
  ProgramRun r = runSteps("gate", {"u.dat", "stuck.dat", "stuck.dat", "cmd.scn"}, "detect", 25);
  ASSERT_EQ(r.status, 0) << tail(r.out);
  expectDetectedAt(r.out, 12);
  const Detection d = detectionOf(r.out);
  EXPECT_EQ(d.kept.rfind("Fail to ln.v=stuck at time 9,", 0), 0u) << d.kept;
  EXPECT_FALSE(contains(r.out, "all trajs misbehave")) << tail(r.out);
  expectDisplayRows("disp/stuck.dat", 25, [&truth](int k) {
    return k == 9 || k == 10 ? std::string() : pointRow(truth[static_cast<size_t>(k)]);
  });
}
