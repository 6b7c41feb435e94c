// Whole-program detection runs of thermrun on the example's data: a
// thermostat that sticks on or off is detected once the deviation has lasted
// the alarm threshold, isolated, diagnosed and replayed, and the run writes
// its trajectory graphs and one bench line per step; on the nominal data
// nothing is diagnosed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;

ProgramRun detectOn(const std::string& data, int total) {
  for (const char* dir : {"obs", "inp"})
    fs::copy(fs::path(THERM_EXAMPLE_DIR) / dir, dir,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::create_directory("disp");
  // Nothing of an earlier run stays: every file checked is this run's.
  for (const auto& e : fs::directory_iterator("."))
    if (e.path().extension() == ".dot" || e.path().extension() == ".bmk") fs::remove(e.path());
  std::string input = "init\ndetect " + std::to_string(total) + " fault1 3\nquit\n";
  return runProgram(THERMRUN_PATH, {data, data}, input);
}

size_t lines(const std::string& text) {
  size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The time of the step in which the first isolation ran.
int detectionTime(const std::string& err) {
  size_t at = err.find("Diagnosis at continuous level in: ");
  if (at == std::string::npos) return -1;
  size_t step = err.rfind("-- time = ", at);
  return step == std::string::npos ? -1 : std::stoi(err.substr(step + 10));
}

TEST(DetectRun, FaultyThermostatIsDiagnosedAndReplayed) {
  struct Case {
    const char* data;
    int total;
    const char* suspected;  // a thermostat condition of the diagnosis text
  } cases[] = {
      {"stuck_on.dat", 40, "((thermostat.mode=stuck_off)) | ((thermostat.mode=off))"},
      {"stuck_off.dat", 100, "((thermostat.mode=stuck_on)) | ((thermostat.mode=on))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    ProgramRun r = detectOn(c.data, c.total);
    EXPECT_EQ(r.status, 0) << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
    // The first steps agree with the model; a deviation needs 3 steps.
    EXPECT_GE(detectionTime(r.err), 3);
    EXPECT_TRUE(contains(r.err, c.suspected));
    EXPECT_TRUE(contains(r.err, "Diagnosis completed\n"));
    EXPECT_FALSE(contains(r.err, "[Error]: Can't find any diagnose for this fault."));
    EXPECT_TRUE(fs::exists("htraj0.dot"));
    EXPECT_EQ(lines(readFile("cycbench.bmk")), static_cast<size_t>(c.total));
  }
}

TEST(DetectRun, NominalDataIsNotDiagnosed) {
  ProgramRun r = detectOn("nominal.dat", 40);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(detectionTime(r.err), -1);
  EXPECT_FALSE(contains(r.err, "Diagnosis completed"));
  EXPECT_EQ(lines(readFile("cycbench.bmk")), 40u);
}

}  // namespace
