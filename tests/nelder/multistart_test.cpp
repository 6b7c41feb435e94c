// Multi-start minimisation: classes of the starts, distinct optima, the best
// point, the report and the statistics table, cost errors and limits.
#include "optim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "support.h"

namespace {

// Two minima on [-2, 2]: the global one near +1.024 (cost about -0.2024) and
// a local one near -0.974 (cost about +0.1974). data[0] = 1 marks the points with
// x < 0 as violating the caller's constraints (the flag is only ever set).
double twoMinima(int*, double* x, double*, double*, double* data, int*, int* viol, int*) {
  const double t = x[0] * x[0] - 1;
  if (data != nullptr && data[0] == 1 && x[0] < 0) *viol = -1;
  return t * t - 0.2 * x[0];
}

double flat(int*, double*, double*, double*, double*, int*, int*, int*) { return 1.5; }
// Above 1e20; a power of two, so that the mean of equal costs is exact and
// the stop test sees no spread.
double impossible(int*, double*, double*, double*, double*, int*, int*, int*) {
  return std::ldexp(1.0, 70);
}

int calls = 0;
int failAt = 0;
double failing(int*, double* x, double*, double*, double*, int*, int*, int* ierr) {
  if (++calls == failAt) *ierr = -1;
  return (x[0] - 0.3) * (x[0] - 0.3);
}

struct Row {
  int count = -1;
  double percent = -1;
  int average = -1;
};

// The class row of the statistics whose label starts with `label`.
Row classRow(const std::string& stats, const std::string& label) {
  Row r;
  std::size_t at = stats.find("|  " + label);
  if (at == std::string::npos) return r;
  std::size_t bar = stats.find('|', at + 1);
  std::sscanf(stats.c_str() + bar, "|  %d  (%lf %%) |     %d", &r.count, &r.percent, &r.average);
  return r;
}

// Rows of the table of distinct optima: {starts, cost, x1}.
std::vector<std::vector<double>> optimaRows(const std::string& stats) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(stats.substr(stats.find("|  nb  |")));
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  while (std::getline(in, line) && !line.empty()) {
    std::istringstream fields(line);
    std::vector<double> row;
    double v;
    while (fields >> v) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

// The result of each start's relaunch, read from the report.
std::vector<double> relaunchResults(const std::string& report) {
  std::vector<double> xs;
  const std::string mark = "Relance de l'optimisation: \n\nX_opt(1) = ";
  for (std::size_t at = report.find(mark); at != std::string::npos; at = report.find(mark, at + 1))
    xs.push_back(std::stod(report.substr(at + mark.size(), 15)));
  return xs;
}

class MultiStart : public ::testing::Test {
 protected:
  void SetUp() override {
    int restart = -1;  // same random starts whatever ran before in this process
    Optim_ran0(&restart);
    calls = 0;
    failAt = 0;
  }
};

TEST_F(MultiStart, DefaultsReportAndPrintStatisticsOnStandardOutput) {
  int nopt = 1, n = 2, status = 0;
  double x[2] = {0.25, 0.5}, lo[2] = {0, 0}, hi[2] = {1, 1};
  std::string out = captureStdout(
      [&] { mopt_nelder(&nopt, flat, &n, x, lo, hi, nullptr, nullptr, &status); });
  EXPECT_EQ(out, golden("multistart_flat.txt"));
  EXPECT_EQ(status, 0);  // left as the caller set it
  EXPECT_EQ(x[0], 0.25);
  EXPECT_EQ(x[1], 0.5);
}

// Start 1 finds the local minimum; a later start finds the global one, so
// start 1 moves from class A to B. With the violation flag on, the starts
// that end at x < 0 are class C instead.
TEST_F(MultiStart, TwoMinimaClassifiedAndFound) {
  writeFile("nelder.dat", optionsText({{14, "1"}, {20, "1"}, {42, "1e-13"}}));
  for (double violation : {0.0, 1.0}) {
    int restart = -1;
    Optim_ran0(&restart);
    int nopt = 8, n = 1, status = 0;
    double x[1] = {-1.5}, lo[1] = {-2}, hi[1] = {2}, data[1] = {violation};
    mopt_nelder(&nopt, twoMinima, &n, x, lo, hi, data, nullptr, &status);
    EXPECT_EQ(status, 0);
    const std::string report = readFile("nelder.opt");
    const std::string stats = readFile("nelder.stat");
    for (int k = 1; k <= nopt; ++k)
      EXPECT_NE(report.find("\n---> Optimisation no. " + std::to_string(k) + ": \n\n"), std::string::npos);

    std::vector<double> ends = relaunchResults(report);
    ASSERT_EQ(static_cast<int>(ends.size()), nopt);
    int global = 0, local = 0;
    for (double e : ends) (e > 0 ? global : local)++;
    ASSERT_LT(ends[0], 0) << "start 1 ends at the local minimum";
    ASSERT_GE(global, 1) << "some start must find the global minimum";

    EXPECT_NEAR(x[0], 1.0241, 1e-3);
    EXPECT_NE(report.find("\n---> Commande optimale: \n\nX_opt(1) = "), std::string::npos);
    Row a = classRow(stats, "optimum global"), b = classRow(stats, "optimum local & contraintes respectees"),
        c = classRow(stats, "optimum local & contraintes violees"),
        d = classRow(stats, "maximum d'evaluations"), e = classRow(stats, "impossibilite"),
        total = classRow(stats, "nombre total");
    EXPECT_EQ(a.count, global);
    EXPECT_EQ(b.count, violation == 1 ? 0 : local);
    EXPECT_EQ(c.count, violation == 1 ? local : 0);
    EXPECT_EQ(d.count, 0);
    EXPECT_EQ(e.count, 0);
    EXPECT_EQ(total.count, nopt);
    EXPECT_NEAR(a.percent, 100.0 * global / nopt, 0.05);
    EXPECT_GT(a.average, 0);

    std::vector<std::vector<double>> rows = optimaRows(stats);
    ASSERT_EQ(rows.size(), 2u) << stats;
    EXPECT_EQ(rows[0][0], global);  // lowest cost first
    EXPECT_NEAR(rows[0][1], -0.2024, 1e-3);
    EXPECT_NEAR(rows[0][2], 1.0241, 1e-3);
    EXPECT_EQ(rows[1][0], local);
    EXPECT_NEAR(rows[1][1], 0.1974, 1e-3);
    EXPECT_NEAR(rows[1][2], -0.9740, 1e-3);
  }
}

TEST_F(MultiStart, ImpossibleCostsAreClassEButGiveABestPoint) {
  writeFile("nelder.dat", optionsText({{13, "0"}, {20, "1"}}));
  int nopt = 3, n = 2, status = 7;
  double x[2] = {0.25, 0.5}, lo[2] = {0, 0}, hi[2] = {1, 1};
  std::string out = captureStdout(
      [&] { mopt_nelder(&nopt, impossible, &n, x, lo, hi, nullptr, nullptr, &status); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(status, 7);
  EXPECT_EQ(x[0], 0.25);  // a flat cost leaves the first start where it is
  EXPECT_EQ(readFile("nelder.stat"), golden("stats_impossible.txt"));
}

TEST_F(MultiStart, EvaluationLimitIsClassDAndGivesNoResult) {
  writeFile("nelder.dat", optionsText({{8, "0"}, {14, "1"}, {20, "1"}, {44, "2"}}));
  int nopt = 3, n = 1, status = 0;
  double x[1] = {-1.5}, lo[1] = {-2}, hi[1] = {2};
  mopt_nelder(&nopt, twoMinima, &n, x, lo, hi, nullptr, nullptr, &status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(x[0], -1.5);
  const std::string report = readFile("nelder.opt");
  const std::string limit = "*** maximum d'evaluations de la fonction cout atteint ***\n\n";
  int lines = 0;
  for (std::size_t at = report.find(limit); at != std::string::npos; at = report.find(limit, at + 1)) ++lines;
  EXPECT_EQ(lines, 3);
  EXPECT_EQ(report.find("Commande optimale"), std::string::npos);
  const std::string stats = readFile("nelder.stat");
  Row d = classRow(stats, "maximum d'evaluations"), total = classRow(stats, "nombre total");
  EXPECT_EQ(d.count, 3);
  EXPECT_EQ(d.percent, 100.0);
  EXPECT_EQ(total.average, 0);  // no optimum class: no divisor
  EXPECT_TRUE(optimaRows(stats).empty());
}

TEST_F(MultiStart, WithoutReportOrStatisticsOnlyTheLimitLinesAreWritten) {
  writeFile("nelder.dat", optionsText({{13, "0"}, {19, "0"}, {44, "2"}}));
  int nopt = 2, n = 1, status = 0;
  double x[1] = {-1.5}, lo[1] = {-2}, hi[1] = {2};
  std::string out = captureStdout(
      [&] { mopt_nelder(&nopt, twoMinima, &n, x, lo, hi, nullptr, nullptr, &status); });
  EXPECT_EQ(out,
            "*** maximum d'evaluations de la fonction cout atteint ***\n\n"
            "*** maximum d'evaluations de la fonction cout atteint ***\n\n");
  EXPECT_EQ(status, -1);
}

TEST_F(MultiStart, CostErrorEndsTheCallAndKeepsThePoint) {
  writeFile("nelder.dat", optionsText({{14, "1"}, {20, "1"}}));
  // The call's own evaluation of the first start, inside its first run, and
  // the evaluation of a later start's point.
  for (int at : {1, 5, 60}) {
    calls = 0;
    failAt = at;
    int nopt = 4, n = 1, status = 0;
    double x[1] = {-1.5}, lo[1] = {-2}, hi[1] = {2};
    mopt_nelder(&nopt, failing, &n, x, lo, hi, nullptr, nullptr, &status);
    EXPECT_EQ(status, -99) << "error at evaluation " << at;
    EXPECT_EQ(calls, at) << "no evaluation after the error";
    EXPECT_EQ(x[0], -1.5);
    EXPECT_EQ(readFile("nelder.stat"), "") << "no statistics after a cost error";
    EXPECT_EQ(readFile("nelder.opt").find("Commande optimale"), std::string::npos);
  }
}

TEST_F(MultiStart, NoStartGivesStatusMinusOneAndEmptyStatistics) {
  writeFile("nelder.dat", optionsText({{13, "0"}, {20, "1"}}));
  int nopt = 0, n = 1, status = 0;
  double x[1] = {0.5}, lo[1] = {0}, hi[1] = {1};
  mopt_nelder(&nopt, flat, &n, x, lo, hi, nullptr, nullptr, &status);
  EXPECT_EQ(status, -1);
  const std::string stats = readFile("nelder.stat");
  Row total = classRow(stats, "nombre total");
  EXPECT_EQ(total.count, 0);
  EXPECT_EQ(total.percent, 0.0);
}

}  // namespace
