// The times the run gave its commands at, as the diagnosis search checks a
// commanded transition's guard against them: noted in any order and more
// than once, found within the tolerance of a step's time, forgotten as a
// run starts.
#include <string>

#include "scheduler_support.h"
#include "tirva_misb.h"

namespace {

class CommandsGiven : public ::testing::Test {
 protected:
  void SetUp() override { tirva_forgetCommands(); }
  void TearDown() override { tirva_forgetCommands(); }

  therm_fixture::ThermModel m;
};

TEST_F(CommandsGiven, AGuardHoldsOnlyAtATimeItsCommandWasGiven) {
  auto* R = m.R1;
  // The guard of room_t14 names room.cmdin=close, true in the State.
  State guard;
  TrajEl close(R->room_cmdin_close, nullptr, nullptr, "true");
  guard.addElt(&close, false);
  // Out of order, one time twice (a replay gives the run's commands
  // again), another command between.
  for (double t : {30.0, 10.0, 30.0, 20.0}) tirva_noteCommandGiven(R->room_cmdin_close, t);
  tirva_noteCommandGiven(R->room_cmdin_open, 25.0);
  const struct {
    double time;
    bool holds;
  } cases[] = {
      {10.0, true}, {20.0, true}, {30.0, true}, {30.0 + 1e-12, true}, {30.0 - 1e-12, true},
      {5.0, false}, {15.0, false}, {25.0, false}, {30.001, false},    {40.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.time));
    EXPECT_EQ(tirva_commandGuardGiven(R->room_t14, &guard, c.time, c.time), c.holds);
  }
  // A command acts on the transition out of the step it was given in only.
  EXPECT_FALSE(tirva_commandGuardGiven(R->room_t14, &guard, 10.0, 11.0));
  tirva_forgetCommands();
  EXPECT_FALSE(tirva_commandGuardGiven(R->room_t14, &guard, 10.0, 10.0));
  guard.clear();
}

}  // namespace
