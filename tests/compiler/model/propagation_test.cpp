// The compiler's propagation engine on the plant's clauses: a consistent
// proposition gives one solution at once, a contradiction none, a clause
// that nothing may flip ends its branch, an unknown literal branches
// "false" first, a false element with implicants branches through them,
// every solution violates no clause, and unit clauses and retractions keep
// their bookkeeping sound.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Clause.h"
#include "PiTable.h"
#include "capture.h"
#include "plant_model.h"
#include "scratch_trajectory.h"

namespace {

// The constraint clause that holds the given atom, from its clause list.
Clause* clauseOf(Atom* a, size_t size) {
  for (Clause* c : *a->clauses)
    if (c->literals->size() == size) return c;
  return nullptr;
}

class Engine : public testing::Test {
 protected:
  PlantModel m;
  itms& r = theReasoner();
  Trajectory fake{DataManager::active_atoms};
  State* s = fake.getLastState();

  TrajEl* el(const std::string& shortId) { return s->getElt(("P1." + shortId).c_str()); }

  // Runs the entry on the scratch state; the solutions stay to be checked.
  std::vector<ItmsRes*>* run(const std::vector<std::pair<std::string, bool>>& props,
                             unsigned int wanted, std::string* trace = nullptr) {
    SignedElts set;
    for (const auto& p : props) set.insert(std::make_pair(p.second, el(p.first)));
    std::vector<ItmsRes*>* results = nullptr;
    std::string out = captureStdout([&] {
      results = r.testImplicants(&set, nullptr, s, nullptr, false, 100.0, 0.0, &fake, 0, false, wanted);
    });
    if (trace != nullptr) *trace = out;
    return results;
  }

  void release(std::vector<ItmsRes*>* results) {
    for (ItmsRes* res : *results) {
      if (res->state != s) res->clear();
      delete res;
    }
    delete results;
  }

  // No clause of the model is violated on the branch's labels.
  void expectNoViolation(ItmsRes* res) {
    for (Clause* c : *DataManager::cls) {
      std::string text = captureStdout([&] { c->showClause(false); });
      EXPECT_FALSE(r.violated(c, res->state, nullptr, 0)) << text;
    }
  }
};

TEST_F(Engine, ConsistentPropositionIsOneSolutionAtOnce) {
  std::string trace;
  auto* results = run({{"X=x2", false}, {"M=ok", true}}, 1, &trace);
  ASSERT_EQ(results->size(), 1u);
  EXPECT_EQ((*results)[0]->state, s);  // the starting branch itself
  EXPECT_EQ(trace.find("[propagateThroughConflict]"), std::string::npos);
  expectNoViolation((*results)[0]);
  release(results);
}

TEST_F(Engine, ContradictionGivesNoSolution) {
  // M=bad => D=hi, and D=hi is asserted false.
  auto* results = run({{"M=bad", true}, {"D=hi", false}}, 10);
  EXPECT_TRUE(results->empty());
  release(results);
}

TEST_F(Engine, ConflictsAreResolvedIntoSolutionsThatViolateNothing) {
  // K=on leaves K=off and the first constraint to resolve; several
  // labellings remain, each of them consistent with every clause.
  auto* results = run({{"K=on", true}}, 10);
  ASSERT_FALSE(results->empty());
  for (ItmsRes* res : *results) {
    expectNoViolation(res);
    EXPECT_EQ(res->state->getElt("P1.K=on")->label, "true");
    EXPECT_EQ(res->state->getElt("P1.K=off")->label, "false");
  }
  release(results);

  auto* one = run({{"K=on", true}}, 1);
  EXPECT_EQ(one->size(), 1u);  // the search stops at the number wanted
  release(one);
}

TEST_F(Engine, ClauseThatNothingMayFlipEndsTheBranch) {
  // (not M=ok or not K=on or D=hi) with M=ok held true and D=hi held false.
  el("M=ok")->lock = 0;
  el("D=hi")->lock = 1;
  std::string trace;
  auto* results = run({{"K=on", true}}, 10, &trace);
  EXPECT_TRUE(results->empty());
  EXPECT_NE(trace.find("not_unknown's size : 0\n"), std::string::npos);
  release(results);
}

TEST_F(Engine, UnknownLiteralBranchesFalseFirst) {
  Clause* c = clauseOf(m.at("M=bad"), 2);  // not M=bad or D=hi
  ASSERT_NE(c, nullptr);
  el("M=bad")->label = "true";
  el("M=bad")->lock = 0;
  el("D=hi")->label = "unknown";
  // Outside a search the resolution consumes the branch with its State: a copy.
  auto* res = new ItmsRes(new State(s, true));
  std::stack<ItmsRes*> agenda;
  ItmsRes* first = nullptr;
  captureStdout([&] { first = r.propagateThroughConflict(c, res, &agenda, false, 100.0, &fake, 0); });
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(agenda.size(), 1u);
  ItmsRes* second = agenda.top();
  for (ItmsRes* b : {first, second}) {
    TrajEl* hi = b->state->getElt("P1.D=hi");
    EXPECT_EQ(hi->support, c);
    EXPECT_EQ(hi->pn, 1);
    EXPECT_EQ(b->already_changed->count("P1.D=hi"), 1u);
    EXPECT_NE(b->state, s);
  }
  EXPECT_EQ(first->state->getElt("P1.D=hi")->label, "false");
  EXPECT_EQ(second->state->getElt("P1.D=hi")->label, "true");
  // The element joined the dependents of the clause's other element.
  TrajEl* bad = first->state->getElt("P1.M=bad");
  ASSERT_EQ(bad->dependents->size(), 1u);
  EXPECT_EQ(bad->dependents->front(), first->state->getElt("P1.D=hi"));
  for (ItmsRes* b : {first, second}) {
    b->clear();
    delete b;
  }
}

TEST_F(Engine, FalseElementWithImplicantsBranchesThroughThem) {
  auto* table = new PiTable();
  table->addPIAtom(m.at("D=hi"), new ImplicantList{new Implicant{m.at("K=on"), m.at("M=ok")},
                                                   new Implicant{m.at("X=x2")}});
  r.piTable = table;
  Clause* c = clauseOf(m.at("M=bad"), 2);
  el("M=bad")->label = "true";
  el("M=bad")->lock = 0;
  el("M=ok")->label = "false";
  auto* res = new ItmsRes(new State(s, true));
  std::stack<ItmsRes*> agenda;
  ItmsRes* first = nullptr;
  captureStdout([&] { first = r.propagateThroughConflict(c, res, &agenda, false, 100.0, &fake, 0); });
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(agenda.size(), 1u);
  ItmsRes* second = agenda.top();
  auto label = [](ItmsRes* b, const char* id) { return b->state->getElt(id)->label; };
  EXPECT_EQ(label(first, "P1.D=hi"), "true");
  EXPECT_EQ(label(first, "P1.K=on"), "true");
  EXPECT_EQ(label(first, "P1.M=ok"), "true");
  EXPECT_EQ(first->already_changed->count("P1.K=on"), 1u);
  EXPECT_EQ(first->already_changed->count("P1.M=ok"), 1u);
  EXPECT_EQ(label(second, "P1.D=hi"), "true");
  EXPECT_EQ(label(second, "P1.X=x2"), "true");
  EXPECT_EQ(label(second, "P1.K=on"), "false");

  // An implicant atom that is held false gives no branch.
  for (ItmsRes* b : {first, second}) {
    b->clear();
    delete b;
  }
  agenda.pop();
  el("X=x2")->lock = 1;
  res = new ItmsRes(new State(s, true));
  captureStdout([&] { first = r.propagateThroughConflict(c, res, &agenda, false, 100.0, &fake, 0); });
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(agenda.empty());
  first->clear();
  delete first;
}

TEST_F(Engine, UnitClausesAndTheirPropagation) {
  Clause* c = clauseOf(m.at("M=ok"), 3);  // not M=ok or not K=on or D=hi
  ASSERT_NE(c, nullptr);
  struct Case {
    const char* ok;
    const char* on;
    const char* hi;
    const char* unit;  // the unit element, or ""
  } cases[] = {
      {"true", "unknown", "false", "K=on"},   // not satisfied, one unknown
      {"true", "true", "unknown", "D=hi"},
      {"false", "unknown", "false", ""},      // satisfied by not M=ok: never unit
      {"true", "unknown", "true", ""},        // satisfied by D=hi
      {"true", "unknown", "unknown", ""},     // two unknowns
      {"true", "true", "false", ""},          // violated
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.ok) + " " + k.on + " " + k.hi);
    el("M=ok")->label = k.ok;
    el("K=on")->label = k.on;
    el("D=hi")->label = k.hi;
    TrajEl* u = r.unitClause(c, s, &fake, 0);
    EXPECT_EQ(u, *k.unit ? el(k.unit) : nullptr);
  }

  // Propagation makes the literal true: a negated literal's element "false".
  el("M=ok")->label = "true";
  el("K=on")->label = "unknown";
  el("D=hi")->label = "false";
  ItmsRes res(s);
  captureStdout([&] { r.propagateClause(c, &res, &fake, 0); });
  EXPECT_EQ(el("K=on")->label, "false");
  EXPECT_EQ(el("K=on")->support, c);
  EXPECT_EQ(res.focusChanged->count("P1.K=on"), 1u);
  // A satisfied clause changes nothing.
  el("D=hi")->label = "true";
  el("K=on")->label = "unknown";
  captureStdout([&] { r.propagateClause(c, &res, &fake, 0); });
  EXPECT_EQ(el("K=on")->label, "unknown");
}

TEST_F(Engine, RetractionReachesUnsupportedDependentsOnceAndEnds) {
  // x supports y and y supports x through the clause (K=on or K=off).
  Clause* c = m.at("K=on")->getStateVar()->internal_clauses->back();
  TrajEl* on = el("K=on");
  TrajEl* off = el("K=off");
  on->label = "true";
  off->label = "false";
  r.setSupport(c, on, s, &fake, 0);
  r.setSupport(c, off, s, &fake, 0);
  ASSERT_EQ(on->dependents->size(), 1u);
  ASSERT_EQ(off->dependents->size(), 1u);

  std::vector<TrajEl*>* out = nullptr;
  captureStdout([&] { out = r.deleteClause(on, nullptr, s, &fake, 0); });
  ASSERT_EQ(out->size(), 2u);
  EXPECT_EQ((*out)[0], on);
  EXPECT_EQ((*out)[1], off);
  for (TrajEl* e : {on, off}) {
    EXPECT_EQ(e->label, "unknown");
    EXPECT_EQ(e->support, nullptr);
    EXPECT_EQ(e->pn, 0);
    EXPECT_TRUE(e->dependents->empty());
  }
  delete out;
}

}  // namespace
