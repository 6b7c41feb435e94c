// Atoms: registration, labels, evaluation against the current value and the
// verbose listing.
#include <gtest/gtest.h>

#include "Atom.h"
#include "capture.h"

namespace {

class ThreeValued : public ::testing::Test {
 protected:
  // The variable's third argument is the value it starts with, so "off" holds before a test
  // changes anything.
  ThreeValued()
      : var("thermostat.mode", {"off", "on", "unknown"}, "off"),
        off(&var, "off", "thermostat.mode=off"),
        on(&var, "on", "thermostat.mode=on"),
        unknown(&var, "unknown", "thermostat.mode=unknown") {}
  StateVar var;
  // Members are built in declaration order, whatever the initializer list says. The variable must
  // come before the atoms that take its address, and the order off, on, unknown gives them the
  // indices 0, 1 and 2.
  Atom off, on, unknown;
};

TEST_F(ThreeValued, AtomsAreIndexedInCreationOrder) {
  EXPECT_EQ(off.index, 0);
  EXPECT_EQ(on.index, 1);
  EXPECT_EQ(unknown.index, 2);
  EXPECT_EQ(*var.getAtomLinks(), (std::vector<Atom*>{&off, &on, &unknown}));
  // This label is separate from the variable's value of the same name: an atom starts with the
  // label "unknown" even when its value is the current one, as for off.
  EXPECT_EQ(on.label, "unknown");
  EXPECT_EQ(on.support, nullptr);
  EXPECT_FALSE(on.cond);
}

TEST_F(ThreeValued, SetMakesItTrueAndSiblingsFalse) {
  on.set();
  EXPECT_EQ(var.getCurrentState(), "on");
  EXPECT_EQ(on.getLabel(), "true");
  EXPECT_EQ(off.getLabel(), "false");
  EXPECT_EQ(unknown.getLabel(), "false");
}

// Ruling out one of three values does not settle which of the others holds, so "false" stays with
// its own atom even when propagation is asked for. Only "true" with the flag set labels the
// siblings, all as "false".
TEST_F(ThreeValued, SetLabelPropagatesOnlyTrue) {
  on.setLabel("true", false);
  EXPECT_EQ(off.getLabel(), "unknown");
  on.setLabel("false", true);
  EXPECT_EQ(off.getLabel(), "unknown");
  EXPECT_EQ(on.getLabel(), "false");
  on.setLabel("true", true);
  EXPECT_EQ(off.getLabel(), "false");
  EXPECT_EQ(unknown.getLabel(), "false");
  EXPECT_EQ(var.getCurrentState(), "off");  // labels never touch the value
}

TEST_F(ThreeValued, EvalFollowsTheCurrentValueNotTheLabel) {
  on.set();
  EXPECT_TRUE(on.evalAtom());
  // Writing the variable directly bypasses the atoms, so on keeps its "true" label while its
  // evaluation turns false.
  var.setCurrentState("off");
  EXPECT_FALSE(on.evalAtom());
  EXPECT_EQ(on.getLabel(), "true");
  EXPECT_TRUE(off.evalAtom());
}

// The lookup goes by the atom's full id, and an atom of another variable is not found even though
// it exists.
TEST_F(ThreeValued, AtomLinkSearchesTheOwnVariableOnly) {
  StateVar other("room.mode", {"closed"}, "closed");
  Atom closed(&other, "closed", "room.mode=closed");
  EXPECT_EQ(off.getAtomLink("thermostat.mode=unknown"), &unknown);
  EXPECT_EQ(off.getAtomLink("room.mode=closed"), nullptr);
}

TEST_F(ThreeValued, VerboseListingShowsTruthLabelAndNumber) {
  on.propagation_number = 3;
  // Only the value changes here, so the listing shows [1] from the evaluation beside a label that
  // is still "unknown".
  var.setCurrentState("on");
  EXPECT_EQ(captureStdout([&] { on.showAtom(true); }),
            "--- Atom n\xB0# ---\nthermostat.mode=on --> [1]\nlabel : unknown\n"
            "propagation number : 3\n");
  EXPECT_EQ(captureStdout([&] { off.showAtom(true); }),
            "--- Atom n\xB0# ---\nthermostat.mode=off --> [0]\nlabel : unknown\n"
            "propagation number : 0\n");
  EXPECT_EQ(captureStdout([&] { off.showAtom(false); }), "thermostat.mode=off");
}

TEST(Atom, ValueOutsideTheDomainLeavesAnAtomWithoutVariable) {
  StateVar var("x", {"a"}, "a");
  Atom* bad = nullptr;
  // The constructor reports the bad value by printing, not by throwing, so the caller still gets
  // an object and has to delete it.
  std::string out = captureStdout([&] { bad = new Atom(&var, "z", "x=z"); });
  EXPECT_EQ(out, "Atom --> Cannot create the atom : value not in the variable domain\n");
  EXPECT_EQ(bad->getStateVar(), nullptr);
  EXPECT_EQ(bad->index, -1);
  EXPECT_TRUE(var.getAtomLinks()->empty());
  EXPECT_STREQ(bad->getId(), "x=z");
  // Nothing that reaches for the variable may crash.
  EXPECT_EQ(bad->getVarType(), "");
  EXPECT_EQ(bad->getVarComp(), nullptr);
  EXPECT_FALSE(bad->evalAtom());
  EXPECT_EQ(bad->getAtomLink("x=a"), nullptr);
  bad->set();
  // With no variable there are no siblings to reach, yet the atom still takes its own label.
  bad->setLabel("true", true);
  EXPECT_EQ(bad->getLabel(), "true");
  EXPECT_EQ(var.getCurrentState(), "a");
  delete bad;
}

TEST(Atom, EqstrComparesContent) {
  char a[] = "room.mode=open";
  // A second buffer with the same text has another address, so comparing pointers instead of
  // characters would fail here.
  std::string b = "room.mode=open";
  EXPECT_TRUE(eqstr()(a, b.c_str()));
  EXPECT_FALSE(eqstr()(a, "room.mode=closed"));
}

}  // namespace
