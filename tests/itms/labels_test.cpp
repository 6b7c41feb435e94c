// Labels, supports and unit propagation on small hand-made models: literal
// values, satisfied, violated and unit clauses, sound propagation, support
// and dependents bookkeeping, retraction chains, resupport, internal
// conflicts, guards on labels and elements imported from an earlier step.
#include <functional>
#include <memory>
#include <string>

#include "itms_support.h"

namespace {

using itms_test::MiniModel;
using itms_test::reasoner;

class Labels : public ::testing::Test {
 protected:
  void TearDown() override { itms_test::forgetModel(); }
  TrajEl* el(Atom* a) { return s->getElt(a->getId()); }
  std::string quiet(const std::function<void()>& f) { return captureStdout(f); }

  itms& r = reasoner();
  MiniModel k{"k"};
  State* s = nullptr;
  int step = 0;
};

TEST_F(Labels, LiteralValueUnderEachLabel) {
  Atom* a = k.atom("a");
  Clause* negated = k.clause({{true, a}});
  Clause* positive = k.clause({{false, a}});
  struct Case {
    const char* label;
    const char* negatedValue;
    const char* positiveValue;
  } cases[] = {{"true", "false", "true"},
               {"false", "true", "false"},
               {"unknown", "unknown", "unknown"},
               {"maybe", "", ""}};
  for (const Case& c : cases) {
    s = k.start({{a, c.label}});
    EXPECT_EQ(r.evalAtomOnLabels(negated->literals->begin(), s, k.traj, step), c.negatedValue)
        << c.label;
    EXPECT_EQ(r.evalAtomOnLabels(positive->literals->begin(), s, k.traj, step), c.positiveValue)
        << c.label;
  }
}

// A clause is unit when it is not satisfied and exactly one literal is
// "unknown"; propagation makes that literal true.
TEST_F(Labels, SatisfiedUnitAndPropagatedClauses) {
  Atom* a = k.atom("a");
  Atom* b = k.atom("b");
  Clause* c = k.clause({{true, a}, {false, b}});  // not a, or b
  DataManager::cls->push_back(c);
  struct Case {
    const char* a;
    const char* b;
    bool satisfied;
    Atom* unit;              // element given by unitClause, or none
    const char* propagated;  // its label after propagateClause
  } cases[] = {
      {"true", "unknown", false, b, "true"},
      {"true", "true", true, nullptr, ""},
      {"unknown", "false", false, a, "false"},  // a negated literal: a becomes false
      {"false", "unknown", true, nullptr, ""},  // satisfied by not a: nothing to propagate
      {"unknown", "unknown", false, nullptr, ""},
      {"true", "false", false, nullptr, ""},  // violated
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(std::string(t.a) + " " + t.b);
    s = k.start({{a, t.a}, {b, t.b}});
    EXPECT_EQ(r.testClause(c, s, k.traj, step), t.satisfied);
    TrajEl* unit = r.unitClause(c, s, k.traj, step);
    EXPECT_EQ(unit, t.unit != nullptr ? el(t.unit) : nullptr);
    Clause* first = nullptr;
    quiet([&] { first = r.getFirstUnitClause(s, k.traj, step); });
    EXPECT_EQ(first, t.unit != nullptr ? c : nullptr);

    SignedElts* unknowns = r.getNotUnknown(c, s, k.traj, step);
    size_t expectedUnknowns = (std::string(t.a) == "unknown") + (std::string(t.b) == "unknown");
    EXPECT_EQ(unknowns->size(), expectedUnknowns);
    for (const auto& e : *unknowns) EXPECT_EQ(e.second->label, "unknown");
    delete unknowns;

    std::vector<Clause*>* conflicts = nullptr;
    quiet([&] { conflicts = r.checkForConflicts(nullptr, s, k.traj, step); });
    EXPECT_EQ(conflicts->size(), t.satisfied ? 0u : 1u);
    delete conflicts;

    if (t.unit == nullptr) continue;
    std::string trace = quiet([&] { r.propagateClause(c, s, k.traj, step); });
    EXPECT_EQ(el(t.unit)->label, t.propagated);
    EXPECT_TRUE(r.testClause(c, s, k.traj, step));
    EXPECT_EQ(trace.rfind("[propagateClause] --> propagating (setting to true) :\n", 0), 0u);
    Atom* other = t.unit == a ? b : a;
    EXPECT_EQ(*el(other)->dependents, TrajEl::Dependents{el(t.unit)});
  }
}

// With "not a or not b", a true and b unknown, b becomes false: propagation
// never gives a variable a second true value.
TEST_F(Labels, ExclusionPropagatesFalse) {
  std::vector<Atom*> v = k.variable("v", "Mode", {"a", "b", "c"});
  Clause* exclusion = k.clause({{true, v[1]}, {true, v[0]}}, true);
  s = k.start({{v[0], "true"}, {v[1], "unknown"}, {v[2], "false"}});
  ASSERT_EQ(r.unitClause(exclusion, s, k.traj, step), el(v[1]));
  quiet([&] { r.propagateClause(exclusion, s, k.traj, step); });
  EXPECT_EQ(el(v[1])->label, "false");
  itms_test::expectNoVariableTwiceTrue(s);
}

TEST_F(Labels, SupportsMoveTheDependentsAlong) {
  Atom* a = k.atom("a");
  Atom* b = k.atom("b");
  Atom* e = k.atom("e");
  Clause* first = k.clause({{false, a}, {false, e}});
  Clause* second = k.clause({{false, b}, {false, e}});
  s = k.start({{a, "true"}, {b, "true"}, {e, "true"}});
  el(a)->propagationNumber = -1;
  EXPECT_EQ(r.maxPropagationNumber(first, el(e), s, k.traj, step), 0);
  el(e)->propagationNumber = 7;  // the element itself does not count
  el(b)->propagationNumber = 2;
  EXPECT_EQ(r.maxPropagationNumber(second, el(e), s, k.traj, step), 2);

  r.setSupport(first, el(e), s, k.traj, step);
  EXPECT_EQ(el(e)->support, first);
  EXPECT_EQ(*el(a)->dependents, TrajEl::Dependents{el(e)});
  r.setSupport(second, el(e), s, k.traj, step);
  EXPECT_EQ(el(e)->support, second);
  EXPECT_TRUE(el(a)->dependents->empty());
  EXPECT_EQ(*el(b)->dependents, TrajEl::Dependents{el(e)});
  EXPECT_TRUE(el(e)->dependents->empty());
}

// Retracting el retracts the dependents whose support no longer holds, and
// theirs in turn; each retracted element is listed once, in order.
TEST_F(Labels, RetractionChains) {
  Atom* e = k.atom("e");
  Atom* kept = k.atom("kept");
  Atom* lost = k.atom("lost");
  Atom* next = k.atom("next");
  Atom* x = k.atom("x");
  Clause* keptSupport = k.clause({{true, e}, {false, kept}});   // holds by kept itself
  Clause* lostSupport = k.clause({{false, e}, {true, lost}});   // held only through e
  Clause* nextSupport = k.clause({{false, lost}, {false, x}});  // held only through lost
  s = k.start({{e, "true"}, {kept, "true"}, {lost, "true"}, {next, "true"}});
  r.setSupport(keptSupport, el(kept), s, k.traj, step);
  r.setSupport(lostSupport, el(lost), s, k.traj, step);
  r.setSupport(nextSupport, el(next), s, k.traj, step);
  el(e)->propagationNumber = 3;

  std::vector<TrajEl*>* out = nullptr;
  std::string trace =
      quiet([&] { out = r.deleteClause(el(e), new std::vector<TrajEl*>(), s, k.traj, step); });
  EXPECT_EQ(*out, (std::vector<TrajEl*>{el(e), el(lost), el(next)}));
  delete out;
  EXPECT_EQ(el(e)->label, "unknown");
  EXPECT_EQ(el(e)->propagationNumber, 0);
  EXPECT_EQ(el(e)->support, nullptr);
  EXPECT_TRUE(el(e)->dependents->empty());
  EXPECT_EQ(el(kept)->label, "true");
  EXPECT_EQ(el(kept)->support, keptSupport);
  EXPECT_EQ(el(next)->label, "unknown");
  EXPECT_EQ(trace.rfind("[deleteClause] --> delete clause :\nk.e=t -- true -- 2\n\n", 0), 0u);
}

// Two elements each supported by a clause holding the other: retracting one
// retracts the other only when that one's support fails, and never the
// first one twice.
TEST_F(Labels, MutualSupports) {
  for (bool otherHoldsByItself : {false, true}) {
    SCOPED_TRACE(otherHoldsByItself);
    MiniModel m("m");
    Atom* a = m.atom("a");
    Atom* b = m.atom("b");
    Clause* forA = m.clause({{true, a}, {false, b}});
    Clause* forB = m.clause({{!otherHoldsByItself, b}, {false, a}});
    State* st = m.start({{a, "true"}, {b, "true"}});
    TrajEl* ea = st->getElt(a->getId());
    TrajEl* eb = st->getElt(b->getId());
    r.setSupport(forA, ea, st, m.traj, step);
    r.setSupport(forB, eb, st, m.traj, step);
    std::vector<TrajEl*> out;
    quiet([&] { r.deleteClause(ea, &out, st, m.traj, step); });
    if (otherHoldsByItself) {
      EXPECT_EQ(out, std::vector<TrajEl*>{ea});
      EXPECT_EQ(eb->label, "true");
    } else {
      EXPECT_EQ(out, (std::vector<TrajEl*>{ea, eb}));
      EXPECT_EQ(eb->label, "unknown");
    }
  }
}

// Unknown elements of a satisfied clause of the element get that clause as
// support, stay unknown, enter the focus and no dependents list.
TEST_F(Labels, Resupport) {
  Atom* e = k.atom("e");
  Atom* u = k.atom("u");
  Atom* w = k.atom("w");
  Clause* byFalseE = k.clause({{true, e}, {false, u}});  // satisfied by e false
  k.clause({{false, e}, {false, w}});                    // not satisfied: w untouched
  s = k.start({{e, "false"}, {u, "unknown"}, {w, "unknown"}});
  el(e)->propagationNumber = 4;
  cstr_hash_map<TrajEl*> focus;
  std::string trace = quiet([&] { r.resupportDependence(el(e), &focus, s, k.traj, step); });
  EXPECT_EQ(el(u)->support, byFalseE);
  EXPECT_EQ(el(u)->propagationNumber, 5);
  EXPECT_EQ(el(u)->label, "unknown");
  EXPECT_TRUE(el(e)->dependents->empty());
  ASSERT_EQ(focus.size(), 1u);
  EXPECT_EQ(focus.begin()->second, el(u));
  EXPECT_EQ(el(w)->support, nullptr);
  EXPECT_NE(trace.find("[resupportDependency] --> resupporting :\nk.u=t"), std::string::npos);

  // An other literal that is true forbids the resupport.
  s = k.start({{e, "true"}, {u, "unknown"}, {w, "unknown"}});
  cstr_hash_map<TrajEl*> none;
  quiet([&] { r.resupportDependence(el(e), &none, s, k.traj, step); });
  EXPECT_EQ(el(w)->support, nullptr);
  EXPECT_TRUE(none.empty());
}

TEST_F(Labels, InternalConflictIsTheLastViolatedDomainClause) {
  std::vector<Atom*> v = k.variable("v", "Mode", {"a", "b", "c"});
  k.clause({{true, v[1]}, {true, v[0]}}, true);
  k.clause({{true, v[2]}, {true, v[0]}}, true);
  Clause* later = k.clause({{true, v[2]}, {true, v[1]}}, true);
  k.clause({{false, v[2]}, {false, v[1]}, {false, v[0]}}, true);
  s = k.start({{v[0], "true"}, {v[1], "true"}, {v[2], "true"}});  // three pairs violated
  EXPECT_EQ(r.checkForInternalConflicts(el(v[0]), s, k.traj, step), later);
  s = k.start({{v[0], "true"}});
  EXPECT_EQ(r.checkForInternalConflicts(el(v[0]), s, k.traj, step), nullptr);
}

TEST_F(Labels, GuardsOnLabels) {
  Atom* a = k.atom("a");
  Atom* b = k.atom("b");
  auto formula = [&](const char* op, std::initializer_list<std::pair<Atom*, bool>> lits) {
    auto* f = new StateFormula();
    f->setOperat(op);
    for (const auto& l : lits) f->addAtom(l.first, l.second);
    return f;
  };
  std::unique_ptr<StateFormula> andF(formula("and", {{a, true}, {b, false}}));
  std::unique_ptr<StateFormula> orF(formula("or", {{a, true}, {b, true}}));
  std::unique_ptr<StateFormula> bare(formula("", {}));
  std::unique_ptr<StateFormula> orNone(formula("or", {}));
  delete orNone->literals;
  orNone->literals = nullptr;
  std::unique_ptr<StateFormula> andNone(formula("and", {}));
  delete andNone->literals;
  andNone->literals = nullptr;
  std::unique_ptr<StateFormula> other(formula("", {{a, true}}));
  other->operat = "xor";

  // The labels sit at step 0; the guard is read at step 1, where the State
  // is empty, so the elements come from the closest earlier step.
  s = k.start({{a, "true"}, {b, "false"}});
  k.traj->addState(1, new State());
  int at = 1;
  EXPECT_TRUE(r.evalStateFormula(andF.get(), k.traj, at));
  EXPECT_TRUE(r.evalStateFormula(orF.get(), k.traj, at));
  EXPECT_TRUE(r.evalStateFormula(bare.get(), k.traj, at));  // an empty conjunction holds
  EXPECT_FALSE(r.evalStateFormula(orNone.get(), k.traj, at));
  EXPECT_FALSE(r.evalStateFormula(andNone.get(), k.traj, at));
  EXPECT_FALSE(r.evalStateFormula(other.get(), k.traj, at));
  s->getElt(b->getId())->label = "true";
  EXPECT_FALSE(r.evalStateFormula(andF.get(), k.traj, at));
  s->getElt(a->getId())->label = "false";
  s->getElt(b->getId())->label = "false";
  EXPECT_FALSE(r.evalStateFormula(orF.get(), k.traj, at));
}

// An element missing from the State is imported with its component from the
// closest earlier step; with itmsMode set the copies keep their locks.
TEST_F(Labels, ElementsImportedFromAnEarlierStep) {
  Atom* a = k.atom("a", "Mode");
  Atom* b = k.atom("b");
  s = k.start({{a, "true"}, {b, "unknown"}});
  s->getElt(a->getId())->lock = 3;
  for (bool mode : {false, true}) {
    SCOPED_TRACE(mode);
    auto* next = new State();
    k.traj->addState(1, next);
    int at = 1;
    r.itmsMode = mode;
    TrajEl* e = nullptr;
    quiet([&] { e = r.getElt(a->getId(), next, k.traj, at); });
    r.itmsMode = false;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(next->getElt(a->getId()), e);
    EXPECT_NE(e, s->getElt(a->getId()));
    EXPECT_EQ(e->label, "true");
    EXPECT_EQ(e->lock, mode ? 3 : 2);
    EXPECT_EQ(next->getElt(b->getId())->label, "unknown");
    EXPECT_EQ(next->comps->count(k.comp->getName()), 1u);
    k.traj->removeLastState();
  }
  MiniModel other("other");
  Atom* stranger = other.atom("x");
  int at = 0;
  TrajEl* missing = reinterpret_cast<TrajEl*>(1);
  std::string trace = quiet([&] { missing = r.getElt(stranger->getId(), s, k.traj, at); });
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(trace, "Error: atom not found... other.x=t\n");
}

}  // namespace
