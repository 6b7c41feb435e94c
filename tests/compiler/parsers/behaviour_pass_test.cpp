// The behaviour pass on small definitions: what each section adds to the
// instance and in which order, the precedence of expressions and
// conditions, the sharing of conditions, and the refusals with the line.
#include <algorithm>

#include "Atom.h"
#include "CommandVar.h"
#include "Formula.h"
#include "MapFunc.h"
#include "StateFormula.h"
#include "Transition.h"
#include "cond_sharing.h"
#include "def_fixture.h"
#include "def_parsers.h"
#include "def_state.h"
#include "vk_exprs.h"

namespace {

using BehaviourPass = DefPassTest;

const char* kMode = "ModeVar m(a, b, c, unknown);\nvariable x, y, z, v;";

// A one-instance model of type therm whose rules section is rules.
Comp* load(BehaviourPass* t, const std::string& rules, const std::string& transitions = "",
           const std::string& vardef = kMode) {
  BehaviourPass::write("therm.def", "uses therm;\nComponent \"therm\"\n{\n}\nvardef\n{\n" + vardef +
                                        "\n}\nconstraints\n{\n" + rules + "\n}\ntransitions\n{\n" +
                                        transitions + "\n}\n");
  Comp* c = t->declareOnly("therm", "T1");
  t->bindOnly("T1", {"T1", "0", "0"});
  return c;
}

std::string lits(StateFormula* f) {
  std::string out = f->getOperat() + "[";
  for (auto& l : *f->getAtoms()) out += std::string(l.first ? "" : "!") + l.second->value + " ";
  if (f->getStateFormulas() != nullptr)
    for (StateFormula* s : *f->getStateFormulas()) out += lits(s) + " ";
  return out + "]";
}

s_gVar* gvarOf(Comp* c, const char* name) {
  for (s_listveskGVar* g = c->gVars; g != nullptr; g = g->next)
    if (g->gVar->var != nullptr && std::string(g->gVar->var->nom) == name) return g->gVar;
  return nullptr;
}

// The global constraint that computes the variable, or null.
s_expr* computing(Comp* c, const char* name) {
  s_gVar* g = gvarOf(c, name);
  for (s_listveskExpr* e = c->globalCstrs; e != nullptr; e = e->next)
    if (g != nullptr && e->expr->gv == g && e->expr->tex != EXPR_LEAF) return e->expr;
  return nullptr;
}

TEST_F(BehaviourPass, RulesReachTheInstanceInTheirOrders) {
  Comp* c = load(this, "r1 : x -S-> y : gain = 2;\nr2 : (m = \"a\") z -S-> v;\n"
                       "blk : { x -S-> v; y -S-> z : gain = 3; }");
  std::vector<std::string> infl, rules;
  for (s_influence* i : *c->influences) infl.push_back(std::string(i->cause->nom) + ">" + i->effet->nom);
  EXPECT_EQ(infl, (std::vector<std::string>{"T1.x>T1.y", "T1.z>T1.v", "T1.x>T1.v", "T1.y>T1.z"}));
  for (s_listveskInfl* l = c->inflRules; l != nullptr; l = l->next)
    rules.push_back(std::string(l->infl->rule) + "/" + (l->infl->cd ? l->infl->cd->name : "none"));
  // Last to first; the block keeps its influences in file order. A rule
  // without condition gets the default one, m is not unknown: the or of
  // the atom conditions c_1 to c_3, joined by c_5 and then c_6.
  EXPECT_EQ(rules, (std::vector<std::string>{"T1.blk/none", "T1.blk/none", "T1.r2/T1.c_1", "T1.r1/T1.c_6"}));
  s_cond* dflt = c->influences->at(0)->cd;
  EXPECT_EQ(dflt->type, COND_OR);
  EXPECT_EQ(dflt, modes_cond);
}

TEST_F(BehaviourPass, TransitionsNumbersAndEffects) {
  Comp* c = load(this, "", "t1 : { Nominal (m = \"a\") Next (m = \"b\") 0.9 0.1 ; }\n"
                           "Idle (m = \"b\") Next (m = \"b\") 0.5 ;\n"
                           "t3 : { Fail (m = \"a\") Next (m = \"c\") 0.2 ; ; x = 1 ; (m = \"c\") : y = x * 2, z = 0 ; }");
  ASSERT_EQ(c->transitions->size(), 3u);
  Transition* fail = c->transitions->at(0);
  Transition* idle = c->transitions->at(1);
  Transition* nominal = c->transitions->at(2);
  EXPECT_EQ(nominal->type, "Nominal");
  EXPECT_EQ(nominal->proba, 0.9);
  EXPECT_EQ(nominal->proba2, 0.1);
  EXPECT_FALSE(nominal->idle);
  EXPECT_EQ(nominal->mf, nullptr);
  EXPECT_EQ(lits(nominal->pre), "[a ]");
  EXPECT_EQ(idle->proba, 0.5);
  EXPECT_TRUE(idle->idle);
  EXPECT_EQ(idle->type, "Nominal");
  EXPECT_EQ(idle->mf, nullptr);
  EXPECT_EQ(fail->type, "Fail");
  // The lone ";" adds nothing; then one unconditional and one conditioned.
  ASSERT_NE(fail->mf, nullptr);
  ASSERT_EQ(fail->mf->size(), 2u);
  EXPECT_EQ(fail->mf->at(0)->cond, nullptr);
  EXPECT_EQ(fail->mf->at(0)->vars->size(), 1u);
  ASSERT_NE(fail->mf->at(1)->cond, nullptr);
  EXPECT_EQ(fail->mf->at(1)->cond->at->value, "c");
  EXPECT_EQ(fail->mf->at(1)->vars->size(), 2u);
}

TEST_F(BehaviourPass, ConstraintsLastToFirstAndTheLastWithoutSemicolon) {
  Comp* c = load(this, "(m = \"a\") => (m != \"b\");\n(m = \"b\") & (m = \"c\") => (m = \"a\") | (m = \"c\")");
  ASSERT_EQ(c->constraints->size(), 2u);
  EXPECT_EQ(lits(c->constraints->at(0)->lhs), "and[c b ]");
  EXPECT_EQ(lits(c->constraints->at(0)->rhs), "or[c a ]");
  EXPECT_EQ(lits(c->constraints->at(1)->lhs), "[a ]");
  EXPECT_EQ(lits(c->constraints->at(1)->rhs), "[!b ]");
}

TEST_F(BehaviourPass, Precedence) {
  Comp* c = load(this, "x = y - z - v;\nr : (m = \"a\") | (m = \"b\") & (m = \"c\") y -S-> z;");
  s_expr* e = computing(c, "T1.x");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->tex, EXPR_MINUS);
  ASSERT_NE(e->op1, nullptr);
  EXPECT_EQ(e->op1->tex, EXPR_MINUS);  // (y - z) - v
  EXPECT_EQ(e->op2->tex, EXPR_LEAF);
  EXPECT_STREQ(e->op2->gv->var->nom, "T1.v");
  // a | (b & c): an or of the atom a and the and of b and c.
  s_cond* cd = c->influences->at(0)->cd;
  ASSERT_EQ(cd->type, COND_OR);
  std::vector<condType> kinds{cd->op1->type, cd->op2->type};
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ(kinds, (std::vector<condType>{COND_AND, COND_ATOM}));
}

TEST_F(BehaviourPass, EqualityWithALeafOrAConstantRecordsAConstraint) {
  Comp* c = load(this, "x = y;\nz = 3;\nv = y + 1;");
  s_expr* x = computing(c, "T1.x");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->tex, EXPR_PLUS);
  EXPECT_STREQ(x->op1->gv->var->nom, "T1.y");
  s_expr* z = computing(c, "T1.z");
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->op1->tex, EXPR_CONST);
  EXPECT_EQ(objReal(z->op1->gv->ob), 3.0);
  // The leaf of y still stands for y in the later equation.
  s_expr* v = computing(c, "T1.v");
  ASSERT_NE(v, nullptr);
  EXPECT_STREQ(v->op1->gv->var->nom, "T1.y");
}

TEST_F(BehaviourPass, EqualityWithAConstantOperationRecordsAConstraint) {
  Comp* c = load(this, "x = 2 * 3;");
  s_expr* x = computing(c, "T1.x");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->tex, EXPR_MUL);
  EXPECT_EQ(objReal(x->op1->gv->ob), 2.0);
  EXPECT_EQ(objReal(x->op2->gv->ob), 3.0);
}

TEST_F(BehaviourPass, ConditionVariablesOverConstantExpressions) {
  const char* vardef =
      "variable x, y;\nCondVar c(x < y * 2, x >= y * 2);\nCondVar d(x < -5, x >= -5);\n"
      "CondVar e(x < 2 + 3, x >= 2 + 3);";
  testing::internal::CaptureStdout();
  Comp* c = load(this, "", "", vardef);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("not found"), std::string::npos) << out;
  EXPECT_NE(c->getStateVariable("T1.e"), nullptr);
}

TEST_F(BehaviourPass, ConditionSharingIsExact) {
  Comp* c = load(this,
                 "r1 : (m = \"a\") & (m = \"b\") x -S-> y;\n"
                 "r2 : (m = \"a\") & (m = \"b\") & (m = \"c\") x -S-> z;\n"
                 "r3 : (m = \"b\") & (m = \"a\") y -S-> v;\n"
                 "r4 : (m = \"a\") & (m != \"b\") z -S-> v;");
  s_cond* r1 = c->influences->at(0)->cd;
  s_cond* r2 = c->influences->at(1)->cd;
  s_cond* r3 = c->influences->at(2)->cd;
  s_cond* r4 = c->influences->at(3)->cd;
  EXPECT_NE(r2, r1);  // three atoms do not reuse the and of two
  EXPECT_EQ(r3, r1);  // the same atoms in another order do
  EXPECT_NE(r4, r1);  // a negated atom does not
}

// Counts the atom conditions under c.
int atomLeaves(s_cond* c) {
  if (c == nullptr) return 0;
  if (c->type == COND_ATOM) return 1;
  return atomLeaves(c->op1) + atomLeaves(c->op2);
}

TEST_F(BehaviourPass, FormulaWithAtomsAndSubFormulasKeepsBoth) {
  Comp* c = load(this, "r : (m = \"a\") & (m = \"b\") & ((m = \"c\") & (m = \"unknown\")) x -S-> y;");
  EXPECT_EQ(atomLeaves(c->influences->at(0)->cd), 4);
}

TEST_F(BehaviourPass, ComparisonsAreSharedByOperator) {
  const char* vardef = "variable x, y, z;\nCondVar c(x < 3, x >= 3);\nCondVar d(x <= 3, x > 3);";
  Comp* c = load(this, "r : CONDITION x <= 3 y -S-> z;\nq : CONDITION x < 3 z -S-> y;", "", vardef);
  EXPECT_EQ(c->influences->at(0)->cd->at->id, "T1.d=d0");
  EXPECT_EQ(c->influences->at(1)->cd->at->id, "T1.c=c0");
}

TEST_F(BehaviourPass, TemplateValues) {
  const char* vardef = "ModeVar m(T1_hot, a_T1_b, unknown);\nvariable x, y;";
  Comp* c = load(this, "r : (m = \"%hot\") x -S-> y;\ns : (m = \"a%b\") y -S-> x;", "", vardef);
  Atom* hot = c->influences->at(0)->cd->at;
  ASSERT_NE(hot, nullptr);
  EXPECT_EQ(hot->value, "T1_hot");
  ASSERT_NE(hot->symb_names, nullptr);
  EXPECT_EQ(hot->symb_names->find("T1")->second, "%hot");
  EXPECT_EQ(c->influences->at(1)->cd->at->value, "a_T1_b");
}

struct Refusal {
  const char* rules;
  const char* message;
  long line;
};

// The rules start on line 12 of the file load() writes. Input that neither
// grammar accepts is refused by the variables pass, which reads first.
TEST_F(BehaviourPass, RefusalsWithTheirLines) {
  const Refusal cases[] = {
      {"r : (m = \"nope\") x -S-> y;", "unknown atom.: NULL atom: T1.m=nope", 12},
      {"\n3 = y;", "invalid left hand side in equation.", 13},
      // Rules are worked on when the section ends: the line of its brace.
      {"r1 : x -S-> y;\nr1 : y -S-> z;", "component name or rule name already defined.: T1.r1", 14},
      {"(m = \"a\") => VarAssign x = y;", "VarAssign constraints are not supported", 12},
  };
  for (const Refusal& r : cases)
    expectFatal([this, &r] { load(this, r.rules); }, r.message, r.line);
  // A missing ';' is reported on the line where it is missing, as such.
  for (const char* rules : {"r : x -S-> y\nq : y -S-> z;", "r : x -S-> y : gain = 2\n\nq : y -S-> z;"}) {
    ChildRun run = runInChild([this, rules] { load(this, rules); });
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "therm.def: Line 12: syntax error.\n  ...';' missing.\n") << rules;
  }
  // A NOMINAL form with several targets is refused, not dropped, as a
  // parse error of its section.
  ChildRun several =
      runInChild([this] { load(this, "", "t : { Nominal (m = \"a\") Next (m = \"b\"); Next (m = \"c\"); 0.5; }"); });
  EXPECT_EQ(several.status, 1);
  EXPECT_EQ(several.err, "therm.def: Line 16: syntax error.\n  ...parse error in transitions, at ; after )\n");
}

// What is wrong is named, with the file and the line: a mode value the
// variable does not have (with the values it has), a misspelt keyword of
// the transitions (in that section, with the word), the one variable of an
// influence that is not declared (or both).
TEST_F(BehaviourPass, MessagesNameWhatIsWrongWithTheFileAndTheLine) {
  const struct {
    const char* rules;
    const char* transitions;
    const char* err;
  } cases[] = {
      {"r : (m = \"opened\") x -S-> y;", "",
       "therm.def: Line 12: semantics error.\n  ...unknown atom.: NULL atom: T1.m=opened (its values: a, b, c, "
       "unknown)\n"},
      {"", "Idel (m = \"a\") Next (m = \"a\") 0.9;",
       "therm.def: Line 16: syntax error.\n  ...parse error in transitions, at ( after Idel\n"},
      {"", "t : { Nomnal (m = \"a\") Next (m = \"b\") 0.9; }",
       "therm.def: Line 16: syntax error.\n  ...parse error in transitions, at Nomnal after {\n"},
      {"r : x -S-> q;", "", "therm.def: Line 12: semantics error.\n  ...undefined variable in influence.: T1.q\n"},
      {"r : qot -S-> y;", "",
       "therm.def: Line 12: semantics error.\n  ...undefined variable in influence.: T1.qot\n"},
      {"r : qot -S-> q;", "",
       "therm.def: Line 12: semantics error.\n  ...undefined variable in influence.: T1.qot and T1.q\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    ChildRun run = runInChild([this, &c] { load(this, c.rules, c.transitions); });
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
  }
}

// A syntax error of the behaviour pass (an instantiation, which only the
// variables pass reads) is reported with the word and its line and ends
// the program with status 1.
TEST_F(BehaviourPass, SyntaxErrorEndsTheProgram) {
  write("therm.def", "uses therm;\nComponent \"therm\" { }\nvardef { }\nconstraints { }\n"
                     "transitions { }\n\nr : instance y(1);\n");
  declareOnly("therm", "T1");
  ChildRun run = runInChild([this] { bindOnly("T1", {"T1", "0", "0"}); });
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "therm.def: Line 7: syntax error.\n  ...unexpected instance, a word the language reserves, "
                     "which no name can be\n");
}

TEST_F(BehaviourPass, InterfaceErrors) {
  write("room.def", "uses room;\nComponent \"room\"\n{\ncin: shared(go) c-;\n}\nvardef\n{\n}\n"
                    "constraints\n{\n}\ntransitions\n{\n}\n");
  declareOnly("room", "R1");
  expectFatal([this] { bindOnly("R1", {"room", "0", "0"}); }, "command in undefined.", 4);
  write("pump.def", "uses pump, room;\nComponent \"pump\"\n{\nothers: room R;\n}\nvardef\n{\n}\n"
                    "constraints\n{\n}\ntransitions\n{\n}\n");
  declareOnly("pump", "P1");
  expectFatal([this] { bindOnly("P1", {"pump", "0", "0", "R1", "R1"}); },
              "wrong number of arguments to component.", 4);
  declareOnly("pump", "P2");
  expectFatal([this] { bindOnly("P2", {"pump", "0", "0", "P1"}); },
              "wrong type for component importation.", 4);
}

TEST_F(BehaviourPass, SharedCommandInputComesFromTheSource) {
  write("src.def", "uses src, dst;\nComponent \"src\"\n{\ncout: CommandVar go(off, on);\n}\n"
                   "vardef\n{\n}\nconstraints\n{\n}\ntransitions\n{\n}\n");
  write("dst.def", "uses dst;\nComponent \"dst\"\n{\ncin: shared(go) c-;\n}\nvardef\n{\nModeVar m(a, unknown);\n}\n"
                   "constraints\n{\n(cmpin.go = \"on\") => (m = \"a\");\n}\ntransitions\n{\n}\n");
  Comp* src = declareOnly("src", "S1");
  Comp* dst = declareOnly("dst", "D1");
  bindOnly("S1", {"source", "0", "0"});
  bindOnly("D1", {"sink", "S1.go", "0"});
  ASSERT_NE(dst->cmd_in, nullptr);
  ASSERT_EQ(dst->cmd_in->size(), 1u);
  EXPECT_EQ(static_cast<StateVar*>(dst->cmd_in->at(0)), src->getStateVariable("S1.go"));
  EXPECT_TRUE(dst->hasCmdInput);
  EXPECT_EQ(*dst->sharedNames, std::vector<std::string>{"go"});
  ASSERT_EQ(dst->constraints->size(), 1u);
  EXPECT_EQ(dst->constraints->at(0)->lhs->getAtoms()->begin()->second->id, "S1.go=on");
}

// <instance>.cmdout names the source's exported commands: those the shared
// list names; and when the list names none, every one.
TEST_F(BehaviourPass, SharedCommandInputFromTheSourcesOutput) {
  write("src.def", "uses src, dst, all;\nComponent \"src\"\n{\ncout: CommandVar go(off, on);\n"
                   "cout: CommandVar stop(off, on);\n}\nvardef\n{\n}\nconstraints\n{\n}\ntransitions\n{\n}\n");
  write("dst.def", "uses dst;\nComponent \"dst\"\n{\ncin: shared(go) c-;\n}\nvardef\n{\nModeVar m(a, unknown);\n}\n"
                   "constraints\n{\n}\ntransitions\n{\n}\n");
  write("all.def", "uses all;\nComponent \"all\"\n{\ncin: shared() c-;\n}\nvardef\n{\nModeVar m(a, unknown);\n}\n"
                   "constraints\n{\n}\ntransitions\n{\n}\n");
  Comp* src = declareOnly("src", "S1");
  Comp* dst = declareOnly("dst", "D1");
  Comp* all = declareOnly("all", "A1");
  bindOnly("S1", {"source", "0", "0"});
  bindOnly("D1", {"sink", "S1.cmdout", "0"});
  bindOnly("A1", {"every", "S1.cmdout", "0"});
  ASSERT_NE(dst->cmd_in, nullptr);
  EXPECT_EQ(*dst->cmd_in, std::vector<CommandVar*>{static_cast<CommandVar*>(src->getStateVariable("S1.go"))});
  ASSERT_NE(all->cmd_in, nullptr);
  EXPECT_EQ(*all->cmd_in, (std::vector<CommandVar*>{static_cast<CommandVar*>(src->getStateVariable("S1.go")),
                                                    static_cast<CommandVar*>(src->getStateVariable("S1.stop"))}));
  EXPECT_TRUE(dst->hasCmdInput && all->hasCmdInput);
}

TEST_F(BehaviourPass, StatementListWithAConditionedBlock) {
  write("therm.def", "uses therm;\nComponent \"therm\"\n{\n}\nvardef\n{\nModeVar m(a, unknown);\n"
                     "variable x, y;\n}\nconstraints\n{\n}\ntransitions\n{\n}\n");
  Comp* c = declareOnly("therm", "T1");
  bindOnly("T1", {"T1", "0", "0"});
  comp_var_name = "T1";
  write("cont.mdl", "b : (m = \"a\") { x -S-> y; }\ninit x = 2;\n");
  EXPECT_EQ(parseContFile("cont.mdl", c), 0);
  ASSERT_NE(c->inflRules, nullptr);
  ASSERT_NE(c->inflRules->infl->cd, nullptr);
  EXPECT_EQ(c->inflRules->infl->cd->at->value, "a");
  ASSERT_NE(c->initVars, nullptr);
}

}  // namespace
