// Locks on trajectory elements: an element held true (0 for the current
// diagnosis step, 3 for good) holds the other atoms of its variable false
// (1 or 4); 2 is free. Every lock operation marks the State locked, and only
// an unlock releases step locks: permanent locks (3, 4) are never released.
#include <iostream>

#include "Atom.h"
#include "Diagnoser.h"
#include "State.h"
#include "StateVar.h"
#include "TrajEl.h"
#include "Trajectory.h"

namespace {

// A free element gets `own`, the elements of its siblings in s get
// `others`; siblings without an element in s are passed over.
void lockWithSiblings(TrajEl* e, State* s, int own, int others) {
  if (e->lock != 2) return;
  StateVar* v = e->getStateVar();
  if (v != nullptr)
    for (Atom* sibling : *v->getAtomLinks()) {
      if (sibling == e->atom) continue;
      TrajEl* x = s->getElt(sibling->getId());
      if (x != nullptr) x->lock = others;
    }
  e->lock = own;
}

bool missing(TrajEl* e, State* s, const char* operation) {
  if (e != nullptr && s != nullptr) return false;
  std::cerr << "[" << operation << "] --> no element or no state to lock !\n";
  return true;
}

}  // namespace

void Diagnoser::lockTrajEls(TrajEl* e, State* s) {
  if (missing(e, s, "lockTrajEls")) return;
  lockWithSiblings(e, s, 0, 1);
  s->locked = true;
}

void Diagnoser::lockTrajElsPerm(TrajEl* e, State* s) {
  if (missing(e, s, "lockTrajElsPerm")) return;
  lockWithSiblings(e, s, 3, 4);
  s->locked = true;
}

void Diagnoser::lockTrajElsPerm(TrajEl* e, State* s, bool neg) {
  if (neg)
    lockTrajElsNegPerm(e, s);
  else
    lockTrajElsPerm(e, s);
}

void Diagnoser::lockTrajElsNegPerm(TrajEl* e, State* s) {
  if (missing(e, s, "lockTrajElsNegPerm")) return;
  e->lock = 4;
  s->locked = true;
}

void Diagnoser::unlockState(State* s) {
  if (s == nullptr) return;
  if (s->elts != nullptr)
    for (const auto& entry : *s->elts)
      if (entry.second->lock == 0 || entry.second->lock == 1) entry.second->lock = 2;
  s->locked = false;
}

void Diagnoser::unlockTrajectory(Trajectory* traj) {
  for (const auto& entry : *traj->states) {
    State* s = entry.second;
    s->faults = 0.0;
    if (s->locked) unlockState(s);
  }
  traj->rank = 0.0;
}

void Diagnoser::setObservation(Atom* a, State* s) {
  StateVar* v = a->getStateVar();
  if (v == nullptr) {
    TrajEl* e = s->getElt(a->getId());
    if (e != nullptr) e->setLabel("true");
    return;
  }
  for (Atom* x : *v->getAtomLinks()) {
    TrajEl* e = s->getElt(x->getId());
    if (e != nullptr) e->setLabel(x == a ? "true" : "false");
  }
}
