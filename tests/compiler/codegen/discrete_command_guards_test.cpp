// Discrete-only runs of a conveyor compiled through tirva -disc: a belt
// whose motor is started and stopped by command, and a diverter sent left
// or right by command that may jam when sent right from the left
// (Fail (mode = l) & (cmd = right) => jam). Its idle stays hold under any
// command, so a diverter that ignores a command is nominal. An observed jam
// is diagnosed by the search; each explanation it keeps must be a
// trajectory of the model: every transition whose guard names a command
// (the failure and the nominal moves alike) taken at a step at which the
// scenario gave that command, not at a later step that the command's label
// still reaches. Every such explanation that the observations allow is kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "compile_fixture.h"
#include "output_text.h"
#include "run_program.h"

namespace {

const char* const JAM = "Fail (0.01) : (dv.mode=l and dv.cmd=right and ) =>O  and (dv.mode=jam  )";

// The commands a scenario gives, by step: each command line makes a step of
// the run, numbered from 1 (observation lines make none), and its command
// guards the transitions into that step.
std::map<int, std::set<std::string>> commandsByStep(const std::string& scenario) {
  std::map<int, std::set<std::string>> given;
  int step = 0;
  for (const std::string& line : lines(scenario)) {
    const std::string word = "Command ";
    if (line.rfind(word, 0) == 0) given[++step].insert(line.substr(word.size()));
  }
  return given;
}

// One explanation as the run prints it: its probability and the
// transitions of each step it keeps.
struct Explanation {
  double proba = -1.0;
  std::map<int, std::vector<std::string>> steps;
};

// The explanations that the diagnosis kept: the last `kept` trajectories
// printed on standard output (the search lists its results last).
std::vector<Explanation> keptExplanations(const std::string& out, size_t kept) {
  std::vector<Explanation> shown;
  std::istringstream text(out);
  std::string line;
  int step = -1;
  while (std::getline(text, line)) {
    if (line.rfind(">>>>>>>>>>> viewing Trajectory", 0) == 0) {
      shown.push_back(Explanation());
      step = -1;
    } else if (shown.empty() || line.empty()) {
      continue;
    } else if (line.rfind("proba : ", 0) == 0) {
      shown.back().proba = std::stod(line.substr(8));
    } else if (line.rfind("************** timestep ", 0) == 0) {
      step = std::stoi(line.substr(24));
      shown.back().steps[step];
    } else if (step >= 0) {
      shown.back().steps[step].push_back(line);
    }
  }
  if (shown.size() > kept) shown.erase(shown.begin(), shown.end() - static_cast<long>(kept));
  return shown;
}

// The commands that a printed transition's guard names ("dv.cmd=right").
std::vector<std::string> guardCommands(const std::string& transition) {
  std::vector<std::string> named;
  std::istringstream words(transition.substr(0, transition.find("=>O")));
  std::string word;
  while (words >> word) {
    if (!word.empty() && word.front() == '(') word.erase(0, 1);
    if (word.find(".cmd=") != std::string::npos) named.push_back(word);
  }
  return named;
}

int searchResults(const std::string& err) {
  const std::string word = "res's size : ";
  const size_t at = err.rfind(word);
  return at == std::string::npos ? -1 : std::stoi(err.substr(at + word.size()));
}

struct Case {
  const char* name;
  const char* scenario;
  std::vector<int> jams;            // the steps of the jams kept, in order
  std::map<int, double> probaOfJam;  // the probability of the explanation jamming at a step
};

// The steps at which the scenario gives "right" to the diverter in the left
// position are the only ones the jam can take. Worked out by hand:
// - right at step 4 only, the motor stopped at 5 and started at 6: the jam
//   is at 4. At 5 and 6 no right was given (at 6 the diverter, had it
//   ignored the right at 4 and stayed left, still could not jam: the
//   command there is the motor's start).
// - right at steps 2 and 4, left at 3 between them: the jam at 2 (the
//   diverter ignores the left at 3: its idle stay) and the jam at 4 (right
//   at 2 and left at 3 taken) are both trajectories of one failure; not at
//   5, where the motor stops. Their diverter moves weigh 0.01 x 1 x 1
//   against 0.99 x 0.99 x 0.01 (the belt's are the same), so the jam at 2
//   has 1 / (1 + 0.99^2) and the jam at 4 0.99^2 / (1 + 0.99^2).
// - the same, with the diverter observed left after the left at 3: a
//   diverter jammed at 2 would be seen jammed there, so only the jam at
//   the second right, step 4 (the scenario's fifth line), is left.
const Case CASES[] = {
    {"right at step 4 only",
     "Command belt.cmd=start\nCommand belt.cmd=stop\nCommand belt.cmd=start\nCommand dv.cmd=right\n"
     "Command belt.cmd=stop\nCommand belt.cmd=start\nObservation dv.mode=jam\n",
     {4},
     {{4, 1.0}}},
    {"right at steps 2 and 4",
     "Command belt.cmd=start\nCommand dv.cmd=right\nCommand dv.cmd=left\nCommand dv.cmd=right\n"
     "Command belt.cmd=stop\nObservation dv.mode=jam\n",
     {2, 4},
     {{2, 1.0 / (1.0 + 0.99 * 0.99)}, {4, 0.99 * 0.99 / (1.0 + 0.99 * 0.99)}}},
    {"right at steps 2 and 4, seen left after 3",
     "Command belt.cmd=start\nCommand dv.cmd=right\nCommand dv.cmd=left\nObservation dv.mode=l\n"
     "Command dv.cmd=right\nCommand belt.cmd=stop\nObservation dv.mode=jam\n",
     {4},
     {{4, 1.0}}},
};

TEST_F(CompileCommand, DiscreteDiagnosisTakesACommandedFailureOnlyWhereItsCommandWasGiven) {
  buildModel("conveyor", {"conveyor.mdl", "belt.def", "diverter.def"}, {"-disc"});
  if (HasFatalFailure()) return;
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.name);
    writeFile("inp/sc.txt", c.scenario);
    ProgramRun r = runProgram("bin/conveyor_xe", {"sc.txt"}, "init\ndisc\nquit\n");
    ASSERT_EQ(r.status, 0) << tail(r.err);
    ASSERT_TRUE(contains(r.err, "---------> Diagnosing...\n")) << tail(r.err);
    // One failure explains the jam: the first pass, at rank 1, finds it.
    EXPECT_FALSE(contains(r.err, "Rank : 2/")) << tail(r.err);
    // Each case goes on past a wrong count, so that the checks below name
    // the transitions of every explanation kept.
    const int found = searchResults(r.err);
    EXPECT_EQ(found, static_cast<int>(c.jams.size())) << tail(r.err);
    if (found < 0) continue;

    const std::map<int, std::set<std::string>> given = commandsByStep(c.scenario);
    std::vector<int> jams;
    double total = 0.0;
    for (const Explanation& e : keptExplanations(r.out, static_cast<size_t>(found))) {
      std::vector<int> fails;
      for (const auto& step : e.steps)
        for (const std::string& transition : step.second) {
          for (const std::string& command : guardCommands(transition)) {
            auto at = given.find(step.first);
            EXPECT_TRUE(at != given.end() && at->second.count(command) != 0)
                << transition << " taken at step " << step.first << ", where " << command << " was not given";
          }
          if (transition.rfind("Fail", 0) == 0) {
            EXPECT_EQ(transition.rfind(JAM, 0), 0u) << transition;
            fails.push_back(step.first);
          }
        }
      EXPECT_EQ(fails.size(), 1u) << tail(r.out);
      if (fails.size() != 1) continue;
      jams.push_back(fails[0]);
      total += e.proba;
      auto p = c.probaOfJam.find(fails[0]);
      if (p != c.probaOfJam.end()) {
        EXPECT_NEAR(e.proba, p->second, 1e-5) << "jam at step " << fails[0];
      }
    }
    std::sort(jams.begin(), jams.end());
    EXPECT_EQ(jams, c.jams) << tail(r.out);
    EXPECT_NEAR(total, 1.0, 1e-5);
  }
}

}  // namespace
