// Runtime dependent variables: what every constructor sets, the default
// check they inherit, and the conditions map they own.
#include <cstring>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "Atom.h"
#include "DependentVar.h"
#include "capture.h"

namespace {

const std::set<std::string> kLevels = {"high", "low", "normal"};

TEST(DependentVar, EveryConstructorGivesKindZeroGuardsAndAnEmptyMap) {
  Comp* comp = reinterpret_cast<Comp*>(0x10);
  struct Case {
    const char* label;
    std::function<DependentVar*()> make;
    std::string name, current, def;
    Comp* comp;
    bool observed;
  } cases[] = {
      {"four arguments", [&] { return new DependentVar("tank.level", kLevels, "low", comp); },
       "tank.level", "low", "tank.level=low", comp, false},
      {"observed", [&] { return new DependentVar("tank.level", kLevels, "high", comp, true); },
       "tank.level", "high", "tank.level=high", comp, true},
      {"not observed",
       [&] { return new DependentVar("tank.level", kLevels, "high", comp, false); },
       "tank.level", "high", "tank.level=high", comp, false},
      {"empty", [] { return new DependentVar(); }, "", "", "", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::unique_ptr<DependentVar> v(c.make());
    EXPECT_EQ(v->getType(), "Dependent");
    EXPECT_EQ(v->guard_count, 0);
    ASSERT_NE(v->conditions, nullptr);
    EXPECT_TRUE(v->conditions->empty());
    EXPECT_EQ(v->getName(), c.name);
    EXPECT_EQ(v->getCurrentState(), c.current);
    EXPECT_EQ(v->getDefault(), c.def);
    EXPECT_EQ(v->getComp(), c.comp);
    EXPECT_EQ(v->observed, c.observed);
    EXPECT_EQ(v->obs, "");
  }
}

TEST(DependentVar, DefaultOutsideTheDomainIsReportedAndTheVariableMade) {
  std::string out = captureStdout([] {
    DependentVar v("tank.level", kLevels, "overflow", nullptr);
    EXPECT_EQ(v.getDefault(), "");
    EXPECT_EQ(v.getCurrentState(), "overflow");
    EXPECT_EQ(v.getType(), "Dependent");
    ASSERT_NE(v.conditions, nullptr);
  });
  EXPECT_EQ(out, "StateVar --> Wrong default value");
}

// Generated code fills the map as it fills a mode variable's: keys are the
// atoms' own ids. One atom may carry several conditions; every entry stays.
TEST(DependentVar, ConditionsKeepEveryEntryAndDieWithTheVariable) {
  auto* v = new DependentVar("tank.level", kLevels, "low", nullptr);
  auto* low = new Atom(v, "low", "tank.level=low");
  auto* high = new Atom(v, "high", "tank.level=high");
  v->conditions->insert(std::pair<const char*, int>(low->getId(), 3));
  v->conditions->insert(std::pair<const char*, int>(high->getId(), 4));
  v->conditions->insert(std::pair<const char*, int>(low->getId(), 7));

  std::string probe = "tank.level=low";  // same characters, another buffer
  std::multiset<int> found;
  for (const auto& entry : *v->conditions)
    if (std::strcmp(entry.first, probe.c_str()) == 0) found.insert(entry.second);
  EXPECT_EQ(found, (std::multiset<int>{3, 7}));

  delete low;
  delete high;
  delete v;  // frees its map; the keys are the atoms' ids and are not touched
}

}  // namespace
