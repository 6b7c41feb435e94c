// Whole-program discrete-only runs: thermrun_disc, the example linked with
// the start-up unit of a discrete-only build (no continuous record), takes
// a scenario file, and init then disc run it through the scheduler. The
// scenario opens the room by command and switches the thermostat's band to
// c10, where the thermostat nominally turns on; the observation that it is
// stuck off contradicts that prediction, and the diagnosis search explains
// it by the thermostat's one "Fail" transition into stuck_off, taken at
// step 1 or at step 2, with the room opened by the command in both.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

const char* const SCENARIO = "sc.txt";

const char* const CONTRADICTED =
    "Command room.cmdin=open\n"
    "Command room.c1=c10\n"
    "Observation thermostat.mode=stuck_off\n";

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The last part of a long text, for failure messages.
std::string tail(const std::string& text) {
  return text.size() > 3000 ? text.substr(text.size() - 3000) : text;
}

// Runs thermrun_disc on the scenario text (written to inp/sc.txt, the
// argument naming it without its directory) with the given command lines.
ProgramRun discRun(const std::string& scenario, const std::string& input) {
  mkdir("inp", 0755);
  writeFile(std::string("inp/") + SCENARIO, scenario);
  return runProgram(THERMRUN_DISC_PATH, {SCENARIO}, input);
}

// One trajectory as the diagnosis prints its results: its probability and
// its transitions by time step.
struct Shown {
  double proba = -1.0;
  std::vector<std::vector<std::string>> steps;  // lines of each time step
};

// The trajectories printed on standard output after the last "e> disc"
// prompt, in the order printed.
std::vector<Shown> shownTrajectories(const std::string& out) {
  std::vector<Shown> shown;
  size_t from = out.rfind("e> disc");
  if (from == std::string::npos) return shown;
  std::istringstream lines(out.substr(from));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(">>>>>>>>>>> viewing Trajectory", 0) == 0) {
      shown.push_back(Shown());
    } else if (shown.empty()) {
      continue;
    } else if (line.rfind("proba : ", 0) == 0) {
      shown.back().proba = std::stod(line.substr(8));
    } else if (line.rfind("************** timestep ", 0) == 0) {
      shown.back().steps.push_back({});
    } else if (!line.empty() && !shown.back().steps.empty()) {
      shown.back().steps.back().push_back(line);
    }
  }
  return shown;
}

// The time steps of a shown trajectory at which a line begins with `kind`
// and names `part`.
std::vector<size_t> stepsWith(const Shown& s, const std::string& kind, const std::string& part) {
  std::vector<size_t> at;
  for (size_t k = 0; k < s.steps.size(); ++k)
    for (const std::string& line : s.steps[k])
      if (line.rfind(kind, 0) == 0 && contains(line, part)) at.push_back(k);
  return at;
}

// The bench lines without their seconds: step, diagnosis flag, trajectories.
std::vector<std::string> benchLines() {
  std::vector<std::string> out;
  std::istringstream lines(readFile("bench1.bmk"));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string step, seconds, diag, size;
    words >> step >> seconds >> diag >> size;
    out.push_back(step + " " + diag + " " + size);
  }
  return out;
}

// The diagnosis of the contradicted scenario, as one run shows it on the
// standard error stream.
void expectStuckOffDiagnosis(const std::string& err) {
  // The two command steps predict one trajectory each, then the observation
  // cannot be inserted into it.
  EXPECT_TRUE(contains(err, "Time : 1\nFrom scenario:\nroom.cmdin=open \n")) << tail(err);
  EXPECT_TRUE(contains(err, "Time : 2\nFrom scenario:\nroom.c1=c10 \n")) << tail(err);
  EXPECT_TRUE(contains(err,
                       "Time : 3\nFrom scenario:\nthermostat.mode=stuck_off \n"
                       "[Scheduler] --> updating tracked trajectories with observations (2)\n"
                       "inserting observations at time_step : 2\n"
                       "results from observations computed : 0\n"))
      << tail(err);
  EXPECT_TRUE(contains(err, "---------> Diagnosing...\nRank : 1/10 (")) << tail(err);
  // The first pass, at rank 1, finds both explanations.
  EXPECT_FALSE(contains(err, "Rank : 2/10")) << tail(err);
  EXPECT_FALSE(contains(err, "too high rank found")) << tail(err);
  EXPECT_TRUE(contains(err, "res's size : 2\n")) << tail(err);
  EXPECT_TRUE(contains(err, "end of the scenario !\n")) << tail(err);
}

TEST(ThermrunDisc, StartsOnTheDiscreteRoadWithItsScenarioFile) {
  ProgramRun r = discRun(CONTRADICTED, "quit\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(contains(r.out, "model successfully loaded.\n"));
  EXPECT_TRUE(contains(r.out, "inputFile: inp/sc.txt\nno mode files\n")) << r.out;
  EXPECT_TRUE(contains(r.err, "scenario file: sc.txt\nExecution parameters: sc.txt;\n")) << r.err;
  // No continuous record: no time step to announce.
  EXPECT_FALSE(contains(r.err, "Ready for executing")) << r.err;
  EXPECT_TRUE(endsWith(r.err, "quit\nLeaving thermrun_disc.\n")) << r.err;

  ProgramRun none = runProgram(THERMRUN_DISC_PATH, {}, "quit\n");
  EXPECT_EQ(none.status, 1);
  EXPECT_TRUE(contains(none.err, "Not enough parameters (expecting scenario file) !\n")) << none.err;
}

// A scenario line that cannot be applied fails the init, naming the file,
// the line and what is wrong: no disc runs on it, and a mended file runs.
TEST(ThermrunDisc, ALineThatCannotBeAppliedFailsTheInit) {
  struct Case {
    const char* line;
    const char* reason;
  } cases[] = {
      {"Command rom.cmdin=open", "no instance is displayed as rom in rom.cmdin=open"},
      {"Command R1.cmdin=open", "R1 is the model name of the instance displayed as room: write room.cmdin=open"},
      {"Command room.cmdin=opened", "room.cmdin has no value opened (its values: none, open, close)"},
      {"Observation thermostat.mod=on", "instance thermostat has no variable mod"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ProgramRun r = discRun(std::string("Command room.cmdin=open\n\n") + c.line + "\nCommand room.cmdin=close\n",
                           "init\ndisc\nquit\n");
    EXPECT_TRUE(contains(r.err, std::string("Scheduler::checkScenario --> line 3 of inp/sc.txt: ") + c.reason +
                                    " !\ndisc\nShould init first !\n"))
        << tail(r.err);
    EXPECT_FALSE(contains(r.err, "Time : 1")) << tail(r.err);
  }
  ProgramRun missing = runProgram(THERMRUN_DISC_PATH, {"absent.txt"}, "init\ndisc\nquit\n");
  EXPECT_TRUE(contains(missing.err, "Can't open file inp/absent.txt\ndisc\nShould init first !\n"))
      << tail(missing.err);
  ProgramRun mended = discRun("Command room.cmdin=open\nObservation room.mode=open\n", "init\ndisc\nquit\n");
  EXPECT_TRUE(contains(mended.err, "Time : 2\n")) << tail(mended.err);
  EXPECT_FALSE(contains(mended.err, "Should init first")) << tail(mended.err);
}

TEST(ThermrunDisc, DiscNeedsOneInitAndInitOnlyOnce) {
  ProgramRun r = discRun(CONTRADICTED, "disc\ninit\ninit\nquit\n");
  EXPECT_EQ(r.status, 1);  // both refusals fail the session
  EXPECT_TRUE(contains(r.err, "disc\nShould init first !\ninit\ninit\nAlready inited !\nquit\n"))
      << r.err;
  EXPECT_FALSE(contains(r.err, "Time : 1")) << r.err;
}

TEST(ThermrunDisc, AnObservationThatContradictsTheCommandsIsExplainedByTheThermostatStuckOff) {
  ProgramRun r = discRun(CONTRADICTED, "init\ndisc\nquit\n");
  ASSERT_EQ(r.status, 0) << tail(r.err);
  EXPECT_TRUE(contains(r.err, "init\ndisc\nScheduler receives a command: room.cmdin=open\n"))
      << tail(r.err);
  EXPECT_TRUE(contains(r.err, "Scheduler receives an observation: thermostat.mode=stuck_off\n"));
  EXPECT_TRUE(contains(r.out, "e> disc\ninputFile: inp/sc.txt\n")) << tail(r.out);
  expectStuckOffDiagnosis(r.err);
  EXPECT_TRUE(endsWith(r.err, "end of the scenario !\nquit\nLeaving thermrun_disc.\n")) << tail(r.err);

  // The results, printed last: two trajectories of rank 1, the thermostat
  // failing into stuck_off at step 1 (probability 0.01 x 1) before the one
  // failing at step 2 (0.999 x 0.01); the room opened at step 1 in both.
  std::vector<Shown> shown = shownTrajectories(r.out);
  ASSERT_GE(shown.size(), 2u) << tail(r.out);
  const Shown& first = shown[shown.size() - 2];
  const Shown& second = shown[shown.size() - 1];
  for (const Shown* s : {&first, &second}) {
    std::vector<size_t> fails = stepsWith(*s, "Fail", "");
    ASSERT_EQ(fails.size(), 1u) << tail(r.out);
    EXPECT_EQ(stepsWith(*s, "Fail (0.01)", "=>O  and (thermostat.mode=stuck_off  )"), fails);
    EXPECT_EQ(stepsWith(*s, "Nominal (0.99) :", "room.cmdin=open and ) =>O  and (room.mode=open  )"),
              std::vector<size_t>{1});
  }
  EXPECT_EQ(stepsWith(first, "Fail", ""), std::vector<size_t>{1});
  EXPECT_EQ(stepsWith(second, "Fail", ""), std::vector<size_t>{2});
  EXPECT_NEAR(first.proba, 1.0 / 1.999, 1e-5);
  EXPECT_NEAR(first.proba + second.proba, 1.0, 1e-9);

  // A command step, a command step, then the diagnosing observation step
  // that leaves two tracked trajectories.
  EXPECT_EQ(benchLines(), (std::vector<std::string>{"1 0 1", "2 0 1", "2 1 2"}));
}

TEST(ThermrunDisc, AnObservationThatAgreesWithTheCommandsNeedsNoDiagnosis) {
  // A word that disc does not take is reported, and it runs.
  ProgramRun r = discRun("Command room.cmdin=open\nObservation room.mode=open\n", "init\ndisc more\nquit\n");
  ASSERT_EQ(r.status, 0) << tail(r.err);
  EXPECT_TRUE(contains(r.err, "disc more\nUnexpected parameter more\n")) << tail(r.err);
  EXPECT_TRUE(contains(r.err,
                       "inserting observations at time_step : 1\n"
                       "results from observations computed : 1\n"))
      << tail(r.err);
  EXPECT_TRUE(contains(r.err, "normalized proba after inserting obs : 1\n")) << tail(r.err);
  EXPECT_FALSE(contains(r.err, "Diagnosing")) << tail(r.err);
  EXPECT_EQ(benchLines(), (std::vector<std::string>{"1 0 1", "1 0 1"}));
}

// A run consumes its initialisation; the next init starts afresh, and the
// same scenario gets the same diagnosis: its search starts from the rank of
// the fresh trajectory, not from the rank that the previous run reached.
TEST(ThermrunDisc, ASecondRunAfterANewInitIsDiagnosedAsTheFirst) {
  ProgramRun r = discRun(CONTRADICTED, "init\ndisc\ninit\ndisc\nquit\n");
  ASSERT_EQ(r.status, 0) << tail(r.err);
  size_t second = r.err.find("\ninit\ndisc\n", r.err.find("\ninit\ndisc\n") + 1);
  ASSERT_NE(second, std::string::npos) << tail(r.err);
  ++second;  // the first run keeps its last line end
  std::string firstRun = r.err.substr(0, second);
  std::string secondRun = r.err.substr(second);
  {
    SCOPED_TRACE("first run");
    expectStuckOffDiagnosis(firstRun);
  }
  {
    SCOPED_TRACE("second run");
    expectStuckOffDiagnosis(secondRun);
  }
  EXPECT_EQ(count(r.err, "---------> Diagnosing...\n"), 2u);
  EXPECT_EQ(benchLines(),
            (std::vector<std::string>{"1 0 1", "2 0 1", "2 1 2", "1 0 1", "2 0 1", "2 1 2"}));
}

}  // namespace
