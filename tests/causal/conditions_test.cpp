// Truth of conditions of every kind on interval values, the covering
// conditions of a constrained variable, the validity-space bookkeeping and
// the bridge events that conditions post.
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "interval_text.h"
#include "tank_record.h"
#include "vk_bridge_events.h"
#include "vk_condition.h"
#include "vk_interval.h"

namespace {

// The condition keeps the address of the right-hand object, not a copy, so that object must
// outlive every evaluation. With a null right, var2 has to be set before the condition is
// evaluated.
s_Condition* comparison(s_Variable* left, opRel op, s_Objet* right) {
  s_Condition* c = mkCond();
  setCondType(c, COND_COMPARISON);
  c->var1 = left;
  c->opr = op;
  c->ob = right;
  return c;
}

// Operands are linked by address, so one condition can serve in several compounds. COND_NOT uses
// op1 alone and gets null for op2. The kind is passed on unchecked, which lets a test build one
// from a cast number.
s_Condition* compound(condType t, s_Condition* op1, s_Condition* op2) {
  s_Condition* c = mkCond();
  setCondType(c, t);
  c->op1 = op1;
  c->op2 = op2;
  return c;
}

s_Condition* constant(bool v) {
  s_Condition* c = mkCond();
  setCondType(c, COND_CONSTANT);
  setCondCTE(c, v);
  return c;
}

TEST(EvalCond, ComparisonsOnRealsAndIntervals) {
  TankModel m = makeTank();
  struct Row {
    const char* left;
    opRel op;
    const char* right;
    long expected;
  };
  // The interval rows are not pointwise: [1, 2] <= [1, 2] holds although 2 <= 1 does not, and [1,
  // 2] != [0, 1] is 0 although the bounds differ, the two sharing the point 1. 3 is outside [0, 3[
  // because that end is open. The operator forced to 9 gives 0 even with 5 on both sides.
  const Row rows[] = {
      {"5", REL_GT, "5", 0},           {"5", REL_GE, "5", 1},         {"5", REL_LE, "5", 1},
      {"5", REL_LT, "5", 0},           {"4", REL_LT, "5", 1},         {"5", REL_EQ, "5", 1},
      {"5", REL_NE, "5", 0},           {"6", REL_GT, "5", 1},         {"[1, 2]", REL_LE, "[1, 2]", 1},
      {"[1, 2]", REL_LT, "3", 1},      {"[1, 2]", REL_GE, "]0, 1]", 1}, {"[1, 2]", REL_GT, "[1, 2]", 0},
      {"[1, 2]", REL_IN, "[0, 3]", 1}, {"3", REL_IN, "[0, 3[", 0},    {"[1, 2]", REL_NE, "[0, 1]", 0},
      {"5", static_cast<opRel>(9), "5", 0},
  };
  for (const Row& r : rows) {
    *m.level->oldVal = parseObjet(r.left);
    s_Objet right = parseObjet(r.right);
    s_Condition* c = comparison(m.level, r.op, &right);
    EXPECT_EQ(vk_evalCond(c, m.rt), r.expected) << r.left << " op " << r.op << " " << r.right;
  }
  // A right-hand variable replaces the constant.
  *m.level->oldVal = parseObjet("0.5");
  s_Condition* byVariable = comparison(m.level, REL_EQ, nullptr);
  byVariable->var2 = m.k;
  EXPECT_EQ(vk_evalCond(byVariable, m.rt), 1);
}

TEST(EvalCond, LogicalAtomAndConstantKinds) {
  TankModel m = makeTank();
  s_Condition* atom = mkCond();
  setCondType(atom, COND_ATOM);
  setCondAtom(atom, m.low);
  // The truth of the atom condition is set by hand. The rows that use it depend on this 1: alone
  // it gives 1, under COND_NOT it gives 0.
  atom->val = 1;
  struct Row {
    s_Condition* c;
    long expected;
  };
  // Kind 12 is expected to give 0 although its operand is true, and so is a condition whose kind
  // was never set: an unknown kind counts as false instead of passing on its operand.
  const Row rows[] = {
      {constant(true), 1},
      {constant(false), 0},
      {atom, 1},
      {compound(COND_OR, constant(false), constant(true)), 1},
      {compound(COND_OR, constant(false), constant(false)), 0},
      {compound(COND_AND, constant(true), atom), 1},
      {compound(COND_AND, constant(true), constant(false)), 0},
      {compound(COND_NOT, constant(false), nullptr), 1},
      {compound(COND_NOT, atom, nullptr), 0},
      {compound(static_cast<condType>(12), constant(true), nullptr), 0},
      {mkCond(), 0},  // kind not set
  };
  for (const Row& r : rows) EXPECT_EQ(vk_evalCond(r.c, m.rt), r.expected) << "kind " << r.c->type;
  EXPECT_EQ(vk_evalCond(nullptr, m.rt), 0);
}

TEST(EvalCond, OrAndAndEvaluateBothOperands) {
  TankModel m = makeTank();
  // The second operand is an expression condition: its solved value lands
  // in TMP4 only when it is evaluated.
  *TMP4 = parseObjet("99");
  // The first operand already decides the result here and in the COND_AND case below. An
  // evaluation that stopped there would leave the 99 in TMP4, so the solved interval shows that
  // the second operand was visited.
  EXPECT_EQ(vk_evalCond(compound(COND_OR, constant(true), m.highCond), m.rt), 1);
  EXPECT_EQ(formatObjet(*TMP4), "]6, +oo[");
  *TMP4 = parseObjet("99");
  EXPECT_EQ(vk_evalCond(compound(COND_AND, constant(false), m.lowCond), m.rt), 0);
  EXPECT_EQ(formatObjet(*TMP4), "]-oo, 4[");
}

TEST(EvalCond, ExpressionConditions) {
  TankModel m = makeTank();  // level [4.5, 5.5]
  EXPECT_EQ(vk_evalCond(m.midCond, m.rt), 1);
  EXPECT_EQ(vk_evalCond(m.lowCond, m.rt), 0);
  *m.level->oldVal = parseObjet("6");
  EXPECT_EQ(vk_evalCond(m.midCond, m.rt), 1) << "a real on a closed end is inside";
  // The high regime is ]6, +oo[, open at 6, so the value 6 belongs to the middle regime [4, 6]
  // only.
  EXPECT_EQ(vk_evalCond(m.highCond, m.rt), 0);
  *m.level->oldVal = parseObjet("[4, 6]");
  EXPECT_EQ(vk_evalCond(m.midCond, m.rt), 1) << "equal to the solved value";
  m.midCond->opr = REL_EQ;
  EXPECT_EQ(vk_evalCond(m.midCond, m.rt), 1);
  *m.level->oldVal = parseObjet("5");
  EXPECT_EQ(vk_evalCond(m.midCond, m.rt), 0) << "\"=\" asks for equality only";
  // Without a current value the next value is used.
  m.level->oldVal->type = OBJ_UNSET;
  *m.level->newVal = parseObjet("7");
  EXPECT_EQ(vk_evalCond(m.highCond, m.rt), 1);
}

// Puts the value into the constraint's own object, which is where the cover search reads it. The
// search returns a vector that the caller owns, so it is copied out and deleted here; the
// conditions in it still belong to the model.
std::vector<s_Condition*> coverOf(TankModel& m, const char* value) {
  *m.gLevel->ob = parseObjet(value);
  std::vector<s_Condition*>* cover = vk_findCondCover(m.gLevel, m.rt);
  std::vector<s_Condition*> out(*cover);
  delete cover;
  return out;
}

TEST(CondCover, ConditionsThatMeetTheValue) {
  TankModel m = makeTank();
  using V = std::vector<s_Condition*>;
  EXPECT_EQ(coverOf(m, "[4.5, 5.5]"), (V{m.midCond}));
  // [3, 8] reaches below 4 and above 6, so it meets all three regimes. The comparison is on order
  // too: low, middle, high.
  EXPECT_EQ(coverOf(m, "[3, 8]"), (V{m.lowCond, m.midCond, m.highCond}));
  // The low regime ]-oo, 4[ is open at 4, so the single value 4 meets the middle one alone.
  EXPECT_EQ(coverOf(m, "4"), (V{m.midCond}));
  EXPECT_EQ(coverOf(m, "]6, 7]"), (V{m.highCond}));
  EXPECT_EQ(coverOf(m, "[4, 6]"), (V{m.midCond}));
  // An and covers when both operands do.
  s_Condition* both = compound(COND_AND, m.midCond, m.highCond);
  *m.gLevel->ob = parseObjet("[5, 7]");
  // [5, 7] meets [4, 6] between 5 and 6 and ]6, +oo[ above 6, so both operands cover. [5, 6] below
  // stops at the open end and fails the second.
  EXPECT_EQ(vk_evalCondExpr(both, m.rt, false), 1);
  *m.gLevel->ob = parseObjet("[5, 6]");
  EXPECT_EQ(vk_evalCondExpr(both, m.rt, false), 0);
  EXPECT_EQ(vk_evalCondExpr(m.above5, m.rt, false), 0) << "a comparison covers nothing";
}

TEST(CondCoverDeathTest, NoCoveringConditionEndsTheProgram) {
  TankModel m = makeTank();
  m.level->relCd[0] = 2;  // only the high regime left, three times
  m.level->relCd[1] = 2;
  *m.gLevel->ob = parseObjet("[4.5, 5.5]");
  // EXPECT_EXIT matches its pattern against standard error only, so the child points descriptor 1
  // at descriptor 2 before the search prints.
  EXPECT_EXIT(
      {
        dup2(2, 1);  // the message goes to standard output
        vk_findCondCover(m.gLevel, m.rt);
      },
      testing::ExitedWithCode(1),
      "\\[findCover -->\\] returning NULL: no condition of tank.level covers its value \\[4.5, 5.5\\]");
}

TEST(ValiditySpace, InOutAndAgenda) {
  TankModel m = makeTank();
  s_runtime* rt = m.rt;
  s_Condition* either = compound(COND_OR, m.lowCond, compound(COND_AND, m.midCond, m.highCond));
  // Marking walks through the OR and the nested AND down to the three expression conditions, and
  // each gets its own entry. The agenda in inac stays at 0 until vk_fillCondAgenda takes the
  // entries over.
  vk_setInValSpc(rt, either);
  EXPECT_EQ(std::vector<long>(rt->valSpc, rt->valSpc + 3), (std::vector<long>{1, 1, 1}));
  EXPECT_EQ(std::vector<long>(rt->inac, rt->inac + 3), (std::vector<long>{0, 0, 0}));
  vk_fillCondAgenda(rt);
  EXPECT_EQ(std::vector<long>(rt->inac, rt->inac + 3), (std::vector<long>{1, 1, 1}));
  // The second argument leaves the validity space and the third enters it. The leaving condition
  // is also cleared from inac, so both arrays go from 1, 1, 1 to 1, 0, 1.
  vk_updateValSpc(rt, m.midCond, m.above5);  // a comparison puts nothing in force
  EXPECT_EQ(std::vector<long>(rt->valSpc, rt->valSpc + 3), (std::vector<long>{1, 0, 1}));
  EXPECT_EQ(std::vector<long>(rt->inac, rt->inac + 3), (std::vector<long>{1, 0, 1}));
  rt->inac[0] = rt->inac[2] = 0;
  // With the agenda cleared by hand, the update puts back only the entries still in force, so the
  // middle one stays 0. The result is 1 here and 0 once nothing is in force.
  EXPECT_EQ(vk_updateCondAgenda(rt, m.gLevel), 1);
  EXPECT_EQ(std::vector<long>(rt->inac, rt->inac + 3), (std::vector<long>{1, 0, 1}));
  vk_setOutOfValSpc(rt, either);
  EXPECT_EQ(vk_updateCondAgenda(rt, m.gLevel), 0);
}

TEST(BridgeEvents, OneEventPerAtom) {
  TankModel m = makeTank();
  s_runtime* rt = m.rt;  // generated records have no container yet
  // The first post creates the container and sets the condition's value to the posted truth.
  addBridgeEvent(m.lowCond, m.low, true, rt);
  ASSERT_NE(rt->bridgeEvents, nullptr);
  EXPECT_EQ(m.lowCond->val, 1);
  addBridgeEvent(m.lowCond, m.low, false, rt);  // same atom: the first post stays
  EXPECT_EQ(m.lowCond->val, 1);
  ASSERT_EQ(rt->bridgeEvents->size(), 1u);
  EXPECT_TRUE(rt->bridgeEvents->begin()->first);

  // Set to 1 by hand so that a removal which reset the value without finding an event would show.
  m.highCond->val = 1;
  removeBridgeEvent(m.highCond, m.high, rt);  // not posted: nothing changes
  EXPECT_EQ(m.highCond->val, 1);
  EXPECT_EQ(rt->bridgeEvents->size(), 1u);
  removeBridgeEvent(m.lowCond, m.low, rt);
  EXPECT_EQ(m.lowCond->val, 0);
  EXPECT_TRUE(rt->bridgeEvents->empty());
  // Removing the last event empties the container but does not free it, so the test deletes it.
  delete rt->bridgeEvents;
}

}  // namespace
