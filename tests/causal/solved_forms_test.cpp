// Solved-form evaluation and the propagation of global constraints.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "capture.h"
#include "interval_text.h"
#include "tirva_globals.h"
#include "tank_record.h"
#include "vk_condition.h"
#include "vk_interval.h"

namespace {

// Constant and inner nodes over value objects that the test owns.
struct Nodes {
  s_Objet values[8];
  s_GVar gvars[8];
  s_Expr exprs[8];
  int used = 0;

  s_Expr* constant(const char* text) {
    int i = used++;
    values[i] = parseObjet(text);
    gvars[i] = s_GVar{GV_AUXILIARY, {nullptr}, &values[i], 0, nullptr, 0, nullptr};
    exprs[i] = s_Expr{EX_CONSTANT, &gvars[i], nullptr, nullptr};
    return &exprs[i];
  }
  s_Expr* node(exprType t, s_Expr* a, s_Expr* b) {
    int i = used++;
    exprs[i] = s_Expr{t, nullptr, a, b};
    return &exprs[i];
  }
};

TEST(SolvedForms, EveryNodeKind) {
  struct Row {
    exprType op;
    const char* a;
    const char* b;
    const char* result;
  };
  const Row rows[] = {
      {EX_PLUS, "[1, 2]", "3", "[4, 5]"},
      {EX_MINUS, "3", "[1, 2[", "]1, 2]"},
      {EX_TIMES, "[1, 2]", "-2", "[-4, -2]"},
      {EX_DIVIDE, "[2, 4]", "2", "[1, 2]"},
      // A divisor that may be 0 tells nothing: the whole line.
      {EX_DIVIDE, "[2, 4]", "[-1, 1]", "]-oo, +oo["},
      {EX_NEGATE, "]1, 2]", "", "[-2, -1["},
      {static_cast<exprType>(8), "1", "1", "]-oo, +oo["},
  };
  for (const Row& r : rows) {
    Nodes n;
    s_Expr* a = n.constant(r.a);
    s_Expr* b = r.b[0] ? n.constant(r.b) : nullptr;
    s_Expr* e = n.node(r.op, a, b);
    vk_evalSolFunc(nullptr, e);
    EXPECT_EQ(formatObjet(*TMP4), r.result) << r.a << " op " << r.op << " " << r.b;
    EXPECT_EQ(formatObjet(n.values[0]), formatObjet(parseObjet(r.a))) << "operands unchanged";
  }
  // "**": the first operand raised to the second.
  Nodes n;
  s_Expr* power = n.node(EX_POWER, n.constant("2"), n.constant("3"));
  EXPECT_EQ(vk_evalExpr(nullptr, power), TMP4);
  EXPECT_NEAR(TMP4->val, 8.0, 1e-12);
}

// A whole exponent is defined on every base; an even one folds the negative
// side over the positive one. The compiler's inverse of x = y ^ p, the form
// y ^ (1 / p) over the power's own node and exponent, gives both roots of an
// even power, keeps the sign of an odd one, and finds nothing (the whole
// line for a condition) for an even root of a negative value.
TEST(SolvedForms, PowersOfBasesThatCanBeNegative) {
  struct Row {
    const char* base;
    const char* exponent;
    const char* power;
    const char* power_value;  // y, what the inverse reads
    const char* root;
  };
  const Row rows[] = {
      {"-2", "2", "4", "4", "[-2, 2]"},
      {"-3", "1", "-3", "-3", "-3"},
      {"-2", "3", "-8", "-8", "-2"},
      {"[-2, 3]", "2", "[0, 9]", "[0, 9]", "[-3, 3]"},
      {"[-3, -1]", "2", "[1, 9]", "[1, 9]", "[-3, 3]"},
      {"[-2, 3]", "3", "[-8, 27]", "[-8, 27]", "[-2, 3]"},
      {"-2", "-1", "-0.5", "-0.5", "-2"},
      {"[-2, 3]", "-1", "]-oo, +oo[", "4", "0.25"},
      {"[4, 9]", "0.5", "[2, 3]", "[2, 3]", "[4, 9]"},
      {"0", "2", "0", "-4", "]-oo, +oo["},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.base) + " ^ " + r.exponent);
    Nodes n;
    s_Expr* exponent = n.constant(r.exponent);
    s_Expr* power = n.node(EX_POWER, n.constant(r.base), exponent);
    vk_evalSolFunc(nullptr, power);
    EXPECT_EQ(formatObjet(*TMP4), r.power);
    // The inverse reads the power's value from the node's variable.
    s_Objet y = parseObjet(r.power_value);
    s_GVar held{GV_INTERMEDIATE, {nullptr}, &y, 0, nullptr, 0, nullptr};
    power->gv = &held;
    s_Expr* inverse = n.node(EX_POWER, power, n.node(EX_DIVIDE, n.constant("1"), exponent));
    vk_evalSolFunc(nullptr, inverse);
    EXPECT_EQ(formatObjet(*TMP4), r.root);
  }
}

TEST(SolvedForms, InnerOperandsEvaluateTheirSubtrees) {
  Nodes n;
  // (1 + 2) - (-(3)): inner operands without a value of their own.
  s_Expr* e = n.node(EX_MINUS, n.node(EX_PLUS, n.constant("1"), n.constant("2")),
                     n.node(EX_NEGATE, n.constant("[3, 4]"), nullptr));
  vk_evalSolFunc(nullptr, e);
  EXPECT_EQ(formatObjet(*TMP4), "[6, 7]");
  // The auxiliary that the compiler gives an inner node holds what no
  // constraint computed (here a stale 0): the subtree is evaluated.
  s_Objet stale = parseObjet("0");
  s_GVar auxiliary{GV_AUXILIARY, {nullptr}, &stale, 0, nullptr, 0, nullptr};
  e->op1->gv = &auxiliary;
  vk_evalSolFunc(nullptr, e);
  EXPECT_EQ(formatObjet(*TMP4), "[6, 7]");
  // An operand that carries a variable's value is not recomputed.
  s_Objet held = parseObjet("10");
  s_GVar intermediate{GV_INTERMEDIATE, {nullptr}, &held, 0, nullptr, 0, nullptr};
  e->op1->gv = &intermediate;
  vk_evalSolFunc(nullptr, e);
  EXPECT_EQ(formatObjet(*TMP4), "[13, 14]");
}

TEST(GlobalConstraints, NarrowToAFixedPoint) {
  TankModel m = makeTank();  // outflow = level * k, level [4.5, 5.5], k 0.5
  *m.outflow->oldVal = parseObjet("[0, 10]");
  vk_globalConstraints(m.rt);
  EXPECT_EQ(formatObjet(*m.outflow->oldVal), "[2.25, 2.75]");
  EXPECT_EQ(formatObjet(*m.level->oldVal), "[4.5, 5.5]");
  EXPECT_EQ(m.rt->inag[0], 0);
  // Nothing narrower: nothing moves.
  vk_globalConstraints(m.rt);
  EXPECT_EQ(formatObjet(*m.outflow->oldVal), "[2.25, 2.75]");
}

// outflow has a cause of its own: an equation that misses its value is a
// contradiction, reported with the equation and the step, and the value
// stays.
TEST(GlobalConstraints, ContradictionIsReportedAndKeepsTheValue) {
  TankModel m = makeTank();
  *m.outflow->oldVal = parseObjet("[5, 6]");
  vk_step = 7;
  std::string out = captureStdout([&] { vk_globalConstraints(m.rt); });
  vk_step = 0;
  EXPECT_EQ(out,
            "[globalConstraints -->] contradiction at step 7: tank.outflow = tank.level * tank.k gives "
            "tank.outflow the value [2.25, 2.75], which is not [5, 6]\n");
  EXPECT_EQ(formatObjet(*m.outflow->oldVal), "[5, 6]");
  EXPECT_EQ(formatObjet(*m.level->oldVal), "[4.5, 5.5]");
}

TEST(GlobalConstraints, AgendaOfAVariable) {
  TankModel m = makeTank();
  m.rt->inag[0] = 0;
  EXPECT_EQ(vk_updateAgenda(m.rt, m.gLevel), 1);
  EXPECT_EQ(m.rt->inag[0], 1);
  s_GVar lone{GV_AUXILIARY, {nullptr}, nullptr, 0, nullptr, 0, nullptr};
  EXPECT_EQ(vk_updateAgenda(m.rt, &lone), 0);
}

}  // namespace
