// The display store: step counts of a run, the sizing of a record's buffer,
// the row each step goes to (and the steps that fall outside), the display
// file's lines, and the initial bounds.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture.h"
#include "hybTrajectory.h"
#include "vesk-runt.h"
#include "vk_command_words.h"
#include "vk_display_history.h"
#include "vk_exec.h"

namespace {

// A record with only what the display store reads.
struct DisplayRecord {
  // A zeroed record is enough here: calloc leaves dispall null and ndispall 0, the state of a
  // record for which initDispAll has not run, and some tests check exactly that state. The bounds
  // start at 0 until setBounds is called.
  explicit DisplayRecord(long ndisp) {
    rt = static_cast<s_runtime*>(std::calloc(1, sizeof(s_runtime)));
    rt->ndisp = ndisp;
    // One element more than needed, so that a record with no displays still asks calloc for a
    // non-zero size.
    rt->dispinfval = static_cast<double*>(std::calloc(ndisp + 1, sizeof(double)));
    rt->dispsupval = static_cast<double*>(std::calloc(ndisp + 1, sizeof(double)));
  }
  // The record owns its s_runtime. The rows go first, through vk_dispDrop, and rt goes last
  // because the other pointers are read from it. dispall may be null here, as after a refused or
  // empty run.
  ~DisplayRecord() {
    vk_dispDrop(rt->dispall);
    std::free(rt->dispinfval);
    std::free(rt->dispsupval);
    std::free(rt);
  }
  // Gives display i the bounds base + 10i and base + 10i + 1, so that each stored number tells
  // which display and which side it came from. With base 5 and two displays the row is 5, 6, 15,
  // 16.
  void setBounds(double base) {
    for (long i = 0; i < rt->ndisp; ++i) {
      rt->dispinfval[i] = base + 10 * i;
      rt->dispsupval[i] = base + 10 * i + 1;
    }
  }
  // Reads the run back value by value through vk_dispAt, which takes the row width, two bounds per
  // display. With two displays the width is 4, so index 9 is row 2, upper bound of display 0. Rows
  // never written read as 0.
  std::vector<double> buffer() const {
    std::vector<double> values;
    for (long at = 0; at < rt->ndispall; ++at) values.push_back(vk_dispAt(rt->dispall, 2 * rt->ndisp, at));
    return values;
  }
  s_runtime* rt;
};

// The quotient is neither merely truncated nor rounded to the nearest. In doubles 0.3 / 0.1 falls
// just under 3 and must still count 3 steps, while 2.5 gives 2 and 0.29 / 0.3 gives 0. A total or
// a step that is zero or negative gives 0 steps.
TEST(StepCount, WholeStepsOfARun) {
  struct Case {
    double total, ts;
    long steps;
  } cases[] = {
      {10, 1, 10}, {1, 0.3, 3},  {0.9, 0.3, 3},  {0.3, 0.1, 3},  {0.29, 0.3, 0},
      {0, 1, 0},   {-5, 1, 0},   {5, 0, 0},      {5, -1, 0},     {2.5, 1, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vkStepCount(c.total, c.ts), c.steps) << c.total << " / " << c.ts;
}

TEST(InitDispAll, SizesAZeroedBufferForTheWholeRun) {
  DisplayRecord r(2);
  initDispAll(r.rt, 10);
  // 10 steps times 2 displays times 2 bounds.
  EXPECT_EQ(r.rt->ndispall, 40);
  EXPECT_EQ(r.buffer(), std::vector<double>(40, 0.0));
  initDispAll(r.rt, 3);  // a later run replaces the buffer
  EXPECT_EQ(r.rt->ndispall, 12);
  EXPECT_EQ(r.buffer(), std::vector<double>(12, 0.0));
  initDispAll(r.rt, 0);
  EXPECT_EQ(r.rt->ndispall, 0);
  EXPECT_EQ(r.rt->dispall, nullptr);

  // Without displays a row has no width, so even a run of 10 steps gets no buffer.
  DisplayRecord none(0);
  initDispAll(none.rt, 10);
  EXPECT_EQ(none.rt->ndispall, 0);
  EXPECT_EQ(none.rt->dispall, nullptr);
}

TEST(InitDispAll, ARunTooLongForTheBufferIsRefused) {
  // The second value is the first one past the limit, which pins the comparison: VK_MAX_RUN_STEPS
  // itself is accepted below.
  for (long steps : {4000000000L, VK_MAX_RUN_STEPS + 1}) {
    DisplayRecord r(2);
    std::string err = captureStderr([&] { initDispAll(r.rt, steps); });
    EXPECT_EQ(err, "Too many steps (" + std::to_string(steps) + ") to keep the displays of the run !\n");
    EXPECT_EQ(r.rt->dispall, nullptr);
    EXPECT_EQ(r.rt->ndispall, 0);
  }
  // The longest run the commands accept is sized whole, and its last step
  // is written: only the rows written are kept.
  DisplayRecord r(2);
  initDispAll(r.rt, VK_MAX_RUN_STEPS);
  // Sizing sets only ndispall; dispall stays null until a step is written. A null dispall
  // therefore does not mean that the run has no buffer: ndispall tells that.
  EXPECT_EQ(r.rt->dispall, nullptr);
  EXPECT_EQ(r.rt->ndispall, 4 * VK_MAX_RUN_STEPS);
  r.setBounds(5);
  std::string err = captureStderr([&] { tirva_setRTDisplays(2, r.rt, static_cast<double>(VK_MAX_RUN_STEPS)); });
  EXPECT_EQ(err, "");
  // The last value of the last row is the upper bound of display 1: 5 + 10 + 1 = 16. Row 0 was
  // never written and reads 0.
  EXPECT_EQ(vk_dispAt(r.rt->dispall, 4, r.rt->ndispall - 1), 16.0);
  EXPECT_EQ(vk_dispAt(r.rt->dispall, 4, 0), 0.0);
}

// Steps count from 1, so step k goes to row k - 1. A step between two whole numbers goes up:
// 2.0000001 is taken as step 3, row 2, and 10.5 as step 11, which is outside. A tiny excess is
// forgiven, though: 3.0000000000000004 is still step 3 and not step 4.
TEST(SetRTDisplays, EachStepGoesToItsRow) {
  struct Case {
    double step;
    long row;  // -1: outside the buffer, nothing written
  } cases[] = {
      {1, 0},   {3, 2},          {2.0000001, 2}, {3.0000000000000004, 2}, {2.9999999999, 2},
      {10, 9},  {10.5, -1},      {11, -1},       {0, -1},                 {-1, -1},
  };
  for (const Case& c : cases) {
    // A fresh record for each case, so that the buffer shows what this one step wrote.
    DisplayRecord r(2);
    initDispAll(r.rt, 10);
    r.setBounds(5);
    std::string err = captureStderr([&] { tirva_setRTDisplays(2, r.rt, c.step); });
    std::vector<double> expected(40, 0.0);
    if (c.row >= 0) {
      // A row holds four values, lower then upper bound of each display. Row 2 fills indices 8 to
      // 11 with 5, 6, 15, 16.
      expected[4 * c.row] = 5;
      expected[4 * c.row + 1] = 6;
      expected[4 * c.row + 2] = 15;
      expected[4 * c.row + 3] = 16;
      EXPECT_EQ(err, "") << c.step;
    } else {
      EXPECT_NE(err.find("is outside the display buffer (10 steps): not stored !"), std::string::npos)
          << c.step;
    }
    // The whole buffer is compared, so a value written to a wrong row fails as well as a missing
    // one.
    EXPECT_EQ(r.buffer(), expected) << "step " << c.step;
  }
}

// initDispAll is not called, so ndispall is 0. The step is then dropped without the "outside the
// display buffer" message that a sized record gives.
TEST(SetRTDisplays, ARecordWithoutBufferIsLeftAlone) {
  DisplayRecord r(2);
  r.setBounds(1);
  std::string err = captureStderr([&] { tirva_setRTDisplays(2, r.rt, 1); });
  EXPECT_EQ(err, "");
  EXPECT_EQ(r.rt->dispall, nullptr);
}

// Splits the display file's text into lines of numbers.
std::vector<std::vector<double>> numberLines(const std::string& text) {
  std::vector<std::vector<double>> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<double> v;
    double x;
    while (words >> x) v.push_back(x);
    // A blank line is kept as an empty vector, so the number of lines in the result is that of the
    // file.
    lines.push_back(v);
  }
  return lines;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string fileText(const char* name) {
  std::ifstream in(name);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(WriteDispAll, OneLinePerStepWithEveryTrajectoryInSetOrder) {
  const long steps = 10;
  std::vector<DisplayRecord*> records;
  HybTrajectorySet set;
  for (int t = 0; t < 3; ++t) {
    DisplayRecord* r = new DisplayRecord(2);
    initDispAll(r->rt, steps);
    for (long k = 1; k <= steps; ++k) {
      // The base makes each number unique to its trajectory and step: t = 1, k = 2 stores 1200,
      // 1201, 1210, 1211. All stay within the six digits that %g keeps.
      r->setBounds(1000 * t + 100 * k);
      tirva_setRTDisplays(2, r->rt, static_cast<double>(k));
    }
    records.push_back(r);
    hybTrajectory* h = new hybTrajectory();
    h->rt = r->rt;
    set.insert(std::make_pair(0.5 - 0.1 * t, h));  // keys 0.5, 0.4, 0.3: t = 0 first
  }
  FILE* f = std::fopen("displays.dat", "w");
  std::string out = captureStdout([&] { writeDispAll(f, &set); });
  // Closing flushes the lines to disk; fileText reads the file by name just after.
  std::fclose(f);
  EXPECT_EQ(out, "writing 3 trajectories\n");
  std::string text = fileText("displays.dat");
  std::vector<std::vector<double>> lines = numberLines(text);
  ASSERT_EQ(lines.size(), 10u);
  for (long k = 1; k <= steps; ++k) {
    std::vector<double> expected;
    for (int t = 0; t < 3; ++t) {
      double base = 1000 * t + 100 * k;
      for (double v : {base, base + 1, base + 10, base + 11}) expected.push_back(v);
    }
    EXPECT_EQ(lines[k - 1], expected) << "step " << k;
  }
  // numberLines ignores spacing, so the raw text is checked too: single spaces, and the second
  // trajectory following on the same line. The 24 characters end inside 1101.
  EXPECT_EQ(text.substr(0, 24), "100 101 110 111 1100 110");
  for (auto& e : set) {
    // The s_runtime belongs to its DisplayRecord, which frees it below, so the trajectory is
    // detached from it before being deleted.
    e.second->rt = nullptr;
    delete e.second;
  }
  for (DisplayRecord* r : records) delete r;
}

// The display file's numbers read as "%g " writes them, across the forms
// %g chooses (fixed, exponent, rounding to six digits, the infinities and
// the stand-ins of DBL_MAX), and for a spread of random bit patterns.
TEST(WriteDispAll, NumbersAreWrittenAsPercentG) {
  std::vector<double> values = {0.0, -0.0, 1.0, -2.5, 0.1, 1e-4, 1e-5, 123456, 1234567, 999999.5, 9999995,
                                0.000099999951, 19.99999999, 1e100, -1.5e-300, DBL_MAX, -DBL_MAX, DBL_MIN,
                                4.9e-324, INFINITY, -INFINITY, NAN};
  // A fixed seed gives the same values on each run, so a failure can be reproduced.
  std::mt19937_64 bits(7);
  for (int i = 0; i < 20000; ++i) {
    uint64_t u = bits();
    double v;
    std::memcpy(&v, &u, sizeof v);
    values.push_back(v);
    // Random bits mostly give huge or tiny exponents. These quotients, from -1000000 to 1000000
    // over a divisor of 1 to 997, add numbers of ordinary size.
    values.push_back(static_cast<double>(static_cast<long>(u % 2000001) - 1000000) / static_cast<double>(1 + u % 997));
  }
  for (double v : values) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%g ", v);
    std::string line;
    vkAppendG(line, v);
    // ASSERT stops at the first mismatch instead of reporting up to some 40000 of them.
    ASSERT_EQ(line, expected);
  }
}

// A null set counts as an empty one: both announce 0 trajectories on standard output and leave the
// file empty.
TEST(WriteDispAll, AnEmptySetWritesOnlyTheCount) {
  HybTrajectorySet empty;
  FILE* f = std::fopen("displays.dat", "w");
  std::string out = captureStdout([&] {
    writeDispAll(f, &empty);
    writeDispAll(f, nullptr);
  });
  std::fclose(f);
  EXPECT_EQ(out, "writing 0 trajectories\nwriting 0 trajectories\n");
  EXPECT_EQ(fileText("displays.dat"), "");
}

// The bounds come out in pairs, low then high of each display, though they are passed as two
// arrays. The "Displays: " heading appears when dataOut is stdout and is left out of a file.
TEST(SetDisplays, InitialBoundsWithTheirHeadingOnStandardOutputOnly) {
  double low[] = {1.5, -2};
  double high[] = {3, 4e7};
  dataOut = stdout;
  EXPECT_EQ(captureStdout([&] { EXPECT_EQ(tirva_setDisplays("therm", 2, low, high, 0), 1); }),
            "Displays: 1.5 3 -2 4e+07 ");
  dataOut = std::fopen("disp.dat", "w");
  tirva_setDisplays("therm", 2, low, high, 0);
  std::fclose(dataOut);
  // dataOut is a global; it is cleared so that it does not keep pointing to the closed file.
  dataOut = nullptr;
  EXPECT_EQ(fileText("disp.dat"), "1.5 3 -2 4e+07 ");
}

}  // namespace
