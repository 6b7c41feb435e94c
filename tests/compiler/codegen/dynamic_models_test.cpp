// Dynamic influences compiled at time steps other than 1 and simulated
// whole, against the exact responses of their transfer functions to a unit
// step of the input: the input is held over each step, so the discrete step
// of each influence is exact at the sampling times.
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

// The input is 0 up to step 2 and 1 from step 3. Every display keeps its
// bounds equal to the response at (k - 3) T, 0 before.
TEST_F(CompileCommand, DynamicInfluencesFollowTheirStepResponsesAtOtherTimeSteps) {
  for (const char* f : {"osc.mdl", "osc.def"})
    fs::copy_file(std::string(MODELS_DIR) + "/dynamics/" + f, f, fs::copy_options::overwrite_existing);
  for (const char* d : {"inp", "obs", "disp"}) fs::create_directory(d);
  std::string input = "0\n0\n0\n";
  for (int k = 3; k <= 40; ++k) input += "1\n";
  writeFile("inp/step.dat", input);
  struct Case {
    const char* step;
    double T;
    const char* total;
  } cases[] = {{"0.5", 0.5, "10"}, {"2", 2.0, "30"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    ProgramRun compiled = tirvaOn(tirvadir_, {"osc.mdl"}, std::string("compile ") + c.step + "\nquit\n");
    ASSERT_EQ(compiled.status, 0) << compiled.out << compiled.err;
    buildFromScript("osc.build");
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

}  // namespace
