// The variable dictionary, anonymous and symbolic constants, and the checks
// of declarations: domains, interface kinds, value kinds and parameters.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_run.h"
#include "value_fixture.h"
#include "vk_errors.h"
#include "vk_lists.h"
#include "vk_variable.h"

namespace {

// Tests share the compiler's globals, so SetUp restores them before each one. Calls that are
// expected to end the program run in a child process, whose changes never reach the records of the
// parent.
class Dictionary : public testing::Test {
 protected:
  void SetUp() override {
    objInit();
    dictionary = nullptr;  // as every load leaves it
    numCstVar = 0;
    nligne = 0;
  }

  static s_variable* var(const char* name) { return name2Var(&dictionary, name); }

  // The domain has to be set before setListveskConst, which ends the program for a variable that
  // has no initial value.
  static s_variable* parameter(const char* name, double v) {
    s_variable* p = var(name);
    s_domain* d = domainOf(mkRealObj(v), nullptr);
    dom2Var(p, REL_EQ, d);
    setListveskConst(appVariable(nullptr, p));
    return p;
  }

  // Callers fill one side and leave the other null: a value object for a literal domain, or a
  // variable for a domain given by name.
  static s_domain* domainOf(s_objet* obj, s_variable* param) {
    s_domain* d = new s_domain{obj, param};
    return d;
  }
};

// Visits the left subtree, the node, then the right subtree, so a search tree yields its names in
// sorted order whatever its shape.
void inOrder(s_arBin* t, std::vector<std::string>& names) {
  if (t == nullptr) return;
  inOrder(t->left, names);
  names.push_back(t->var->nom);
  inOrder(t->right, names);
}

TEST_F(Dictionary, LookupCreatesOnceAndKeepsNamesInOrder) {
  s_variable* x = var("T1.x");
  EXPECT_EQ(x->created, 1);
  EXPECT_STREQ(x->nom, "T1.x");
  EXPECT_EQ(x->vtype, OBJ_UNDECLARED);
  EXPECT_EQ(x->param, 0);
  EXPECT_EQ(x->inter, 0);
  EXPECT_EQ(x->dom, nullptr);
  EXPECT_EQ(x->value, nullptr);
  EXPECT_EQ(x->cGraph, nullptr);
  EXPECT_EQ(x->depth, -1);
  EXPECT_EQ(x->treeMark, 0);
  EXPECT_EQ(x->maxDelay, 0.0);

  char name[] = "T1.x";  // a different buffer with the same text
  EXPECT_EQ(var(name), x);
  // The flag describes the latest lookup, not the variable's history: the second lookup finds the
  // same record and clears the 1 that creation had set.
  EXPECT_EQ(x->created, 0);

  // The names arrive unsorted, and R1.t is a prefix of R1.tt, so the order must also hold where
  // one name ends inside another.
  for (const char* n : {"R1.t", "A.z", "T1.a", "Z.q", "R1.tt"}) var(n);
  std::vector<std::string> names;
  inOrder(dictionary, names);
  EXPECT_EQ(names, (std::vector<std::string>{"A.z", "R1.t", "R1.tt", "T1.a", "T1.x", "Z.q"}));
}

TEST_F(Dictionary, AnonymousConstantsAreNumberedPerLoadAndStayOutOfTheDictionary) {
  s_variable* c1 = const2Var(2.5);
  s_variable* c2 = const2Var(-1);
  EXPECT_STREQ(c1->nom, "cst_1");
  EXPECT_STREQ(c2->nom, "cst_2");
  EXPECT_EQ(c1->param, 1);
  EXPECT_EQ(c1->vtype, OBJ_REAL);
  EXPECT_EQ(objText(c1->value), " =2.5");
  EXPECT_EQ(objText(c2->value), " =-1");
  // Creating constants leaves the dictionary null, so a lookup by name cannot meet them.
  EXPECT_EQ(dictionary, nullptr);

  // Numbering starts again at 1, so names are unique only within one load: c1 still carries cst_1
  // when the new constant receives it.
  numCstVar = 0;  // what the next load does
  EXPECT_STREQ(const2Var(7)->nom, "cst_1");
}

// storeDef returns 1 for a new name and 0 for one already present, in which case the first text
// stays: pi keeps 3.14 after 3 is offered.
TEST_F(Dictionary, SymbolicConstantsAreStoredOnce) {
  s_arDef* defs = nullptr;
  char pi[] = "pi", e[] = "e", three[] = "3.14", other[] = "3", two[] = "2.71";
  EXPECT_EQ(storeDef(&defs, pi, three), 1);
  EXPECT_EQ(storeDef(&defs, e, two), 1);
  EXPECT_EQ(storeDef(&defs, pi, other), 0);
  ASSERT_NE(searchDef(&defs, "pi"), nullptr);
  EXPECT_EQ(searchDef(&defs, "pi")->text, three);
  EXPECT_EQ(searchDef(&defs, "e")->text, two);
  EXPECT_EQ(searchDef(&defs, "g"), nullptr);
  s_arDef* none = nullptr;
  EXPECT_EQ(searchDef(&none, "pi"), nullptr);
}

TEST_F(Dictionary, AcceptedDomains) {
  s_variable* x = var("T1.x");
  s_domain* range = domainOf(mkRangeObj(0, 10, 1, 1), nullptr);
  EXPECT_EQ(dom2Var(x, REL_IN, range), x);
  EXPECT_EQ(x->dom, range);

  s_variable* y = var("T1.y");
  s_domain* value = domainOf(mkRealObj(3), nullptr);
  dom2Var(y, REL_EQ, value);
  EXPECT_EQ(y->dom, value);

  s_variable* p = parameter("T1.p", 4);
  EXPECT_EQ(p->param, 1);
  s_variable* z = var("T1.z");
  // A domain given by parameter is resolved when it is assigned: z receives its own domain record,
  // which points at the value object of p.
  s_domain* byParam = domainOf(nullptr, p);
  dom2Var(z, REL_EQ, byParam);
  ASSERT_NE(z->dom, nullptr);
  EXPECT_NE(z->dom, byParam) << "a new domain record";
  EXPECT_NE(z->dom, p->dom);
  EXPECT_EQ(z->dom->obj, p->dom->obj) << "the parameter's value object is shared";
}

// Each row pairs an operator and a right-hand side with the message it must cause. Where
// byVariable is true the value column is not used. The row with not equal and a range shows that
// the operator is refused before the kind of object matters.
TEST_F(Dictionary, RefusedDomainsEndTheProgram) {
  const struct {
    const char* what;
    opRel op;
    bool byVariable;
    Val value;
    const char* text;
  } cases[] = {
      {"in with a real", REL_IN, false, real(1), "invalid object beside IN operator."},
      {"in with a variable", REL_IN, true, real(0), "invalid object beside IN operator."},
      {"less than", REL_LT, false, real(1), "invalid operator in variable declaration."},
      {"not equal", REL_NE, false, rng(0, 1, 1, 1), "invalid operator in variable declaration."},
      {"equal to a variable", REL_EQ, true, real(0), "initialization should be done with a parameter."},
      {"equal to a range", REL_EQ, false, rng(0, 1, 1, 1), "invalid relation operator before range."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    s_variable* target = var("T1.x");
    // T1.v is a plain variable, never made a parameter, which is what the rows with byVariable
    // need to be refused.
    s_domain* d = c.byVariable ? domainOf(nullptr, var("T1.v")) : domainOf(makeObj(c.value), nullptr);
    // The fork gives the child its own copy of the records and of nligne, so T1.x reaches the next
    // row unchanged.
    ChildRun run = runInChild([&] {
      nligne = 21;
      dom2Var(target, c.op, d);
    });
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, std::string("Line 21: semantics error.\n  ...") + c.text + ": \n");
  }
}

// The two expected endings of a child: it prints the combined bits and exits with 0, or it stops
// with the fatal message. The bits column counts only for the first.
enum Outcome { BITS, FATAL52 };

// Kinds combine as bits, not as a sum: input is 1, display 2 and measure 4, so input with display
// gives 3 and input twice stays 1. Input and measure exclude each other in either order, even with
// a display declared between them.
TEST_F(Dictionary, InterfaceKindsCombineUnlessInputMeetsMeasure) {
  const struct {
    std::vector<interType> declared;
    Outcome outcome;
    int bits;
  } cases[] = {
      {{INTER_INPUT}, BITS, 1},
      {{INTER_DISPLAY}, BITS, 2},
      {{INTER_MEASURE}, BITS, 4},
      {{INTER_INPUT, INTER_INPUT}, BITS, 1},
      {{INTER_INPUT, INTER_DISPLAY}, BITS, 3},
      {{INTER_DISPLAY, INTER_INPUT}, BITS, 3},
      {{INTER_DISPLAY, INTER_MEASURE}, BITS, 6},
      {{INTER_MEASURE, INTER_DISPLAY, INTER_DISPLAY}, BITS, 6},
      {{INTER_INPUT, INTER_MEASURE}, FATAL52, 0},
      {{INTER_MEASURE, INTER_INPUT}, FATAL52, 0},
      {{INTER_INPUT, INTER_DISPLAY, INTER_MEASURE}, FATAL52, 0},
      {{INTER_DISPLAY, INTER_MEASURE, INTER_INPUT}, FATAL52, 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    std::string name = "C" + std::to_string(n++) + ".x";
    s_variable* x = var(name.c_str());
    ChildRun run = runInChild([&] {
      nligne = 5;
      for (interType kind : c.declared) setListveskFct(appVariable(nullptr, x), kind);
      // The child's copy of x is lost when it exits, so the result travels back as text on
      // standard error. A fatal declaration ends the child before this line, leaving only the
      // message.
      std::fprintf(stderr, "bits=%d\n", x->inter);
    });
    if (c.outcome == BITS) {
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.err, "bits=" + std::to_string(c.bits) + "\n");
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, "Line 5: semantics error.\n  ...variable can't be both Input and Measure.: \n");
    }
  }
}

TEST_F(Dictionary, AParameterInADisplayIsWarnedAndSkipped) {
  s_variable* a = var("T1.a");
  s_variable* p = parameter("T1.p", 1);
  s_variable* b = var("T1.b");
  // The parameter stands between two ordinary variables, so the 2 expected for b proves that the
  // rest of the list is still handled after the warning.
  s_listveskVar* list = appVariable(appVariable(appVariable(nullptr, a), p), b);
  ChildRun run = runInChild([&] {
    setListveskFct(list, INTER_DISPLAY);
    std::fprintf(stderr, "%d %d %d\n", a->inter, p->inter, b->inter);
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "Line 0: warning.\n  ...parameter in Display declaration.: T1.p\n2 0 2\n");
}

// Unlike a display declaration, which only warns, these two kinds are fatal for a parameter, and
// the message names the variable.
TEST_F(Dictionary, AParameterDeclaredInputOrMeasureEndsTheProgram) {
  s_variable* p = parameter("T1.p", 1);
  for (interType kind : {INTER_INPUT, INTER_MEASURE}) {
    ChildRun run = runInChild([&] { setListveskFct(appVariable(nullptr, p), kind); });
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Line 0: semantics error.\n  ...parameter in Input or Measure declaration.: T1.p\n");
  }
}

TEST_F(Dictionary, ValueKindsAndParameters) {
  s_variable* x = var("T1.x");
  s_variable* y = var("T1.y");
  s_listveskVar* both = appVariable(appVariable(nullptr, x), y);
  setListveskType(both, OBJ_REAL);
  // Repeating the same kind is accepted; only a different one, as with y below, is a
  // contradiction.
  setListveskType(appVariable(nullptr, x), OBJ_REAL);  // the same kind again
  EXPECT_EQ(x->vtype, OBJ_REAL);
  EXPECT_EQ(y->vtype, OBJ_REAL);

  ChildRun clash = runInChild([&] {
    nligne = 8;
    setListveskType(appVariable(nullptr, y), OBJ_BOOL);
  });
  EXPECT_EQ(clash.status, 1);
  EXPECT_EQ(clash.err, "Line 8: semantics error.\n  ...contradicting type declarations.: \n");

  // With a domain in place x can become a parameter, while y, which has a kind but no domain, is
  // refused below.
  dom2Var(x, REL_EQ, domainOf(mkRealObj(2), nullptr));
  setListveskConst(appVariable(nullptr, x));
  EXPECT_EQ(x->param, 1);
  ChildRun uninitialised = runInChild([&] {
    nligne = 9;
    setListveskConst(appVariable(nullptr, y));
  });
  EXPECT_EQ(uninitialised.status, 1);
  EXPECT_EQ(uninitialised.err, "Line 9: semantics error.\n  ...parameter should be initialized.: \n");
  EXPECT_EQ(y->param, 0);
}

}  // namespace
