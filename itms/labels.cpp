// Reading labels: the element of an atom in a State (imported with its
// component from an earlier step when the State lacks it), the value of a
// clause literal under the element labels, satisfied clauses, guards, and
// the reasoner's listings. Only getElt adds elements to a State; a missing
// element reads as no value ("") and never as true.
#include <iostream>

#include "Atom.h"
#include "Clause.h"
#include "Comp.h"
#include "State.h"
#include "StateFormula.h"
#include "TrajEl.h"
#include "Trajectory.h"
#include "itms.h"

TrajEl* itms::getElt(const char* id, State* s, Trajectory* traj, int& step, bool linkNext) {
  if (s == nullptr || id == nullptr) return nullptr;
  TrajEl* e = s->getElt(id);
  if (e != nullptr) return e;
  if (traj == nullptr) {
    std::cout << "Error: atom not found... " << id << "\n";
    return nullptr;
  }
  TrajEl* earlier = traj->getElt(id, step, -1);  // reports a miss itself
  if (earlier == nullptr || earlier->atom == nullptr) return nullptr;
  Comp* comp = earlier->atom->getVarComp();
  if (comp == nullptr) return nullptr;
  traj->addComp(comp, s, step, linkNext, itmsMode);
  return s->getElt(id);
}

TrajEl* itms::getElt(const char* id, State* s, Trajectory* traj, int& step) {
  return getElt(id, s, traj, step, true);
}

std::string itms::evalAtomOnLabels(SignedAtoms::iterator literal, State* s, Trajectory* traj,
                                   int& step) {
  TrajEl* e = getElt(literal->second->getId(), s, traj, step);
  if (e == nullptr) return "";
  const std::string& label = e->label;
  if (label == "unknown") return "unknown";
  if (label != "true" && label != "false") return "";
  if (!literal->first) return label;
  return label == "true" ? "false" : "true";
}

bool itms::testClause(Clause* c, State* s, Trajectory* traj, int& step) {
  for (const auto& lit : *c->literals) {
    TrajEl* e = getElt(lit.second->getId(), s, traj, step);
    if (e == nullptr) continue;
    if (lit.first ? e->label == "false" : e->label == "true") return true;
  }
  return false;
}

TrajEl* itms::getUnknown(Clause* c, State* s, Trajectory* traj, int& step) {
  for (const auto& lit : *c->literals) {
    TrajEl* e = getElt(lit.second->getId(), s, traj, step);
    if (e != nullptr && e->label == "unknown") return e;
  }
  return nullptr;
}

SignedElts* itms::getNotUnknown(Clause* c, State* s, Trajectory* traj, int& step) {
  auto* unknowns = new SignedElts();
  for (const auto& lit : *c->literals) {
    TrajEl* e = getElt(lit.second->getId(), s, traj, step);
    if (e != nullptr && e->label == "unknown") unknowns->insert(std::make_pair(lit.first, e));
  }
  return unknowns;
}

// Only f's own literals count; an atom without an element at step or before
// is not true there.
bool itms::evalStateFormula(StateFormula* f, Trajectory* traj, int& step) {
  if (f == nullptr) return false;
  bool conjunction = f->operat == "and" || f->operat.empty();
  if (!conjunction && f->operat != "or") return false;
  if (f->literals == nullptr) return false;
  bool result = conjunction;
  for (const auto& lit : *f->literals) {
    TrajEl* e = traj != nullptr ? traj->getElt(lit.second->getId(), step, 0) : nullptr;
    bool v = e != nullptr && e->evalTrajEl();
    if (!lit.first) v = !v;
    result = conjunction ? (result && v) : (result || v);
  }
  return result;
}

namespace {

void showAtomAndSupport(Atom* a) {
  a->showAtom(true);
  std::cout << "support : \n";
  if (a->support != nullptr) a->support->showClause(false);
}

}  // namespace

void itms::viewAtomVector(std::vector<Atom*>* v) {
  for (Atom* a : *v) showAtomAndSupport(a);
  std::cout << "\n";
}

void itms::viewAtomVectorId(std::vector<Atom*>* v) {
  for (Atom* a : *v) std::cout << a->getId() << "\n";
}

void itms::viewClauseVector(std::vector<Clause*>* v) {
  for (Clause* c : *v) c->showClause(false);
  std::cout << "\n";
}

void itms::viewMultimapAtom(NamedAtoms* m) {
  for (const auto& entry : *m) showAtomAndSupport(entry.second);
  std::cout << "\n";
}

void itms::viewHashMapAtom(cstr_hash_map<Atom*>* m) {
  for (const auto& entry : *m) showAtomAndSupport(entry.second);
}

void itms::viewTrajectoryConflicts(__gnu_cxx::hash_map<int, std::vector<Clause*>*>* m) {
  for (const auto& entry : *m) {
    if (entry.second == nullptr) continue;
    std::cout << "conflict's timestep : " << entry.first << "\n";
    viewClauseVector(entry.second);
  }
}
