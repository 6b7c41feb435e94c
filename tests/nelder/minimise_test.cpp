// Whole runs of the minimiser: stop statuses, the order of its steps and
// their ties, bounds, known minima, cost errors and the evaluation limit.
#include "nelder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "support.h"

namespace {

// Every evaluation the cost functions below see, in order.
std::vector<std::vector<double>> seen;
std::vector<double> script;  // costs to return, one per evaluation
int failAt = 0;              // 1-based evaluation that reports an error (0: none)
bool dirtyFlags = false;     // a cost found *viol or *ierr not cleared

void record(int n, const double* x, const int* viol, const int* ierr) {
  seen.emplace_back(x, x + n);
  if (*viol != 0 || *ierr != 0) dirtyFlags = true;
}

double constant(int* n, double* x, double*, double*, double*, int*, int* viol, int* ierr) {
  record(*n, x, viol, ierr);
  return 3.25;
}

double scripted(int* n, double* x, double*, double*, double*, int*, int* viol, int* ierr) {
  record(*n, x, viol, ierr);
  std::size_t k = seen.size() - 1;
  return k < script.size() ? script[k] : 100.0;
}

// Sum of (x_i - c_i)^2 with c in data; leaves its flags dirty on purpose
// (a constraint violation and a positive error flag) to show they are reset.
double quadratic(int* n, double* x, double*, double*, double* c, int*, int* viol, int* ierr) {
  record(*n, x, viol, ierr);
  double f = 0;
  for (int i = 0; i < *n; ++i) f += (x[i] - c[i]) * (x[i] - c[i]);
  *viol = -1;
  *ierr = 4;
  if (failAt != 0 && static_cast<int>(seen.size()) == failAt) *ierr = -1;
  return f;
}

double rosenbrock(int* n, double* x, double*, double*, double*, int*, int* viol, int* ierr) {
  record(*n, x, viol, ierr);
  const double a = 1 - x[0], b = x[1] - x[0] * x[0];
  return a * a + 100 * b * b;
}

class Minimise : public ::testing::Test {
 protected:
  void SetUp() override {
    seen.clear();
    script.clear();
    failAt = 0;
    dirtyFlags = false;
    Nelder_options_def(&opt);
  }
  NelderOptions opt;
};

TEST_F(Minimise, ConstantCostWithDefaultsStopsAfterOneIteration) {
  for (int n : {1, 2}) {
    seen.clear();
    std::vector<double> x(n, 0.5), lo(n, 0.0), hi(n, 1.0), start = x;
    int status = 0;
    opt_nelder(constant, &n, x.data(), lo.data(), hi.data(), nullptr, nullptr, &status);
    // n + 1 first points, reflexion, contraction, reduction of n points.
    EXPECT_EQ(status, 2 * n + 3) << "n = " << n;
    EXPECT_EQ(static_cast<int>(seen.size()), 2 * n + 3);
    EXPECT_EQ(x, start);  // no vertex is strictly better than the start
  }
}

// The steps of one iteration and their ties, read from the trace. The first
// simplex costs 1 (best), 2 (second worst) and 3 (worst); the script goes on
// with the trial points; the limit of 2 x 1 evaluations ends the run.
TEST_F(Minimise, StepsAndTiesOfOneIteration) {
  struct Case {
    const char* what;
    std::vector<double> trials;
    std::string steps;
    int evaluations;
  };
  const Case cases[] = {
      {"reflected ties the best: no expansion", {1}, "---> reflexion \n", 4},
      {"expansion not strictly better", {0.5, 0.5}, "---> reflexion \n", 5},
      {"expansion strictly better", {0.5, 0.4}, "---> expansion \n", 5},
      {"reflected better than the worst only", {2.5, 2.4}, "---> reflexion \n---> contraction \n", 5},
      {"reflected ties the second worst", {2, 2.5, 9, 9}, "---> reflexion \n---> reduction \n", 7},
      {"contraction ties the worst", {4, 3, 9, 9}, "---> reduction \n", 7},
      {"contraction strictly better", {4, 2.9}, "---> contraction \n", 5},
  };
  opt.trace = 1;
  opt.traceToFile = 1;
  opt.stopKind = 0;  // only the limit ends the run
  opt.maxEvalPerParam = 1;
  for (const Case& c : cases) {
    seen.clear();
    script = {1, 2, 3};
    script.insert(script.end(), c.trials.begin(), c.trials.end());
    int n = 2, status = 0;
    double x[2] = {0.2, 0.2}, lo[2] = {0, 0}, hi[2] = {1, 1};
    Nelder_optimisation(&opt, scripted, &n, x, lo, hi, nullptr, nullptr, &status);
    EXPECT_EQ(status, -1) << c.what;
    EXPECT_EQ(static_cast<int>(seen.size()), c.evaluations) << c.what;
    std::istringstream trace(readFile("nelder.out"));
    std::string line, steps;
    while (std::getline(trace, line))
      if (line.rfind("--->", 0) == 0) steps += line + "\n";
    EXPECT_EQ(steps, c.steps) << c.what;
  }
}

TEST_F(Minimise, OneParameterNeverTakesTheSecondWorstBranch) {
  // n = 1: reflected 1.5 lies between best 1 and worst 2, so it replaces the
  // worst and a contraction follows (with n = 2 this would be a reflexion).
  opt.trace = 1;
  opt.traceToFile = 1;
  opt.stopKind = 0;
  opt.maxEvalPerParam = 1;
  script = {1, 2, 1.5, 1.2};
  int n = 1, status = 0;
  double x[1] = {0.3}, lo[1] = {0}, hi[1] = {1};
  Nelder_optimisation(&opt, scripted, &n, x, lo, hi, nullptr, nullptr, &status);
  const std::string trace = readFile("nelder.out");
  EXPECT_NE(trace.find("---> reflexion \n---> contraction \n"), std::string::npos) << trace;
}

TEST_F(Minimise, QuadraticMinimumInsideAndOutsideTheBox) {
  struct Case {
    std::vector<double> centre, expected;
    double tol;
  };
  const Case cases[] = {
      {{0.3, -0.7}, {0.3, -0.7}, 5e-3},
      {{3.0, 0.5}, {2.0, 0.5}, 5e-3},    // beyond the upper bound of x1
      {{-2.5, -4.0}, {-2.0, -2.0}, 0},   // beyond a corner
  };
  for (const Case& c : cases) {
    int n = 2, status = 0;
    double x[2] = {0, 0}, lo[2] = {-2, -2}, hi[2] = {2, 2};
    std::vector<double> centre = c.centre;
    opt_nelder(quadratic, &n, x, lo, hi, centre.data(), nullptr, &status);
    EXPECT_GT(status, 0);
    for (int i = 0; i < 2; ++i) {
      if (c.expected[i] == 2.0 || c.expected[i] == -2.0)
        EXPECT_EQ(x[i], c.expected[i]) << "on the bound, coordinate " << i;
      else
        EXPECT_NEAR(x[i], c.expected[i], c.tol) << "coordinate " << i;
    }
  }
  EXPECT_FALSE(dirtyFlags);
}

TEST_F(Minimise, RosenbrockReachesItsMinimum) {
  opt.costTol = 1e-10;
  int n = 2, status = 0;
  double x[2] = {-1.2, 1}, lo[2] = {-2, -2}, hi[2] = {2, 2};
  Nelder_optimisation(&opt, rosenbrock, &n, x, lo, hi, nullptr, nullptr, &status);
  EXPECT_GT(status, 0);
  EXPECT_EQ(status, static_cast<int>(seen.size()));
  EXPECT_NEAR(x[0], 1.0, 1e-3);
  EXPECT_NEAR(x[1], 1.0, 1e-3);
}

TEST_F(Minimise, StartPointIsNotClampedButTrialPointsAre) {
  int n = 1, status = 0;
  double x[1] = {1.5}, lo[1] = {0}, hi[1] = {1}, centre[1] = {0.8};
  opt_nelder(quadratic, &n, x, lo, hi, centre, nullptr, &status);
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen[0][0], 1.5);                                 // the start, outside
  EXPECT_NEAR(seen[1][0], 1.5 + 0.1 * std::sqrt(2.0), 1e-12); // first simplex, outside
  EXPECT_EQ(seen[2][0], 1.0);                                 // reflexion 1.36 clamped
  EXPECT_GT(status, 0);
  EXPECT_NEAR(x[0], 0.8, 5e-3);
}

TEST_F(Minimise, CostErrorLeavesTheStartPoint) {
  // Errors in the first simplex, in the reflexion, and late in the run.
  for (int at : {1, 3, 4, 30}) {
    seen.clear();
    failAt = at;
    int n = 2, status = 0;
    double x[2] = {0.25, -0.5}, lo[2] = {-2, -2}, hi[2] = {2, 2}, centre[2] = {1, 1};
    opt_nelder(quadratic, &n, x, lo, hi, centre, nullptr, &status);
    EXPECT_EQ(status, -99) << "error at evaluation " << at;
    EXPECT_EQ(static_cast<int>(seen.size()), at) << "the run stops at once";
    EXPECT_EQ(x[0], 0.25);
    EXPECT_EQ(x[1], -0.5);
  }
}

TEST_F(Minimise, TinyBudgetEndsOnTheLimitWithTheBestVertex) {
  writeFile("nelder.dat", optionsText({{44, "2"}}));
  int n = 2, status = 0;
  double x[2] = {-1.5, 1.5}, lo[2] = {-2, -2}, hi[2] = {2, 2}, centre[2] = {1, -1};
  opt_nelder(quadratic, &n, x, lo, hi, centre, nullptr, &status);
  EXPECT_EQ(status, -1);
  // The limit 2 x 2 is tested at the end of an iteration only.
  EXPECT_GE(static_cast<int>(seen.size()), 4);
  EXPECT_LE(static_cast<int>(seen.size()), 4 + 3);
  const double startCost = (-1.5 - 1) * (-1.5 - 1) + (1.5 + 1) * (1.5 + 1);
  const double cost = (x[0] - 1) * (x[0] - 1) + (x[1] + 1) * (x[1] + 1);
  EXPECT_LT(cost, startCost);
}

TEST_F(Minimise, ReductionDivisorZeroAndFlatWeightedPivotGiveNoNaN) {
  // Divisor 0 collapses the simplex onto the best vertex; with every cost
  // equal the weighted pivot has no weights and falls back to the centroid.
  opt.reduction = 0;
  opt.pivotKind = 2;
  int n = 2, status = 0;
  double x[2] = {0.5, 0.5}, lo[2] = {0, 0}, hi[2] = {1, 1};
  Nelder_optimisation(&opt, constant, &n, x, lo, hi, nullptr, nullptr, &status);
  EXPECT_EQ(status, 7);
  for (const std::vector<double>& p : seen)
    for (double v : p) EXPECT_FALSE(std::isnan(v));
  EXPECT_EQ(seen[5], seen[0]);  // reduced vertices sit on the best one
  EXPECT_EQ(x[0], 0.5);
  EXPECT_EQ(x[1], 0.5);
}

TEST_F(Minimise, NoParameterIsRefused) {
  int n = 0, status = 5;
  double x[1] = {0}, lo[1] = {0}, hi[1] = {1};
  std::string out;
  std::string err = captureStderr([&] {
    out = captureStdout([&] { opt_nelder(constant, &n, x, lo, hi, nullptr, nullptr, &status); });
  });
  EXPECT_EQ(err, "Nelder_optimisation --> wrong number of parameters 0 (expecting at least 1) !\n");
  EXPECT_EQ(out, "");
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(seen.empty());
}

}  // namespace

// Costs that never settle, so only the limit or an error ends a run; the
// error comes once the run has made more evaluations than an int holds.
long long endlessCalls = 0;
double endless(int*, double*, double*, double*, double*, int*, int*, int* ierr) {
  ++endlessCalls;
  if (endlessCalls == static_cast<long long>(INT_MAX) + 2) *ierr = -1;
  return static_cast<double>(endlessCalls % 7);
}

// An options file whose limit, times two parameters, passes the int range:
// the run counts its evaluations past INT_MAX without overflowing and ends
// on the cost error. It makes more than two billion evaluations (minutes
// under the sanitizers), so it runs only on request:
// --gtest_also_run_disabled_tests --gtest_filter='*HugeLimit*'.
TEST_F(Minimise, DISABLED_HugeLimitCountsPastTheIntRange) {
  writeFile("nelder.dat", optionsText({{41, "0"}, {44, "2147483647"}}));  // the limit only
  endlessCalls = 0;
  int n = 2, status = 0;
  double x[2] = {0.5, 0.5}, lo[2] = {0, 0}, hi[2] = {1, 1};
  opt_nelder(endless, &n, x, lo, hi, nullptr, nullptr, &status);
  EXPECT_EQ(status, -99);
  EXPECT_EQ(endlessCalls, static_cast<long long>(INT_MAX) + 2);
}
