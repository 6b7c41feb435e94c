// Components: guard counting over a component's transitions, the nominal
// cover, and the look-ups of the binding's name pairs.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "therm_room.h"

namespace {

// One transition of a guard-counting case: its guard on T1.mode (a negated
// literal when positive is false) and its probability.
struct Guarded {
  const char* from;
  bool positive;
  double p;
};

struct GuardCase {
  const char* what;
  std::vector<Guarded> transitions;
  int offCount;  // expected counter of T1.mode=off and of T1.mode itself
};

TEST(GuardCounting, CountsLaterEqualGuardsOrOnceForACertainTransition) {
  const GuardCase cases[] = {
      {"three equal guards below 1 count 2, 1, 0", {{"off", true, 0.5}, {"off", true, 0.3}, {"off", true, 0.2}}, 3},
      {"four equal guards count 3, 2, 1, 0",
       {{"off", true, 0.4}, {"off", true, 0.3}, {"off", true, 0.2}, {"off", true, 0.1}}, 6},
      {"a certain transition counts once", {{"off", true, 1.0}}, 1},
      {"a certain transition counts once among equal guards",
       {{"off", true, 1.0}, {"off", true, 0.5}, {"off", true, 0.5}}, 2},
      {"different guards count nothing", {{"off", true, 0.5}, {"on", true, 0.5}}, 0},
      {"guards without a mode literal are skipped", {{"off", false, 0.5}, {"off", false, 0.5}}, 0},
  };
  for (const GuardCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Counters add up over calls, so each case needs its own model to start from zero.
    ThermRoom m;
    for (const Guarded& g : c.transitions)
      m.addTransition(m.therm, {{m.at(std::string("T1.mode=") + g.from), g.positive}},
                      {{m.at("T1.mode=unknown"), true}}, "Nominal", g.p);
    m.therm->getTransitionsGuards();
    EXPECT_EQ(m.at("T1.mode=off")->guard_count, c.offCount);
    int onCount = m.at("T1.mode=on")->guard_count;
    // The variable's counter is the sum of its atoms' counters; the one for on is read back
    // because a case states only the one for off.
    EXPECT_EQ(m.tMode->guard_count, c.offCount + onCount);
  }
}

// Of two equal guards at 0.5 the first counts one later match and the second none, so a call adds
// 1 and two calls give 2.
TEST(GuardCounting, CountersAccumulateOverCalls) {
  ThermRoom m;
  for (double p : {0.5, 0.5})
    m.addTransition(m.therm, {{m.at("T1.mode=on"), true}}, {{m.at("T1.mode=off"), true}}, "Nominal", p);
  m.therm->getTransitionsGuards();
  m.therm->getTransitionsGuards();
  EXPECT_EQ(m.at("T1.mode=on")->guard_count, 2);
  EXPECT_EQ(m.tMode->guard_count, 2);
}

TEST(NominalCover, IsTheMeanOfNominalProbabilitiesAndZeroWithoutOne) {
  ThermRoom m;
  m.addTransition(m.therm, {{m.at("T1.mode=on"), true}}, {{m.at("T1.mode=unknown"), true}}, "Fail", 0.001);
  m.therm->computeNominalCover();
  // With no nominal transition a plain mean would be 0 / 0, which is NaN; the cover must be 0
  // instead.
  EXPECT_EQ(m.therm->nominalCover, 0.0);
  EXPECT_FALSE(std::isnan(m.therm->nominalCover));

  m.addTransition(m.room, {{m.at("R1.mode=closed"), true}}, {{m.at("R1.mode=open"), true}}, "Nominal", 0.99);
  m.addTransition(m.room, {{m.at("R1.mode=open"), true}}, {{m.at("R1.mode=closed"), true}}, "Fail", 0.01);
  m.addTransition(m.room, {{m.at("R1.mode=open"), true}}, {{m.at("R1.mode=open"), true}}, "Nominal", 0.999, true);
  m.room->computeNominalCover();
  // The fault at 0.01 stays out of the mean, while the idle transition counts like another nominal
  // one.
  EXPECT_DOUBLE_EQ(m.room->nominalCover, (0.99 + 0.999) / 2);
}

TEST(NamePairs, FirstMatchingPairWinsAndMissingGivesEmpty) {
  ThermRoom m;
  EXPECT_EQ(m.room->findCorresDef("T1"), "");
  EXPECT_EQ(m.room->findCorresName("t"), "");

  // Names repeat on both sides: T1 is paired with t and then u, and t with T1 and then T2. The
  // first pair must win in either direction, giving t and T1.
  m.room->argPairs = new std::vector<ArgPair>{{"t", "T1"}, {"u", "T1"}, {"cmpin", "C1"}, {"t", "T2"}};
  struct {
    const char* asked;
    const char* def;   // findCorresDef(asked)
    const char* name;  // findCorresName(asked)
  } const rows[] = {
      {"T1", "t", ""},
      {"C1", "cmpin", ""},
      {"t", "", "T1"},
      {"u", "", "T1"},
      {"cmpin", "", "C1"},
      {"X9", "", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.asked);
    EXPECT_EQ(m.room->findCorresDef(r.asked), r.def);
    EXPECT_EQ(m.room->findCorresName(r.asked), r.name);
  }
}

}  // namespace
