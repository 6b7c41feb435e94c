// Whole-program detection runs of thermrun on the example's data: a
// thermostat that sticks on or off is detected once the deviation has lasted
// the alarm threshold, isolated, diagnosed and replayed, and the run writes
// its trajectory graphs and one bench line per step; on the nominal data
// nothing is diagnosed; a fault after the diagnosis ends the run with
// status 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;

// `detect <detectArgs>` on the measure file data, which names the display
// file too, with the scenario file when one is given. With a time limit, a
// run still going after that many seconds is stopped (status 124), so that
// a run that does not end fails its test rather than holding it.
ProgramRun detectRun(const std::string& data, const std::string& detectArgs, const std::string& scenario = "",
                     int timeLimit = 0, const char* program = THERMRUN_PATH) {
  for (const char* dir : {"obs", "inp"})
    fs::copy(fs::path(THERM_EXAMPLE_DIR) / dir, dir,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::create_directory("disp");
  // Nothing of an earlier run stays: every file checked is this run's.
  for (const auto& e : fs::directory_iterator("."))
    if (e.path().extension() == ".dot" || e.path().extension() == ".bmk") fs::remove(e.path());
  std::string input = "init\ndetect " + detectArgs + "\nquit\n";
  std::string limit = timeLimit > 0 ? "timeout " + std::to_string(timeLimit) + " " : "";
  std::vector<std::string> args = {"-c", "exec " + limit + "\"$0\" \"$@\" 2>&1", program, data, data};
  if (!scenario.empty()) args.push_back(scenario);
  // Both streams in one, in the order written: the search's traces go to
  // standard error and its result listings to standard output.
  ProgramRun r = runProgram("/bin/sh", args, input);
  r.err = r.out;
  return r;
}

ProgramRun detectOn(const std::string& data, int total, int threshold = 3, const char* program = THERMRUN_PATH) {
  return detectRun(data, std::to_string(total) + " fault1 " + std::to_string(threshold), "", 0, program);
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

// The example's own data, whose measures follow the model, at alarm
// thresholds from 3 to 12 and 30. The thermostat sticks on at 23 and, until
// the tracked trajectory switches it off at 25, heats as a working one
// does: the one explanation kept is the failure there, missing no measure.
// From 9 on the tracked trajectory has made more discrete steps by the
// detection and the default discrete window of 5 has let go of 25: the
// failure is placed on a side that a split dropped when it misbehaved.
// Stuck off at 47: the measures tell the thermostat's switch off at 23
// from one a step earlier or later (those sides miss a measure or two and
// do not widen the one that held them all), and once the room has been
// kept above 10 up to 50 it is below 10 there whatever the gains were:
// the tracked trajectory switches the thermostat on at 50, the detection
// follows after the threshold's steps, and the failure in that switch's
// place misses nothing; so the measures cannot tell 50 from the true 47,
// at every threshold. With the trajectories tracked apart, those that
// reach the detection missed measures before it, and the failure is found
// on a side that held every measure up to its misbehaviour, dropped then:
// at the step its own switch on came, which the measures cannot tell from
// the true one either. With a
// discrete window of 12 the placements reach further back, where a failure
// needs the room below 10 while its predictions there hold it near 17:
// that is no trajectory of the model and is never kept. At threshold 30 the tracked trajectories hold every
// measure, and nothing is diagnosed.
TEST(DetectRun, ExplanationsThatMissMeasuresAreNeverPassedForRight) {
  const std::string mark = "[placeFailures] --> explanation kept: ";
  const std::string unexplained = "[placeFailures] --> no placement tried explains every measure";
  const std::string stuckOn = "Fail to thermostat.mode=stuck_on at time 25, rank 1, missed measures 0";
  const std::string stuckOff = "Fail to thermostat.mode=stuck_off at time 50, rank 1, missed measures 0";
  struct Case {
    const char* data;
    int total;
    int threshold;
    bool window12;       // the example built with a discrete window of 12
    int placed;          // the time of the failure kept; 0 when nothing is diagnosed
    std::string kept;    // the line of every explanation kept
    bool nomerge = false;  // the trajectories tracked apart
  };
  std::vector<Case> cases;
  for (int threshold = 3; threshold <= 12; ++threshold)
    cases.push_back({"stuck_on.dat", 50, threshold, false, 25, stuckOn});
  cases.push_back({"stuck_on.dat", 100, 30, false, 0, ""});
  for (int threshold : {3, 4, 5, 10}) cases.push_back({"stuck_off.dat", 100, threshold, false, 50, stuckOff});
  for (int threshold : {3, 10}) {
    cases.push_back({"stuck_off.dat", 100, threshold, true, 50, stuckOff});
    cases.push_back({"stuck_off.dat", 100, threshold, false, 50, stuckOff, true});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.data) + " at alarm threshold " + std::to_string(c.threshold) +
                 (c.window12 ? " with a discrete window of 12" : "") + (c.nomerge ? " apart" : ""));
    ProgramRun r = detectRun(c.data,
                             std::to_string(c.total) + " fault1 " + std::to_string(c.threshold) +
                                 (c.nomerge ? " nomerge" : ""),
                             "", 0, c.window12 ? THERMRUN_W12_PATH : THERMRUN_PATH);
    const std::string tail = r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
    EXPECT_TRUE(contains(r.err, "quit\nLeaving thermrun")) << tail;
    EXPECT_EQ(lines(readFile(std::string("disp/") + c.data)), static_cast<size_t>(c.total + 1));
    EXPECT_EQ(r.status, 0) << tail;
    EXPECT_FALSE(contains(r.err, unexplained)) << tail;
    std::vector<std::string> kept;
    for (size_t at = r.err.find(mark); at != std::string::npos; at = r.err.find(mark, at + 1))
      kept.push_back(r.err.substr(at + mark.size(), r.err.find('\n', at) - at - mark.size()));
    if (c.placed == 0) {
      EXPECT_EQ(detectionTime(r.err), -1) << tail;
      EXPECT_TRUE(kept.empty()) << tail;
      continue;
    }
    ASSERT_GE(detectionTime(r.err), c.placed + c.threshold) << tail;
    ASSERT_FALSE(kept.empty()) << tail;
    for (const std::string& k : kept) {
      if (!c.nomerge) {
        EXPECT_EQ(k, c.kept);
        continue;
      }
      // Tracked apart, the sides of the band that held every measure up to
      // their misbehaviour were dropped: the failure is found on one of
      // them, where its own switch on came, at the true step or after it.
      const std::string failure = c.kept.substr(0, c.kept.find(" at time "));
      EXPECT_EQ(k.rfind(failure + " at time ", 0), 0u) << k;
      EXPECT_TRUE(contains(k, ", rank 1, missed measures 0")) << k;
      const int placed = std::stoi(k.substr(k.find(" at time ") + 9));
      EXPECT_GE(placed, 47) << k;
      EXPECT_LT(placed, detectionTime(r.err)) << k;
    }
    // Replayed from there, the kept explanation follows the measures to
    // the end of the run.
    size_t after = r.err.find("Diagnosis completed\n");
    EXPECT_FALSE(after == std::string::npos || contains(r.err.substr(after), "all trajs misbehave !")) << tail;
  }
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
    // The first replay, the most probable explanation's: from the step at
    // which the tracked trajectory switched the thermostat (stuck off, the
    // failure shows only once the thermostat should switch on).
    const char* replay;
    // The explanation kept. Stuck off at 47, the trajectory tracked to the
    // detection switched the thermostat on at 50, the latest step at which
    // the room may still have been above 10: the failure in that switch's
    // place, which the measures cannot tell from 47.
    const char* kept;
  } cases[] = {
      {"stuck_on.dat", 40, 23, "{R1.i1,0,(((thermostat.mode=stuck_off)) | ((thermostat.mode=off)))}",
       "Fail (0.01) : (room.c1=c12 and thermostat.mode=on and ) =>O  and (thermostat.mode=stuck_on  )",
       "stuck_on", "[verifyAndUpdateTrajs] --> replaying Fail to thermostat.mode=stuck_on at step 5 (time 25), rank 1",
       "Fail to thermostat.mode=stuck_on at time 25, rank 1, missed measures 0"},
      {"stuck_off.dat", 100, 47, "{T1.i1,0,(((thermostat.mode=stuck_on)) | ((thermostat.mode=on)))}",
       "Fail (0.01) : (room.c1=c10 and thermostat.mode=off and ) =>O  and (thermostat.mode=stuck_off  )",
       "stuck_off", "[verifyAndUpdateTrajs] --> replaying Fail to thermostat.mode=stuck_off at step 8 (time 50), rank 1",
       "Fail to thermostat.mode=stuck_off at time 50, rank 1, missed measures 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    ProgramRun r = detectOn(c.data, c.total);
    EXPECT_EQ(r.status, 0) << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
    EXPECT_FALSE(contains(r.err, "[placeFailures] --> no placement tried explains every measure"));
    EXPECT_TRUE(contains(r.err, std::string("[placeFailures] --> explanation kept: ") + c.kept + "\n"));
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
    size_t replay = r.err.find("[verifyAndUpdateTrajs] --> replaying ");
    ASSERT_NE(replay, std::string::npos);
    EXPECT_EQ(replay, r.err.find(c.replay)) << r.err.substr(replay == std::string::npos ? 0 : replay, 200);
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
// as many discrete steps. The failure kept is the injected one, placed
// at its true time or later, before the detection (stuck off from 47 on,
// the measures do not tell a failure at 50 from the true one).
TEST(DetectRun, EveryAlarmThresholdEndsTheRunWithTheInjectedFault) {
  struct Case {
    const char* data;
    int total;
    const char* failure;
    const char* kept;  // the failure of every explanation kept
    int trueTime;
  } cases[] = {
      {"stuck_on.dat", 40,
       "Fail (0.01) : (room.c1=c12 and thermostat.mode=on and ) =>O  and (thermostat.mode=stuck_on  )",
       "Fail to thermostat.mode=stuck_on", 23},
      {"stuck_off.dat", 100,
       "Fail (0.01) : (room.c1=c10 and thermostat.mode=off and ) =>O  and (thermostat.mode=stuck_off  )",
       "Fail to thermostat.mode=stuck_off", 47},
  };
  const std::string mark = "[placeFailures] --> explanation kept: ";
  for (const Case& c : cases)
    for (int threshold = 1; threshold <= 5; ++threshold) {
      SCOPED_TRACE(std::string(c.data) + " at threshold " + std::to_string(threshold));
      ProgramRun r = detectOn(c.data, c.total, threshold);
      EXPECT_EQ(r.status, 0) << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
      EXPECT_FALSE(contains(r.err, "[placeFailures] --> no placement tried explains every measure"));
      // Stuck off at threshold 1, a failure to an unknown mode is kept
      // beside it: the measures up to the detection at 51 do not tell them
      // apart.
      bool right = false;
      for (size_t at = r.err.find(mark); at != std::string::npos; at = r.err.find(mark, at + 1)) {
        const std::string k = r.err.substr(at + mark.size(), r.err.find('\n', at) - at - mark.size());
        if (k.rfind(c.kept, 0) != 0) continue;
        right = true;
        const int placed = std::stoi(k.substr(k.find(" at time ") + 9));
        EXPECT_GE(placed, c.trueTime) << k;
        EXPECT_LT(placed, detectionTime(r.err)) << k;
      }
      EXPECT_TRUE(right) << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
      EXPECT_TRUE(contains(r.err, "Diagnosis completed\n"));
      EXPECT_FALSE(contains(r.err, "temporal window"));
      EXPECT_TRUE(contains(r.err, "quit\nLeaving thermrun.\n")) << r.err.substr(r.err.size() - 200);
      EXPECT_EQ(lines(readFile(std::string("disp/") + c.data)), static_cast<size_t>(c.total + 1));
      std::string diagnosis = firstDiagnosis(r.err);
      EXPECT_TRUE(contains(diagnosis, c.failure)) << diagnosis;
    }
}

// The nominal measures with steps 1 to 11 removed, the room opened at 30 by
// the scenario: no trajectory explains them for many steps. Merged, the
// misbehaving trajectories stay few and the run ends with every display
// row (and status 2: nothing behaves at its end); unmerged they fork at
// every split, and the run ends with the no-diagnosis error once they
// outgrow what can be tracked. Each run
// takes seconds; one whose tracked set grows without bound is stopped
// after three minutes.
TEST(DetectRun, MeasuresNothingExplainsKeepTheTrackedSetBounded) {
  std::string nominal = readFile(fs::path(THERM_EXAMPLE_DIR) / "obs" / "nominal.dat");
  std::string shifted;
  size_t line = 0;
  for (size_t at = 0; at < nominal.size(); ++line) {
    size_t end = nominal.find('\n', at);
    end = end == std::string::npos ? nominal.size() : end + 1;
    if (line == 0 || line > 11) shifted += nominal.substr(at, end - at);
    at = end;
  }
  ASSERT_EQ(lines(shifted), 90u);
  fs::create_directory("obs");
  writeFile("obs/unexplained.dat", shifted);

  ProgramRun merged = detectRun("unexplained.dat", "85 fault3 3", "room.scn", 180);
  // It ends while no trajectory behaves: status 2, after the line that
  // says since when.
  EXPECT_EQ(merged.status, 2) << merged.err.substr(merged.err.size() > 2000 ? merged.err.size() - 2000 : 0);
  EXPECT_TRUE(contains(merged.err, "[placeFailures] --> no placement tried explains every measure"));
  EXPECT_TRUE(contains(merged.err, "all trajs misbehave !\n"));
  EXPECT_TRUE(contains(merged.err, "No tracked trajectory behaves since time "));
  EXPECT_TRUE(contains(merged.err, "quit\nLeaving thermrun.\n"));
  EXPECT_FALSE(contains(merged.err, "outside the display buffer"));
  std::string display = readFile("disp/unexplained.dat");
  EXPECT_EQ(lines(display), 86u);
  // A row holds the bounds of room.xd and room.x for every trajectory.
  size_t fields = 0, widest = 0;
  for (char c : display) {
    if (c == ' ') ++fields;
    if (c == '\n') widest = std::max(widest, fields), fields = 0;
  }
  EXPECT_LE(widest, 4u * 4u) << display;

  ProgramRun apart = detectRun("unexplained.dat", "85 fault3 3 nomerge", "room.scn", 180);
  EXPECT_EQ(apart.status, 255);
  // Standard output, buffered, comes out at the exit, after both messages.
  size_t bound = apart.err.find(" trajectories misbehave, more than the 256 that can be tracked !\n");
  size_t error = apart.err.find("[Error]: Can't find any diagnose for this fault.\n");
  EXPECT_NE(bound, std::string::npos);
  EXPECT_NE(error, std::string::npos);
  EXPECT_LT(bound, error);
}

// Two faults: the thermostat sticks on at 23, and from 60 on the room
// reads 5 degrees colder than anything the model predicts. The first is
// diagnosed; the second, after the one diagnosis a run makes, is detected
// at 62 (threshold 3) and not diagnosed: the run says since when no
// trajectory behaves and the application ends with status 2, its display
// file whole.
TEST(DetectRun, ASecondFaultAfterTheDiagnosisEndsTheRunWithStatusTwo) {
  fs::create_directory("obs");
  std::string data;
  std::istringstream rows(readFile(fs::path(THERM_EXAMPLE_DIR) / "obs" / "stuck_on.dat"));
  int k = 0;
  for (std::string row; std::getline(rows, row); ++k) {
    std::istringstream fields(row);
    double xd = 0.0;
    std::string rest;
    fields >> xd;
    std::getline(fields, rest);
    std::ostringstream line;
    line.precision(17);
    line << (k >= 60 ? xd - 5.0 : xd) << rest << "\n";
    data += line.str();
  }
  writeFile("obs/twofaults.dat", data);
  ProgramRun r = detectRun("twofaults.dat", "100 fault1 3");
  EXPECT_EQ(r.status, 2) << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
  size_t diagnosed = r.err.find("Diagnosis completed\n");
  ASSERT_NE(diagnosed, std::string::npos);
  EXPECT_EQ(r.err.find("Diagnosis completed\n", diagnosed + 1), std::string::npos) << "one diagnosis per run";
  EXPECT_TRUE(contains(firstDiagnosis(r.err), "Fail (0.01) : (room.c1=c12 and thermostat.mode=on and ) =>O  and "
                                              "(thermostat.mode=stuck_on  )"));
  EXPECT_TRUE(contains(r.err, "No tracked trajectory behaves since time 62: the run ends on a misbehaviour that it "
                              "has not diagnosed !\n"))
      << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
  EXPECT_EQ(lines(readFile("disp/twofaults.dat")), 101u);
  EXPECT_TRUE(contains(r.err, "quit\nLeaving thermrun.\n"));
}

TEST(DetectRun, NominalDataIsNotDiagnosed) {
  ProgramRun r = detectOn("nominal.dat", 40);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(detectionTime(r.err), -1);
  EXPECT_FALSE(contains(r.err, "Diagnosis completed"));
  EXPECT_EQ(lines(readFile("cycbench.bmk")), 40u);
}

}  // namespace
