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

ProgramRun detectOn(const std::string& data, int total, int threshold = 3) {
  for (const char* dir : {"obs", "inp"})
    fs::copy(fs::path(THERM_EXAMPLE_DIR) / dir, dir,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::create_directory("disp");
  // Nothing of an earlier run stays: every file checked is this run's.
  for (const auto& e : fs::directory_iterator("."))
    if (e.path().extension() == ".dot" || e.path().extension() == ".bmk") fs::remove(e.path());
  std::string input = "init\ndetect " + std::to_string(total) + " fault1 " + std::to_string(threshold) + "\nquit\n";
  // Both streams in one, in the order written: the search's traces go to
  // standard error and its result listings to standard output.
  ProgramRun r = runProgram("/bin/sh", {"-c", "exec \"$0\" \"$@\" 2>&1", THERMRUN_PATH, data, data},
                            input);
  r.err = r.out;
  return r;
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

// The most probable explanation the discrete diagnosis found: the first
// trajectory listed after the search's result count.
std::string firstDiagnosis(const std::string& err) {
  size_t at = err.find("res's size : ");
  while (at != std::string::npos && err.compare(at + 13, 2, "0\n") == 0)
    at = err.find("res's size : ", at + 1);
  if (at == std::string::npos) return "";
  const std::string header = ">>>>>>>>>>> viewing Trajectory";
  size_t first = err.find(header, at);
  size_t next = first == std::string::npos ? std::string::npos : err.find(header, first + 1);
  return err.substr(at, next == std::string::npos ? std::string::npos : next - at);
}

TEST(DetectRun, FaultyThermostatIsDiagnosedAndReplayed) {
  struct Case {
    const char* data;
    int total;
    int faultTime;          // when the measures' thermostat failed
    // The influence of the diagnosis text whose condition is the
    // thermostat's mode: with the thermostat stuck on, the tracked
    // trajectories have it off, so the room's outside source R1.i1 is the
    // active one to blame; stuck off, the thermostat's own heat T1.i1.
    const char* suspected;
    const char* failure;    // the failure the diagnosis inserts
    const char* mode;
  } cases[] = {
      {"stuck_on.dat", 40, 23, "{R1.i1,0,(((thermostat.mode=stuck_off)) | ((thermostat.mode=off)))}",
       "Fail (0.01) : (room.c1=c12 and thermostat.mode=on and ) =>O  and (thermostat.mode=stuck_on  )",
       "stuck_on"},
      {"stuck_off.dat", 100, 47, "{T1.i1,0,(((thermostat.mode=stuck_on)) | ((thermostat.mode=on)))}",
       "Fail (0.01) : (room.c1=c10 and thermostat.mode=off and ) =>O  and (thermostat.mode=stuck_off  )",
       "stuck_off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    ProgramRun r = detectOn(c.data, c.total);
    EXPECT_EQ(r.status, 0) << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
    // A deviation needs the alarm threshold of 3 steps after the fault.
    int detected = detectionTime(r.err);
    EXPECT_GE(detected, c.faultTime + 3);
    EXPECT_TRUE(contains(r.err, c.suspected));
    EXPECT_TRUE(contains(r.err, "Diagnosis completed\n"));
    EXPECT_FALSE(contains(r.err, "[Error]: Can't find any diagnose for this fault."));
    // The most probable explanation has rank 1: the thermostat's failure,
    // inserted at the step where the tracked trajectory switched it.
    std::string diagnosis = firstDiagnosis(r.err);
    EXPECT_TRUE(contains(diagnosis, ">>>>>>>>>>> viewing Trajectory (1)<<<<<<<<<<<\n")) << diagnosis;
    EXPECT_TRUE(contains(diagnosis, c.failure)) << diagnosis;
    EXPECT_FALSE(contains(diagnosis, "proba : 0\n")) << diagnosis;
    // Its graph is the first one written.
    std::string dot = readFile("htraj0.dot");
    EXPECT_TRUE(contains(dot, std::string("[label=\"") + c.mode + "\"]")) << dot;
    EXPECT_TRUE(contains(dot, std::string(" -> thermostat_") + c.mode)) << dot;
    // Replayed from the fault step with the failure, the trajectory follows
    // the measures again: no step after the diagnosis misbehaves.
    size_t after = r.err.find("Diagnosis completed\n");
    EXPECT_FALSE(after != std::string::npos && contains(r.err.substr(after), "all trajs misbehave !"));
    EXPECT_EQ(lines(readFile("cycbench.bmk")), static_cast<size_t>(c.total));
  }
}

// At every alarm threshold from 1 to 5 the detection diagnoses the
// injected failure first, replays it and the run goes on to quit with its
// whole display file: the initial line and one row per step. A low
// threshold detects sooner, when the fault lies fewer time steps back but
// as many discrete steps.
TEST(DetectRun, EveryAlarmThresholdEndsTheRunWithTheInjectedFault) {
  struct Case {
    const char* data;
    int total;
    const char* failure;
  } cases[] = {
      {"stuck_on.dat", 40,
       "Fail (0.01) : (room.c1=c12 and thermostat.mode=on and ) =>O  and (thermostat.mode=stuck_on  )"},
      {"stuck_off.dat", 100,
       "Fail (0.01) : (room.c1=c10 and thermostat.mode=off and ) =>O  and (thermostat.mode=stuck_off  )"},
  };
  for (const Case& c : cases)
    for (int threshold = 1; threshold <= 5; ++threshold) {
      SCOPED_TRACE(std::string(c.data) + " at threshold " + std::to_string(threshold));
      ProgramRun r = detectOn(c.data, c.total, threshold);
      EXPECT_EQ(r.status, 0) << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
      EXPECT_TRUE(contains(r.err, "Diagnosis completed\n"));
      EXPECT_FALSE(contains(r.err, "temporal window"));
      EXPECT_TRUE(contains(r.err, "quit\nLeaving thermrun.\n")) << r.err.substr(r.err.size() - 200);
      EXPECT_EQ(lines(readFile(std::string("disp/") + c.data)), static_cast<size_t>(c.total + 1));
      std::string diagnosis = firstDiagnosis(r.err);
      EXPECT_TRUE(contains(diagnosis, c.failure)) << diagnosis;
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
