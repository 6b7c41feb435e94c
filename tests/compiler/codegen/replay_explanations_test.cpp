// The replay property's verdict on explanation lines (replay_explanations.h),
// on lines a detection writes: the explanations it must refuse beside the
// ones it must take, so that the campaign cannot pass a wrong placement,
// a miss or a wrong failure.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "replay_explanations.h"

namespace {

// One row of the table: a line, the run it is judged against and the verdict expected. The verdict
// is matched by a part of its text, so the rest of a message may change without breaking the row.
struct Case {
  const char* what;
  std::string line;
  BrokenRun run;
  std::string wrong;  // a part of the verdict; empty for an explanation allowed
};

// Builds a run with the defaults that suit most rows: a plain breakdown, no pushes and a time step
// of 1, at which times and steps are the same numbers.
BrokenRun broke(std::vector<std::string> broken, int at, int latest, Breakdown kind = Breakdown::plain,
                std::vector<int> pushed = {}, double timeStep = 1) {
  BrokenRun r;
  r.broken = std::move(broken);
  r.at = at;
  r.latest = latest;
  r.kind = kind;
  r.pushed = std::move(pushed);
  r.timeStep = timeStep;
  return r;
}

TEST(ReplayExplanation, TakesTheBreakdownAtItsStepOrTheLatestOneTheMeasuresAllowAndNothingElse) {
  // Put before the first row's line alone, so the table covers lines with the mark and lines that
  // start at the failures.
  const std::string kept = "[placeFailures] --> explanation kept: ";
  // Several rows break more than one rule and so also pin the order of the checks: the step later
  // with a miss expects the message on placement, and the failure at step 11 against a push
  // expects the one on pushes although 11 is the latest step. The last rows turn times into steps:
  // 4.5 at a step of 0.5 is step 9 and is taken, while 20 at a step of 2 is step 10 and is refused
  // for a breakdown at 9.
  const std::vector<Case> cases = {
      {"at its step", kept + "Fail to A.m=brk at time 9, rank 1, missed measures 0", broke({"A"}, 9, 9), ""},
      {"at the latest step the measures allow", "Fail to A.m=brk at time 11, rank 1, missed measures 0",
       broke({"A"}, 9, 11), ""},
      {"a step later, with a miss", "Fail to A.m=brk at time 10, rank 1, missed measures 1", broke({"A"}, 9, 9),
       "placed at step 10"},
      {"between its step and the latest allowed", "Fail to A.m=brk at time 10, rank 1, missed measures 0",
       broke({"A"}, 9, 11), "placed at step 10"},
      {"before its step", "Fail to A.m=brk at time 8, rank 1, missed measures 0", broke({"A"}, 9, 11),
       "placed at step 8"},
      {"right, with two misses", "Fail to A.m=brk at time 9, rank 1, missed measures 2", broke({"A"}, 9, 9),
       "misses 2 measures"},
      {"another instance", "Fail to B.m=brk at time 9, rank 1, missed measures 0", broke({"A"}, 9, 9),
       "names B.m=brk"},
      {"an instance the broken one's name begins", "Fail to AP1.m=brk at time 9, rank 1, missed measures 0",
       broke({"A"}, 9, 9), "names AP1.m=brk"},
      {"into unknown", "Fail to A.m=unknown at time 9, rank 1, missed measures 0", broke({"A"}, 9, 9),
       "names A.m=unknown"},
      {"with another failure", "Fail to A.m=brk, Fail to C.m=unknown at time 9, rank 2, missed measures 0",
       broke({"A"}, 9, 9), "names C.m=unknown"},
      {"both of a pair", "Fail to A.m=brk, Fail to B.m=brk at time 12, rank 2, missed measures 0",
       broke({"B", "A"}, 12, 12, Breakdown::pair), ""},
      {"one of a pair", "Fail to A.m=brk at time 12, rank 1, missed measures 0",
       broke({"A", "B"}, 12, 12, Breakdown::pair), "is not the breakdown of A and B"},
      {"a pair at a rank of one", "Fail to A.m=brk, Fail to B.m=brk at time 12, rank 1, missed measures 0",
       broke({"A", "B"}, 12, 12, Breakdown::pair), "of rank 1"},
      {"against a push, at the push", "Fail to A.m=brk at time 10, rank 1, missed measures 0",
       broke({"A"}, 10, 10, Breakdown::againstCommand, {5, 10}), ""},
      {"against a push, where none was given", "Fail to A.m=brk at time 11, rank 1, missed measures 0",
       broke({"A"}, 10, 11, Breakdown::againstCommand, {5, 10}), "no push was given"},
      {"a time of half steps", "Fail to A.m=brk at time 4.5, rank 1, missed measures 0",
       broke({"A"}, 9, 9, Breakdown::plain, {}, 0.5), ""},
      {"a time of double steps", "Fail to A.m=brk at time 20, rank 1, missed measures 0",
       broke({"A"}, 9, 9, Breakdown::plain, {}, 2), "placed at step 10"},
      {"no time", "Fail to A.m=brk", broke({"A"}, 9, 9), "no time"},
  };
  for (const Case& c : cases) {
    const std::string verdict = wrongExplanation(c.line, c.run);
    // An allowed row needs an exactly empty verdict. EXPECT lets the loop go on after a failing
    // row, and c.what tells which row it was.
    if (c.wrong.empty())
      EXPECT_EQ(verdict, "") << c.what;
    else
      EXPECT_NE(verdict.find(c.wrong), std::string::npos) << c.what << ": " << verdict;
  }
}

// Beside the breakdown's own explanation: which lines are the breakdown's,
// and what another explanation kept must be for a simulation to confirm it.
TEST(ReplayExplanation, OtherExplanationsNameOnlyForcibleFailuresOfNoHigherRankAndNoUnknown) {
  const BrokenRun single = broke({"A"}, 9, 9, Breakdown::rival);
  // Two instances break here, so the rank to match is 2 and a line must name both to be the
  // breakdown's.
  const BrokenRun shared = broke({"A", "FA"}, 9, 9, Breakdown::sharedPair);
  EXPECT_TRUE(namesBreakdown("Fail to A.m=brk at time 9, rank 1, missed measures 0", single));
  // The mode plays no part in naming: this line is the breakdown's, though wrongExplanation
  // refuses it for its unknown.
  EXPECT_TRUE(namesBreakdown("Fail to A.m=unknown at time 9, rank 1, missed measures 0", single));
  EXPECT_FALSE(namesBreakdown("Fail to FA.fm=worn at time 9, rank 1, missed measures 0", single));
  // A is broken but FA is left out, so the second direction of the comparison fails.
  EXPECT_FALSE(namesBreakdown("Fail to A.m=brk at time 9, rank 1, missed measures 0", shared));
  // The line gives the two failures in the other order than the run does, which must not matter.
  EXPECT_TRUE(namesBreakdown("Fail to FA.fm=worn, Fail to A.m=brk at time 9, rank 2, missed measures 0", shared));
  // The same line passes the full verdict as well, which shows that worn is accepted like brk.
  EXPECT_EQ(wrongExplanation("Fail to FA.fm=worn, Fail to A.m=brk at time 9, rank 2, missed measures 0", shared), "");

  // Unlike Case, a row also lists the instances expected back, which are compared just for the
  // rows whose explanation is allowed.
  struct Other {
    const char* what;
    std::string line;
    BrokenRun run;
    std::vector<std::string> instances;  // forced, for an explanation allowed
    std::string wrong;
  };
  // Each refused row gets past the checks that come before its own. The higher rank names two
  // forcible failures, so it reaches the comparison of rank 2 with the single breakdown's 1; the
  // miss has rank 1 and fails only on its count. In the row of the breakdown beside an unknown,
  // A.m=brk passes and the second target is refused. The line "no fault" yields no target, so it
  // ends at the check for an empty list.
  const std::vector<Other> cases = {
      {"the feeder worn", "Fail to FA.fm=worn at time 9, rank 1, missed measures 0", single, {"FA"}, ""},
      {"another instance broken", "Fail to B.m=brk at time 11, rank 1, missed measures 0", single, {"B"}, ""},
      {"a single beside a pair", "Fail to B.m=brk at time 9, rank 1, missed measures 0", shared, {"B"}, ""},
      {"the feeder's unknown", "Fail to FA.fm=unknown at time 9, rank 1, missed measures 0", single, {},
       "a failure to unknown"},
      {"the breakdown beside an unknown", "Fail to A.m=brk, Fail to FA.fm=unknown at time 9, rank 2, missed measures 0",
       shared, {}, "FA.fm=unknown, a failure to unknown"},
      {"a higher rank", "Fail to B.m=brk, Fail to FA.fm=worn at time 9, rank 2, missed measures 0", single, {},
       "of rank 2"},
      {"a miss", "Fail to FA.fm=worn at time 9, rank 1, missed measures 1", single, {}, "misses 1 measures"},
      {"a failure no simulation forces", "Fail to B.m=s1 at time 9, rank 1, missed measures 0", single, {},
       "which no breakdown forces"},
      {"no failure", "no fault at time 9, rank 0, missed measures 0", single, {}, "without a failure"},
  };
  for (const Other& c : cases) {
    // A fresh list for each row, so nothing carries over from the row before.
    std::vector<std::string> instances;
    const std::string verdict = wrongOtherExplanation(c.line, c.run, &instances);
    if (c.wrong.empty()) {
      EXPECT_EQ(verdict, "") << c.what;
      // Compared in order, as the instances are appended in the order in which the line names its
      // failures.
      EXPECT_EQ(instances, c.instances) << c.what;
    } else {
      // The instances are not looked at here, since a refusal can come after some were already
      // appended.
      EXPECT_NE(verdict.find(c.wrong), std::string::npos) << c.what << ": " << verdict;
    }
  }
}

}  // namespace
