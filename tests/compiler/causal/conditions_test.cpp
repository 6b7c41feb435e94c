// Conditions tied to components and atoms: names made of the instance's
// variable name and the number, the conditions and names of rule blocks,
// and conditions that print the id of their discrete atom.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Atom.h"
#include "Comp.h"
#include "StateVar.h"
#include "continuous_fixture.h"

namespace {

// Each test starts from an empty dictionary, an empty conditions list and a condition counter at
// zero, so the expected numbers and names can be written out in full. The instance's variable
// name, T1, starts each condition name.
class Conditions : public testing::Test {
 protected:
  void SetUp() override {
    objInit();
    dictionary = nullptr;
    numCond = 0;
    conditions->clear();
    comp.var_name = "T1";
  }

  static s_influence* influence(s_cond* cd) {
    s_influence* i = vk_new<s_influence>();
    i->cd = cd;
    return i;
  }

  // Takes the next number from the counter, so the first condition of a test is number 1. The name
  // itself is not set here: a test that reads or prints it calls setConditionName first.
  static s_cond* named(condType type) {
    s_cond* c = vk_new<s_cond>();
    c->num = ++numCond;
    c->type = type;
    return c;
  }

  Comp comp{"therm"};
};

TEST_F(Conditions, NamesJoinTheInstanceVariableNameAndTheNumber) {
  s_cond* c = named(COND_CONST);
  c->num = 3;
  setConditionName(c, &comp);
  EXPECT_STREQ(c->name, "T1.c_3");
  c->num = 12;
  setConditionName(c, &comp);
  EXPECT_STREQ(c->name, "T1.c_12");
}

// The block and the two own conditions take numbers 1 to 3, so the conditions built by
// andRulesConds come out as 4 and 5, in list order.
TEST_F(Conditions, ARuleBlockGivesItsConditionToEachInfluence) {
  s_cond* block = named(COND_CONST);
  s_cond* own1 = named(COND_CONST);
  s_cond* own2 = named(COND_CONST);
  s_influence* bare = influence(nullptr);
  s_influence* first = influence(own1);
  s_influence* second = influence(own2);
  s_listveskInfl* list = nullptr;
  for (s_influence* i : {bare, first, second}) {
    s_listveskInfl* n = vk_new<s_listveskInfl>();
    n->infl = i;
    list = catListveskInfl(list, n);
  }

  char rule[] = "heating";
  setRulesNames(list, rule);
  andRulesConds(list, block, &comp);

  EXPECT_EQ(bare->cd, block) << "an influence without condition takes the block's";
  // Compares pointers: each influence refers to the caller's rule buffer, not to a copy of its
  // text.
  for (s_influence* i : {bare, first, second}) EXPECT_EQ(i->rule, rule);

  s_cond* and1 = first->cd;
  s_cond* and2 = second->cd;
  ASSERT_NE(and1, own1);
  EXPECT_EQ(and1->type, COND_AND);
  EXPECT_EQ(and1->op1, block);
  EXPECT_EQ(and1->op2, own1);
  EXPECT_EQ(and1->num, 4);
  EXPECT_STREQ(and1->name, "T1.c_4");
  EXPECT_EQ(and2->op2, own2);
  EXPECT_EQ(and2->num, 5);
  EXPECT_STREQ(and2->name, "T1.c_5");
  EXPECT_EQ(own1->parent, and1);
  EXPECT_EQ(own2->parent, and2);
  // A condition has one parent field, so the second conjunction overwrites the link that the first
  // one set, although both have the block's condition as op1.
  EXPECT_EQ(block->parent, and2) << "the block's condition keeps the last and made over it";
  // Only the two new conjunctions are registered; the influence without a condition needed none.
  // The assertion stops the test before the indexing below could run past the end.
  ASSERT_EQ(conditions->size(), 2u);
  EXPECT_EQ((*conditions)[0], and1);
  EXPECT_EQ((*conditions)[1], and2);
  EXPECT_EQ(and1->var1, nullptr);
  EXPECT_EQ(and1->at, nullptr);

  // A block without a condition changes no influence.
  andRulesConds(list, nullptr, &comp);
  EXPECT_EQ(first->cd, and1);
  EXPECT_EQ(conditions->size(), 2u);
}

TEST_F(Conditions, AtomConditionsPrintTheAtomsId) {
  StateVar mode("T1.mode", std::set<std::string>{"on", "off"}, "off");
  Atom on(&mode, "on", "T1.mode=on");
  s_cond* atom = named(COND_ATOM);
  setConditionName(atom, &comp);
  atom->at = &on;
  EXPECT_EQ(captureStdout([atom] { printCondition(atom); }), "T1.c_1: (T1.mode=on)\n");

  s_listveskExpr* constraints = nullptr;
  s_listveskGVar* gvars = nullptr;
  int count = 0;
  // The counter restarts so that the intermediate variable in the expected text is number 1.
  nInterm = 0;
  s_cond* ex = mkCondExpr(leaf(variable("T1.x")), REL_GT,
                          buildEgSolFunc(leaf(variable("T1.x")), REL_GT, constraints, gvars, count));
  setConditionName(ex, &comp);
  // With an atom attached, the printed condition shows the atom's id directly after the interval.
  ex->at = &on;
  EXPECT_EQ(captureStdout([ex] { printCondition(ex); }), "T1.c_2: (InTeRm1T1.x+]0, +oo]T1.mode=on)\n");
}

}  // namespace
