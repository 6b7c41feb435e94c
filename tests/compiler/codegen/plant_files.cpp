// Writing a plain simulation's series as data lines and comparing the
// display rows of a run with it, step by step.
#include "plant_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "output_text.h"
#include "run_program.h"

std::string dataLines(const std::vector<std::vector<double>>& columns, size_t extra) {
  std::ostringstream text;
  const size_t n = columns.empty() ? 0 : columns.front().size();
  for (size_t k = 0; k < n + extra; ++k) {
    // Past its end a series holds its last value: with 3 values and extra = 2, k = 3 and 4 both
    // read index 2. Each series needs at least one value, since size() - 1 wraps around on an
    // empty one.
    for (const std::vector<double>& c : columns) text << c[std::min(k, c.size() - 1)] << " ";
    text << "\n";
  }
  return text.str();
}

void expectDisplayRows(const std::string& file, int steps, const std::function<std::string(int)>& rowOf, int from) {
  const std::vector<std::string> display = lines(readFile(file));
  // Fatal, because the loop below indexes display up to steps; it leaves only this function, so
  // the caller runs on.
  ASSERT_EQ(display.size(), static_cast<size_t>(steps + 1)) << file;
  SCOPED_TRACE("the rows of " + file + " against the plant's values");
  for (int k = std::max(from, 0); k <= steps; ++k) {
    const std::string want = rowOf(k);
    if (!want.empty()) {
      // Non-fatal, so one run reports every step that differs.
      EXPECT_EQ(display[static_cast<size_t>(k)], want) << "step " << k;
    }
  }
}

void expectDisplayColumns(const std::string& file, int steps, const std::vector<std::vector<double>>& columns,
                          int from) {
  // Step k reads index k, so steps = 30 needs 31 values.
  for (const std::vector<double>& c : columns)
    ASSERT_GT(c.size(), static_cast<size_t>(steps)) << "a series of the plant ends before step " << steps;
  expectDisplayRows(file, steps, [&columns](int k) {
    std::vector<double> row;
    for (const std::vector<double>& c : columns) row.push_back(c[static_cast<size_t>(k)]);
    return pointRow(row);
  }, from);
}
