// The diagnoses of long detection runs of the example, compared with
// files the application wrote: the conflict groups found at the detection
// and the replay line of every explanation kept, with its step, time, rank
// and probability.
#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

// The line after each "Diagnostic Results:" and every replay line.
std::string diagnosisLines(const std::string& err) {
  std::istringstream in(err);
  std::string line, previous, lines;
  while (std::getline(in, line)) {
    if (previous == "Diagnostic Results:" || line.rfind("[verifyAndUpdateTrajs] --> replaying ", 0) == 0)
      lines += line + "\n";
    previous = line;
  }
  return lines;
}

TEST(GoldenDiagnosis, DetectionRunsMakeTheDiagnosesTheyAlwaysMade) {
  for (const char* dir : {"obs", "inp"})
    fs::copy(fs::path(THERM_EXAMPLE_DIR) / dir, dir, fs::copy_options::recursive);
  fs::create_directory("disp");
  const struct Case {
    const char* measures;
    const char* detect;
    const char* golden;
    int status;
  } cases[] = {
      {"stuck_on.dat", "detect 100 fault1 3", "detect100_fault1_stuck_on_diagnosis.txt", 0},
      // The trajectories that reach the detection, each isolated and its
      // failures replayed.
      {"stuck_off.dat", "detect 100 fault1 3", "detect100_fault1_stuck_off_diagnosis.txt", 0},
      // An alarm threshold of 10: failures replayed back over every time
      // step of its reach.
      {"stuck_on.dat", "detect 50 fault1 10", "detect50_fault1_thr10_stuck_on_diagnosis.txt", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    ProgramRun r = runProgram(THERMRUN_PATH, {c.measures, "d.dat"}, std::string("init\n") + c.detect + "\nquit\n");
    ASSERT_EQ(r.status, c.status) << r.err;
    std::string golden = readFile(std::string(GOLDEN_DIR) + "/" + c.golden);
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(diagnosisLines(r.err), golden);
  }
}

}  // namespace
