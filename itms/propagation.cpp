// Supports and unit propagation on the elements of one State. A supported
// element depends on the other elements of its support clause and is listed
// in their dependents, so that retracting an element retracts what its label
// justified. A clause is unit when it is not satisfied and exactly one of its
// literals is "unknown"; propagating it makes that literal true, so a
// negated literal's element becomes "false".
#include <iostream>
#include <set>

#include "Atom.h"
#include "Clause.h"
#include "State.h"
#include "StateVar.h"
#include "TrajEl.h"
#include "itms.h"

namespace {

// Not satisfied, and no literal left "unknown".
bool isViolated(itms& r, Clause* c, State* s, Trajectory* traj, int& step) {
  // A literal whose element is missing reads as "", which neither satisfies the clause nor counts
  // as "unknown", so a clause with nothing but missing or false literals is violated.
  if (r.testClause(c, s, traj, step)) return false;
  for (auto it = c->literals->begin(); it != c->literals->end(); ++it)
    if (r.evalAtomOnLabels(it, s, traj, step) == "unknown") return false;
  return true;
}

// Removes a single entry: the lists are filled by plain push_back and may hold an element more
// than once, so one removal undoes one insertion. The return right after erase matters, as erase
// invalidates the iterator.
void removeFirst(TrajEl::Dependents* list, TrajEl* e) {
  for (auto it = list->begin(); it != list->end(); ++it)
    if (*it == e) {
      list->erase(it);
      return;
    }
}

}  // namespace

// Gives the one element left to decide, or null when the clause is satisfied or has no or several
// "unknown" literals. For (not a or b or c) with a "true", b "false" and c "unknown", neither a
// nor b satisfies the clause, the count ends at 1 and c is returned.
TrajEl* itms::unitClause(Clause* c, State* s, Trajectory* traj, int& step) {
  TrajEl* last = nullptr;
  int unknowns = 0;
  for (const auto& lit : *c->literals) {
    TrajEl* e = getElt(lit.second->getId(), s, traj, step);
    // A literal without an element is skipped: it neither satisfies the clause nor adds to the
    // count.
    if (e == nullptr) continue;
    if (lit.first ? e->label == "false" : e->label == "true") return nullptr;
    if (e->label == "unknown") {
      ++unknowns;
      last = e;
    }
  }
  return unknowns == 1 ? last : nullptr;
}

Clause* itms::getFirstUnitClause(Atom* a, State* s, Trajectory* traj, int& step) {
  for (Clause* c : *a->clauses) {
    c->showClause(false);
    if (unitClause(c, s, traj, step) != nullptr) return c;
  }
  return nullptr;
}

// Searches the reasoner's whole clause list, so its order decides which unit clause comes first.
// Propagating the returned clause satisfies it, and a repeated search then passes over it.
Clause* itms::getFirstUnitClause(State* s, Trajectory* traj, int& step) {
  for (Clause* c : *cls) {
    c->showClause(false);
    if (unitClause(c, s, traj, step) != nullptr) {
      c->showClause(false);
      return c;
    }
  }
  return nullptr;
}

Clause* itms::getFirstUnitClause(std::vector<TrajEl*>* elts, State* s, Trajectory* traj,
                                 int& step) {
  if (elts == nullptr) return nullptr;
  for (TrajEl* e : *elts) {
    Clause* c = getFirstUnitClause(e->atom, s, traj, step);
    if (c != nullptr) {
      c->showClause(false);
      return c;
    }
  }
  return nullptr;
}

// Moves el from the dependents of its old support to those of c; a null c only detaches it. Label
// and propagation number are left to the caller. Removal comes before insertion, so setting the
// same clause again does not pile up entries.
void itms::setSupport(Clause* c, TrajEl* el, State* s, Trajectory* traj, int& step) {
  if (el->support != nullptr)
    for (const auto& lit : *el->support->literals) {
      TrajEl* x = getElt(lit.second->getId(), s, traj, step);
      if (x != nullptr && x != el) removeFirst(x->dependents, el);
    }
  el->support = c;
  if (c == nullptr) return;
  for (const auto& lit : *c->literals) {
    // Looks only in the State itself, so linking a new support imports no component; a literal
    // without an element there gets no dependents entry.
    TrajEl* x = s->getElt(lit.second->getId());
    if (x != nullptr && x != el) x->dependents->push_back(el);
  }
}

// Highest propagation number among the clause's other elements, 0 when there are none. Callers add
// 1 to place el above what it rests on: others at 2 and 5 give 5, and el becomes 6.
int itms::maxPropagationNumber(Clause* c, TrajEl* el, State* s, Trajectory* traj, int& step) {
  int max = 0;
  for (const auto& lit : *c->literals) {
    TrajEl* x = getElt(lit.second->getId(), s, traj, step);
    if (x != nullptr && x != el && x->propagationNumber > max) max = x->propagationNumber;
  }
  return max;
}

bool itms::isResupportable(TrajEl* el, Clause* c, bool sign, State* s, Trajectory* traj,
                           int& step) {
  for (auto it = c->literals->begin(); it != c->literals->end(); ++it) {
    TrajEl* x = getElt(it->second->getId(), s, traj, step);
    if (x == el) {
      // The clause must hold el under the given sign alone; an occurrence with the other sign
      // rules it out.
      if (it->first != sign) return false;
      continue;
    }
    if (el->propagationNumber > it->second->propagation_number) return false;
    std::string value = evalAtomOnLabels(it, s, traj, step);
    if (!it->first && value == "true") return false;
    if (it->first && value == "false") return false;
  }
  return true;
}

// Unknown elements of satisfied clauses of el's atom get that clause as
// their support; they stay "unknown" and enter no dependents list.
void itms::resupportDependence(TrajEl* el, cstr_hash_map<TrajEl*>* focus, State* s,
                               Trajectory* traj, int& step) {
  for (Clause* c : *el->atom->clauses) {
    c->showClause(false);
    if (!testClause(c, s, traj, step)) continue;
    // The returned container holds the elements labelled "unknown", each with its literal's sign,
    // and belongs to this loop, which deletes it.
    SignedElts* unknowns = getNotUnknown(c, s, traj, step);
    for (const auto& entry : *unknowns) {
      TrajEl* e = entry.second;
      if (e == el || !isResupportable(e, c, entry.first, s, traj, step)) continue;
      std::cout << "[resupportDependency] --> resupporting :\n";
      e->showAtom(false);
      if (e->support != nullptr)
        for (const auto& lit : *e->support->literals) {
          TrajEl* x = getElt(lit.second->getId(), s, traj, step);
          if (x != nullptr && x != e) removeFirst(x->dependents, e);
        }
      e->support = c;
      e->propagationNumber = maxPropagationNumber(c, e, s, traj, step) + 1;
      if (focus->find(e->getId()) == focus->end()) focus->insert(std::make_pair(e->getId(), e));
    }
    delete unknowns;
  }
}

// The element's support and propagation number stay as they were.
void itms::propagateClause(Clause* c, State* s, Trajectory* traj, int& step) {
  // Takes the first "unknown" literal without checking that it is the only one, so c should come
  // from a unit clause search; otherwise the choice is not forced.
  TrajEl* u = getUnknown(c, s, traj, step);
  if (u == nullptr) return;
  std::cout << "[propagateClause] --> propagating (setting to true) :\n";
  u->showAtom(true);
  // The sign of u's literal decides its label: in (not a or b) with b "false" and a "unknown", a
  // is the negated one and becomes "false".
  bool negated = false;
  for (const auto& lit : *c->literals)
    if (getElt(lit.second->getId(), s, traj, step) == u) {
      negated = lit.first;
      break;
    }
  u->label = negated ? "false" : "true";
  for (const auto& lit : *c->literals) {
    TrajEl* x = getElt(lit.second->getId(), s, traj, step);
    if (x != nullptr && x != u) x->dependents->push_back(u);
  }
}

// A retracted element loses its support first, so a chain that comes back
// to it stops there: every element is retracted and listed once.
std::vector<TrajEl*>* itms::deleteClause(TrajEl* el, std::vector<TrajEl*>* out, State* s,
                                         Trajectory* traj, int& step) {
  // A list made here belongs to the caller; the recursive calls all append to the same one.
  if (out == nullptr) out = new std::vector<TrajEl*>();
  std::cout << "[deleteClause] --> delete clause :\n"
            << el->getId() << " -- " << el->label << " -- " << el->lock << "\n";
  if (el->support != nullptr) {
    std::cout << "support : ";
    el->support->showClause(false);
  }
  std::cout << "\n";
  // The label is reset before the dependents are visited, so that testClause already sees el as
  // "unknown" when their supports are tested.
  el->label = "unknown";
  // Unlike setSupport, this leaves el listed in the dependents of its former support's elements;
  // the loop below passes over such entries while their support is null.
  el->support = nullptr;
  el->propagationNumber = 0;
  out->push_back(el);
  for (size_t i = 0; i < el->dependents->size(); ++i) {
    TrajEl* d = (*el->dependents)[i];
    if (d->support != nullptr && !testClause(d->support, s, traj, step))
      deleteClause(d, out, s, traj, step);
  }
  std::cout << el->dependents->size() << "\n" << static_cast<const void*>(el->dependents) << "\n";
  el->dependents->clear();
  return out;
}

// Examines all internal clauses of el's variable and returns the last violated one, not the first;
// null when none is violated or el has no variable.
Clause* itms::checkForInternalConflicts(TrajEl* el, State* s, Trajectory* traj, int& step) {
  StateVar* v = el->getStateVar();
  if (v == nullptr) return nullptr;
  Clause* last = nullptr;
  for (Clause* c : *v->internal_clauses)
    if (isViolated(*this, c, s, traj, step)) last = c;
  return last;
}

void itms::checkForFocusedInternalConflicts(cstr_hash_map<TrajEl*>* m, std::queue<Clause*>* q,
                                            State* s, Trajectory* traj, int& step) {
  std::set<StateVar*> seen;
  for (const auto& entry : *m) {
    StateVar* v = entry.second->getStateVar();
    // Elements of one variable share its internal clauses, so a variable is checked once and
    // queues at most one clause.
    if (!seen.insert(v).second) continue;
    Clause* c = checkForInternalConflicts(entry.second, s, traj, step);
    if (c != nullptr) q->push(c);
  }
}

// Queues a clause once for each element of m whose atom lists it: a violated (a or b) with both
// elements in m can enter the queue twice.
void itms::checkForFocusedConflicts(cstr_hash_map<TrajEl*>* m, std::queue<Clause*>* q, State* s,
                                    Trajectory* traj, int& step) {
  for (const auto& entry : *m)
    for (Clause* c : *entry.second->atom->clauses) {
      c->showClause(false);
      if (isViolated(*this, c, s, traj, step)) q->push(c);
    }
}

// Wider than isViolated: a clause counts as soon as it is not satisfied, even with literals still
// "unknown". With a "false" and b "unknown", (a or b) is listed here but not queued by
// checkForFocusedConflicts. Results are appended to out; a list made here belongs to the caller.
std::vector<Clause*>* itms::checkForConflicts(std::vector<Clause*>* out, State* s, Trajectory* traj,
                                              int& step) {
  if (out == nullptr) out = new std::vector<Clause*>();
  for (Clause* c : *cls)
    if (!testClause(c, s, traj, step)) out->push_back(c);
  std::cout << "*** detected conflicts ***\n";
  viewClauseVector(out);
  return out;
}
