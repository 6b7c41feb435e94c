// Dynamic influences compiled at time steps other than 1 and run whole:
// simulated against the exact responses of their transfer functions to a
// unit step of the input (held over each step, so the discrete step of each
// influence is exact at the sampling times), and a fault of a second-order
// influence detected and diagnosed on measures of its discrete step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "compile_fixture.h"
#include "detection_text.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

// Responses at time t after the step, of w^2 / (s^2 + 2 xi w s + w^2).
double underdamped(double xi, double w, double t) {
  double q = std::sqrt(1 - xi * xi);
  return 1 - std::exp(-xi * w * t) * (std::cos(q * w * t) + xi / q * std::sin(q * w * t));
}
double critical(double w, double t) { return 1 - std::exp(-w * t) * (1 + w * t); }
double overdamped(double xi, double w, double t) {
  double r = w * std::sqrt(xi * xi - 1), p1 = xi * w - r, p2 = xi * w + r;
  return 1 - (p2 * std::exp(-p1 * t) - p1 * std::exp(-p2 * t)) / (p2 - p1);
}

// The model's displays y, z, v, t, p, s in the order written.
const std::vector<std::function<double(double)>> RESPONSES = {
    [](double t) { return underdamped(0.5, 1, t); },
    [](double t) { return 2 * critical(1, t); },
    [](double t) { return overdamped(2, 1, t); },
    // (1 + 0.5 s) / (s^2 + s + 1): the damping form plus half its impulse
    // response.
    [](double t) {
      double wd = std::sqrt(0.75);
      return underdamped(0.5, 1, t) + 0.5 * std::exp(-0.5 * t) * std::sin(wd * t) / wd;
    },
    [](double t) { return 0.5 * t * t / 2; },
    // Time constant 3 / 3, then the delay.
    [](double t) { return t > 2 ? 1 - std::exp(-(t - 2)) : 0.0; },
};

// The compiler's fixture with a build of a model of the dynamics folder:
// its files copied, the input written (0 up to step 2, 1 from step 3, to
// step 40), compiled at time step `step` and its application built.
class DynamicModels : public CompileCommand {
 protected:
  void buildAt(const std::string& appli, const std::string& step) {
    for (const std::string& f : {appli + ".mdl", appli + ".def"})
      fs::copy_file(std::string(MODELS_DIR) + "/dynamics/" + f, f, fs::copy_options::overwrite_existing);
    for (const char* d : {"inp", "obs", "disp"}) fs::create_directory(d);
    std::string input = "0\n0\n0\n";
    for (int k = 3; k <= 40; ++k) input += "1\n";
    writeFile("inp/step.dat", input);
    ProgramRun compiled = tirvaOn(tirvadir_, {appli + ".mdl"}, "compile " + step + "\nquit\n");
    ASSERT_EQ(compiled.status, 0) << compiled.out << compiled.err;
    buildFromScript(appli + ".build");
  }
};

// The input is 0 up to step 2 and 1 from step 3. Every display keeps its
// bounds equal to the response at (k - 3) T, 0 before.
TEST_F(DynamicModels, InfluencesFollowTheirStepResponsesAtOtherTimeSteps) {
  struct Case {
    const char* step;
    double T;
    const char* total;
  } cases[] = {{"0.5", 0.5, "10"}, {"2", 2.0, "30"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    buildAt("osc", c.step);
    if (HasFatalFailure()) return;
    ProgramRun r = runProgram("bin/osc_xe", {"step.dat", "o.dsp"},
                              std::string("init\nsimul ") + c.total + "\nquit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream rows(readFile("disp/o.dsp"));
    int k = 0;
    for (std::string row; std::getline(rows, row); ++k) {
      std::istringstream values(row);
      std::vector<double> bounds;
      for (double x; values >> x;) bounds.push_back(x);
      ASSERT_EQ(bounds.size(), 2 * RESPONSES.size()) << "step " << k << ": " << row;
      double t = (k - 3) * c.T;
      for (size_t i = 0; i < RESPONSES.size(); ++i) {
        double expected = t > 0 ? RESPONSES[i](t) : 0.0;
        double tolerance = 1e-5 * std::max(1.0, std::fabs(expected));
        EXPECT_NEAR(bounds[2 * i], expected, tolerance) << "step " << k << ", display " << i;
        EXPECT_NEAR(bounds[2 * i + 1], expected, tolerance) << "step " << k << ", display " << i;
      }
    }
    EXPECT_EQ(k, static_cast<int>(std::atof(c.total) / c.T) + 1);
  }
}

// The servo weakens at step 20 (time 10): from there the second-order step
// takes half the input's terms. Its measures come from the same step written
// from the transfer function (T = 0.5). In every detection mode y deviates
// for three steps, to time 11; its suspects are the ok mode's influence
// and the weak mode's, which a failure turns on; the weakening,
// placed at the step after which the measures follow it (step 19, time
// 9.5), explains it. Every row is the measure but the fault step's,
// which the replay writes: the next ones take the second-order history of
// the measures back.
TEST_F(DynamicModels, SecondOrderFaultIsDiagnosedAtAnotherTimeStep) {
  buildAt("servo", "0.5");
  if (HasFatalFailure()) return;
  const double T = 0.5, xi = 0.5, w = 1;
  const double q = std::sqrt(1 - xi * xi), E = std::exp(-xi * w * T), th = q * w * T;
  const double a1 = 2 * E * std::cos(th), a2 = -E * E;
  const double b1 = 1 - E * (xi / q * std::sin(th) + std::cos(th));
  const double b2 = E * E + (xi / q * std::sin(th) - std::cos(th)) * E;
  std::vector<double> u(41, 1.0), y(41, 0.0);
  u[0] = u[1] = u[2] = 0;
  std::ostringstream measures;
  measures.precision(12);
  for (int k = 0; k <= 40; ++k) {
    if (k > 0) {
      double gain = k >= 20 ? 0.5 : 1.0;
      y[k] = a1 * y[k - 1] + (k >= 2 ? a2 * y[k - 2] : 0.0) +
             gain * (b1 * u[k - 1] + b2 * u[k >= 2 ? k - 2 : 0]);
    }
    measures << y[k] << " " << 2 * u[k] << "\n";
  }
  writeFile("obs/weak.dat", measures.str());
  for (const char* mode : {"fault1", "fault2", "fault3"}) {
    SCOPED_TRACE(mode);
    ProgramRun r = runProgram("/bin/sh", {"-c", "exec \"$0\" \"$@\" 2>&1", "bin/servo_xe", "step.dat", "weak.dat", "w.dsp"},
                              std::string("init\ndetect 20 ") + mode + " 3\nquit\n");
    ASSERT_EQ(r.status, 0) << r.out;
    Detection d = detectionOf(r.out);
    EXPECT_EQ(d.detectedAt.rfind("-- time = 11 ", 0), 0u) << d.detectedAt;
    const size_t results = r.out.find("Diagnostic Results:\n");
    ASSERT_NE(results, std::string::npos) << r.out;
    const std::string isolation = r.out.substr(results + 20, r.out.find('\n', results + 20) - results - 20);
    for (const char* suspect : {"[{S1.i1,0,((servo.m=ok))}]", "[{S1.i2,0,((servo.m=weak))}]"})
      EXPECT_TRUE(isolation.find(suspect) != std::string::npos) << isolation;
    EXPECT_NE(d.diagnosis.find("Fail (0.01) : (servo.m=ok  ) =>O  and (servo.m=weak  )"), std::string::npos)
        << d.diagnosis;
    EXPECT_EQ(d.kept.rfind("Fail to servo.m=weak at time 9.5, rank 1", 0), 0u) << d.kept;
    std::istringstream display(readFile("disp/w.dsp"));
    int k = 0;
    for (std::string row; std::getline(display, row); ++k) {
      std::istringstream values(row);
      std::vector<double> bounds;
      for (double x; values >> x;) bounds.push_back(x);
      ASSERT_EQ(bounds.size(), 4u) << "step " << k << ": " << row;
      if (k != 19) {
        EXPECT_NEAR(bounds[0], y[k], 1e-5) << "step " << k;
        EXPECT_NEAR(bounds[1], y[k], 1e-5) << "step " << k;
      }
      EXPECT_EQ(bounds[2], 2 * u[k]) << "step " << k;
      EXPECT_EQ(bounds[3], 2 * u[k]) << "step " << k;
    }
    EXPECT_EQ(k, 41);
  }
}

}  // namespace
