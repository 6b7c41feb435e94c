// The diagnosis text byte for byte, its buffer (grown, never cut, the
// shell's never written or freed), the conflict groups written with it and
// the misbehaviour window.
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture.h"
#include "isolation_record.h"
#include "tirva_globals.h"
#include "vk_bridge_events.h"
#include "vk_diagnosis.h"
#include "vk_isolation.h"

namespace {

// Appends a leaf of the given conflicts to rt's tree, as the isolation
// leaves it before the text is written.
void addLeaf(s_runtime* rt, const std::vector<Conflict>& conflicts) {
  Leaf leaf;
  leaf.id = ++rt->numNodesHST;
  createEmpty(&leaf.conflicts);
  for (Conflict c : conflicts) setNextConflictWithNameCS(&c, &leaf.conflicts);
  addRightC(&leaf, &rt->HSTree, sizeof(Leaf));
}

Conflict conflict(s_Influence* i, long time) { return Conflict{i->name, i, time, 0, 0, 0}; }

std::string textOf(s_runtime* rt) {
  vk_razDiagBuf(rt);
  printHSTree(rt);
  hsTreeDeallocation(rt);
  return rt->diagOut;
}

// The atom ids of each conflict group of rt.
std::vector<std::vector<std::string>> groupsOf(s_runtime* rt) {
  std::vector<std::vector<std::string>> out;
  if (rt->bridgeConflicts == nullptr) return out;
  for (std::vector<Atom*>* g : *rt->bridgeConflicts) {
    out.emplace_back();
    for (Atom* a : *g) out.back().push_back(a->getId());
  }
  return out;
}

TEST(DiagnosisText, CandidatesFollowOneAnotherWithoutSeparator) {
  TestRecord r;
  s_Variable* x = r.variable("x");
  s_Influence* i2 = r.influence("R1.i2", x, r.variable("y"));
  s_Influence* i3 = r.influence("R1.i3", x, r.variable("z"), 0, r.atomCondition("c10"));
  s_Influence* i1 = r.influence("T1.i1", x, r.variable("w"));
  r.build();
  addLeaf(r.rt, {conflict(i2, 0)});
  addLeaf(r.rt, {conflict(i3, 1), conflict(i1, 0)});
  EXPECT_EQ(textOf(r.rt), "[{R1.i2,0,()}][{R1.i3,1,((c10))}{T1.i1,0,()}]");
  EXPECT_EQ(groupsOf(r.rt), (std::vector<std::vector<std::string>>{{"c10"}}));
}

TEST(DiagnosisText, ConditionForms) {
  TestRecord r;
  s_Variable* x = r.variable("x");
  s_Variable* y = r.variable("y");
  auto constant = [&](int v) {
    s_Condition* c = r.condition(COND_CONSTANT);
    setCondCTE(c, v);
    return c;
  };
  // x = y + 3 and x < -y, as solved forms over global-constraint variables
  // (blocks that the record's release frees, as in a copied record).
  auto node = [](exprType t, s_GVar* gv, s_Expr* op1, s_Expr* op2) {
    s_Expr* e = static_cast<s_Expr*>(new_malloc(sizeof(s_Expr)));
    *e = s_Expr{t, gv, op1, op2};
    return e;
  };
  auto gvar = [](gVarType t, s_Variable* v, s_Objet* ob) {
    s_GVar* g = static_cast<s_GVar*>(new_calloc(1, sizeof(s_GVar)));
    g->tgv = t;
    g->uv.var = v;
    g->ob = ob;
    return g;
  };
  s_Expr* leaf = node(EX_LEAF, gvar(GV_VARIABLE, y, nullptr), nullptr, nullptr);
  s_Expr* sum = node(EX_PLUS, nullptr, leaf, node(EX_CONSTANT, gvar(GV_AUXILIARY, nullptr, realValue(3)), nullptr, nullptr));
  s_Expr* neg = node(EX_NEGATE, nullptr, leaf, nullptr);
  auto expression = [&](opRel op, s_Expr* e) {
    s_Condition* c = r.condition(COND_EXPRESSION);
    c->var1 = x;
    c->opr = op;
    c->e = e;
    return c;
  };
  s_Condition* c1 = r.atomCondition("c1");
  s_Condition* c2 = r.atomCondition("c2");
  struct Case {
    s_Condition* cond;
    const char* text;
  } cases[] = {
      {constant(1), "(true)"},
      {constant(0), "(false)"},
      {r.comparison(x, REL_LT, realValue(20)), "(x < 20)"},
      {r.comparison(x, REL_EQ, realValue(1.5)), "(x = 1.5)"},
      {r.comparison(x, REL_NE, realValue(-2)), "(x != -2)"},
      {r.comparison(x, REL_LE, realValue(0)), "(x <= 0)"},
      {r.comparison(x, REL_GT, realValue(1e-7)), "(x > 1e-07)"},
      {r.comparison(x, REL_GE, nullptr, y), "(x >= y)"},
      {r.comparison(x, REL_IN, rangeValue(1, 2)), "(x1 2)"},
      {r.combination(COND_OR, c1, c2), "(((c1)) | ((c2)))"},
      {r.combination(COND_AND, c1, r.comparison(y, REL_GT, realValue(0))), "(((c1)) & (y > 0))"},
      {r.combination(COND_NOT, c1, nullptr), "(! ((c1)))"},
      {expression(REL_EQ, sum), "(x = (y)+(3))"},
      {expression(REL_LT, neg), "(x < -(y))"},
  };
  std::vector<s_Influence*> infl;
  for (const Case& k : cases) infl.push_back(r.influence("C.i", x, y, 0, k.cond));
  r.build();
  for (size_t n = 0; n < infl.size(); ++n) {
    Conflict c = conflict(infl[n], 2);
    vk_razDiagBuf(r.rt);
    printConflict(r.rt, &c);
    EXPECT_EQ(std::string(r.rt->diagOut), std::string("{C.i,2,") + cases[n].text + "}");
  }
}

// Names are written as they are, never read as formats, and times as the
// long integers they are.
TEST(DiagnosisText, NamesAreTextAndTimesAreLong) {
  TestRecord r;
  s_Influence* i = r.influence("%s%n%d", r.variable("x"), r.variable("y"));
  r.build();
  Conflict c = conflict(i, 123456789012L);
  vk_razDiagBuf(r.rt);
  printConflict(r.rt, &c);
  EXPECT_STREQ(r.rt->diagOut, "{%s%n%d,123456789012,()}");
  std::string err = captureStderr([&] { printConflict(r.rt, nullptr); });
  EXPECT_EQ(err, "Unable to print conflict (NULL Pointer)\n");
  EXPECT_STREQ(r.rt->diagOut, "{%s%n%d,123456789012,()}");
}

// Thousands of candidates: far past the first buffer and the shell's
// buffer, the text is whole, and the shell's buffer is not touched.
TEST(DiagnosisText, VeryLongCandidateListIsWrittenWhole) {
  const int n = 3000;
  TestRecord r;
  s_Variable* m = r.variable("m");
  std::string expected;
  for (int k = 0; k < n; ++k) {
    std::string name = "Component" + std::to_string(k) + ".influence_with_a_long_rule_name";
    r.influence(name, r.variable("x" + std::to_string(k)), m);
    expected += "[{" + name + ",0,()}]";
  }
  r.measure(m, 0);
  r.build();
  setMisbehaving(r.rt, {"m"});
  std::memset(::diagOut, '#', sizeof ::diagOut - 1);
  ::diagOut[sizeof ::diagOut - 1] = '\0';
  r.rt->diagOut = ::diagOut;  // lent by the shell, as the cycle's start-up lends it
  vk_prepareDiag(r.rt);
  faultIsolationSetup(r.rt, 1);
  ASSERT_EQ(hittingSetDiagnosis(r.rt, 1), 1);
  ASSERT_GT(expected.size(), sizeof ::diagOut);
  EXPECT_NE(r.rt->diagOut, ::diagOut);
  EXPECT_EQ(std::strlen(r.rt->diagOut), expected.size());
  EXPECT_EQ(r.rt->diagOut, expected);
  EXPECT_EQ(std::string(::diagOut), std::string(sizeof ::diagOut - 1, '#'));
}

// The runtime writes its texts into buffers of its own: it frees the ones
// it owns when it starts a new text, never the shell's, and a text written
// into a record that still holds the shell's buffer goes into a copy.
TEST(DiagnosisText, ShellBufferIsNeverWrittenNorFreed) {
  TestRecord r;
  s_Influence* i = r.influence("T.i", r.variable("x"), r.variable("y"));
  r.build();
  std::strcpy(::diagOut, "shell text");

  r.rt->diagOut = ::diagOut;
  addLeaf(r.rt, {conflict(i, 0)});
  printHSTree(r.rt);
  hsTreeDeallocation(r.rt);
  EXPECT_STREQ(r.rt->diagOut, "shell text[{T.i,0,()}]");
  EXPECT_STREQ(::diagOut, "shell text");

  std::free(r.rt->diagOut);
  r.rt->diagOut = ::diagOut;
  vk_razDiagBuf(r.rt);
  EXPECT_NE(r.rt->diagOut, ::diagOut);
  EXPECT_STREQ(r.rt->diagOut, "");
  EXPECT_STREQ(::diagOut, "shell text");
  EXPECT_EQ(runt_count, 0);
}

TEST(DiagnosisText, EachIsolationStartsAFreshText) {
  TestRecord r;
  s_Variable* m = r.variable("m");
  r.influence("i", r.variable("x"), m);
  r.measure(m, 0);
  r.build();
  setMisbehaving(r.rt, {"m"});
  for (int k = 0; k < 2; ++k) {
    vk_prepareDiag(r.rt);
    faultIsolationSetup(r.rt, 1);
    ASSERT_EQ(hittingSetDiagnosis(r.rt, 1), 1);
    EXPECT_STREQ(r.rt->diagOut, "[{i,0,()}]") << "isolation " << k + 1;
  }
}

// The suspected conditions become groups of atoms, once per condition and
// text; an influence without condition, a comparison or a constant adds
// none; each or makes one group.
TEST(ConflictGroups, OneGroupPerOrOrAtomOncePerText) {
  TestRecord r;
  s_Variable* x = r.variable("x");
  auto atom = [&](const char* id) { return r.atomCondition(id); };
  auto both = [&](condType t, s_Condition* a, s_Condition* b) { return r.combination(t, a, b); };
  s_Condition* shared = atom("a");
  struct Case {
    std::vector<s_Condition*> conds;  // the conditions of one candidate's influences
    std::vector<std::vector<std::string>> groups;
  } cases[] = {
      {{nullptr}, {}},
      {{shared}, {{"a"}}},
      {{shared, shared}, {{"a"}}},
      {{both(COND_OR, atom("b"), atom("c"))}, {{"b", "c"}}},
      {{both(COND_OR, atom("b"), both(COND_OR, atom("c"), atom("d")))}, {{"b", "c", "d"}}},
      {{both(COND_AND, both(COND_OR, atom("b"), atom("c")), both(COND_OR, atom("d"), atom("e")))},
       {{"b", "c"}, {"d", "e"}}},
      {{both(COND_AND, atom("b"), atom("c"))}, {}},
      {{both(COND_NOT, atom("b"), nullptr)}, {{"b"}}},
      {{r.comparison(x, REL_GT, realValue(1)), both(COND_OR, atom("b"), r.comparison(x, REL_LT, realValue(0)))},
       {{"b"}}},
  };
  std::vector<std::vector<Conflict>> leaves;
  for (const Case& k : cases) {
    leaves.emplace_back();
    for (s_Condition* c : k.conds) leaves.back().push_back(conflict(r.influence("i", x, x, 0, c), 0));
  }
  r.build();
  for (const Case& k : cases) {
    addLeaf(r.rt, leaves[&k - cases]);
    textOf(r.rt);
    EXPECT_EQ(groupsOf(r.rt), k.groups) << "case " << (&k - cases);
  }
  EXPECT_EQ(existing_conflicts, nullptr);
}

// Discrete variables of several values, with their atoms "<name>=<value>"
// in the order of the values given.
struct DiscreteVars {
  std::vector<std::unique_ptr<StateVar>> vars;
  std::vector<std::unique_ptr<Atom>> atoms;
  std::map<std::string, Atom*> byId;

  void add(const std::string& name, const std::string& kind, const std::vector<std::string>& values) {
    vars.push_back(std::make_unique<StateVar>(name, std::set<std::string>(values.begin(), values.end())));
    vars.back()->type = kind;
    for (const std::string& v : values) {
      atoms.push_back(std::make_unique<Atom>(vars.back().get(), v, name + "=" + v));
      byId[name + "=" + v] = atoms.back().get();
    }
  }
};

// The ways a mode makes a condition true, each the group of atoms that must
// all be false: the other values of every variable the way fixes. Values of
// one variable joined by an or make one way; ways that fix no mode, or
// that no value satisfies, make no group.
TEST(ActivationGroups, EachWayAModeMakesTheConditionTrueIsTheGroupOfTheValuesItExcludes) {
  TestRecord r;
  DiscreteVars d;
  d.add("m", "Mode", {"off", "on", "stuck_on"});
  d.add("k", "Command", {"none", "go"});
  d.add("c", "Cond", {"c1", "c2"});
  auto is = [&](const char* id) {
    s_Condition* c = r.condition(COND_ATOM);
    setCondAtom(c, d.byId.at(id));
    return c;
  };
  auto both = [&](condType t, s_Condition* a, s_Condition* b) { return r.combination(t, a, b); };
  s_Variable* x = r.variable("x");
  using Groups = std::vector<std::vector<std::string>>;
  const struct Case {
    const char* name;
    s_Condition* cond;
    Groups groups;
  } cases[] = {
      {"no condition", nullptr, {}},
      {"one mode", is("m=off"), {{"m=on", "m=stuck_on"}}},
      {"two modes", both(COND_OR, is("m=on"), is("m=stuck_on")), {{"m=off"}}},
      {"not a mode", both(COND_NOT, is("m=off"), nullptr), {{"m=off"}}},
      {"a mode and a command", both(COND_AND, is("m=on"), is("k=go")), {{"m=off", "m=stuck_on", "k=none"}}},
      {"two modes and a band", both(COND_AND, both(COND_OR, is("m=on"), is("m=stuck_on")), is("c=c1")),
       {{"m=off", "m=stuck_on", "c=c2"}, {"m=off", "m=on", "c=c2"}}},
      {"a mode or a band", both(COND_OR, is("m=on"), is("c=c1")), {{"m=off", "m=stuck_on"}}},
      {"a band only", is("c=c1"), {}},
      {"a command only", is("k=go"), {}},
      {"two modes at once", both(COND_AND, is("m=on"), is("m=off")), {}},
      {"a mode and a comparison", both(COND_AND, r.comparison(x, REL_GT, realValue(1)), is("m=on")),
       {{"m=off", "m=stuck_on"}}},
      {"not both modes", both(COND_NOT, both(COND_OR, is("m=on"), is("m=stuck_on")), nullptr),
       {{"m=on", "m=stuck_on"}}},
  };
  for (const Case& k : cases) {
    Groups groups;
    for (const std::vector<Atom*>& g : vk_activationGroups(k.cond)) {
      groups.emplace_back();
      for (Atom* a : g) groups.back().push_back(a->getId());
    }
    EXPECT_EQ(groups, k.groups) << k.name;
  }
}

// A conflict of an influence that was inactive gives the groups of the ways
// a mode switches it on, once each, after the groups of active conflicts.
TEST(ConflictGroups, AnInactiveConflictGivesTheWaysAModeSwitchesItOn) {
  TestRecord r;
  DiscreteVars d;
  d.add("m", "Mode", {"off", "on", "stuck_on"});
  s_Variable* x = r.variable("x");
  s_Condition* running = r.combination(COND_OR, r.condition(COND_ATOM), r.condition(COND_ATOM));
  setCondAtom(running->op1, d.byId.at("m=on"));
  setCondAtom(running->op2, d.byId.at("m=stuck_on"));
  s_Influence* pump = r.influence("pump", x, x, 0, running);
  s_Influence* again = r.influence("again", x, x, 0, running);
  s_Influence* band = r.influence("band", x, x, 0, r.atomCondition("c1"));
  r.build();
  Conflict off = conflict(pump, 0), offAgain = conflict(again, 2);
  off.inactive = offAgain.inactive = 1;
  addLeaf(r.rt, {off});
  addLeaf(r.rt, {offAgain, conflict(band, 0)});
  EXPECT_EQ(textOf(r.rt),
            "[{pump,0,(((m=on)) | ((m=stuck_on)))}][{again,2,(((m=on)) | ((m=stuck_on)))}{band,0,((c1))}]");
  EXPECT_EQ(groupsOf(r.rt), (std::vector<std::vector<std::string>>{{"c1"}, {"m=off"}}));
}

// With a window of 3 cycles a measure counts as misbehaving for the three
// cycles that start with its last misbehaviour; with no window the flags
// are used as they are.
TEST(MisbehaviourWindow, MeasureCountsAsMisbehavingForTheWindow) {
  struct Case {
    long window;
    std::vector<long> flags;     // misb found by each cycle's check
    std::vector<long> counted;  // misb after the preparation
  } cases[] = {
      {3, {1, 0, 0, 0, 0}, {1, 1, 1, 0, 0}},
      {3, {1, 0, 1, 0, 0, 0}, {1, 1, 1, 1, 1, 0}},
      {1, {1, 0}, {1, 0}},
      {0, {1, 0, 1}, {1, 0, 1}},
  };
  for (const Case& k : cases) {
    TestRecord r;
    s_Variable* m = r.variable("m");
    r.measure(m, 0);
    r.build();
    r.rt->cumTime = k.window;
    if (k.window > 0) m->histoMisb = static_cast<long*>(new_calloc(static_cast<unsigned>(k.window), sizeof(long)));
    std::vector<long> counted;
    for (long f : k.flags) {
      m->misb = f;
      vk_prepareDiag(r.rt);
      counted.push_back(m->misb);
    }
    EXPECT_EQ(counted, k.counted) << "window " << k.window;
  }
}

}  // namespace
