// Small continuous models compiled through tirva and simulated whole, on the
// values of their first steps: statics from variables without causes,
// initial values that need a static cause, measure resets, equations
// (global constraints) over initialised, input, integrated and measured
// variables, a refused power, and a mapping that crosses a band.
// Every display row is worked out by hand from the model (time step 1).
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "application_runs.h"
#include "compile_fixture.h"
#include "output_text.h"
#include "run_program.h"

namespace {

std::string rows(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* l : lines) text += std::string(l) + "\n";
  return text;
}

// A row of real values as the display file writes them: each value twice
// (lower and upper bound), "%g", a blank after each.
std::string realRow(const std::vector<double>& values) {
  std::string row;
  char buf[32];
  for (double v : values) {
    std::snprintf(buf, sizeof buf, "%g %g ", v, v);
    row += buf;
  }
  return row + "\n";
}

// z = k and zm = km from the first step on (3: k's initial value, km's
// measure); y = 2u = 2 at once, and x, a first-order effect of y with
// a = exp(-3 / 3), starts from ten steps of it, 2 (1 - e^-10), and then
// steps: x(k) = 2 - 2 e^-(10 + k).
TEST_F(CompileCommand, StaticsOfCauselessVariablesAndInitialValuesOfTheirEffects) {
  buildModel("cycle", {"start.mdl", "start.def"});
  if (HasFatalFailure()) return;
  writeFile("inp/one.dat", "1\n1\n1\n1\n1\n");
  writeFile("obs/three.dat", "3\n3\n3\n3\n3\n");
  ProgramRun r = runProgram("bin/start_xe", {"one.dat", "three.dat", "start.dsp"}, "init\nsimul 4\nquit\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::string expected;
  for (int k = 0; k <= 4; ++k) expected += realRow({3, 3, 2, 2 - 2 * std::exp(-(10.0 + k))});
  EXPECT_EQ(readFile("disp/start.dsp"), expected);
}

// x integrates the input -1 from 0 and is measured 100 + k at step k; with
// a reset every p steps the row of a reset step holds the prediction, and
// the next step integrates from the measure; g = 2 x follows x in every
// row. Worked out by hand, step by step ("r" marks a reset to 100 + k):
//   p = 1: 0, -1 r101, 100 r102, 101 r103, 102 r104, 103 r105, 104 r106, 105
//   p = 2: 0, -1, -2 r102, 101, 100 r104, 103, 102 r106, 105
//   p = 3: 0, -1, -2, -3 r103, 102, 101, 100 r106, 105
TEST_F(CompileCommand, ResetStepsShowTheirPredictions) {
  buildModel("cycle", {"reset.mdl", "reset.def"});
  if (HasFatalFailure()) return;
  writeFile("inp/down.dat", "-1\n-1\n-1\n-1\n-1\n-1\n-1\n-1\n");
  writeFile("obs/x.dat", "100\n101\n102\n103\n104\n105\n106\n107\n");
  struct Case {
    const char* period;
    std::vector<double> x;
  } cases[] = {
      {"1", {0, -1, 100, 101, 102, 103, 104, 105}},
      {"2", {0, -1, -2, 101, 100, 103, 102, 105}},
      {"3", {0, -1, -2, -3, 102, 101, 100, 105}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.period);
    ProgramRun r = runProgram("bin/reset_xe", {"down.dat", "x.dat", "reset.dsp"},
                              std::string("init\nsimul 7 ") + c.period + "\nquit\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::string expected;
    for (double x : c.x) expected += realRow({x, 2 * x});
    EXPECT_EQ(readFile("disp/reset.dsp"), expected);
  }
}

// m is measured 1, 2, 3, 4 and has neither causes nor an initial value: it
// holds its first measure, which the equation g = 2 m narrows and never
// replaces (m = 1 and g = 2 in every row), so a detection sees the measures
// 2, 3 and 4 deviate, one alarm a step at threshold 1.
TEST_F(CompileCommand, MeasuredVariableInAnEquationKeepsItsMeasure) {
  buildModel("cycle", {"held.mdl", "held.def"});
  if (HasFatalFailure()) return;
  writeFile("obs/m.dat", "1\n2\n3\n4\n");
  const std::string held = realRow({1, 2}) + realRow({1, 2}) + realRow({1, 2}) + realRow({1, 2});
  ProgramRun s = runProgram("bin/held_xe", {"m.dat", "held.dsp"}, "init\nsimul 3\nquit\n");
  ASSERT_EQ(s.status, 0) << s.out << s.err;
  EXPECT_EQ(readFile("disp/held.dsp"), held);

  ProgramRun d = runMerged("bin/held_xe", {"m.dat", "m.dat"}, "init\ndetect 3 nofault 1\nquit\n");
  EXPECT_EQ(readFile("disp/m.dat"), held);
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    std::string::size_type step = d.out.find("-- time = " + std::to_string(k) + " ");
    ASSERT_NE(step, std::string::npos) << d.out;
    std::string::size_type next = d.out.find("-- time = ", step + 1);
    EXPECT_TRUE(contains(d.out.substr(step, next - step), "all trajs misbehave !")) << d.out;
  }
}

// h = 1 (initialised), u = 1 ... 5 (input), x = 4, 5, ... (integrated).
// Each equation gives its left variable the value of the step; none changes
// h, u or x.
TEST_F(CompileCommand, EquationsGiveTheValuesOfTheStep) {
  buildModel("cycle", {"eqs.mdl", "eqs.def"});
  if (HasFatalFailure()) return;
  writeFile("inp/u.dat", "1\n2\n3\n4\n5\n");
  ProgramRun r = runProgram("bin/eqs_xe", {"u.dat", "eqs.dsp"}, "init\nsimul 4\nquit\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_FALSE(contains(r.out, "contradiction")) << r.out;
  //                 u  h  x  h+1-h 3h-h (h+1)h 3u-u 3u (u-3)^2 (u-4)^3 (h-4)^1 u/h -u+h sqrt(x) x*x-x
  std::string expected = realRow({1, 1, 4, 1, 2, 2, 2, 3, 4, -27, -3, 1, 0, 2, 12}) +
                         realRow({2, 1, 5, 1, 2, 2, 4, 6, 1, -8, -3, 2, -1, std::sqrt(5.0), 20}) +
                         realRow({3, 1, 6, 1, 2, 2, 6, 9, 0, -1, -3, 3, -2, std::sqrt(6.0), 30}) +
                         realRow({4, 1, 7, 1, 2, 2, 8, 12, 1, 0, -3, 4, -3, std::sqrt(7.0), 42}) +
                         realRow({5, 1, 8, 1, 2, 2, 10, 15, 4, 1, -3, 5, -4, std::sqrt(8.0), 56});
  EXPECT_EQ(readFile("disp/eqs.dsp"), expected);
}

// k = 5 (initialised) and k = 2 u: the steps whose input is not 2.5
// contradict the equation; each is reported with the equation and its step,
// and k and u keep their values.
TEST_F(CompileCommand, ContradictionsAreReported) {
  buildModel("cycle", {"clash.mdl", "clash.def"});
  if (HasFatalFailure()) return;
  writeFile("inp/u.dat", "2.5\n1\n2.5\n4\n");
  ProgramRun r = runProgram("bin/clash_xe", {"u.dat", "clash.dsp"}, "init\nsimul 3\nquit\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(readFile("disp/clash.dsp"),
            rows({"2.5 2.5 5 5 2.34521 2.34521 ", "1 1 5 5 2 2 ", "2.5 2.5 5 5 2.34521 2.34521 ",
                  "4 4 5 5 2.64575 2.64575 "}));
  const std::string report = "[globalConstraints -->] contradiction at step ";
  const std::string equation = ": cl.k = 2 * cl.u gives cl.k the value ";
  EXPECT_TRUE(contains(r.out, report + "1" + equation + "2, which is not 5\n")) << r.out;
  EXPECT_TRUE(contains(r.out, report + "3" + equation + "8, which is not 5\n")) << r.out;
  EXPECT_FALSE(contains(r.out, report + "0")) << r.out;
  EXPECT_FALSE(contains(r.out, report + "2")) << r.out;
}

// r = (u + 3) ^ 0.5 is refused where u = -4. At a step of a run, the run
// stops there as it does for want of data: the rows of the steps made are
// written, the session goes on with its next commands (a new run from the
// start of the file), and ends with status 1. At the initialisation, init
// fails. No NaN is ever printed.
TEST_F(CompileCommand, RefusedPowerStopsTheRunNotTheSession) {
  buildModel("cycle", {"clash.mdl", "clash.def"});
  if (HasFatalFailure()) return;
  const std::string rowOf25 = "2.5 2.5 5 5 2.34521 2.34521 ";
  struct Case {
    const char* name;
    const char* inputs;
    const char* session;
    long refusedAt;
    std::string display;   // after the whole session
    const char* stopped;   // the run's message, or "" for a failed init
    const char* nextRun;   // the last line the next command prints
  } cases[] = {
      {"one run", "2.5\n2.5\n-4\n-4\n", "init\nsimul 3\nquit\n", 2, rows({rowOf25.c_str(), rowOf25.c_str()}),
       "The run stops at time 2: a value of this step was refused !\n", ""},
      {"a run after it", "2.5\n2.5\n-4\n-4\n", "init\nsimul 3\ninit\nsimul 1\nquit\n", 2,
       rows({rowOf25.c_str(), rowOf25.c_str()}), "The run stops at time 2: a value of this step was refused !\n",
       "-- time = 1 "},
      {"at init", "-4\n2.5\n", "init\nquit\n", 0, "", "  Initializations failed.\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile("inp/neg.dat", c.inputs);
    writeFile("disp/neg.dsp", "");
    ProgramRun r = runProgram("bin/clash_xe", {"neg.dat", "neg.dsp"}, c.session);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "[evalSolFunc -->] refused at step " + std::to_string(c.refusedAt) +
                                    ": (cl.u + 3) ^ 0.5 raises -1 to an exponent that is not whole\n"))
        << r.out;
    EXPECT_FALSE(contains(r.out + r.err, "nan")) << r.out << r.err;
    std::string::size_type stop = r.err.find(c.stopped);
    ASSERT_NE(stop, std::string::npos) << r.err;
    if (*c.nextRun != '\0') {
      EXPECT_NE(r.err.find(c.nextRun, stop), std::string::npos) << r.err;
    }
    EXPECT_EQ(readFile("disp/neg.dsp"), c.display);
  }
}

// Response at time t to a unit step of w^2 / (s^2 + 2 xi w s + w^2), w = 1,
// for any damping.
double stepResponse(double xi, double t) {
  if (xi < 1) {
    double q = std::sqrt(1 - xi * xi);
    return 1 - std::exp(-xi * t) * (std::cos(q * t) + xi / q * std::sin(q * t));
  }
  if (xi == 1) return 1 - std::exp(-t) * (1 + t);
  double r = std::sqrt(xi * xi - 1), p1 = xi - r, p2 = xi + r;
  return 1 - (p2 * std::exp(-p1 * t) - p1 * std::exp(-p2 * t)) / (p2 - p1);
}

// The input steps from 0 to 1 at step 3. y's damping ranges over [0.8, 1],
// v's over [0.8, 1.2]: every row holds the exact response at every damping
// of the range (sampled every 0.01), and the first row after the step, one
// step of the coefficients, is the hull of those responses within 0.002;
// c (damping 1) follows the critically damped response.
TEST_F(CompileCommand, DampingRangeThroughOneHoldsEveryResponse) {
  buildModel("cycle", {"damp.mdl", "damp.def"});
  if (HasFatalFailure()) return;
  std::string input = "0\n0\n0\n";
  for (int k = 3; k <= 25; ++k) input += "1\n";
  writeFile("inp/step.dat", input);
  ProgramRun r = runProgram("bin/damp_xe", {"step.dat", "damp.dsp"}, "init\nsimul 20\nquit\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::istringstream display(readFile("disp/damp.dsp"));
  struct Range {
    double lo, hi;
  } dampings[] = {{0.8, 1.0}, {0.8, 1.2}};
  int k = 0;
  for (std::string row; std::getline(display, row); ++k) {
    SCOPED_TRACE("step " + std::to_string(k));
    std::istringstream values(row);
    std::vector<double> b;
    for (double x; values >> x;) b.push_back(x);
    ASSERT_EQ(b.size(), 6u) << row;
    double t = k - 3;
    for (int d = 0; d < 2; ++d) {
      double least = 1e300, most = -1e300;
      for (double xi = dampings[d].lo; xi <= dampings[d].hi + 1e-9; xi += 0.01) {
        double exact = t > 0 ? stepResponse(std::min(xi, dampings[d].hi), t) : 0.0;
        least = std::min(least, exact);
        most = std::max(most, exact);
        EXPECT_LE(b[2 * d], exact + 1e-6) << "damping " << xi;
        EXPECT_GE(b[2 * d + 1], exact - 1e-6) << "damping " << xi;
      }
      if (k == 4) {
        EXPECT_NEAR(b[2 * d], least, 0.002);
        EXPECT_NEAR(b[2 * d + 1], most, 0.002);
      }
    }
    double critical = t > 0 ? stepResponse(1, t) : 0.0;
    EXPECT_NEAR(b[4], critical, 1e-5);
    EXPECT_NEAR(b[5], critical, 1e-5);
  }
  EXPECT_EQ(k, 21);
}

// The tank of topup.def as it behaves, steps 0 to n, each row t, h, r: the
// continuous step runs under the mode the step starts in, then the
// transitions read the step's values; a top-up maps h to 6 after the
// guards of its step were read, so the band it reaches is read by the
// next step's guards, as a band reached by draining would be.
std::vector<std::vector<double>> toppedUpTank(int n) {
  enum { WAIT, FULL, RUN } mode = WAIT;
  double t = 0, h = 2, r = 0;
  std::vector<std::vector<double>> steps{{t, h, r}};
  for (int k = 1; k <= n; ++k) {
    t += 1;
    if (mode != FULL) h -= 1;
    if (mode == RUN) r += 1;
    if (mode == WAIT && t >= 3) {
      mode = FULL;
      h = 6;
    } else if (mode == FULL && h >= 5.5) {
      mode = RUN;
    }
    steps.push_back({t, h, r});
  }
  return steps;
}

// A mapping that moves h across the band h >= 5.5 raises the band's event:
// the run starts the step after the top-up and the tank drains again, in a
// simulation as in a detection on the tank's own levels (no alarm, no
// diagnosis, status 0).
TEST_F(CompileCommand, MappingAcrossABandRaisesItsEvent) {
  buildModel("mapping", {"topup.mdl", "topup.def"});
  if (HasFatalFailure()) return;
  std::vector<std::vector<double>> truth = toppedUpTank(8);
  std::ostringstream levels;
  std::string expected;
  for (const auto& s : truth) {
    levels << s[1] << "\n";
    expected += realRow(s);
  }
  writeFile("obs/h.dat", levels.str());
  ProgramRun s = runProgram("bin/topup_xe", {"h.dat", "topup.dsp"}, "init\nsimul 8 multi\nquit\n");
  ASSERT_EQ(s.status, 0) << s.out << s.err;
  EXPECT_EQ(readFile("disp/topup.dsp"), expected);

  ProgramRun d = runSteps("topup", {"h.dat", "h.dat"}, "detect", 8);
  EXPECT_EQ(d.status, 0) << d.out;
  EXPECT_FALSE(contains(d.out, "Diagnosis at continuous level")) << d.out;
  EXPECT_FALSE(contains(d.out, "misbehave")) << d.out;
  EXPECT_EQ(readFile("disp/h.dat"), expected);
}

}  // namespace
