// The trace of a single run: header, simplex lines, step lines and the final
// report, on standard output or in its file.
#include "nelder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "support.h"

namespace {

// With a constant cost the deviation between vertices is zero, which satisfies the default stop
// criterion.
double flat(int*, double*, double*, double*, double*, int*, int*, int*) { return 3.25; }

// The cost is passed as a plain function and cannot carry state, so the count lives here and must
// be set back to 0 before a run.
int calls = 0;
double failsOnFifth(int* n, double* x, double*, double*, double*, int*, int*, int* ierr) {
  if (++calls == 5) *ierr = -2;
  return x[0] * x[0] + (*n > 1 ? x[1] : 0);
}

// Builds the text the trace must start with, from a simplex whose values are all zero. One block
// holds the coordinates, vertex j starting at j * n: offsets 0, 2 and 4 for n = 2.
std::string header(int n) {
  std::vector<double> c(static_cast<std::size_t>(n) * (n + 1), 0.0);
  std::vector<NelderPoint> pts(n + 1);
  std::vector<NelderPoint*> slots(n + 1);
  for (int j = 0; j <= n; ++j) {
    pts[j] = NelderPoint{n, c.data() + j * n, 0.0};
    slots[j] = &pts[j];
  }
  NelderSimplex s{n + 1, slots.data(), 0, n};
  return captureStdout([&] { Nelder_trace_initial(stdout, &s); });
}

TEST(Trace, HeaderForTwoParameters) {
  EXPECT_EQ(header(2),
            "============  ============  ============ \n"
            "     x1            x2           cout \n"
            "============  ============  ============ \n\n");
}

TEST(Trace, FinalReportNamesTheEndReason) {
  struct Case {
    int reason;
    const char* text;
  };
  // The last reason matches none of the known ones and must give the fallback text.
  const Case cases[] = {
      {0, "MINIMUM ATTEINT\n"},
      {-1, "NOMBRE MAXIMUM D'EVALUATIONS DU COUT ATTEINT\n"},
      {-99, "ERREUR DANS LE CALCUL DU COUT\n"},
      {3, "CAS INCONNU\n"},
  };
  for (const Case& c : cases) {
    std::string out = captureStdout([&] { Nelder_trace_final(stdout, c.reason, 12, 345); });
    EXPECT_EQ(out, std::string("Etat des calculs: ") + c.text +
                       "Nombre d'iterations du simplexe:       12\n"
                       "Nombre d'evaluations du cout:         345\n\n");
  }
}

TEST(Trace, FinalReportCountsBeyondTheIntRange) {
  // Both counts exceed 2147483647, the largest 32-bit int. Shorter numbers are padded to eight
  // columns; these ten-digit ones widen the line instead of being cut.
  std::string out = captureStdout([] { Nelder_trace_final(stdout, -1, 3000000000LL, 4294967294LL); });
  EXPECT_EQ(out,
            "Etat des calculs: NOMBRE MAXIMUM D'EVALUATIONS DU COUT ATTEINT\n"
            "Nombre d'iterations du simplexe: 3000000000\n"
            "Nombre d'evaluations du cout:    4294967294\n\n");
}

TEST(TraceRun, WholeRunOnStandardOutput) {
  writeFile("nelder.dat", optionsText({{7, "1"}}));
  int n = 2, status = 0;
  double x[2] = {0.5, 0.5}, lo[2] = {0, 0}, hi[2] = {1, 1};
  std::string out = captureStdout([&] { opt_nelder(flat, &n, x, lo, hi, nullptr, nullptr, &status); });
  EXPECT_EQ(status, 7);
  EXPECT_EQ(out, golden("trace_flat_n2.txt"));
}

TEST(TraceRun, FileKeepsTheLastRunOnly) {
  writeFile("nelder.dat", optionsText({{7, "1"}, {8, "1"}, {9, "run.trace"}}));
  double lo[1] = {0}, hi[1] = {1};
  int n = 1, status = 0;
  // The two runs start from different points, so the start value found in the file tells which run
  // wrote it.
  double first[1] = {0.125};
  std::string out = captureStdout([&] { opt_nelder(flat, &n, first, lo, hi, nullptr, nullptr, &status); });
  double second[1] = {0.75};
  out += captureStdout([&] { opt_nelder(flat, &n, second, lo, hi, nullptr, nullptr, &status); });
  EXPECT_EQ(out, "");
  const std::string trace = readFile("run.trace");
  EXPECT_EQ(trace.find("       0.125"), std::string::npos);
  EXPECT_NE(trace.find("        0.75          3.25 \n"), std::string::npos) << trace;
  // Equal first and last positions mean the report heading does not occur twice; the check before
  // has already shown that the file holds the second run.
  EXPECT_EQ(trace.find("Etat des calculs"), trace.rfind("Etat des calculs"));
}

TEST(TraceRun, UnopenableFileFallsBackToStandardOutput) {
  // The fresh working directory has no "missing/dir", so opening the file fails.
  writeFile("nelder.dat", optionsText({{7, "1"}, {8, "1"}, {9, "missing/dir/run.trace"}}));
  int n = 1, status = 0;
  double x[1] = {0.5}, lo[1] = {0}, hi[1] = {1};
  std::string out = captureStdout([&] { opt_nelder(flat, &n, x, lo, hi, nullptr, nullptr, &status); });
  const std::string message = "\n!!! ATTENTION: impossible d'ouvrir le fichier: missing/dir/run.trace !!!\n";
  // rfind with position 0 can match only at the start, so the warning must come before any trace
  // text.
  ASSERT_EQ(out.rfind(message, 0), 0u) << out;
  EXPECT_NE(out.find("Etat des calculs: MINIMUM ATTEINT\n"), std::string::npos);
}

TEST(TraceRun, CostErrorWritesNoFinalReport) {
  // The file name is not given, so the trace goes to the default "nelder.out".
  writeFile("nelder.dat", optionsText({{7, "1"}, {8, "1"}}));
  calls = 0;
  int n = 2, status = 0;
  double x[2] = {0.5, 0.5}, lo[2] = {0, 0}, hi[2] = {1, 1};
  opt_nelder(failsOnFifth, &n, x, lo, hi, nullptr, nullptr, &status);
  // The caller gets -99, not the -2 that the cost function set.
  EXPECT_EQ(status, -99);
  const std::string trace = readFile("nelder.out");
  // The header must be there, which shows that the trace had begun before the error and that the
  // missing report is not just an empty file.
  EXPECT_EQ(trace.rfind(header(2), 0), 0u) << trace;
  EXPECT_EQ(trace.find("Etat des calculs"), std::string::npos);
}

}  // namespace
