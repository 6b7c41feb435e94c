// The compiler's propagation engine on the plant's clauses: a consistent
// proposition gives one solution at once, a contradiction none, a clause
// that nothing may flip ends its branch, an unknown literal branches
// "false" first, a false element branches through its implicants and then
// alone, every solution satisfies every clause, unit clauses are queued and
// resolved by branching, and supports and retractions keep their
// bookkeeping sound.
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

TEST_F(Engine, FalseElementBranchesThroughItsImplicantsThenAlone) {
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
  ASSERT_EQ(agenda.size(), 2u);
  ItmsRes* alone = agenda.top();
  agenda.pop();
  ItmsRes* second = agenda.top();
  agenda.pop();
  auto label = [](ItmsRes* b, const char* id) { return b->state->getElt(id)->label; };
  EXPECT_EQ(label(first, "P1.D=hi"), "true");
  EXPECT_EQ(label(first, "P1.K=on"), "true");
  EXPECT_EQ(label(first, "P1.M=ok"), "true");
  EXPECT_EQ(first->already_changed->count("P1.K=on"), 1u);
  EXPECT_EQ(first->already_changed->count("P1.M=ok"), 1u);
  EXPECT_EQ(label(second, "P1.D=hi"), "true");
  EXPECT_EQ(label(second, "P1.X=x2"), "true");
  EXPECT_EQ(label(second, "P1.K=on"), "false");
  // The implicants are ways to make D=hi true, not the only ones.
  EXPECT_EQ(label(alone, "P1.D=hi"), "true");
  EXPECT_EQ(label(alone, "P1.K=on"), "false");
  EXPECT_EQ(label(alone, "P1.X=x2"), "false");
  EXPECT_EQ(alone->already_changed->size(), 1u);
  for (ItmsRes* b : {first, second, alone}) {
    b->clear();
    delete b;
  }

  // An implicant atom that is held false gives no branch; an entry without
  // implicants leaves the element to turn true alone.
  el("X=x2")->lock = 1;
  for (ImplicantList* pis : {new ImplicantList{new Implicant{m.at("X=x2")}}, new ImplicantList{}}) {
    table->addPIAtom(m.at("D=hi"), pis);
    res = new ItmsRes(new State(s, true));
    captureStdout([&] { first = r.propagateThroughConflict(c, res, &agenda, false, 100.0, &fake, 0); });
    // A refused first branch leaves the next one on the agenda.
    std::vector<ItmsRes*> branches;
    if (first != nullptr) branches.push_back(first);
    for (; !agenda.empty(); agenda.pop()) branches.push_back(agenda.top());
    ASSERT_EQ(branches.size(), 1u);
    EXPECT_EQ(label(branches[0], "P1.D=hi"), "true");
    EXPECT_EQ(label(branches[0], "P1.X=x2"), "false");
    branches[0]->clear();
    delete branches[0];
  }
}

// The propositions M=bad true and D=hi false contradict the clause
// (not M=bad or D=hi); M=bad true alone does not: D=hi turns true, whatever
// the table holds for it.
TEST_F(Engine, TableEntriesNeverMakeAConsistentPropositionInconsistent) {
  auto* table = new PiTable();
  r.piTable = table;
  el("X=x2")->lock = 1;
  ImplicantList* entries[] = {nullptr, new ImplicantList{}, new ImplicantList{new Implicant{m.at("X=x2")}},
                              new ImplicantList{new Implicant{m.at("K=on"), m.at("M=ok")}}};
  for (ImplicantList* pis : entries) {
    SCOPED_TRACE(pis == nullptr ? -1 : static_cast<int>(pis->size()));
    if (pis != nullptr) table->addPIAtom(m.at("D=hi"), pis);
    auto* results = run({{"M=bad", true}}, 1);
    ASSERT_EQ(results->size(), 1u);
    EXPECT_EQ((*results)[0]->state->getElt("P1.D=hi")->label, "true");
    expectNoViolation((*results)[0]);
    release(results);
  }
}

TEST_F(Engine, UnitClausesAreQueuedForBranching) {
  Clause* c = clauseOf(m.at("M=ok"), 3);  // not M=ok or not K=on or D=hi
  ASSERT_NE(c, nullptr);
  struct Case {
    const char* ok;
    const char* on;
    const char* hi;
    const char* unit;  // the unit element, or ""
  } cases[] = {
      {"true", "unknown", "false", "K=on"},  // not satisfied, one unknown
      {"true", "true", "unknown", "D=hi"},
      {"false", "unknown", "false", "K=on"},  // satisfied by not M=ok: unit all the same
      {"true", "unknown", "true", "K=on"},    // satisfied by D=hi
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

  // Queuing labels nothing: the clause waits to be resolved.
  el("M=ok")->label = "true";
  el("K=on")->label = "unknown";
  el("D=hi")->label = "false";
  Clause* support = el("K=on")->support;
  ItmsRes res(s);
  std::string trace = captureStdout([&] { r.propagateClause(c, &res, &fake, 0); });
  EXPECT_EQ(trace, "[propagateClause] --> propagating:\nP1.K=on\n");
  EXPECT_EQ(el("K=on")->label, "unknown");
  EXPECT_EQ(el("K=on")->support, support);
  ASSERT_EQ(res.pendingConflicts->size(), 1u);
  EXPECT_EQ(res.pendingConflicts->front(), c);
}

// A retracted element whose clause has become unit is resolved by the
// search even though D=hi satisfies the clause.
TEST_F(Engine, SatisfiedUnitClauseIsStillResolvedByBranching) {
  Clause* c = clauseOf(m.at("M=ok"), 3);  // not M=ok or not K=on or D=hi
  State* copy = new State(s, true);
  copy->getElt("P1.D=hi")->label = "true";
  copy->getElt("P1.D=lo")->label = "false";
  copy->getElt("P1.K=on")->label = "unknown";
  copy->getElt("P1.K=off")->label = "false";
  auto* res = new ItmsRes(copy);
  res->rescanElts->push_back(copy->getElt("P1.K=on"));
  auto* results = new std::vector<ItmsRes*>();
  std::string trace = captureStdout([&] { r.unitPropagate(res, results, false, 100.0, &fake, 0, 1); });
  ASSERT_EQ(results->size(), 1u);
  EXPECT_NE(trace.find("[propagateClause] --> propagating:\nP1.K=on"), std::string::npos);
  std::string resolved = captureStdout([&] { c->showClause(false); });
  EXPECT_NE(trace.find("curr_conf :\n" + resolved), std::string::npos) << trace;
  for (Clause* k : *DataManager::cls) EXPECT_TRUE(r.testClause(k, (*results)[0]->state, nullptr, 0));
  for (ItmsRes* b : *results) {
    if (b->state != copy) b->clear();
    delete b;
  }
  delete results;
  delete copy;
}

// An unknown element of a satisfied clause takes it as its support and
// leaves the dependents of its old support's elements; it joins none.
TEST_F(Engine, ResupportedElementsJoinNoDependents) {
  Clause* old = clauseOf(m.at("M=bad"), 2);  // not M=bad or D=hi
  Clause* c = clauseOf(m.at("M=ok"), 3);     // not M=ok or not K=on or D=hi
  TrajEl* hi = el("D=hi");
  el("M=bad")->label = "false";
  r.setSupport(old, hi, s, &fake, 0);
  ASSERT_EQ(el("M=bad")->dependents->size(), 1u);
  hi->label = "unknown";
  el("M=ok")->label = "false";  // satisfies c
  auto* changed = new cstr_hash_map<TrajEl*>();
  captureStdout([&] { r.resupportDependence(el("M=ok"), changed, s, &fake, 0); });
  EXPECT_EQ(hi->support, c);
  EXPECT_EQ(hi->label, "unknown");
  EXPECT_EQ(changed->count("P1.D=hi"), 1u);
  EXPECT_TRUE(el("M=bad")->dependents->empty());
  EXPECT_TRUE(el("M=ok")->dependents->empty());
  EXPECT_TRUE(el("K=on")->dependents->empty());
  delete changed;
}

// A clause that no proposition touches but the starting labels violate is
// resolved all the same: a solution satisfies every clause of the model.
TEST_F(Engine, SolutionsSatisfyClausesAwayFromThePropositions) {
  el("M=ok")->label = "false";
  el("M=bad")->label = "true";  // with D=hi false: (not M=bad or D=hi) violated
  auto* results = run({{"X=x2", true}}, 10);
  ASSERT_FALSE(results->empty());
  for (ItmsRes* res : *results) {
    expectNoViolation(res);
    for (Clause* c : *DataManager::cls) EXPECT_TRUE(r.testClause(c, res->state, nullptr, 0));
  }
  release(results);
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
