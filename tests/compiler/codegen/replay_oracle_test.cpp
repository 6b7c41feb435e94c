// The exact oracle's verdict (replay_oracle.h) on the explanations a
// detection kept, against the single failures that hold every measure of
// the kept steps: the sets it must refuse beside the one it takes, so that
// the campaign cannot pass a missing, extra, misplaced or doubled
// explanation; and where a simulation's measured rows leave the data.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "replay_oracle.h"

namespace {

// Only the first case carries this prefix, as a run prints it. The other cases pass the bare
// explanation, so wrongKeptSet has to read both forms.
const std::string KEPT = "[placeFailures] --> explanation kept: ";

// The kept sets are written out as text and handed straight to wrongKeptSet, so this test builds
// and runs no model.
TEST(ReplayOracle, TakesExactlyTheHoldingFailuresEachOnceAtItsLatestStep) {
  // A holding pairs an instance and its mode with the latest step at which that failure fits: A
  // into brk at step 11, FA into worn at step 10. These are steps, whereas the kept lines give
  // times.
  const std::vector<Holding> holding = {{{"A", "brk"}, 11}, {{"FA", "worn"}, 10}};
  // A line's time is turned into a step by timeStep: at 0.5, time 5.5 is step 11 and matches A's
  // holding. In the first case the Nominal move listed after the Fail leaves the rank at 1 and is
  // accepted. AP1 shares its first letter, mode and time with A's failure, so matching on a bare
  // prefix would wrongly accept it.
  const struct {
    const char* what;
    std::vector<std::string> kept;
    std::vector<Holding> holding;
    double timeStep;
    std::string wrong;  // a part of the verdict; empty for a set taken
  } cases[] = {
      {"both, in any order",
       {KEPT + "Fail to FA.fm=worn at time 10, rank 1, missed measures 0",
        KEPT + "Fail to A.m=brk, Nominal to A.m=brk at time 11, rank 1, missed measures 0"},
       holding, 1, ""},
      {"at half time steps", {"Fail to A.m=brk at time 5.5, rank 1, missed measures 0"}, {{{"A", "brk"}, 11}}, 0.5,
       ""},
      {"one of them", {"Fail to A.m=brk at time 11, rank 1, missed measures 0"}, holding, 1, "not kept: FA=worn"},
      {"at an earlier step that holds",
       {"Fail to A.m=brk at time 9, rank 1, missed measures 0", "Fail to FA.fm=worn at time 10, rank 1, missed measures 0"},
       holding, 1, "kept at step 9 a failure whose latest step that holds is 11"},
      {"twice",
       {"Fail to A.m=brk at time 11, rank 1, missed measures 0", "Fail to A.m=brk at time 11, rank 1, missed measures 0",
        "Fail to FA.fm=worn at time 10, rank 1, missed measures 0"},
       holding, 1, "kept twice"},
      {"beside a failure into unknown",
       {"Fail to A.m=brk at time 11, rank 1, missed measures 0", "Fail to FA.fm=worn at time 10, rank 1, missed measures 0",
        "Fail to B.m=unknown at time 11, rank 1, missed measures 0"},
       holding, 1, "into unknown"},
      {"beside a failure that holds nowhere",
       {"Fail to A.m=brk at time 11, rank 1, missed measures 0", "Fail to FA.fm=worn at time 10, rank 1, missed measures 0",
        "Fail to AP1.m=brk at time 11, rank 1, missed measures 0"},
       holding, 1, "does not hold every measure"},
      {"a pair in place of one", {"Fail to A.m=brk, Fail to FA.fm=worn at time 10, rank 2, missed measures 0"},
       {{{"A", "brk"}, 10}}, 1, "of rank 2"},
      {"with a miss", {"Fail to A.m=brk at time 11, rank 1, missed measures 1"}, {{{"A", "brk"}, 11}}, 1,
       "missed measures"},
      {"into another mode of the instance", {"Fail to FA.fm=unknown at time 10, rank 1, missed measures 0"},
       {{{"FA", "worn"}, 10}}, 1, "into unknown"},
  };
  for (const auto& c : cases) {
    const std::string verdict = wrongKeptSet(c.kept, c.holding, c.timeStep);
    // The empty case needs its own branch: find("") succeeds at position 0 in whatever text it
    // searches, so a set wrongly refused would otherwise pass.
    if (c.wrong.empty())
      EXPECT_EQ(verdict, "") << c.what;
    else
      EXPECT_NE(verdict.find(c.wrong), std::string::npos) << c.what << ": " << verdict;
  }
  // The text keeps the order of the list and names steps, not times.
  EXPECT_EQ(holdingText(holding), "A=brk at step 11, FA=worn at step 10");
  // An empty list still gives a word, so a report that quotes it does not end in a blank.
  EXPECT_EQ(holdingText({}), "none");
}

// Rows of two displays (low and high bounds), the second one measured.
TEST(ReplayOracle, MeasuresLeaveTheDataWhereTheRunSeesThemDeviate) {
  // The row index is the step. Columns 2 and 3 are the measured display, its low and high bounds
  // equal here because data are single values.
  const Rows data = {{1, 1, 5, 5}, {1, 1, 6, 6}, {1, 1, 7, 7}, {1, 1, 8, 8}};
  // Both from and to are included, and leaves is the first row that deviates, or -1. At row 2, 7.1
  // against 7 still holds but 7.2 does not. The range 5.5 to 6.5 contains 6 and holds, while 6.1
  // to 6.5 misses it and leaves at row 1. With only two rows given, the absent row 2 counts as the
  // departure.
  const struct {
    const char* what;
    Rows rows;
    std::vector<bool> ranged;
    int from, to;
    int leaves;
  } cases[] = {
      {"the same rows", data, {false, false}, 0, 3, -1},
      {"an unmeasured display off", {{9, 9, 5, 5}, {9, 9, 6, 6}, {9, 9, 7, 7}, {9, 9, 8, 8}}, {false, false}, 0, 3, -1},
      {"the measure off at row 2", {{1, 1, 5, 5}, {1, 1, 6, 6}, {1, 1, 7.2, 7.2}, {1, 1, 8, 8}}, {false, false}, 0, 3, 2},
      {"off within the run's precision", {{1, 1, 5, 5}, {1, 1, 6, 6}, {1, 1, 7.1, 7.1}, {1, 1, 8, 8}}, {false, false}, 0, 3,
       -1},
      {"a range that holds the measure", {{1, 1, 5, 5}, {1, 1, 5.5, 6.5}, {1, 1, 7, 7}, {1, 1, 8, 8}}, {false, false}, 0, 3,
       -1},
      {"a range beside the measure", {{1, 1, 5, 5}, {1, 1, 6.1, 6.5}, {1, 1, 7, 7}, {1, 1, 8, 8}}, {false, false}, 0, 3, 1},
      {"off before the rows compared", {{1, 1, 4, 4}, {1, 1, 6, 6}, {1, 1, 7, 7}, {1, 1, 8, 8}}, {false, false}, 1, 3, -1},
      {"off after them", {{1, 1, 5, 5}, {1, 1, 6, 6}, {1, 1, 7, 7}, {1, 1, 9, 9}}, {false, false}, 0, 2, -1},
      {"off within the display's digits", {{1, 1, 5.00001, 5}, {1, 1, 6, 6}, {1, 1, 7, 7}, {1, 1, 8, 8}}, {false, false},
       0, 3, -1},
      {"a ranged measure left out", {{1, 1, 5, 9}, {1, 1, 6, 6}, {1, 1, 7, 7}, {1, 1, 8, 8}}, {false, true}, 0, 3, -1},
      {"rows that end early", {{1, 1, 5, 5}, {1, 1, 6, 6}}, {false, false}, 0, 3, 2},
  };
  // The list {1} selects displays by index, not columns, which is why the 9s in display 0 go
  // unnoticed.
  for (const auto& c : cases) EXPECT_EQ(measuresLeaveFrom(c.rows, data, {1}, c.ranged, c.from, c.to), c.leaves) << c.what;
}

}  // namespace
