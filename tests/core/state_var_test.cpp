// State variables: defaults, kinds, atom registration and listings.
#include <gtest/gtest.h>

#include "CommandVar.h"
#include "capture.h"

namespace {

// Checks what state and command variables hold after construction, how they answer to changes, and
// what they print. Each test builds its variables directly and reads them back through getters and
// public fields. Printed text is caught by captureStdout and compared whole, so spaces and line
// ends count.
const std::set<std::string> kModes = {"off", "on", "unknown"};

TEST(StateVar, ValidDefaultSetsIdAndCurrentValue) {
  std::string out;
  out = captureStdout([] {
    StateVar v("thermostat.mode", kModes, "off");
    // The default is kept as the full id, name=value, while the current state is the bare value.
    EXPECT_EQ(v.getDefault(), "thermostat.mode=off");
    EXPECT_EQ(v.getCurrentState(), "off");
    EXPECT_EQ(v.getName(), "thermostat.mode");
    EXPECT_EQ(v.getComp(), nullptr);
    EXPECT_EQ(v.guard_count, 0);
    EXPECT_TRUE(v.getType().empty());
  });
  EXPECT_EQ(out, "");
}

TEST(StateVar, DefaultOutsideDomainIsReportedWithoutLineEnd) {
  std::string out = captureStdout([] {
    StateVar v("thermostat.mode", kModes, "broken");
    EXPECT_EQ(v.getDefault(), "");
    EXPECT_EQ(v.getCurrentState(), "broken");
    v.setDefault("on");
    EXPECT_EQ(v.getDefault(), "thermostat.mode=on");
    EXPECT_EQ(v.getCurrentState(), "broken");  // setDefault leaves the current value
    v.setDefault("nope");
    EXPECT_EQ(v.getDefault(), "thermostat.mode=on");
  });
  // One message comes from the constructor and one from setDefault("nope"); the accepted "on"
  // prints nothing. A refused default leaves the earlier one in force, but the constructor still
  // takes the value as the current state.
  EXPECT_EQ(out, "StateVar --> Wrong default valueStateVar --> Wrong default value");
}

TEST(StateVar, AtomLinksAreNumberedInOrder) {
  StateVar v("x", {"a", "b", "c"});
  // The ints only supply three distinct addresses to register; they are not atoms, so nothing may
  // read through these pointers.
  int dummy[3];
  EXPECT_EQ(v.addAtomToLinks(reinterpret_cast<Atom*>(&dummy[0])), 0);
  EXPECT_EQ(v.addAtomToLinks(reinterpret_cast<Atom*>(&dummy[1])), 1);
  EXPECT_EQ(v.addAtomToLinks(reinterpret_cast<Atom*>(&dummy[2])), 2);
  EXPECT_EQ(v.getAtomLinks()->size(), 3u);
}

// Only the last row fails: off was seen on an observed variable whose current value is on. The
// same pair matches when the variable is not observed.
TEST(StateVar, MatchObsOnlyFailsOnAnObservedDifferentValue) {
  struct Case {
    bool observed;
    const char* obs;
    const char* current;
    bool expected;
  } cases[] = {
      {false, "", "on", true},   {false, "off", "on", true}, {true, "", "on", true},
      {true, "on", "on", true},  {true, "off", "on", false},
  };
  for (const Case& c : cases) {
    StateVar v("x", {"on", "off"}, c.current, nullptr, c.observed);
    v.obs = c.obs;
    EXPECT_EQ(v.matchObs(), c.expected) << c.observed << " '" << c.obs << "' " << c.current;
  }
}

TEST(StateVar, Listings) {
  StateVar v("room.mode");
  v.addValue("on");
  v.addValue("off");
  v.addValue("on");
  v.type = "Mode";
  v.setCurrentState("on");
  // The values come out sorted and without repeats, so on, off, on prints as off, on.
  EXPECT_EQ(captureStdout([&] { v.showValues(); }),
            "\t\troom.mode\n\t\tType: Mode\n\t\tValues: \n\t\t{ off  on  }\n\n");
  EXPECT_EQ(captureStdout([&] { v.showCurrentState(); }), "room.mode --->\t\t on\n");
}

// Each constructor must set the type, counter and flags itself, so all four are held to the same
// checks. The component is just an address to compare, never a real object.
TEST(CommandVar, EveryConstructorMakesACommand) {
  int comp;
  Comp* c = reinterpret_cast<Comp*>(&comp);
  CommandVar plain;
  CommandVar three("t.cmd", {"up", "down"}, "up");
  CommandVar four("t.cmd", {"up", "down"}, "up", c);
  CommandVar five("t.cmd", {"up", "down"}, "up", c, true);
  for (CommandVar* v : {&plain, &three, &four, &five}) {
    EXPECT_EQ(v->getType(), "Command");
    EXPECT_EQ(v->guard_count, 0);
    EXPECT_FALSE(v->exo);
    EXPECT_FALSE(v->pi_target);
  }
  EXPECT_EQ(four.getComp(), c);
  EXPECT_TRUE(five.observed);
  EXPECT_EQ(three.getDefault(), "t.cmd=up");
}

}  // namespace
