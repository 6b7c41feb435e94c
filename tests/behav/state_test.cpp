// States: the initial State of the example, copies with and without keep,
// permanent locks, guard evaluation on labels, probability products,
// ownership of elements and the listing.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Comprt.h"
#include "State.h"
#include "TrajEl.h"
#include "capture.h"
#include "therm_fixture.h"

namespace {

using therm_fixture::ThermModel;

// Each test runs on its own model and atom map, set up by the constructor, so a test may change
// labels, supports and guard values freely. The map holds plain Atom pointers and is declared
// after the model, so it is destroyed first.
class ExampleState : public ::testing::Test {
 protected:
  ExampleState() {
    model.setInitialLabels();
    atoms.reset(model.activeAtoms());
  }
  // Deleting a State does not delete its elements, so clear() has to come first; the order cannot
  // be swapped.
  void release(State* s) {
    s->clear();
    delete s;
  }
  ThermModel model;
  std::unique_ptr<cstr_hash_map<Atom*>> atoms;
};

// Only the room's closed atom has its idle transition enabled: the
// thermostat's idle transition from "off" requires c1 not to be c10.
TEST_F(ExampleState, InitialStateHoldsOnlyTheRoom) {
  auto* r = model.R1;
  Clause* support = (*model.cls)[19];
  // Set before the State is built, because the constructor takes each element's support from its
  // atom at that moment.
  r->room_mode_open->support = support;
  State s(atoms.get());
  // Five values of thermostat.mode, plus three each of room.c1, room.cmdin and room.mode: 5 + 9 =
  // 14 elements, one per atom whatever its label.
  ASSERT_EQ(s.elts->size(), 14u);
  for (const auto& entry : *atoms) {
    TrajEl* e = s.getElt(entry.first);
    ASSERT_NE(e, nullptr) << entry.first;
    EXPECT_EQ(e->atom, entry.second);
    EXPECT_EQ(e->label, entry.second->label);
    EXPECT_EQ(e->lock, 2);
    EXPECT_EQ(e->support, entry.second->support);
    // An enabled idle transition is recorded as the previous transition of the element it keeps in
    // place; the other elements start with none.
    EXPECT_EQ(e->prevTrans, entry.second == r->room_mode_closed ? r->room_t13 : nullptr)
        << entry.first;
  }
  EXPECT_EQ(s.getElt("room.mode=open")->support, support);
  EXPECT_EQ(s.getElt("thermostat.mode=off")->label, "true");
  EXPECT_EQ(s.getElt("room.c1=c10")->label, "true");
  EXPECT_EQ(s.getElt("room.c1=c11")->label, "false");
  ASSERT_EQ(s.comps->size(), 1u);
  EXPECT_EQ(s.comps->find("room")->second, r);
  EXPECT_EQ(s.comps->find("thermostat"), s.comps->end());
  // The product over the previous transitions has one factor here, the 0.99 of t13.
  EXPECT_DOUBLE_EQ(s.proba, 0.99);
  EXPECT_DOUBLE_EQ(s.prevTransProb, 0.99);
  EXPECT_EQ(s.cover, 0.0);
  EXPECT_EQ(s.obsCond, 1.0);
  EXPECT_EQ(s.faults, 0.0);
  EXPECT_TRUE(s.locked);
  EXPECT_FALSE(s.observed);
  EXPECT_FALSE(s.unknown);
  EXPECT_TRUE(s.postProbs->empty());
  EXPECT_TRUE(s.obsAtoms->empty());
  EXPECT_EQ(s.getElt("room.mode=nowhere"), nullptr);
  s.clear();
  EXPECT_EQ(s.elts, nullptr);
  // After clear() the element map is gone, and a look-up must answer null instead of reading it.
  EXPECT_EQ(s.getElt("room.mode=open"), nullptr);
}

TEST_F(ExampleState, InitialStateWithoutEnabledIdleTransitionHasProbabilityOne) {
  // With no label at "true", no idle guard holds, so no component is entered and the probability
  // is the empty product, 1.
  for (const auto& entry : *atoms) entry.second->label = "unknown";
  State s(atoms.get());
  EXPECT_TRUE(s.comps->empty());
  EXPECT_EQ(s.proba, 1.0);
  s.clear();
}

TEST_F(ExampleState, CopiesWithAndWithoutKeep) {
  State* s = new State(atoms.get());
  TrajEl* off = s->getElt("thermostat.mode=off");
  TrajEl* on = s->getElt("thermostat.mode=on");
  TrajEl* closed = s->getElt("room.mode=closed");
  // From here on the source gets values that differ from the defaults, so that each check below
  // can tell a copied field from a reset one.
  off->dependents->push_back(on);
  off->dependents->push_back(closed);
  closed->lock = 0;
  s->faults = 1.0;
  s->cover = 0.25;
  s->obsCond = 0.5;
  s->observed = true;
  s->unknown = true;
  (*s->postProbs)[13] = 0.7;
  s->sortedPostProbs->insert(std::make_pair(0.7, 13));
  auto inner = std::make_shared<State::Distribution>();
  // The weak pointer watches the inner map without holding it, so it expires exactly when the last
  // State lets go.
  std::weak_ptr<State::Distribution> shared = inner;
  (*s->condProbs)["room.mode=closed"] = inner;
  inner.reset();  // the States are its only holders
  s->obsAtoms->push_back(model.R1->room_mode_closed);

  // Without keep, the copy is a free State: elements, labels, supports and diagnosis tables carry
  // over, while locks, previous transitions, components and probabilities start again.
  State* fresh = new State(s, false);
  EXPECT_FALSE(fresh->locked);
  EXPECT_FALSE(fresh->observed);
  // The unknown mark is the one flag that survives a copy without keep; locked and observed do
  // not.
  EXPECT_TRUE(fresh->unknown);
  EXPECT_EQ(fresh->faults, 0.0);
  EXPECT_EQ(fresh->proba, 0.0);
  EXPECT_EQ(fresh->prevTransProb, 0.0);
  EXPECT_EQ(fresh->cover, 0.0);
  EXPECT_EQ(fresh->obsCond, 1.0);
  EXPECT_TRUE(fresh->comps->empty());
  EXPECT_EQ(fresh->elts->size(), 14u);
  for (const auto& entry : *fresh->elts) {
    TrajEl* original = s->getElt(entry.first);
    EXPECT_NE(entry.second, original);
    // Holds for room.mode=closed too, although its lock in the source is 0.
    EXPECT_EQ(entry.second->lock, 2);
    EXPECT_EQ(entry.second->prevTrans, nullptr);
    EXPECT_EQ(entry.second->label, original->label);
    EXPECT_EQ(entry.second->support, original->support);
  }
  TrajEl* offCopy = fresh->getElt("thermostat.mode=off");
  ASSERT_EQ(offCopy->dependents->size(), 2u);
  // Dependents are relinked by identity to the copy's own elements, in the same order. Pointers
  // left to the source's elements would dangle once the source is released.
  EXPECT_EQ((*offCopy->dependents)[0], fresh->getElt("thermostat.mode=on"));
  EXPECT_EQ((*offCopy->dependents)[1], fresh->getElt("room.mode=closed"));
  EXPECT_EQ(fresh->getTransitionPostProb(model.R1->room_t13), 0.7);
  EXPECT_EQ(fresh->sortedPostProbs->size(), 1u);
  // The outer condProbs map is copied but its inner maps are shared, so a change made through one
  // State would show in the other.
  EXPECT_EQ(fresh->condProbs->find("room.mode=closed")->second, shared.lock());
  EXPECT_EQ(*fresh->obsAtoms, *s->obsAtoms);

  // The source is unlocked first to show that a copy with keep is locked by the copying itself,
  // not by taking over the source's flag.
  s->locked = false;
  State* kept = new State(s, true);
  EXPECT_TRUE(kept->locked);
  EXPECT_TRUE(kept->observed);
  EXPECT_EQ(kept->faults, 1.0);
  EXPECT_DOUBLE_EQ(kept->proba, 0.99);
  EXPECT_DOUBLE_EQ(kept->prevTransProb, 0.99);
  EXPECT_EQ(kept->cover, 0.25);
  EXPECT_EQ(kept->obsCond, 0.5);
  EXPECT_EQ(kept->comps->size(), 1u);
  EXPECT_EQ(kept->getElt("room.mode=closed")->lock, 0);
  EXPECT_EQ(kept->getElt("room.mode=closed")->prevTrans, model.R1->room_t13);
  EXPECT_EQ(kept->getElt("thermostat.mode=off")->dependents->size(), 2u);

  // A shared inner map lives while one State holds it and goes with the last.
  release(kept);
  // The source still holds the inner map after both copies are gone, so it must not have expired
  // yet; releasing the source ends it.
  release(fresh);
  EXPECT_FALSE(shared.expired());
  release(s);
  EXPECT_TRUE(shared.expired());
}

// Permanent locks are 3 for an element labelled "true" and 4 for its siblings. A variable whose
// true element has lock 0 is skipped as a whole.
TEST_F(ExampleState, LockStatePerm) {
  State s(atoms.get());
  s.locked = false;
  s.getElt("room.mode=closed")->lock = 0;   // held true for the step: left alone
  s.getElt("room.c1=c11")->lock = 1;        // a sibling is held false for good anyway
  s.lockStatePerm();
  EXPECT_TRUE(s.locked);
  struct Expect {
    const char* id;
    int lock;
  };
  // room.c1=c10 is true and gets 3, so c11 goes from 1 to 4 and c12 from 2 to 4. room.mode=closed
  // stays at 0, and its siblings therefore keep their 2.
  const Expect expected[] = {
      {"thermostat.mode=off", 3},    {"thermostat.mode=on", 4},   {"thermostat.mode=stuck_on", 4},
      {"thermostat.mode=stuck_off", 4}, {"thermostat.mode=unknown", 4}, {"room.c1=c10", 3},
      {"room.c1=c11", 4},             {"room.c1=c12", 4},          {"room.cmdin=none", 3},
      {"room.cmdin=open", 4},         {"room.mode=closed", 0},     {"room.mode=open", 2},
      {"room.mode=unknown", 2},
  };
  for (const Expect& e : expected) EXPECT_EQ(s.getElt(e.id)->lock, e.lock) << e.id;
  s.clear();
}

TEST_F(ExampleState, EvalStateFormula) {
  auto* t = model.T1;
  auto* r = model.R1;
  State s(atoms.get());
  State empty;
  struct Case {
    std::string op;
    std::vector<std::pair<Atom*, bool>> literals;
    State* on;
    bool holds;
  };
  // Literals pair an atom with its sign, and an empty operator reads as "and". For t7's guard, off
  // is labelled "true" and holds, but c10 is "true" as well, so its negated literal fails and the
  // whole guard is false. An operator other than these gives false.
  const Case cases[] = {
      {"and", {}, &s, true},
      {"", {}, &s, true},
      {"or", {}, &s, false},
      {"xor", {{t->therm_mode_off, true}}, &s, false},
      {"", {{t->therm_mode_off, true}, {r->room_c1_c10, false}}, &s, false},  // t7's guard
      {"and", {{t->therm_mode_off, true}, {r->room_c1_c12, false}}, &s, true},
      {"or", {{t->therm_mode_on, true}, {r->room_c1_c10, true}}, &s, true},
      {"or", {{t->therm_mode_on, true}, {r->room_mode_closed, false}}, &s, false},
      {"and", {{t->therm_mode_on, false}}, &s, true},  // "false" is not true
      {"and", {{t->therm_mode_off, true}}, &empty, false},  // no element: not true
      {"and", {{t->therm_mode_off, false}}, &empty, true},
  };
  for (const Case& c : cases) {
    StateFormula f;
    f.operat = c.op;
    for (const auto& lit : c.literals) f.addAtom(lit.first, lit.second);
    // The labels come from the State passed as argument, not from the one the method is called on,
    // which is why the empty State can evaluate every case. The pointer difference prints the
    // index of a failing case and needs the loop to bind by reference.
    EXPECT_EQ(empty.evalStateFormula(&f, c.on), c.holds) << &c - cases;
  }
  // Nested formulas are not considered.
  StateFormula nested;
  // The inner formula would be false, since "on" is not the true value. The result is true because
  // only the literal list is read, and an empty "and" holds.
  nested.addStateFormula(new StateFormula(t->therm_mode_on));
  EXPECT_TRUE(s.evalStateFormula(&nested, &s));
  EXPECT_FALSE(s.evalStateFormula(nullptr, &s));
  s.clear();
  empty.clear();
}

TEST_F(ExampleState, TransitionProbabilityProducts) {
  auto* t = model.T1;
  auto* r = model.R1;
  State s(atoms.get());
  EXPECT_EQ(s.getTransitionPostProb(t->therm_t7), 0.0);
  EXPECT_EQ(s.postProbs->count(7), 0u);  // the look-up added nothing
  // A missing post probability counts as 0 and so brings the whole product to 0.
  EXPECT_EQ(s.computePrevTransGuard(), 0.0);  // t13 has no post probability yet
  (*s.postProbs)[13] = 0.5;
  (*s.postProbs)[7] = 0.25;
  s.setPrevTrans("thermostat.mode=off", t->therm_t7);
  // An id without element is ignored: the product below stays 0.5 × 0.25 = 0.125 and gets no
  // second factor for t7.
  s.setPrevTrans("room.nothing", t->therm_t7);
  EXPECT_EQ(s.computePrevTransGuard(), 0.125);
  s.computePrevTransProb();
  EXPECT_DOUBLE_EQ(s.prevTransProb, 0.99 * 0.999);

  // No next transition is recorded yet, so this is again the empty product.
  EXPECT_EQ(s.computeNextTransGuard(), 1.0);
  t->therm_t10->guardProba = 0.2;
  r->room_t15->guardProba = 0.5;
  s.getElt("thermostat.mode=off")->addToNextTrans(t->therm_t10);
  s.getElt("room.c1=c10")->addToNextTrans(t->therm_t10);  // counted once
  s.getElt("room.mode=closed")->addToNextTrans(r->room_t15);
  (*s.getElt("room.mode=open")->nextTrans)[3];  // empty entry ignored
  // 0.2 for t10 times 0.5 for t15. Counting t10 once per element that holds it would give 0.02
  // instead.
  EXPECT_DOUBLE_EQ(s.computeNextTransGuard(), 0.1);
  s.setPrevTrans(s.getElt("room.mode=closed"), nullptr);
  s.setUnknown();
  EXPECT_TRUE(s.unknown);
  s.clear();
}

TEST_F(ExampleState, ElementsBelongToTheStateUntilClear) {
  auto* r = model.R1;
  // The counters are static and run on across tests, so only differences from these starting
  // values are compared.
  int deleted = TrajEl::trajel_del;
  int statesCreated = State::state_created;
  int statesDeleted = State::state_del;
  State* s = new State();
  TrajEl source(r->room_mode_open, r->room_t12, nullptr, "true");
  source.lock = 3;
  // addElt stores a copy and returns it; the source on the stack remains the caller's. With keep,
  // the lock and previous transition come along, without it they return to 2 and null.
  TrajEl* first = s->addElt(&source, true);
  EXPECT_EQ(first->lock, 3);
  EXPECT_EQ(first->prevTrans, r->room_t12);
  TrajEl* second = s->addElt(&source, false);
  EXPECT_EQ(second->lock, 2);
  EXPECT_EQ(second->prevTrans, nullptr);
  EXPECT_EQ(s->getElt("room.mode=open"), second);
  EXPECT_EQ(TrajEl::trajel_del, deleted);  // the replaced copy is not deleted
  // An element is stored under its atom's id, so one without atom is refused with a message and a
  // null result.
  TrajEl noAtom;
  EXPECT_EQ(captureStdout([&] { EXPECT_EQ(s->addElt(&noAtom, false), nullptr); }),
            "[State::addElt] --> element without atom or cleared state !\n");
  // Taken before the delete, since the map outlives the State and would otherwise be unreachable.
  State::Elements* elements = s->elts;
  delete s;  // without clear: the elements stay
  EXPECT_EQ(TrajEl::trajel_del, deleted);
  EXPECT_EQ(State::state_created - statesCreated, 1);
  EXPECT_EQ(State::state_del - statesDeleted, 1);
  // The first copy was replaced in the map and only this pointer still reaches it, so both are
  // deleted by hand, then the map.
  delete first;
  delete second;
  delete elements;
}

TEST_F(ExampleState, Listing) {
  auto* r = model.R1;
  State s;
  s.proba = 0.99;
  s.cover = 0.5;
  TrajEl e(r->room_mode_closed, nullptr, nullptr, "true");
  e.propagationNumber = 1;
  e.lock = 3;
  s.addElt(&e, true);
  // After the label come the propagation number in brackets and then the lock.
  EXPECT_EQ(captureStdout([&] { s.showState(); }),
            "proba : 0.99\ncover : 0.5\nroom.mode=closed --true (1)  -- 3\n");
  // The hex escape ends at the # because that is no hex digit; a digit or a letter from a to f
  // there would be read as part of it.
  EXPECT_EQ(captureStdout([&] { s.showFullState(); }),
            "--- Atom n\xB0# ---\nroom.mode=closed --> [1]\nlabel : true\n"
            "propagation number : 1\nlock : 3\nprevTrans(0) :\nsupport: 0\n");
  s.clear();
}

}  // namespace
