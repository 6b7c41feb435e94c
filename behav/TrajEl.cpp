// Trajectory elements: construction, copies and the transitions taken from
// an element. The next-transition maps may hold keys without a transition
// (left by look-ups of the diagnosis): readers skip them and copies drop them.
#include "TrajEl.h"

#include <iostream>

#include "Atom.h"
#include "Clause.h"
#include "StateVar.h"
#include "Transition.h"

// Holds what a State knows about one atom at one step: its label, lock, the transition that led
// there and the candidates that may follow. State builds elements from atoms or copies them from
// another State. A copy takes the plain fields and both next-transition maps but starts with no
// dependents, since State links those once every copy exists. The containers are members reached
// through pointers, so they go with the element, while the atom, transitions and support are only
// pointed to.
int TrajEl::trajel_created = 0;
int TrajEl::trajel_del = 0;

namespace {

void copyEntries(const TrajEl::NextTransitions& from, TrajEl::NextTransitions* to) {
  // The source size is an upper bound, since entries without a transition are left behind.
  to->reserve(from.size());
  for (const auto& entry : from)
    if (entry.second != nullptr) to->insert(to->end(), entry);
}

// Most elements have no next transition: the test is made in place.
inline void copyHeld(const TrajEl::NextTransitions* from, TrajEl::NextTransitions* to) {
  if (from != nullptr && !from->empty()) copyEntries(*from, to);
}

// Keeps one transition per mode variable: entries of t's variable give way.
void recordTaken(TrajEl::NextTransitions* m, Transition* t) {
  // Erasing yields the next position, so the loop steps forward only when nothing was removed.
  // With ids 4 and 7 held for one mode variable, recording 9 for it leaves only 9. Transitions
  // whose mode variable is null count as sharing one.
  for (auto it = m->begin(); it != m->end();) {
    if (it->second != nullptr && it->second->modeVar == t->modeVar)
      it = m->erase(it);
    else
      ++it;
  }
  (*m)[t->trans_id] = t;
}

}  // namespace

// Lock 2 is the free value that State::lockStatePerm looks for. Without an atom getId gives null,
// and State::addElt refuses the element.
TrajEl::TrajEl()
    : atom(nullptr),
      step(0),
      prevTrans(nullptr),
      transStart(-1),
      nextTrans(&nextTransHeld),
      nextTransNeg(&nextTransNegHeld),
      support(nullptr),
      dependents(&dependentsHeld),
      propagationNumber(0),
      lock(2),
      proba(1.0) {
  ++trajel_created;
}

TrajEl::TrajEl(Atom* a, Transition* prev, const NextTransitions* next, std::string const& l)
    : atom(a),
      step(0),
      prevTrans(prev),
      transStart(-1),
      nextTrans(&nextTransHeld),
      nextTransNeg(&nextTransNegHeld),
      label(l),
      support(nullptr),
      dependents(&dependentsHeld),
      propagationNumber(0),
      lock(2),
      proba(1.0) {
  copyHeld(next, nextTrans);
  ++trajel_created;
}

// Lock and previous transition are copied as they stand; State resets them afterwards when it does
// not keep them.
TrajEl::TrajEl(TrajEl* o)
    : atom(o->atom),
      step(o->step),
      prevTrans(o->prevTrans),
      transStart(o->transStart),
      nextTrans(&nextTransHeld),
      nextTransNeg(&nextTransNegHeld),
      label(o->label),
      support(o->support),
      dependents(&dependentsHeld),
      propagationNumber(o->propagationNumber),
      lock(o->lock),
      proba(o->proba) {
  copyHeld(o->nextTrans, nextTrans);
  copyHeld(o->nextTransNeg, nextTransNeg);
  ++trajel_created;
}

// The containers go with the element; the pointers are cleared as before.
TrajEl::~TrajEl() {
  nextTrans = nullptr;
  nextTransNeg = nullptr;
  dependents = nullptr;
  ++trajel_del;
}

const char* TrajEl::getId() const { return atom != nullptr ? atom->getId() : nullptr; }

const std::string& TrajEl::getVarType() const {
  // Allocated once and never freed, so the returned reference stays valid even while static
  // objects are destroyed at exit.
  static const std::string* const none = new std::string();
  return atom != nullptr ? atom->getVarType() : *none;
}

StateVar* TrajEl::getStateVar() const { return atom != nullptr ? atom->getStateVar() : nullptr; }

Atom* TrajEl::getAtomLink(std::string const& id) const {
  return atom != nullptr ? atom->getAtomLink(id) : nullptr;
}

void TrajEl::addToNextTrans(Transition* t) { recordTaken(nextTrans, t); }

void TrajEl::addToNextTransNeg(Transition* t) { recordTaken(nextTransNeg, t); }

void TrajEl::showAtom(bool const& verbose) const {
  if (!verbose) {
    // The short form writes the bare id without a newline, leaving the line to the caller.
    std::cout << (atom != nullptr ? atom->getId() : "");
    return;
  }
  std::cout << "--- Atom n\xB0# ---" << std::endl;
  std::cout << (atom != nullptr ? atom->getId() : "") << " --> ["
            << (atom != nullptr && atom->evalAtom() ? 1 : 0) << "]\n";
  std::cout << "label : " << label << std::endl;
  std::cout << "propagation number : " << propagationNumber << std::endl;
  std::cout << "lock : " << lock << std::endl;
}

void TrajEl::showTrajEl(bool const& verbose) const {
  showAtom(verbose);
  std::cout << "prevTrans(" << step << ") :\n";
  if (prevTrans != nullptr) prevTrans->showTransition();
  for (const auto& entry : *nextTrans)
    if (entry.second != nullptr) entry.second->showTransition();
  std::cout << "support: " << static_cast<const void*>(support) << std::endl;
  if (support != nullptr) support->showClause(true);
}
