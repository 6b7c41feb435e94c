// The human forms of the continuous records, byte for byte: variables and
// domains, influences, conditions of every kind, constraint variables and
// expressions, initialisations and the updating sequence.
#include <string>

#include <gtest/gtest.h>

#include "continuous_fixture.h"

namespace {

class RecordPrint : public testing::Test {
 protected:
  // objInit must come first, since the tests use shared objects such as objUn and objZero. The two
  // globals are cleared so that nothing carries over from an earlier test; the expected name
  // InTeRm1 in the condition test depends on nInterm starting from 0.
  void SetUp() override {
    objInit();
    dictionary = nullptr;
    nInterm = 0;
  }

  // Only the name and the kind are set. The caller fills in the operands that the kind needs
  // before printing, and the tests for an unknown kind leave them out.
  static s_cond* cond(const char* name, condType type) {
    s_cond* c = vk_new<s_cond>();
    c->name = vk_strdup(name);
    c->type = type;
    return c;
  }

  // printCondition takes no stream and writes to standard output, so its text has to be captured
  // there.
  static std::string condText(s_cond* c) {
    return captureStdout([c] { printCondition(c); });
  }
};

TEST_F(RecordPrint, Variables) {
  struct VarCase {
    const char* name;
    int inter;
    bool param;
    s_objet* dom;
    double maxDelay;
    const char* text;
  };
  // inter is a set of flags, so T1.a with two of them prints both words. A parameter's line stops
  // after its value, without a maximum delay or a newline. A variable without a domain prints just
  // the word "variable", and a bound of -DBL_MAX prints as -oo.
  const VarCase cases[] = {
      {"T1.h", INTER_INPUT, false, mkRangeObj(0, 100, 1, 1), 1,
       "  T1.h: input; variable in [0, 100]; max delay = 1\n"},
      {"T1.k", 0, true, mkRealObj(2), 0, "  T1.k: parameter  =2"},
      {"T1.v", 0, false, nullptr, 0, "  T1.v: variable; max delay = 0\n"},
      {"T1.a", INTER_INPUT | INTER_DISPLAY, false, nullptr, 2.5,
       "  T1.a: input, display; variable; max delay = 2.5\n"},
      {"T1.b", INTER_DISPLAY | INTER_MEASURE, false, mkRangeObj(-DBL_MAX, 0, 1, 0), 0,
       "  T1.b: display, measure; variable in [-oo, 0[; max delay = 0\n"},
      {"T1.m", INTER_MEASURE, false, nullptr, 0, "  T1.m: measure; variable; max delay = 0\n"},
  };
  for (const VarCase& k : cases) {
    s_variable* v = variable(k.name);
    v->inter = k.inter;
    v->param = k.param;
    // A null in the table leaves the variable without a domain, which is a different case from a
    // domain with no object in it.
    v->dom = k.dom != nullptr ? domainOf(k.dom) : nullptr;
    v->maxDelay = k.maxDelay;
    EXPECT_EQ(captureStdout([v] { printVariable(v); }), k.text);
  }

  // A domain that names a parameter shows the parameter's value.
  s_variable* p = parameter("T1.p", real(4));
  s_variable* w = variable("T1.w");
  // The domain has no object of its own, only the parameter, so the 4 in the output can come from
  // nowhere but p.
  w->dom = domainOf(nullptr, p);
  EXPECT_EQ(captureStdout([w] { printVariable(w); }), "  T1.w: variable =4; max delay = 0\n");

  EXPECT_EQ(streamText([](FILE* f) { printDomain(f, nullptr); }), "");
  EXPECT_EQ(streamText([](FILE* f) { printDomain(f, domainOf(mkRangeObj(0, 1, 0, 1))); }),
            " in ]0, 1]");
  EXPECT_EQ(streamText([](FILE* f) { printDomain(f, domainOf(mkRealObj(-3))); }), " =-3");

  // The symbolic name is kept apart from the full name, and each print function must pick its own.
  // The parameter p was given none, so its symbolic form is empty.
  w->symbName = vk_strdup("w_sym");
  EXPECT_EQ(streamText([w](FILE* f) { printVarNom(f, w); }), "T1.w");
  EXPECT_EQ(streamText([w](FILE* f) { printVarSymbName(f, w); }), "w_sym");
  EXPECT_EQ(streamText([p](FILE* f) { printVarSymbName(f, p); }), "");
}

TEST_F(RecordPrint, Influences) {
  // Zero initialisation leaves the rule, the condition and the optional coefficients null, and the
  // printed line must skip each of them instead of showing an empty field.
  s_influence plain{};
  plain.num = 3;
  plain.it = INFL_S;
  plain.cause = variable("T1.x");
  plain.effet = variable("T1.y");
  plain.gain = objUn;
  plain.delay = objZero;
  plain.tRep = objZero;
  EXPECT_EQ(captureStdout([&] { printInfluence(&plain); }),
            "  3: T1.x -S-> T1.y: gain  =1; delay  =0; resp. time  =0; condHistoLn = 0;\n");

  // The same record is printed again with only its kind changed, so a search for the arrow is
  // enough; the rest of the line was compared in full above. A value that is none of the listed
  // kinds gives a bare arrow and no error report.
  const struct {
    influType it;
    const char* arrow;
  } kinds[] = {{INFL_D, " -D-> "}, {INFL_I, " -I-> "}, {INFL_C, " -C-> "}, {INFL_D2, " -D2-> "},
               {static_cast<influType>(0), " --> "}};
  for (const auto& k : kinds) {
    plain.it = k.it;
    std::string text = captureStdout([&] { printInfluence(&plain); });
    EXPECT_NE(text.find(std::string("T1.x") + k.arrow + "T1.y:"), std::string::npos) << text;
  }

  s_cond* always = cond("T1.c_1", COND_CONST);
  always->val = 1;
  // Every optional part that the expected text shows is filled in here. The condition prints with
  // its own newline, so this influence takes two lines, with the cause starting the second one.
  s_influence full{};
  full.num = 4;
  full.rule = vk_strdup("r1");
  full.cd = always;
  full.it = INFL_D2;
  full.cause = variable("T1.u");
  full.effet = variable("T1.v");
  full.gain = mkRangeObj(1, 2, 1, 0);
  full.delay = mkRealObj(1);
  full.tRep = objZero;
  full.xi = mkRealObj(0.7);
  full.w = mkRealObj(2);
  full.n1 = mkRealObj(1);
  full.a0 = mkRealObj(3);
  full.a1 = mkRealObj(2);
  full.a2 = mkRealObj(1);
  full.condHistoLn = 2;
  EXPECT_EQ(captureStdout([&] { printInfluence(&full); }),
            "  4: r1: condition T1.c_1: (true)\n"
            " T1.u -D2-> T1.v: gain  in [1, 2[: xi  =0.7: w  =2: n1  =1: a0  =3: a1  =2: a2  =1;"
            " delay  =1; resp. time  =0; condHistoLn = 2;\n");

  full.n1 = nullptr;  // the further parameters print only along with n1
  EXPECT_EQ(captureStdout([&] { printInfluence(&full); }).find(": a0"), std::string::npos);
}

TEST_F(RecordPrint, ConditionsOfEveryKind) {
  s_variable* x = variable("T1.x");
  s_cond* yes = cond("T1.c_1", COND_CONST);
  yes->val = 1;
  EXPECT_EQ(condText(yes), "T1.c_1: (true)\n");
  s_cond* no = cond("T1.c_9", COND_CONST);
  no->val = 2;
  EXPECT_EQ(condText(no), "T1.c_9: (false)\n") << "only 1 is true";

  // REL_IN prints no operator sign, and the interval follows the name directly. For an unknown
  // operator the error report also goes to standard output, so it lands in the middle of the
  // condition, and printing then goes on with the object.
  const struct {
    opRel op;
    s_objet* ob;
    const char* text;
  } comparisons[] = {
      {REL_EQ, mkRealObj(1), "T1.c_2: (T1.x = 1)\n"},
      {REL_NE, mkRealObj(1), "T1.c_2: (T1.x != 1)\n"},
      {REL_LE, mkRealObj(-DBL_MAX), "T1.c_2: (T1.x <= -oo)\n"},
      {REL_LT, mkRealObj(0), "T1.c_2: (T1.x < 0)\n"},
      {REL_GE, mkRealObj(0.5), "T1.c_2: (T1.x >= 0.5)\n"},
      {REL_GT, mkRealObj(0), "T1.c_2: (T1.x > 0)\n"},
      {REL_IN, mkRangeObj(0, 5, 1, 1), "T1.c_2: (T1.x[0, 5])\n"},
      {static_cast<opRel>(0), mkRealObj(0),
       "T1.c_2: (T1.xImplementation error.\n ...wrong relation operator in condition\n0)\n"},
  };
  for (const auto& k : comparisons) {
    s_cond* c = cond("T1.c_2", COND_CMP);
    c->var1 = x;
    c->opr = k.op;
    c->ob = k.ob;
    EXPECT_EQ(condText(c), k.text);
  }
  s_cond* twoVars = cond("T1.c_3", COND_CMP);
  twoVars->var1 = x;
  twoVars->opr = REL_GE;
  twoVars->var2 = variable("T1.y");
  twoVars->ob = mkRealObj(7);  // a compared variable wins over an object
  EXPECT_EQ(condText(twoVars), "T1.c_3: (T1.x >= T1.y)\n");

  // An operand is printed as a complete condition, with its name and closing newline, so the line
  // breaks inside the brackets belong to the operands. The nested orC below repeats the pattern
  // one level deeper.
  s_cond* orC = cond("T1.c_4", COND_OR);
  orC->op1 = yes;
  orC->op2 = twoVars;
  EXPECT_EQ(condText(orC), "T1.c_4: (T1.c_1: (true)\n | T1.c_3: (T1.x >= T1.y)\n)\n");
  s_cond* andC = cond("T1.c_5", COND_AND);
  andC->op1 = orC;
  andC->op2 = yes;
  EXPECT_EQ(condText(andC),
            "T1.c_5: (T1.c_4: (T1.c_1: (true)\n | T1.c_3: (T1.x >= T1.y)\n)\n & T1.c_1: (true)\n)\n");
  s_cond* notC = cond("T1.c_6", COND_NOT);
  notC->op1 = yes;
  EXPECT_EQ(condText(notC), "T1.c_6: (! T1.c_1: (true)\n)\n");

  // All three start out empty, as for the first constraint of a model, so the expression gets the
  // first auxiliary variable.
  s_listveskExpr* constraints = nullptr;
  s_listveskGVar* gvars = nullptr;
  int count = 0;
  s_cond* ex = cond("T1.c_7", COND_EXPR);
  ex->e = buildEgSolFunc(leaf(x), REL_LT, constraints, gvars, count);
  // The strict comparison with 0 shows up as the interval [-oo, 0[, open at 0.
  EXPECT_EQ(condText(ex), "T1.c_7: (InTeRm1T1.x+[-oo, 0[)\n");

  // The report of an unknown kind ends in its own newline, so the closing bracket starts a new
  // line.
  EXPECT_EQ(condText(cond("T1.c_8", static_cast<condType>(0))),
            "T1.c_8: (Implementation error.\n ...invalid condition type.\n)\n");
  EXPECT_EQ(condText(nullptr), "");
}

TEST_F(RecordPrint, ConstraintVariablesAndExpressions) {
  // Each record sets a single source for its text: a variable's name, an auxiliary number or a
  // constant. With none of them set, nothing is printed.
  s_gVar named{};
  named.var = variable("T1.x");
  s_gVar aux{};
  aux.aux = 12;
  s_gVar realConst{};
  realConst.ob = mkRealObj(DBL_MAX);
  s_gVar rangeConst{};
  rangeConst.ob = mkRangeObj(1, 2, 0, 0);
  s_gVar empty{};
  EXPECT_EQ(streamText([&](FILE* f) { printGVar(f, &named); }), "T1.x");
  EXPECT_EQ(streamText([&](FILE* f) { printGVar(f, &aux); }), "InTeRm12");
  EXPECT_EQ(streamText([&](FILE* f) { printGVar(f, &realConst); }), "+oo");
  EXPECT_EQ(streamText([&](FILE* f) { printGVar(f, &rangeConst); }), "]1, 2[");
  EXPECT_EQ(streamText([&](FILE* f) { printGVar(f, &empty); }), "");

  // The stored positions count from 0 and the printed ones from 1, so 0 and 2 appear as 1 and 3.
  // The second node is declared first because the first one needs its address.
  s_listveskLong second{2, nullptr};
  s_listveskLong first{0, &second};
  named.ex = &first;
  EXPECT_EQ(streamText([&](FILE* f) { printGvExprListvesk(f, &named); }), " 1 3");
  EXPECT_EQ(streamText([&](FILE* f) { printGvExprListvesk(f, &aux); }), "");

  // Trees without value variables print bracketed wherever they are operands.
  s_expr* sum = vk_new<s_expr>();
  // The same sum prints with brackets under the negation and without them at the root, so brackets
  // depend on where a node stands and not on its operator.
  sum->tex = EXPR_PLUS;
  sum->op1 = leaf(named.var);
  sum->op2 = number(1);
  s_expr* neg = vk_new<s_expr>();
  neg->tex = EXPR_NEG;
  neg->op1 = sum;
  EXPECT_EQ(captureStdout([&] { printExpr(neg); }), "-(T1.x+1)");
  EXPECT_EQ(captureStdout([&] { printExpr(sum); }), "T1.x+1");
  EXPECT_EQ(captureStdout([] { printExpr(number(2.5)); }), "2.5");
  EXPECT_EQ(captureStdout([&] { printExpr(leaf(named.var)); }), "T1.x");
  EXPECT_EQ(captureStdout([] { printExpr(nullptr); }), "");
}

TEST_F(RecordPrint, InitialisationsAndTheUpdatingSequence) {
  s_variable* h = variable("T1.h");
  s_variable* t = variable("R1.t");
  s_initVar a{h, mkRealObj(20)};
  s_initVar b{t, mkRangeObj(0, 1, 1, 1)};
  EXPECT_EQ(streamText([&](FILE* f) { printInitVar(f, &a); }), "  T1.h:  =20;\n");
  s_listveskInitVar second{&b, nullptr};
  s_listveskInitVar first{&a, &second};
  EXPECT_EQ(streamText([&](FILE* f) { printInitListvesk(f, &first); }),
            "  T1.h:  =20;\n  R1.t:  in [0, 1];\n");
  EXPECT_EQ(streamText([](FILE* f) { printInitListvesk(f, nullptr); }), "");

  // The depth is printed after each name, so both variables get a value of their own; 0 is printed
  // like any other depth.
  h->depth = 0;
  t->depth = 2;
  // The inner call returns the list holding h, and the outer one appends t and returns the same
  // head, so the order of the sequence is h, then t.
  s_listveskVar* seq = appVariable(appVariable(nullptr, h), t);
  EXPECT_EQ(streamText([&](FILE* f) { printUpdateListvesk(f, seq); }), "T1.h:0, R1.t:2;");
  // The closing semicolon is written even for an empty sequence, unlike the empty initialisation
  // list above, which prints nothing.
  EXPECT_EQ(streamText([](FILE* f) { printUpdateListvesk(f, nullptr); }), ";");
}

}  // namespace
