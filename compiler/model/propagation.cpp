// Labels, supports and unit propagation of the compiler's engine on one
// State. A clause is satisfied when a literal is true, violated when it is
// not satisfied and no literal is unknown, unit when exactly one literal is
// unknown, whatever the others; a unit clause is queued and resolved by
// branching like a violated one. An element supported by resolution is
// listed among the dependents of the other elements of its support clause,
// so that a retraction reaches everything the retracted label justified.
#include <iostream>
#include <set>

#include "Atom.h"
#include "Clause.h"
#include "Comp.h"
#include "StateVar.h"
#include "itms.h"
#include "scratch_trajectory.h"

namespace {

void removeFirst(std::vector<TrajEl*>* list, TrajEl* e) {
  for (auto it = list->begin(); it != list->end(); ++it)
    if (*it == e) {
      list->erase(it);
      return;
    }
}

// The value of a literal whose element has the label: swapped when negated.
std::string literalValue(bool negated, const std::string& label) {
  if (label == "unknown" || !negated) return label;
  if (label == "true") return "false";
  if (label == "false") return "true";
  return label;
}

}  // namespace

TrajEl* itms::getElt(const char* id, State* s, Trajectory* traj, int step) {
  TrajEl* e = s->getElt(id);
  if (e != nullptr || traj == nullptr) return e;
  TrajEl* earlier = traj->getElt(id, step, -1);
  if (earlier == nullptr) return nullptr;
  Comp* c = earlier->atom->getVarComp();
  if (c == nullptr) return nullptr;
  traj->addComp(c, s, step, true, itmsMode);
  return s->getElt(id);
}

cstr_hash_map<TrajEl*>* itms::copyState(cstr_hash_map<TrajEl*>* m, State* s) {
  auto* copy = new cstr_hash_map<TrajEl*>();
  if (m == nullptr) return copy;
  for (const auto& entry : *m) {
    TrajEl* e = s->getElt(entry.first);
    if (e != nullptr) copy->insert(std::make_pair(e->getId(), e));
  }
  return copy;
}

std::string itms::evalAtomOnLabels(SignedAtoms::const_iterator literal, State* s, Trajectory* traj,
                                   int step) {
  TrajEl* e = getElt(literal->second->getId(), s, traj, step);
  return e == nullptr ? std::string() : literalValue(literal->first, e->label);
}

bool itms::testClause(Clause* c, State* s, Trajectory* traj, int step) {
  for (auto it = c->literals->cbegin(); it != c->literals->cend(); ++it)
    if (evalAtomOnLabels(it, s, traj, step) == "true") return true;
  return false;
}

bool itms::violated(Clause* c, State* s, Trajectory* traj, int step) {
  for (auto it = c->literals->cbegin(); it != c->literals->cend(); ++it) {
    std::string v = evalAtomOnLabels(it, s, traj, step);
    if (v == "true" || v == "unknown") return false;
  }
  return true;
}

TrajEl* itms::getUnknown(Clause* c, State* s, Trajectory* traj, int step) {
  for (const auto& lit : *c->literals) {
    TrajEl* e = getElt(lit.second->getId(), s, traj, step);
    if (e != nullptr && e->label == "unknown") return e;
  }
  return nullptr;
}

SignedElts* itms::getNotUnknown(Clause* c, State* s, Trajectory* traj, int step) {
  auto* unknowns = new SignedElts();
  for (const auto& lit : *c->literals) {
    TrajEl* e = getElt(lit.second->getId(), s, traj, step);
    if (e != nullptr && e->label == "unknown") unknowns->insert(std::make_pair(lit.first, e));
  }
  return unknowns;
}

TrajEl* itms::unitClause(Clause* c, State* s, Trajectory* traj, int step) {
  TrajEl* unknown = nullptr;
  int count = 0;
  for (auto it = c->literals->cbegin(); it != c->literals->cend(); ++it)
    if (evalAtomOnLabels(it, s, traj, step) == "unknown") {
      ++count;
      unknown = getElt(it->second->getId(), s, traj, step);
    }
  return count == 1 ? unknown : nullptr;
}

Clause* itms::getFirstUnitClause(std::vector<TrajEl*>* elts, State* s, Trajectory* traj, int step) {
  if (elts == nullptr) return nullptr;
  for (TrajEl* e : *elts)
    for (Clause* c : *e->atom->clauses) {
      c->showClause(false);
      if (unitClause(c, s, traj, step) != nullptr) {
        c->showClause(false);
        return c;
      }
    }
  return nullptr;
}

void itms::propagateClause(Clause* c, ItmsRes* res, Trajectory* traj, int step) {
  std::cout << "[propagateClause] --> propagating:\n";
  TrajEl* u = getUnknown(c, res->state, traj, step);
  if (u != nullptr) u->showAtom(false);
  res->pendingConflicts->push(c);
}

void itms::setSupport(Clause* c, TrajEl* e, State* s, Trajectory* traj, int step) {
  if (e->support != nullptr)
    for (const auto& lit : *e->support->literals) {
      TrajEl* x = getElt(lit.second->getId(), s, traj, step);
      if (x != nullptr && x != e) removeFirst(x->dependents, e);
    }
  e->support = c;
  if (c == nullptr) return;
  for (const auto& lit : *c->literals) {
    TrajEl* x = s->getElt(lit.second->getId());
    if (x != nullptr && x != e) x->dependents->push_back(e);
  }
}

int itms::maxPropagationNumber(Clause* c, TrajEl* e, State* s, Trajectory* traj, int step) {
  int max = 0;
  for (const auto& lit : *c->literals) {
    TrajEl* x = getElt(lit.second->getId(), s, traj, step);
    if (x != nullptr && x != e && x->pn > max) max = x->pn;
  }
  return max;
}

bool itms::isResupportable(TrajEl* e, Clause* c, bool sign, State* s, Trajectory* traj, int step) {
  for (auto it = c->literals->cbegin(); it != c->literals->cend(); ++it) {
    if (it->second == e->atom) {
      if (it->first != sign) return false;
      continue;
    }
    if (e->pn > it->second->propagation_number) return false;
    std::string v = evalAtomOnLabels(it, s, traj, step);
    if (!it->first && v == "true") return false;
    if (it->first && v == "false") return false;
  }
  return true;
}

// Unknown elements of satisfied clauses of e's atom take the clause as their
// support; their label stays. They leave the dependents of their old
// support's elements and join no new ones: only a resolution makes an
// element depend on the others of its clause.
void itms::resupportDependence(TrajEl* e, cstr_hash_map<TrajEl*>* changed, State* s,
                               Trajectory* traj, int step) {
  for (Clause* c : *e->atom->clauses) {
    c->showClause(false);
    if (!testClause(c, s, traj, step)) continue;
    SignedElts* unknowns = getNotUnknown(c, s, traj, step);
    for (const auto& entry : *unknowns) {
      TrajEl* u = entry.second;
      if (u == e || !isResupportable(u, c, entry.first, s, traj, step)) continue;
      std::cout << "[resupportDependency] --> resupporting :\n";
      u->showAtom(false);
      std::cout << "\n";
      if (u->support != nullptr)
        for (const auto& lit : *u->support->literals) {
          TrajEl* x = getElt(lit.second->getId(), s, traj, step);
          if (x != nullptr && x != u) removeFirst(x->dependents, u);
        }
      u->support = c;
      u->pn = maxPropagationNumber(c, u, s, traj, step) + 1;
      if (changed->find(u->getId()) == changed->end()) changed->insert(std::make_pair(u->getId(), u));
    }
    delete unknowns;
  }
}

// A retracted element loses its support before its dependents are looked
// at, so a chain of dependents that comes back to it stops there.
std::vector<TrajEl*>* itms::deleteClause(TrajEl* e, std::vector<TrajEl*>* out, State* s,
                                         Trajectory* traj, int step) {
  if (out == nullptr) out = new std::vector<TrajEl*>();
  std::cout << "[deleteClause] --> delete clause :\n"
            << e->getId() << " -- " << e->label << " -- " << e->lock;
  if (e->support != nullptr) {
    std::cout << "support : ";
    e->support->showClause(false);
  }
  std::cout << "\n";
  e->label = "unknown";
  setSupport(nullptr, e, s, traj, step);
  e->pn = 0;
  out->push_back(e);
  // Retracting a dependent takes it out of e's list: walk a snapshot.
  const std::vector<TrajEl*> dependents(*e->dependents);
  for (TrajEl* d : dependents)
    if (d->support != nullptr && !testClause(d->support, s, traj, step))
      deleteClause(d, out, s, traj, step);
  std::cout << e->dependents->size() << "\n";
  e->dependents->clear();
  return out;
}

Clause* itms::checkForInternalConflicts(TrajEl* e, State* s, Trajectory* traj, int step) {
  StateVar* v = e->getStateVar();
  if (v == nullptr) return nullptr;
  Clause* last = nullptr;
  for (Clause* c : *v->internal_clauses)
    if (violated(c, s, traj, step)) last = c;
  return last;
}

void itms::checkForFocusedInternalConflicts(cstr_hash_map<TrajEl*>* m, ItmsRes* res,
                                            Trajectory* traj, int step) {
  std::set<StateVar*> seen;
  for (const auto& entry : *m) {
    if (!seen.insert(entry.second->getStateVar()).second) continue;
    Clause* c = checkForInternalConflicts(entry.second, res->state, traj, step);
    if (c != nullptr) res->pendingConflicts->push(c);
  }
}

void itms::checkForFocusedConflicts(cstr_hash_map<TrajEl*>* m, ItmsRes* res, Trajectory* traj,
                                    int step) {
  for (const auto& entry : *m)
    for (Clause* c : *entry.second->atom->clauses) {
      c->showClause(false);
      if (violated(c, res->state, traj, step)) res->pendingConflicts->push(c);
    }
}
