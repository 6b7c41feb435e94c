// Expression trees and the constraints solved for each argument: what every
// operator appends and counts, constants that need no constraint, signs,
// comparisons with zero, argument tests, expression conditions,
// initialisations and mapping assignments.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_run.h"
#include "continuous_fixture.h"

namespace {

using Texts = std::vector<std::string>;

// Builds small expression trees from x, y and constants, then compares the constraints the
// builders append, as text and in order, with what is expected. The builders take the constraint
// list, the list of constraint variables and the counter by reference, so successive calls in a
// test add to the same three. Names such as InTeRm1 come from the global nInterm, which is why a
// test that restarts its lists but not that number sees higher names. Inputs that end the compiler
// are run in a child process, whose exit status and error text are checked.
class Expressions : public testing::Test {
 protected:
  void SetUp() override {
    objInit();
    dictionary = nullptr;
    // The expected messages come from fatalAt7, so the current line number has to be 7 before any
    // builder can fail.
    nligne = 7;
    // Restarting at 0 makes the first intermediate variable InTeRm1; the expected texts are
    // written with these numbers.
    nInterm = 0;
    numCond = 0;
    x = variable("T1.x");
    y = variable("T1.y");
  }
  s_variable* x = nullptr;
  s_variable* y = nullptr;
  s_listveskExpr* constraints = nullptr;
  s_listveskGVar* gvars = nullptr;
  int count = 0;
};

// One row of the operator table. The texts stand in the order the builder must append them, and
// their number is also the expected count; an empty list marks the row whose operands are both
// constants.
struct BinCase {
  const char* what;
  char op;
  char left, right;  // 'x', 'y' or a digit for a constant
  Texts constraints;
};

TEST_F(Expressions, EachOperatorAppendsTheNodeAndTheSolvedFormOfEachVariable) {
  const BinCase cases[] = {
      {"sum", '+', 'x', 'y',
       {"InTeRm1 = T1.x+T1.y", "T1.x = InTeRm1-T1.y", "T1.y = InTeRm1-T1.x"}},
      {"difference", '-', 'x', 'y',
       {"InTeRm1 = T1.x-T1.y", "T1.x = InTeRm1+T1.y", "T1.y = T1.x-InTeRm1"}},
      {"product", '*', 'x', 'y',
       {"InTeRm1 = T1.x*T1.y", "T1.x = InTeRm1/T1.y", "T1.y = InTeRm1/T1.x"}},
      {"quotient", '/', 'x', 'y',
       {"InTeRm1 = T1.x/T1.y", "T1.x = InTeRm1*T1.y", "T1.y = T1.x/InTeRm1"}},
      {"power by a constant", 'e', 'x', '2', {"InTeRm1 = T1.x**2", "T1.x = InTeRm1**(1/2)"}},
      {"constant times a variable", '*', '2', 'x', {"InTeRm1 = 2*T1.x", "T1.x = InTeRm1/2"}},
      {"constants only", '+', '2', '3', {}},
  };
  for (const BinCase& k : cases) {
    SCOPED_TRACE(k.what);
    // All four are reset for each row, otherwise the next row would start at InTeRm2 and see the
    // previous row's constraints.
    nInterm = 0;
    constraints = nullptr;
    gvars = nullptr;
    count = 0;
    // Any character other than x and y is read as a digit: '2' - '0' gives the constant 2.
    auto operand = [this](char c) { return c == 'x' ? leaf(x) : c == 'y' ? leaf(y) : number(c - '0'); };
    s_expr* n = buildExprBinOp(k.op, operand(k.left), operand(k.right), constraints, gvars, count);
    EXPECT_EQ(constraintTexts(constraints), k.constraints);
    // A row counts the node plus one solved form for each variable operand: x+y gives 3, x**2
    // gives 2 and 2+3 gives 0.
    EXPECT_EQ(count, static_cast<int>(k.constraints.size()));
    if (k.constraints.empty()) {
      EXPECT_EQ(n->gv, nullptr);
      EXPECT_EQ(gvars, nullptr);
    } else {
      EXPECT_EQ(constraints->expr, n) << "the node itself is the first constraint";
      // Just the variable made for the node enters the list; x and y do not, so the length is 1
      // even for two variable operands.
      ASSERT_EQ(listveskGVarLn(gvars), 1);
      EXPECT_EQ(gvars->gVar, n->gv);
      EXPECT_EQ(n->gv->aux, 1);
    }
  }
}

TEST_F(Expressions, OperationsOverConstantsAreConstantsToo) {
  // 2+3 appends nothing and takes no number, so the product below is still InTeRm1 and the count
  // ends at 2.
  s_expr* sum = buildExprBinOp('+', number(2), number(3), constraints, gvars, count);
  s_expr* n = buildExprBinOp('*', sum, leaf(x), constraints, gvars, count);
  EXPECT_EQ(constraintTexts(constraints), (Texts{"InTeRm1 = (2+3)*T1.x", "T1.x = InTeRm1/(2+3)"}));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(n->gv->aux, 1);

  // An exponent computed from constants is a constant exponent.
  constraints = nullptr;
  // The list and count restart but nInterm does not, so the power is InTeRm2. The inner 1+1 uses
  // no number in between.
  count = 0;
  buildExprBinOp('e', leaf(y), buildExprBinOp('+', number(1), number(1), constraints, gvars, count),
                 constraints, gvars, count);
  EXPECT_EQ(constraintTexts(constraints),
            (Texts{"InTeRm2 = T1.y**(1+1)", "T1.y = InTeRm2**(1/(1+1))"}));
  EXPECT_EQ(count, 2);
}

TEST_F(Expressions, LaterNodesAppendAfterEarlierOnes) {
  s_expr* sum = buildExprBinOp('+', leaf(x), leaf(y), constraints, gvars, count);
  buildExprBinOp('*', sum, leaf(x), constraints, gvars, count);
  // An intermediate result used as an operand is solved for like a variable, hence InTeRm1 =
  // InTeRm2/T1.x. T1.x occurs in both nodes and gets a solved form from each, which makes 3 + 3 =
  // 6 constraints but two new variables.
  EXPECT_EQ(constraintTexts(constraints),
            (Texts{"InTeRm1 = T1.x+T1.y", "T1.x = InTeRm1-T1.y", "T1.y = InTeRm1-T1.x",
                   "InTeRm2 = InTeRm1*T1.x", "InTeRm1 = InTeRm2/T1.x", "T1.x = InTeRm2/InTeRm1"}));
  EXPECT_EQ(count, 6);
  EXPECT_EQ(listveskGVarLn(gvars), 2);
}

TEST_F(Expressions, ANonConstantExponentIsRefused) {
  // The refusal ends the process with status 1, so the build has to happen in a child for the test
  // program to go on.
  ChildRun run = runInChild([this] { buildExprBinOp('e', leaf(x), leaf(y), constraints, gvars, count); });
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, fatalAt7("invalid argument in exponentiation."));
}

TEST_F(Expressions, ANegationAppendsAndCountsBothItsConstraints) {
  // Into an empty list: the node and the solved form, counted both.
  s_expr* ex = leaf(x);
  s_expr* m = buildExprSgn(1, ex, constraints, gvars, count);
  EXPECT_EQ(constraintTexts(constraints), (Texts{"InTeRm1 = -T1.x", "T1.x = -InTeRm1"}));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(count, listveskExprLn(constraints));
  EXPECT_EQ(constraints->expr, m);
  EXPECT_EQ(m->op1, ex);

  // Into a list that holds entries: positions go on from its end.
  s_listveskExpr* held = nullptr;
  int heldCount = 0;
  buildExprBinOp('+', leaf(x), leaf(y), held, gvars, heldCount);
  buildExprSgn(1, leaf(y), held, gvars, heldCount);
  EXPECT_EQ(constraintTexts(held),
            (Texts{"InTeRm2 = T1.x+T1.y", "T1.x = InTeRm2-T1.y", "T1.y = InTeRm2-T1.x",
                   "InTeRm3 = -T1.y", "T1.y = -InTeRm3"}));
  EXPECT_EQ(heldCount, 5);
  EXPECT_EQ(heldCount, listveskExprLn(held));

  // A plus sign and a negated constant append nothing.
  s_expr* plain = leaf(y);
  // The first argument selects the sign: 0 hands back the very same node, 1 builds a negation.
  EXPECT_EQ(buildExprSgn(0, plain, constraints, gvars, count), plain);
  s_expr* minusTwo = buildExprSgn(1, number(2), constraints, gvars, count);
  EXPECT_EQ(minusTwo->gv, nullptr);
  EXPECT_EQ(captureStdout([minusTwo] { printExpr(minusTwo); }), "-2");
  EXPECT_EQ(count, 2);
  EXPECT_EQ(listveskExprLn(constraints), 2);
}

// Comparing x with zero adds the range to x. The range is a constant operand, so there is no
// solved form for it and the count is 2. A strict comparison leaves zero out: REL_LT gives 0[
// where REL_LE gives 0].
TEST_F(Expressions, AComparisonWithZeroBecomesASumWithTheAllowedRange) {
  const struct {
    opRel op;
    const char* range;
  } cases[] = {{REL_LT, "[-oo, 0["}, {REL_LE, "[-oo, 0]"}, {REL_GE, "[0, +oo]"}, {REL_GT, "]0, +oo]"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.range);
    nInterm = 0;
    constraints = nullptr;
    count = 0;
    buildEgSolFunc(leaf(x), k.op, constraints, gvars, count);
    EXPECT_EQ(constraintTexts(constraints),
              (Texts{std::string("InTeRm1 = T1.x+") + k.range, std::string("T1.x = InTeRm1-") + k.range}));
    EXPECT_EQ(count, 2);
  }
}

TEST_F(Expressions, DirectArgumentsOfAConstraint) {
  s_expr* ex = leaf(x);
  s_expr* ey = leaf(y);
  s_expr* two = number(2);
  s_expr* sum = buildExprBinOp('+', ex, ey, constraints, gvars, count);
  s_expr* times = buildExprBinOp('*', two, ex, constraints, gvars, count);
  s_expr* neg = buildExprSgn(1, ey, constraints, gvars, count);
  // T1.z occurs in none of the three nodes, so it must never be found.
  s_gVar* other = leaf(variable("T1.z"))->gv;

  // The sum answers yes for its own result variable as well as for both operands, whereas the
  // negation below answers yes for its operand and no for its own variable.
  EXPECT_EQ(hasGvAsArg(sum, sum->gv), 1);
  EXPECT_EQ(hasGvAsArg(sum, ex->gv), 1);
  EXPECT_EQ(hasGvAsArg(sum, ey->gv), 1);
  EXPECT_EQ(hasGvAsArg(sum, other), 0);
  // A constant leaf does have a gv, unlike a computed constant, so the test must look at what the
  // variable holds and not just compare pointers.
  EXPECT_EQ(hasGvAsArg(times, two->gv), 0) << "a constant is no argument";
  EXPECT_EQ(hasGvAsArg(times, sum->gv), 0);
  EXPECT_EQ(hasGvAsArg(neg, ey->gv), 1);
  EXPECT_EQ(hasGvAsArg(neg, neg->gv), 0);
  EXPECT_EQ(hasGvAsArg(ex, ex->gv), 1);
  EXPECT_EQ(hasGvAsArg(ex, ey->gv), 0);
  EXPECT_EQ(hasGvAsArg(two, two->gv), 0);
}

TEST_F(Expressions, ExpressionConditionsAreNumberedInTurn) {
  // The counter is raised before it is used: starting from 4, the two conditions get 5 and 6.
  numCond = 4;
  s_expr* zero = number(0);
  s_cond* c = mkCondExpr(leaf(x), REL_LT, zero);
  EXPECT_EQ(c->num, 5);
  EXPECT_EQ(c->type, COND_EXPR);
  EXPECT_EQ(c->var1, x);
  EXPECT_EQ(c->opr, REL_LT);
  EXPECT_EQ(c->e, zero);
  // The constant's object is reached through its leaf's gv. The sum further down contains T1.y, so
  // its condition has no object and keeps the expression alone.
  EXPECT_EQ(c->ob, zero->gv->ob);
  EXPECT_EQ(c->name, nullptr);
  EXPECT_EQ(c->parent, nullptr);

  s_expr* sum = buildExprBinOp('+', leaf(y), number(1), constraints, gvars, count);
  s_cond* d = mkCondExpr(leaf(x), REL_GE, sum);
  EXPECT_EQ(d->num, 6);
  EXPECT_EQ(d->ob, nullptr) << "only a constant right side is kept as the object";
}

TEST_F(Expressions, InitialisationsAndMappingAssignments) {
  s_objet* twenty = mkRealObj(20);
  s_initVar* direct = buildInitVar(x, domainOf(twenty));
  EXPECT_EQ(direct->var, x);
  EXPECT_EQ(direct->val, twenty) << "the value is shared, not copied";

  // The value can also come from a parameter, through the object of its domain, or from a constant
  // variable, through its value field. Pointer comparisons show that the same object is used.
  s_variable* p = parameter("T1.p", rng(0, 1, 1, 1));
  s_initVar* fromParam = buildInitVar(y, domainOf(nullptr, p));
  EXPECT_EQ(fromParam->val, p->dom->obj);

  s_variable* k = const2Var(3);
  EXPECT_EQ(buildInitVar(x, domainOf(nullptr, k))->val, k->value);

  // T1.y is neither parameter nor constant, so it has no value to initialise from and the build
  // ends the process.
  ChildRun run = runInChild([this] { buildInitVar(x, domainOf(nullptr, y)); });
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, fatalAt7("initialization should be done with a parameter."));

  s_expr* e = leaf(y);
  s_mapfVar* mv = buildMapfVarExpr(x, e);
  EXPECT_EQ(mv->var, x);
  EXPECT_EQ(mv->e, e);
  // A mapping built from an expression carries the expression itself and leaves val null.
  EXPECT_EQ(mv->val, nullptr);
}

}  // namespace
