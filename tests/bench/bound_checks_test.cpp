// make bench's bound checks: the verdict of a figure beside its reference
// (ratio, growth exponent, the alternative bound on the figure itself, the
// scale of every bound, a figure not measured), the status a program ends
// with, and the stream that writes a program's table through a descriptor
// that a shell redirected to a file.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bound_checks.h"
#include "fd_stream.h"

namespace {

struct Verdict {
  const char* what;
  BoundCheck check;
  double scale;
  bool within;
};

TEST(BoundChecks, VerdictOfAFigureBesideItsReference) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Verdict> table = {
      {"ratio under its bound", {"long", 8.0, "short", 1.0, 8.5}, 1.0, true},
      {"ratio at its bound", {"long", 8.5, "short", 1.0, 8.5}, 1.0, true},
      {"ratio over its bound", {"long", 8.6, "short", 1.0, 8.5}, 1.0, false},
      {"ratio under its bound, the bound halved", {"long", 8.0, "short", 1.0, 8.5}, 0.5, false},
      {"ratio over, the bound doubled", {"long", 8.6, "short", 1.0, 8.5}, 2.0, true},
      {"ratio over, the figure within its own bound", {"load", 1.9, "rest", 1.5, 1.1, 2.0}, 1.0, true},
      {"ratio over, the figure over its own bound", {"load", 2.1, "rest", 1.5, 1.1, 2.0}, 1.0, false},
      {"ratio within, the figure over its own bound", {"load", 2.1, "rest", 2.0, 1.1, 2.0}, 1.0, true},
      {"both bounds halved", {"load", 1.9, "rest", 1.8, 1.1, 2.0}, 0.5, false},
      {"growth slower than linear", {"lines", 2114, "lines", 318.6, 1.1, 0, 10000, 1000}, 1.0, true},
      {"quadratic growth", {"lines", 100, "lines", 1, 1.1, 0, 10, 1}, 1.0, false},
      {"growth between two equal sizes", {"lines", 2, "lines", 1, 1.1, 0, 10, 10}, 1.0, false},
      {"no figure", {"long", 0.0, "short", 1.0, 8.5}, 1.0, false},
      {"no reference", {"long", 1.0, "short", 0.0, 8.5}, 1.0, false},
      {"no reference, the figure within its own bound", {"load", 1.0, "rest", 0.0, 1.1, 2.0}, 1.0, false},
      {"a figure that is not a number", {"long", nan, "short", 1.0, 8.5}, 1.0, false},
      {"a negative figure", {"long", -1.0, "short", -2.0, 8.5}, 1.0, false},
      {"a scale that is not a number", {"long", 1.0, "short", 1.0, 8.5}, nan, false},
  };
  for (const Verdict& v : table) {
    EXPECT_EQ(withinBound(v.check, v.scale), v.within) << v.what;
    const std::string line = checkLine(v.check, v.scale);
    const std::string tail = v.within ? ") ok" : ") OVER";
    EXPECT_EQ(line.substr(line.size() - std::min(line.size(), tail.size())), tail) << v.what << ": " << line;
  }
  EXPECT_DOUBLE_EQ(checkedMeasure({"long", 6.0, "short", 2.0, 8.5}), 3.0);
  EXPECT_NEAR(checkedMeasure({"lines", 100, "lines", 1, 1.1, 0, 10, 1}), 2.0, 1e-12);
}

TEST(BoundChecks, ScaleOfEveryBoundFromTheEnvironment) {
  const struct {
    const char* value;  // nullptr: unset
    double scale;       // NaN: refused
  } table[] = {{nullptr, 1.0}, {"", 1.0},     {"0.5", 0.5}, {"2", 2.0},
               {"abc", NAN},   {"0.5x", NAN}, {"0", NAN},   {"-1", NAN}};
  for (const auto& c : table) {
    if (c.value == nullptr)
      unsetenv("TIRVA_BOUND_SCALE");
    else
      setenv("TIRVA_BOUND_SCALE", c.value, 1);
    const double scale = boundScale();
    if (std::isnan(c.scale))
      EXPECT_TRUE(std::isnan(scale)) << c.value;
    else
      EXPECT_EQ(scale, c.scale) << (c.value != nullptr ? c.value : "unset");
  }
  unsetenv("TIRVA_BOUND_SCALE");
}

// The checks of a program accumulate: one case walks through the statuses.
TEST(BoundChecks, ProgramStatusFollowsItsChecks) {
  unsetenv("TIRVA_BOUND_SCALE");
  auto report = [](int& status) {
    std::ostringstream out;
    status = reportChecks(out, "tirvabench");
    return out.str();
  };
  int status = -1;
  std::string text = report(status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(text.find("(no checked figure in this run)"), std::string::npos) << text;

  recordCheck({"peak late, KiB", 90.0, "peak early", 100.0, 1.2});
  text = report(status);
  EXPECT_EQ(status, 0) << text;
  EXPECT_NE(text.find("peak late, KiB 90 beside peak early 100: ratio 0.900 (at most 1.2) ok"), std::string::npos)
      << text;
  EXPECT_NE(text.find("every figure within its bound"), std::string::npos) << text;

  // Half the bound is under today's figure: the same check fails.
  setenv("TIRVA_BOUND_SCALE", "0.5", 1);
  text = report(status);
  EXPECT_EQ(status, 1) << text;
  EXPECT_NE(text.find("(every bound times 0.5)"), std::string::npos) << text;
  EXPECT_NE(text.find("(at most 0.6) OVER"), std::string::npos) << text;

  setenv("TIRVA_BOUND_SCALE", "half", 1);
  text = report(status);
  EXPECT_EQ(status, 1) << text;
  EXPECT_NE(text.find("TIRVA_BOUND_SCALE=half is not a positive number"), std::string::npos) << text;
  unsetenv("TIRVA_BOUND_SCALE");
  EXPECT_EQ(report(status).find("OVER"), std::string::npos);
  EXPECT_EQ(status, 0);

  // A figure that could not be measured fails the program.
  recordFailure("BM_ScenarioLinesInOneStep: init failed on the scenario");
  text = report(status);
  EXPECT_EQ(status, 1) << text;
  EXPECT_NE(text.find("not measured: BM_ScenarioLinesInOneStep: init failed on the scenario"), std::string::npos)
      << text;
}

// A redirected standard output holds what was written before the program
// (make's and the build's lines) and what is written after it: the table is
// written at the descriptor's offset, nothing is truncated.
TEST(BoundChecks, TableWrittenThroughTheDescriptorKeepsTheFile) {
  int fd = open("bench.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const std::string before = "[100%] Built target tirvabench\n";
  ASSERT_EQ(write(fd, before.data(), before.size()), static_cast<ssize_t>(before.size()));
  std::string table(10000, 't');  // more than the stream's buffer
  {
    FdStream out(fd);
    out << table << "\n";
    out.flush();
    EXPECT_TRUE(out.good());
  }
  const std::string after = "tirvagenbench\n";
  ASSERT_EQ(write(fd, after.data(), after.size()), static_cast<ssize_t>(after.size()));
  close(fd);
  std::ifstream in("bench.log");
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), before + table + "\n" + after);
}

}  // namespace
