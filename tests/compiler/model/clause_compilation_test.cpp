// The reasoner's clause compilation: domain clauses in the literal order of
// the core's clause sets, constraint formulas in conjunctive normal form,
// where each clause is registered, transition numbering, the atoms' starting
// labels, a second compilation, and the example's figures and clause order
// against its committed start-up code.
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Clause.h"
#include "Formula.h"
#include "capture.h"
#include "itms.h"
#include "therm_behaviour.h"
#include "therm_room.h"

namespace {

// Like the compiler's reasoner, never destroyed: its destructor would free
// what the fixtures own.
itms& theReasoner() {
  static itms* r = new itms();
  return *r;
}

// The registry is static: each test starts and ends with it empty; the
// clauses a compilation made are the registry's, freed here.
class Compilation : public testing::Test {
 protected:
  void SetUp() override { empty(); }
  void TearDown() override { empty(); }
  static void empty() {
    DataManager::active_comps->clear();
    DataManager::active_atoms->clear();
    DataManager::active_trans->clear();
    for (Clause* c : *DataManager::cls) delete c;
    DataManager::cls->clear();
  }
  // Runs the whole compilation and returns its trace.
  std::string compile() {
    return captureStdout([&] { reasoner.clauseCompilation(); });
  }
  itms& reasoner = theReasoner();
};

// A clause as its literals in iteration order: the value, with "!" when
// negated.
std::vector<std::string> lits(const Clause* c) {
  std::vector<std::string> out;
  for (const auto& lit : *c->literals) out.push_back((lit.first ? "!" : "") + lit.second->value);
  return out;
}

std::vector<std::vector<std::string>> lits(const std::vector<Clause*>& list) {
  std::vector<std::vector<std::string>> out;
  for (const Clause* c : list) out.push_back(lits(c));
  return out;
}

// One component "thermostat" of instance T1 with the given variables, each
// a ModeVar with its values in atom order.
struct SmallModel {
  Comp* comp;
  std::vector<Atom*> atoms;
  std::vector<StateVar*> vars;

  explicit SmallModel(const std::vector<std::pair<std::string, std::vector<std::string>>>& vs,
                      const std::string& name = "thermostat", const std::string& varName = "T1")
      : comp(new Comp(name)) {
    comp->type = "therm";
    comp->var_name = varName;
    for (const auto& v : vs) {
      auto* mv = new ModeVar();
      addVariable(comp, mv, v.first, v.second, atoms);
      vars.push_back(mv);
    }
  }
  ~SmallModel() {
    delete comp;
    for (Atom* a : atoms) delete a;
  }
  SmallModel(const SmallModel&) = delete;
  SmallModel& operator=(const SmallModel&) = delete;

  Atom* at(const std::string& value) const {
    for (Atom* a : atoms)
      if (a->value == value) return a;
    throw std::out_of_range("no atom of value " + value);
  }
};

TEST_F(Compilation, DomainClausesFollowTheLiteralOrderOfClauseSets) {
  SmallModel m({{"v", {"p", "q", "r"}}, {"w", {"s"}}});
  reasoner.addComp(m.comp);
  compile();

  // Pairs (not p or not q), (not p or not r), (not q or not r), then (p or q
  // or r). A literal inserted with the sign of those before it goes first,
  // so each pair lists its later atom first and the last clause runs r, q, p.
  const std::vector<std::vector<std::string>> v = {
      {"!q", "!p"}, {"!r", "!p"}, {"!r", "!q"}, {"r", "q", "p"}};
  EXPECT_EQ(lits(*m.vars[0]->internal_clauses), v);
  EXPECT_EQ(lits(*m.vars[1]->internal_clauses), (std::vector<std::vector<std::string>>{{"s"}}));
  std::vector<std::vector<std::string>> all = v;
  all.push_back({"s"});
  EXPECT_EQ(lits(*DataManager::cls), all);

  Clause* atLeastOne = m.vars[0]->internal_clauses->back();
  for (Clause* c : *DataManager::cls) {
    EXPECT_TRUE(c->getInternal());
    EXPECT_EQ(c->comp, m.comp);
  }
  for (const char* value : {"p", "q", "r"}) {
    Atom* a = m.at(value);
    EXPECT_EQ(a->support, atLeastOne) << value;
    EXPECT_TRUE(a->clauses->empty()) << value << ": domain clauses stay off the atom's list";
    EXPECT_EQ(a->comps->count("thermostat"), 1u) << value;
    EXPECT_EQ(m.comp->atoms->count(a->getId()), 1u) << value;
  }
  EXPECT_EQ(reasoner.clauseCount, 5);
  EXPECT_EQ(DataManager::active_atoms->size(), 4u);
}

TEST_F(Compilation, TraceOfASmallModel) {
  SmallModel m({{"mode", {"off", "on"}}});
  m.comp->addTransitionToC(new Transition(formula({{m.at("off"), true}}),
                                          formula({{m.at("on"), true}}), "Nominal", 0.5, 0.0,
                                          false));
  reasoner.addComp(m.comp);
  EXPECT_EQ(compile(),
            "itms::loadStateVars --> thermostat\n"
            "cl size: 2\nnon - T1.mode=on \\/ non - T1.mode=off\n"
            "cl size: 2\nT1.mode=on \\/ T1.mode=off\n"
            "Nominal (0.5) : (T1.mode=off  ) =>O  and (T1.mode=on  ) -- 0\n"
            "weight : 0.5\n"
            "guards number of T1.mode=off : 0\n"
            "guards number of T1.mode : 0\n"
            "guard proba : 0\n"
            "active atoms size : 2\n"
            "compiled probability : T1.mode=on -- 0.5\n"
            "number of components: 1\n"
            "number of transitions: 1\n"
            "total number of constraints (clauses): 2\n"
            "number of atoms (propositions): 2\n");
}

// Formulas built as the behaviour pass builds them: a merged guard adds its
// atoms in the written order under one operator; a mixed one nests them.
StateFormula* stf(const std::string& op, const std::vector<Lit>& ls,
                  std::vector<StateFormula*> subs = {}) {
  StateFormula* f = formula(ls);
  f->setOperat(op);
  for (StateFormula* s : subs) f->addStateFormula(s);
  return f;
}

Formula* implies(StateFormula* l, StateFormula* r) { return new Formula(l, r, nullptr); }

Formula* join(const std::string& op, Formula* a, Formula* b) {
  auto* f = new Formula();
  f->setOperat(op);
  f->formulas = new std::vector<Formula*>{a, b};
  return f;
}

TEST_F(Compilation, ConstraintsBecomeClausesInConjunctiveNormalForm) {
  struct Case {
    const char* text;
    std::function<Formula*(const SmallModel&)> build;
    std::vector<std::vector<std::string>> clauses;  // in the order and literal order made
  };
  auto L = [](const SmallModel& m, const char* v, bool sign = true) { return Lit{m.at(v), sign}; };
  const Case cases[] = {
      {"(a and b) => c",
       [&](const SmallModel& m) {
         return implies(stf("and", {L(m, "a"), L(m, "b")}), stf("", {L(m, "c")}));
       },
       {{"!b", "!a", "c"}}},
      {"(a or b) => (c and d)",
       [&](const SmallModel& m) {
         return implies(stf("or", {L(m, "a"), L(m, "b")}), stf("and", {L(m, "c"), L(m, "d")}));
       },
       {{"!b", "d"}, {"!b", "c"}, {"!a", "d"}, {"!a", "c"}}},
      {"a => c",
       [&](const SmallModel& m) { return implies(stf("", {L(m, "a")}), stf("", {L(m, "c")})); },
       {{"!a", "c"}}},
      {"(a and b != x) => c",
       [&](const SmallModel& m) {
         return implies(stf("and", {L(m, "a"), L(m, "b", false)}), stf("", {L(m, "c")}));
       },
       {{"!a", "c", "b"}}},
      {"a => (c or d)",
       [&](const SmallModel& m) {
         return implies(stf("", {L(m, "a")}), stf("or", {L(m, "c"), L(m, "d")}));
       },
       {{"!a", "d", "c"}}},
      {"((a or b) and c) => d",
       [&](const SmallModel& m) {
         return implies(stf("and", {}, {stf("or", {L(m, "a"), L(m, "b")}), stf("", {L(m, "c")})}),
                        stf("", {L(m, "d")}));
       },
       {{"!b", "!c", "d"}, {"!a", "!c", "d"}}},
      {"(a => b) and (c => d)",
       [&](const SmallModel& m) {
         return join("and", implies(stf("", {L(m, "a")}), stf("", {L(m, "b")})),
                     implies(stf("", {L(m, "c")}), stf("", {L(m, "d")})));
       },
       {{"!a", "b"}, {"!c", "d"}}},
      {"(a => b) or (c => d)",
       [&](const SmallModel& m) {
         return join("or", implies(stf("", {L(m, "a")}), stf("", {L(m, "b")})),
                     implies(stf("", {L(m, "c")}), stf("", {L(m, "d")})));
       },
       {{"!c", "!a", "d", "b"}}},
      {"a => (nothing)",
       [&](const SmallModel& m) { return implies(stf("", {L(m, "a")}), nullptr); },
       {}},
  };
  for (const Case& c : cases) {
    SmallModel m({{"a", {"a"}}, {"b", {"b", "x"}}, {"c", {"c"}}, {"d", {"d"}}});
    m.comp->addFormulaToCS(c.build(m));
    reasoner.addComp(m.comp);
    compile();
    ASSERT_NE(m.comp->clauses, nullptr) << c.text;
    EXPECT_EQ(lits(*m.comp->clauses), c.clauses) << c.text;
    for (Clause* cl : *m.comp->clauses) {
      EXPECT_FALSE(cl->getInternal()) << c.text;
      EXPECT_EQ(cl->comp, m.comp) << c.text;
    }
    TearDown();
  }
}

TEST_F(Compilation, EachConstraintClauseIsRegisteredOnceWhereverItBelongs) {
  SmallModel m({{"a", {"a"}}, {"b", {"b"}}, {"c", {"c"}}, {"d", {"d"}}});
  // (a or b) => (c and d), and (a and b) => a, whose clause names a twice.
  m.comp->addFormulaToCS(
      implies(stf("or", {{m.at("a"), true}, {m.at("b"), true}}),
              stf("and", {{m.at("c"), true}, {m.at("d"), true}})));
  m.comp->addFormulaToCS(
      implies(stf("and", {{m.at("a"), true}, {m.at("b"), true}}), stf("", {{m.at("a"), true}})));
  reasoner.addComp(m.comp);
  compile();

  std::vector<Clause*>& own = *m.comp->clauses;
  ASSERT_EQ(own.size(), 5u);
  EXPECT_EQ(lits(own.back()), (std::vector<std::string>{"!b", "!a", "a"}));
  // The registry lists the four domain clauses, then the component's.
  ASSERT_EQ(DataManager::cls->size(), 9u);
  EXPECT_TRUE(std::equal(own.begin(), own.end(), DataManager::cls->begin() + 4));

  std::map<std::string, std::vector<Clause*>> expected;
  for (Clause* cl : own)
    for (const auto& lit : *cl->literals) {
      std::vector<Clause*>& list = expected[lit.second->value];
      if (list.empty() || list.back() != cl) list.push_back(cl);
    }
  for (const char* v : {"a", "b", "c", "d"})
    EXPECT_EQ(*m.at(v)->clauses, expected[v]) << v;
  EXPECT_EQ(m.at("a")->clauses->size(), 3u);

  // The formulas are consumed: the list is left empty, not dangling.
  EXPECT_TRUE(m.comp->constraints->empty());
}

TEST_F(Compilation, ASecondCompilationRebuildsFromTheDomainClausesAlone) {
  SmallModel m({{"v", {"p", "q", "r"}}});
  m.comp->addFormulaToCS(implies(stf("", {{m.at("p"), true}}), stf("", {{m.at("q"), true}})));
  reasoner.addComp(m.comp);
  compile();
  EXPECT_EQ(reasoner.clauseCount, 5);
  EXPECT_EQ(m.at("p")->clauses->size(), 1u);

  std::string trace = compile();
  EXPECT_EQ(reasoner.clauseCount, 4);
  EXPECT_NE(trace.find("total number of constraints (clauses): 4\n"), std::string::npos);
  EXPECT_EQ(lits(*m.vars[0]->internal_clauses),
            (std::vector<std::vector<std::string>>{
                {"!q", "!p"}, {"!r", "!p"}, {"!r", "!q"}, {"r", "q", "p"}}));
  EXPECT_TRUE(m.comp->clauses->empty());
  for (Atom* a : m.atoms) {
    EXPECT_TRUE(a->clauses->empty()) << a->id;
    EXPECT_EQ(a->support, m.vars[0]->internal_clauses->back()) << a->id;
  }
}

TEST_F(Compilation, AVariableOfTwoComponentsIsCompiledOnceUnderTheFirstMet) {
  // The registry yields "thermostat" before "room".
  SmallModel therm({{"mode", {"off", "on"}}});
  SmallModel room({}, "room", "R1");
  room.comp->getStateVariables()->push_back(therm.vars[0]);
  reasoner.addComp(room.comp);
  reasoner.addComp(therm.comp);
  std::string trace = compile();
  room.comp->getStateVariables()->clear();  // the thermostat owns the variable

  EXPECT_EQ(DataManager::cls->size(), 2u);
  EXPECT_EQ(therm.vars[0]->internal_clauses->size(), 2u);
  EXPECT_EQ(therm.comp->atoms->size(), 2u);
  EXPECT_TRUE(room.comp->atoms->empty());
  EXPECT_LT(trace.find("itms::loadStateVars --> thermostat\n"),
            trace.find("itms::loadStateVars --> room\n"));
  EXPECT_NE(trace.find("number of transitions: 0\n"), std::string::npos);
}

TEST_F(Compilation, IdleAndFaultTransitionsWithoutACommandGuardAnswerEveryCommand) {
  ThermRoom m;
  m.room->cmd_in = new std::vector<CommandVar*>{m.cmdin};
  Atom* closed = m.at("R1.mode=closed");
  Atom* open = m.at("R1.mode=open");
  Atom* cmdOpen = m.at("R1.cmdin=open");
  Transition* idle = m.addTransition(m.room, {{closed, true}}, {{closed, true}}, "Nominal", 0.5, true);
  Transition* fail = m.addTransition(m.room, {{open, true}}, {{closed, true}}, "Fail", 0.1);
  Transition* idleCommanded =
      m.addTransition(m.room, {{open, true}, {cmdOpen, true}}, {{open, true}}, "Nominal", 0.4, true);
  Transition* nominal = m.addTransition(m.room, {{closed, true}}, {{open, true}}, "Nominal", 0.5);
  reasoner.addComp(m.room);
  compile();

  EXPECT_FALSE(idle->commanded);
  EXPECT_FALSE(fail->commanded);
  EXPECT_TRUE(idleCommanded->commanded);
  EXPECT_TRUE(nominal->commanded);
  EXPECT_EQ(*m.at("R1.cmdin=none")->getRefTransPre(), (std::vector<Transition*>{idle, fail}));
  EXPECT_EQ(*cmdOpen->getRefTransPre(), (std::vector<Transition*>{idleCommanded, idle, fail}));
}

TEST_F(Compilation, GuardProbabilityIsZeroWhereNoGuardIsCounted) {
  ThermRoom m;
  Atom* off = m.at("T1.mode=off");
  Atom* on = m.at("T1.mode=on");
  Atom* c10 = m.at("R1.c1=c10");
  // A guard without a mode atom, and a lone guard of probability below 1:
  // neither has a guard to share its probability with.
  Transition* noMode = m.addTransition(m.therm, {{c10, true}}, {{on, true}}, "Nominal", 0.5);
  Transition* lone = m.addTransition(m.therm, {{off, true}}, {{on, true}}, "Nominal", 0.5);
  reasoner.addComp(m.therm);
  compile();
  EXPECT_EQ(noMode->guardProba, 0.0);
  EXPECT_EQ(lone->guardProba, 0.0);
  EXPECT_EQ(m.tMode->guard_count, 0);
  EXPECT_EQ(lone->weight, 0.25);
}

// The literals of the committed start-up code's clauses, as
// "VAR->TYPE_var_value" with "!" for a negated literal, clause by clause.
std::vector<std::vector<std::string>> committedClauses() {
  std::ifstream in(EXAMPLE_RUNTIME);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  const std::regex lit(R"(\tcl(\d+)->addAtomRef\((\w+->\w+), (true|false)\);)");
  std::vector<std::vector<std::string>> out;
  std::string last;
  for (std::sregex_iterator it(s.begin(), s.end(), lit), end; it != end; ++it) {
    if ((*it)[1] != last) out.emplace_back();
    last = (*it)[1];
    out.back().push_back(((*it)[3] == "true" ? "!" : "") + (*it)[2].str());
  }
  return out;
}

std::string generatedName(const Atom* a) {
  const Comp* c = a->getVarComp();
  return c->var_name + "->" + c->type + "_" + a->getStateVar()->getSymbName() + "_" + a->value;
}

TEST_F(Compilation, ExampleFiguresNumbersAndClauseOrder) {
  ThermRoom m;
  addExampleBehaviour(m);
  reasoner.addComp(m.room);
  reasoner.addComp(m.therm);
  std::string trace = compile();

  for (const char* line : {"number of components: 2\n", "number of transitions: 16\n",
                           "total number of constraints (clauses): 23\n",
                           "number of atoms (propositions): 14\n", "active atoms size : 14\n"})
    EXPECT_NE(trace.find(line), std::string::npos) << line;
  EXPECT_EQ(reasoner.clauseCount, 23);

  // Ids run over the thermostat first, then the room, in creation order.
  std::vector<Transition*>& tt = *m.therm->transitions;
  std::vector<Transition*>& rt = *m.room->transitions;
  for (size_t i = 0; i < tt.size(); ++i) {
    EXPECT_EQ(tt[i]->id, static_cast<int>(i));
    EXPECT_EQ(DataManager::active_trans->find(tt[i]->id)->second, tt[i]);
    EXPECT_DOUBLE_EQ(tt[i]->weight, tt[i]->proba / 11);
  }
  const double roomWeights[] = {0.2, 0.198, 0.198, 0.198, 0.198};
  const double roomGuards[] = {1.0 / 3, 0.33, 0.33, 0.33, 0.33};
  for (size_t i = 0; i < rt.size(); ++i) {
    EXPECT_EQ(rt[i]->id, static_cast<int>(11 + i));
    EXPECT_EQ(DataManager::active_trans->find(rt[i]->id)->second, rt[i]);
    EXPECT_DOUBLE_EQ(rt[i]->weight, roomWeights[i]) << i;
    EXPECT_DOUBLE_EQ(rt[i]->guardProba, roomGuards[i]) << i;
  }
  // Three idle transitions answer every command of the room.
  EXPECT_EQ(m.at("R1.cmdin=none")->getRefTransPre()->size(), 3u);
  EXPECT_EQ(m.room->nominalCover, (1.0 + 4 * 0.99) / 5);

  // Starting labels: each variable's starting value is true, its others false.
  for (Atom* a : m.atoms) {
    bool start = a->id == "T1.mode=off" || a->id == "R1.cmdin=none" || a->id == "R1.c1=c10" ||
                 a->id == "R1.mode=closed";
    EXPECT_EQ(a->label, start ? "true" : "false") << a->id;
    EXPECT_EQ(a->propagation_number, start ? 1 : 0) << a->id;
  }
  EXPECT_DOUBLE_EQ(m.at("T1.mode=unknown")->compiled_prob, (0.001 + 0.001 + 1.0) / 3);
  EXPECT_DOUBLE_EQ(m.at("T1.mode=off")->compiled_prob, (0.999 + 0.99) / 2);
  EXPECT_EQ(m.at("R1.mode=unknown")->compiled_prob, 1.0);
  EXPECT_EQ(m.at("R1.cmdin=open")->compiled_prob, 0.0);

  // The clauses, in order and literal order, are those of the committed
  // start-up code that the generator writes from them.
  std::vector<std::vector<std::string>> compiled;
  for (Clause* c : *DataManager::cls) {
    compiled.emplace_back();
    for (const auto& lit : *c->literals)
      compiled.back().push_back((lit.first ? "!" : "") + generatedName(lit.second));
  }
  std::vector<std::vector<std::string>> committed = committedClauses();
  ASSERT_EQ(committed.size(), 23u);
  EXPECT_EQ(compiled, committed);
}

}  // namespace
