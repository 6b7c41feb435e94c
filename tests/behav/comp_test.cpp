// Components: construction, variables and atoms, the nominal cover and the
// guard counts, on the example model and on small hand-made components.
#include <memory>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "Comprt.h"
#include "capture.h"
#include "therm_fixture.h"

namespace {

using therm_fixture::ThermModel;

// A name is enough to get every container allocated but empty, while the command variables and the
// external clauses stay null until something sets them.
TEST(Comp, NamedComponentStartsEmpty) {
  Comp c("thermostat");
  EXPECT_STREQ(c.getName(), "thermostat");
  EXPECT_EQ(c.type, "");
  EXPECT_EQ(c.var_name, "");
  EXPECT_TRUE(c.getStateVariables()->empty());
  EXPECT_TRUE(c.getConstraints()->empty());
  EXPECT_TRUE(c.getCompTransitions()->empty());
  EXPECT_TRUE(c.atoms->empty());
  EXPECT_TRUE(c.influences->empty());
  EXPECT_TRUE(c.variables->empty());
  EXPECT_TRUE(c.imported_comps->empty());
  EXPECT_EQ(c.cmd_in, nullptr);
  EXPECT_EQ(c.cmd_out, nullptr);
  EXPECT_EQ(c.external_clauses, nullptr);
  EXPECT_EQ(c.nominal_cover, 0.0);

  Comp bare;  // every container absent; destroying it must not touch them
  EXPECT_EQ(bare.state_variables, nullptr);
  EXPECT_EQ(bare.atoms, nullptr);
}

// Each kind of variable is released as its own class (the sanitizers check
// the sizes), constraint formulas with the component.
TEST(Comp, OwnsItsVariablesAndFormulas) {
  // Made on the heap so that the delete at the end of the test runs the whole release while the
  // test is still active.
  auto* c = new Comp("c");
  auto* m = new ModeVar("c.m", {"a", "b"}, "a", nullptr);
  c->addStateVar(m);
  c->addStateVar(new CondVar("c.k", {"x"}, "x", nullptr));
  c->addStateVar(new CommandVar("c.cmd", {"go"}, "go", nullptr));
  c->addStateVar(new DependentVar("c.dep", {"d"}, "d", nullptr));
  c->addStateVar(new ObsVar("c.obs", {"o"}, "o", nullptr, "o"));
  c->addStateVar(new StateVar("c.plain", {"p"}, "p", nullptr));
  c->addFormulaToCS(new Formula(new StateFormula(), new StateFormula(), nullptr));
  // The variable was built with a null component, so this link can only come from addStateVar.
  EXPECT_EQ(m->getComp(), c);
  // Lookup by name hands back the stored pointer itself, here the third variable added; an unknown
  // name gives null rather than an error.
  EXPECT_EQ(c->getStateVariable("c.cmd"), (*c->state_variables)[2]);
  EXPECT_EQ(c->getStateVariable("c.none"), nullptr);
  delete c;
}

// The caller owns the returned vector, hence the unique_ptr, but not the atoms in it, which belong
// to the model.
TEST(Comp, AllAtomsFollowVariablesThenAtomOrder) {
  ThermModel model;
  std::unique_ptr<std::vector<Atom*>> all(model.R1->getAllAtoms());
  std::vector<std::string> ids;
  for (Atom* a : *all) ids.push_back(a->getId());
  EXPECT_EQ(ids, (std::vector<std::string>{"room.cmdin=none", "room.cmdin=open",
                                            "room.cmdin=close", "room.c1=c12", "room.c1=c11",
                                            "room.c1=c10", "room.mode=closed", "room.mode=open",
                                            "room.mode=unknown"}));
  // A second call must give the same pointers in the same order: atoms are handed out, not copied.
  // The three links of room_c1 checked below show that collecting twice adds nothing to the
  // variable's own list.
  std::unique_ptr<std::vector<Atom*>> again(model.R1->getAllAtoms());
  EXPECT_EQ(*all, *again);
  EXPECT_EQ(model.R1->room_c1->atom_links->size(), 3u);
}

TEST(Comp, NominalCoverOfTheExample) {
  ThermModel model;
  model.T1->computeNominalCover();
  model.R1->computeNominalCover();
  std::ostringstream thermostat;
  thermostat << model.T1->nominal_cover;
  EXPECT_EQ(thermostat.str(), "0.996857");
  EXPECT_DOUBLE_EQ(model.T1->nominal_cover, (3 * 1.0 + 2 * 0.999 + 2 * 0.99) / 7);
  EXPECT_DOUBLE_EQ(model.R1->nominal_cover, 0.992);
}

// A small component of one mode variable whose transitions are given as
// (source, type, probability); guards are the source literal alone.
class OneModeComp : public ::testing::Test {
 protected:
  OneModeComp() : comp("c") {
    mode = new ModeVar("c.mode", {"a", "b"}, "a", &comp);
    comp.addStateVar(mode);
    a = new Atom(mode, "a", "c.mode=a");
    b = new Atom(mode, "b", "c.mode=b");
  }
  // This body runs before the member comp is destroyed, so the formulas held by comp point at
  // deleted atoms by then, and its destructor must not follow them. The mode variable is not
  // deleted here because comp owns it.
  ~OneModeComp() override {
    delete a;
    delete b;
  }
  // Every transition made here leads to b, so the tests vary only guard, type and probability. The
  // transition is handed to comp; the returned pointer is just for looking at it.
  Transition* add(StateFormula* guard, const char* type, double proba) {
    auto* t = new Transition(guard, new StateFormula(b), type, proba, 0.0, false);
    comp.addTransitionToC(t);
    return t;
  }
  Comp comp;
  ModeVar* mode;
  Atom* a;
  Atom* b;
};

TEST_F(OneModeComp, NominalCoverTakesTheMeanOfNominalTransitionsOnly) {
  struct Case {
    std::vector<std::pair<const char*, double>> transitions;
    double cover;
  };
  // In the second case the Fail transition counts neither in the sum nor in the divisor: (0.5 +
  // 0.7) / 2 = 0.6, not 1.21 / 3.
  const Case cases[] = {
      {{{"Nominal", 0.99}, {"Nominal", 0.99}, {"Nominal", 1.0}}, (0.99 + 0.99 + 1.0) / 3},
      {{{"Nominal", 0.5}, {"Fail", 0.01}, {"Nominal", 0.7}}, 0.6},
      {{{"Fail", 0.01}}, 0.0},  // no "Nominal" transition: no division by zero
      {{}, 0.0},
  };
  for (const Case& c : cases) {
    // A fresh component for each case keeps transitions of earlier cases out of the mean.
    Comp k("k");
    for (const auto& t : c.transitions)
      k.addTransitionToC(new Transition(new StateFormula(a), new StateFormula(b), t.first, t.second));
    k.computeNominalCover();
    EXPECT_DOUBLE_EQ(k.nominal_cover, c.cover);
  }
}

TEST_F(OneModeComp, GuardCountRule) {
  // 1.0 counts once; 0.99 counts once per later transition including its guard.
  add(new StateFormula(a), "Nominal", 1.0);
  add(new StateFormula(a), "Nominal", 0.99);
  add(new StateFormula(a), "Nominal", 0.99);
  // The first transition adds 1 for its probability of 1.0, the second adds 1 because the third
  // has the same guard, and the third adds 0 with nothing after it: 2 in all, on the atom and on
  // its variable.
  comp.getTransitionsGuards();
  EXPECT_EQ(a->guard_count, 2);
  EXPECT_EQ(mode->guard_count, 2);
}

TEST_F(OneModeComp, GuardCountIsOneWayInclusion) {
  StateFormula* both = new StateFormula(a);
  both->addAtom(b, false);
  add(new StateFormula(a), "Nominal", 0.5);  // subset of the later guard: counted
  add(both, "Nominal", 0.5);                 // superset of nothing later: not counted
  // The first guard, a alone, is contained in the second, which also holds b, so a gets 1.
  // Requiring equal guards, or testing containment the other way round, would give 0.
  comp.getTransitionsGuards();
  EXPECT_EQ(a->guard_count, 1);
  EXPECT_EQ(mode->guard_count, 1);
}

// A guard without a positive "Mode" literal gives no source atom and no
// mode variable: counting skips the transition instead of crashing.
TEST_F(OneModeComp, GuardWithoutPositiveModeLiteralIsSkipped) {
  // The probability of 1.0 matters: such a transition counts whatever follows it, so only the skip
  // keeps the totals at zero.
  Transition* negated = add(new StateFormula(a, false), "Nominal", 1.0);
  Transition* empty = add(new StateFormula(), "Nominal", 0.5);
  // This guard has a source atom, but it comes last and is below 1.0, so it adds nothing either
  // and every count stays 0.
  add(new StateFormula(a), "Nominal", 0.5);
  EXPECT_EQ(negated->modeVar, nullptr);
  EXPECT_EQ(negated->from, nullptr);
  EXPECT_EQ(empty->from, nullptr);
  comp.getTransitionsGuards();
  EXPECT_EQ(mode->guard_count, 0);
  EXPECT_EQ(a->guard_count, 0);
  EXPECT_EQ(b->guard_count, 0);
  // The target formula still names b, yet both ends print as a question mark, as the transition
  // has no mode variable.
  EXPECT_EQ(captureStdout([&] { negated->showMove(); }), "? --------> ?\n");
}

TEST(Comp, GuardCountsOfTheExampleAndTheirDoubling) {
  ThermModel model;
  therm_fixture::therm* t = model.T1;
  therm_fixture::room* r = model.R1;
  // Holds the address of a counter, not its value, so one table can be checked after the first
  // round and again after the second.
  struct Count {
    const int* counter;
    int once;
  };
  // A variable's count is the sum over its atoms: 4 + 4 + 1 + 1 + 1 = 11 for the thermostat and 1
  // + 1 + 1 = 3 for the room. Variables that are no mode stay at 0.
  const Count counts[] = {
      {&t->therm_mode->guard_count, 11},      {&t->therm_mode_on->guard_count, 4},
      {&t->therm_mode_off->guard_count, 4},   {&t->therm_mode_stuck_on->guard_count, 1},
      {&t->therm_mode_stuck_off->guard_count, 1}, {&t->therm_mode_unknown->guard_count, 1},
      {&r->room_mode->guard_count, 3},        {&r->room_mode_closed->guard_count, 1},
      {&r->room_mode_open->guard_count, 1},   {&r->room_mode_unknown->guard_count, 1},
      {&r->room_c1->guard_count, 0},          {&r->room_cmdin->guard_count, 0},
      {&r->room_c1_c10->guard_count, 0},      {&r->room_cmdin_open->guard_count, 0},
  };
  t->getTransitionsGuards();
  r->getTransitionsGuards();
  for (const Count& c : counts) EXPECT_EQ(*c.counter, c.once) << &c - counts;
  // Counting adds to the existing totals and does not reset them, so a second call turns 11 into
  // 22. Code that needs the plain counts must call it once per component.
  t->getTransitionsGuards();
  r->getTransitionsGuards();
  for (const Count& c : counts) EXPECT_EQ(*c.counter, 2 * c.once) << &c - counts;
}

}  // namespace
