// Which conditions the run's data decide: a condition value's atom whose
// condition reads only inputs, parameters and constants (in a comparison,
// a solved form or a combination of them) is held by a diagnosis search;
// one that reads a computed variable, a discrete atom, or no condition of
// the record is not, and nothing is held while no search has a record.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Atom.h"
#include "CondVar.h"
#include "ModeVar.h"
#include "tirva_misb.h"
#include "vesk-runt.h"

namespace {

// A record of one input u, one parameter k and one computed variable x,
// whose conditions the cases add one at a time.
struct Record {
  s_Variable u{}, k{}, x{};
  s_runtime rt{};
  std::vector<s_Variable*> in{&u};
  std::vector<s_Condition*> condi;
  char names[3][8] = {"c.u", "c.k", "c.x"};

  Record() {
    u.nom = names[0];
    k.nom = names[1];
    k.cst = 1;
    x.nom = names[2];
    rt.nin = 1;
    rt.in = in.data();
  }
  void add(s_Condition* c) {
    condi.push_back(c);
    rt.ncondi = static_cast<long>(condi.size());
    rt.condi = condi.data();
  }
};

struct Nodes {
  std::vector<std::unique_ptr<s_Condition>> conditions;
  std::vector<std::unique_ptr<s_Expr>> exprs;
  std::vector<std::unique_ptr<s_GVar>> gvars;

  s_Condition* condition(condType type) {
    conditions.push_back(std::make_unique<s_Condition>());
    conditions.back()->type = type;
    return conditions.back().get();
  }
  s_Condition* compare(s_Variable* left, s_Variable* right) {
    s_Condition* c = condition(COND_COMPARISON);
    c->var1 = left;
    c->var2 = right;
    return c;
  }
  s_Condition* join(condType type, s_Condition* a, s_Condition* b) {
    s_Condition* c = condition(type);
    c->op1 = a;
    c->op2 = b;
    return c;
  }
  s_Expr* constant() {
    exprs.push_back(std::make_unique<s_Expr>());
    exprs.back()->tex = EX_CONSTANT;
    return exprs.back().get();
  }
  s_Expr* leaf(s_Variable* v) {
    gvars.push_back(std::make_unique<s_GVar>());
    gvars.back()->tgv = GV_VARIABLE;
    gvars.back()->uv.var = v;
    exprs.push_back(std::make_unique<s_Expr>());
    exprs.back()->tex = EX_LEAF;
    exprs.back()->gv = gvars.back().get();
    return exprs.back().get();
  }
  s_Expr* plus(s_Expr* a, s_Expr* b) {
    exprs.push_back(std::make_unique<s_Expr>());
    exprs.back()->tex = EX_PLUS;
    exprs.back()->op1 = a;
    exprs.back()->op2 = b;
    return exprs.back().get();
  }
  s_Condition* solved(s_Variable* v, s_Expr* e) {
    s_Condition* c = condition(COND_EXPRESSION);
    c->var1 = v;
    c->e = e;
    return c;
  }
};

TEST(InputConditions, OnlyConditionsOverInputsParametersAndConstantsAreHeld) {
  CondVar cv("c.cv", {"cv0", "cv1"}, "cv0", nullptr);
  Atom atom(&cv, "cv1", "c.cv=cv1");
  Nodes n;
  Record r;
  // A leaf of a solved form names the template record's variable: the
  // input is recognised by its name.
  s_Variable templateU{};
  char templateName[] = "c.u";
  templateU.nom = templateName;
  struct Case {
    const char* what;
    s_Condition* condition;
    bool held;
  };
  const Case cases[] = {
      {"input against a constant", n.compare(&r.u, nullptr), true},
      {"input against a parameter", n.compare(&r.u, &r.k), true},
      {"computed variable against a constant", n.compare(&r.x, nullptr), false},
      {"input against a computed variable", n.compare(&r.u, &r.x), false},
      {"input against constants solved", n.solved(&r.u, n.plus(n.constant(), n.constant())), true},
      {"input against a solved form of the template's input", n.solved(&r.u, n.leaf(&templateU)), true},
      {"input against a solved form of a computed variable", n.solved(&r.u, n.plus(n.constant(), n.leaf(&r.x))),
       false},
      {"band of the input", n.join(COND_AND, n.compare(&r.u, nullptr), n.compare(&r.u, &r.k)), true},
      {"input or a computed variable", n.join(COND_OR, n.compare(&r.u, nullptr), n.compare(&r.x, nullptr)), false},
      {"a discrete atom", n.condition(COND_ATOM), false},
  };
  for (const Case& c : cases) {
    Record one;
    c.condition->at = &atom;
    // The cases' nodes read r's variables: one's table takes the condition,
    // with r's input as its own.
    one.in[0] = &r.u;
    one.add(c.condition);
    tirva_searchRecord(&one.rt);
    EXPECT_EQ(tirva_conditionOfInputs(&atom), c.held) << c.what;
    tirva_searchRecord(nullptr);
    EXPECT_FALSE(tirva_conditionOfInputs(&atom)) << c.what << ", with no search running";
  }

  // Two conditions stand for the atom: it is held only when both are.
  r.add(n.compare(&r.u, nullptr));
  r.add(n.compare(&r.x, nullptr));
  for (s_Condition* c : r.condi) c->at = &atom;
  tirva_searchRecord(&r.rt);
  EXPECT_FALSE(tirva_conditionOfInputs(&atom));
  // An atom of no condition of the record, and a mode's atom.
  CondVar other("c.other", {"o0", "o1"}, "o0", nullptr);
  Atom unheld(&other, "o1", "c.other=o1");
  EXPECT_FALSE(tirva_conditionOfInputs(&unheld));
  ModeVar mode("c.m", {"s0", "s1"}, "s0", nullptr);
  Atom moded(&mode, "s1", "c.m=s1");
  r.condi.front()->at = &moded;
  r.condi.pop_back();
  r.rt.ncondi = 1;
  EXPECT_FALSE(tirva_conditionOfInputs(&moded));
  tirva_searchRecord(nullptr);
}

}  // namespace
