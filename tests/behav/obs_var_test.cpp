// Runtime observed variables: kind, observation and the match against the
// current value, which ignores the StateVar observation and flag.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "ObsVar.h"

namespace {

// Checks ObsVar from construction to matching. Constructors are run through a table of factories
// and their starting fields compared; then observations are paired with current states to see what
// matchObs answers. An empty observation matches whatever the current state is, otherwise the
// texts must be equal, case included. The last test sets the inherited obs and observed fields and
// reads both classes' answers from one object.
const std::set<std::string> kSwitch = {"off", "on"};

TEST(ObsVar, EveryConstructorGivesKindObservable) {
  struct Case {
    const char* label;
    std::function<ObsVar*()> make;
    std::string observation;
  } cases[] = {
      {"four arguments", [] { return new ObsVar("lamp.state", kSwitch, "off", nullptr); }, ""},
      {"with observation",
       [] { return new ObsVar("lamp.state", kSwitch, "off", nullptr, "on"); }, "on"},
      {"empty", [] { return new ObsVar(); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::unique_ptr<ObsVar> v(c.make());
    EXPECT_EQ(v->getType(), "Observable");
    EXPECT_EQ(v->observation, c.observation);
    EXPECT_FALSE(v->observed);
    EXPECT_EQ(v->obs, "");
    EXPECT_EQ(v->guard_count, 0);
    // Must stop the case here, since the next check dereferences the pointer.
    ASSERT_NE(v->conditions, nullptr);
    EXPECT_TRUE(v->conditions->empty());
  }
}

TEST(ObsVar, MatchObsComparesTheObservationExactly) {
  struct Case {
    const char* observation;
    const char* current;
    bool expected;
  } cases[] = {
      {"", "on", true},       {"", "flickering", true},  // current value outside the domain
      {"on", "on", true},     {"on", "off", false},
      {"on", "On", false},    {"on", "", false},
  };
  for (const Case& c : cases) {
    // The start state is "off" throughout, so the match depends on the state set next.
    ObsVar v("lamp.state", kSwitch, "off", nullptr, c.observation);
    v.setCurrentState(c.current);
    EXPECT_EQ(v.matchObs(), c.expected)
        << "observation '" << c.observation << "', current '" << c.current << "'";
  }
}

// The StateVar observation is separate: setting it changes StateVar's match,
// never ObsVar's.
TEST(ObsVar, MatchObsIgnoresTheStateVarObservation) {
  ObsVar expectsOn("lamp.state", kSwitch, "on", nullptr, "on");
  expectsOn.observed = true;
  expectsOn.obs = "off";
  EXPECT_TRUE(expectsOn.matchObs());
  // The cast selects StateVar's own matchObs. That works because ObsVar hides the method rather
  // than overriding it virtually; with a virtual one this call would return true, as the line
  // above does.
  EXPECT_FALSE(static_cast<StateVar&>(expectsOn).matchObs());

  ObsVar expectsNothing("lamp.state", kSwitch, "on", nullptr);
  expectsNothing.observed = true;
  expectsNothing.obs = "off";
  EXPECT_TRUE(expectsNothing.matchObs());
  EXPECT_FALSE(static_cast<StateVar&>(expectsNothing).matchObs());
}

}  // namespace
