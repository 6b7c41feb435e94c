// The display files of two long runs of the example, compared byte for byte
// with files written by the application before any change to how records
// and trajectories are copied, shifted and released: a change of speed must
// not change one bound of one trajectory.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

TEST(GoldenDisplay, LongRunsWriteTheDisplayFilesTheyAlwaysWrote) {
  for (const char* dir : {"obs", "inp"})
    fs::copy(fs::path(THERM_EXAMPLE_DIR) / dir, dir, fs::copy_options::recursive);
  fs::create_directory("disp");
  const struct Case {
    const char* measures;
    const char* commands;
    const char* golden;
  } cases[] = {
      // Every split of a record adds trajectories: 285 after 30 steps.
      {"nominal.dat", "init\nsimul 30 multi\nquit\n", "simul30_multi_nominal.dat"},
      // Detection, diagnosis, replay of the explanations and the run after.
      {"stuck_on.dat", "init\ndetect 100 fault1 3\nquit\n", "detect100_fault1_stuck_on.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    ProgramRun r = runProgram(THERMRUN_PATH, {c.measures, c.golden}, c.commands);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string written = readFile(std::string("disp/") + c.golden);
    std::string golden = readFile(std::string(GOLDEN_DIR) + "/" + c.golden);
    ASSERT_FALSE(golden.empty());
    EXPECT_TRUE(written == golden) << "disp/" << c.golden << " differs from its golden file";
  }
}

}  // namespace
