// Transitions: how building one links it into the atoms of its guard and
// target, finds its mode variable, source and target, and marks fault and
// idle atoms; a guard without a positive mode literal leaves everything null.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "therm_room.h"

namespace {

int count(const std::vector<Transition*>* refs, const Transition* t) {
  return static_cast<int>(std::count(refs->begin(), refs->end(), t));
}

TEST(TransitionLinks, NegatedAndPositiveGuardLiteralsReferenceTheirAtoms) {
  // m in {a, b, c}, pre = (m != a and m = b).
  ThermRoom m;
  Comp* c = m.therm;
  auto* mv = new ModeVar();
  addVariable(c, mv, "m", {"a", "b", "c"}, m.atoms);
  Transition* t = m.addTransition(c, {{m.at("T1.m=a"), false}, {m.at("T1.m=b"), true}},
                                  {{m.at("T1.m=c"), true}}, "Nominal", 0.5);
  struct {
    const char* id;
    int preRefs;
    int postRefs;
  } const rows[] = {{"T1.m=a", 0, 0}, {"T1.m=b", 2, 0}, {"T1.m=c", 1, 1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    EXPECT_EQ(count(m.at(r.id)->getRefTransPre(), t), r.preRefs);
    EXPECT_EQ(count(m.at(r.id)->getRefTransPost(), t), r.postRefs);
  }
  EXPECT_EQ(t->modeVar, mv);
  EXPECT_EQ(t->source, m.at("T1.m=b"));
  EXPECT_EQ(t->target, m.at("T1.m=c"));
}

TEST(TransitionLinks, FirstPositiveModeLiteralDecides) {
  ThermRoom m;
  // A condition literal first in no way makes R1.c1 the mode variable.
  Transition* t = m.addTransition(m.therm, {{m.at("R1.c1=c12"), true}, {m.at("T1.mode=on"), true}},
                                  {{m.at("T1.mode=stuck_on"), true}}, "Fail", 0.01);
  EXPECT_EQ(t->modeVar, m.tMode);
  EXPECT_EQ(t->source, m.at("T1.mode=on"));
  EXPECT_EQ(t->target, m.at("T1.mode=stuck_on"));
  EXPECT_EQ(count(m.at("R1.c1=c12")->getRefTransPre(), t), 1);
}

TEST(TransitionLinks, GuardWithOnlyNegatedLiteralsHasNoModeVariable) {
  ThermRoom m;
  // The post also names an atom without variable (its value is outside the
  // domain): with no mode variable it must not become the target.
  Atom outside(nullptr, "broken", "T1.mode=broken");
  Transition* t = m.addTransition(m.therm, {{m.at("T1.mode=off"), false}},
                                  {{m.at("T1.mode=on"), true}, {&outside, true}}, "Nominal", 0.5);
  EXPECT_EQ(t->modeVar, nullptr);
  EXPECT_EQ(t->source, nullptr);
  EXPECT_EQ(t->target, nullptr);
  EXPECT_EQ(count(m.at("T1.mode=on")->getRefTransPre(), t), 1);
  EXPECT_EQ(count(m.at("T1.mode=off")->getRefTransPre(), t), 0);
  // Guard counting skips it instead of following a null mode variable.
  m.therm->getTransitionsGuards();
  EXPECT_EQ(m.tMode->guard_count, 0);
  EXPECT_EQ(t->guardProba, 0.0);
}

TEST(TransitionLinks, FaultMarksStayAndNominalTransitionsNeverSetThem) {
  ThermRoom m;
  m.addTransition(m.therm, {{m.at("T1.mode=on"), true}}, {{m.at("T1.mode=unknown"), true}}, "Fail", 0.001);
  m.addTransition(m.therm, {{m.at("T1.mode=unknown"), true}}, {{m.at("T1.mode=unknown"), true}},
                  "Nominal", 1.0, true);
  m.addTransition(m.therm, {{m.at("T1.mode=on"), true}}, {{m.at("T1.mode=off"), true}}, "Nominal", 0.99);
  EXPECT_TRUE(m.at("T1.mode=unknown")->fault);
  EXPECT_FALSE(m.at("T1.mode=off")->fault);
  EXPECT_FALSE(m.at("T1.mode=on")->fault);
}

TEST(TransitionLinks, IdleTransitionIsRecordedOnEveryPostAtomAndTheLastWins) {
  ThermRoom m;
  Transition* first = m.addTransition(m.room, {{m.at("R1.mode=open"), true}},
                                      {{m.at("R1.mode=open"), true}, {m.at("R1.c1=c10"), true}},
                                      "Nominal", 1.0, true);
  EXPECT_EQ(m.at("R1.mode=open")->idle_trans, first);
  EXPECT_EQ(m.at("R1.c1=c10")->idle_trans, first);
  m.addTransition(m.room, {{m.at("R1.mode=closed"), true}}, {{m.at("R1.mode=open"), true}},
                  "Nominal", 0.5);
  EXPECT_EQ(m.at("R1.mode=open")->idle_trans, first) << "a transition that is not idle changes nothing";
  Transition* second = m.addTransition(m.room, {{m.at("R1.mode=unknown"), true}},
                                       {{m.at("R1.mode=open"), true}}, "Nominal", 1.0, true);
  EXPECT_EQ(m.at("R1.mode=open")->idle_trans, second);
}

TEST(TransitionLinks, TargetIsTheLastModeAtomInThePostFormulasOrder) {
  ThermRoom m;
  Transition* t = m.addTransition(m.room, {{m.at("R1.mode=closed"), true}},
                                  {{m.at("R1.mode=open"), true}, {m.at("R1.mode=unknown"), true}},
                                  "Nominal", 0.5);
  // Literals of one sign iterate newest first: unknown, then open.
  std::vector<Atom*>* order = t->post->getAllAtoms();
  ASSERT_EQ(order->size(), 2u);
  EXPECT_EQ((*order)[0], m.at("R1.mode=unknown"));
  delete order;
  EXPECT_EQ(t->target, m.at("R1.mode=open"));
}

}  // namespace
