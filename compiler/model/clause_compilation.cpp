// Clause compilation of the whole model: per component in the registry's
// order, the domain clauses of each variable (compiled once, under the first
// component that lists it), the clauses of its constraint formulas and the
// numbering of its transitions; then the atom map and the initial labels.
// Every clause made stands once in the registry's clause list, which owns it.
#include <algorithm>
#include <iostream>

#include "Atom.h"
#include "Clause.h"
#include "Comp.h"
#include "Formula.h"
#include "StateVar.h"
#include "itms.h"
#include "purge.h"

void itms::clauseCompilation() {
  releaseClauses();
  active_trans->clear();
  delete stateVars;
  stateVars = new std::vector<StateVar*>();
  std::vector<StateVar*> compiled;
  int counter = 0;

  for (const auto& entry : *active_comps) {
    Comp* c = entry.second;
    c->atoms->clear();
    std::cout << "itms::loadStateVars --> " << c->getName() << "\n";
    for (StateVar* v : *c->getStateVariables()) {
      if (std::find(compiled.begin(), compiled.end(), v) != compiled.end()) continue;
      compiled.push_back(v);
      stateVars->push_back(v);
      writeDomainClauses(v, c);
    }
    clauseCompilation(c->constraints, 0, c);
    idTransitions(c, counter);
    c->computeNominalCover();
  }

  cstr_hash_map<Atom*>* previous = active_atoms;
  active_atoms = loadAtoms(cls);
  delete previous;  // the map only: every atom it held is in the new one or owned elsewhere
  std::cout << "active atoms size : " << active_atoms->size() << "\n";

  initialize();

  clauseCount = static_cast<int>(cls->size());
  std::cout << "number of components: " << active_comps->size() << "\n";
  std::cout << "number of transitions: " << active_trans->size() << "\n";
  std::cout << "total number of constraints (clauses): " << clauseCount << "\n";
  std::cout << "number of atoms (propositions): " << active_atoms->size() << "\n";
}

// Exactly one value holds: a pair clause (not ai or not aj) for every i < j,
// in atom order, then the clause of all the atoms. All are internal and go
// to the variable's own list, not to the atoms' clause lists.
void itms::writeDomainClauses(StateVar* v, Comp* c) {
  auto* atLeastOne = new Clause(c);
  atLeastOne->setInternal(true);
  std::vector<Atom*>& atoms = *v->getAtomLinks();
  for (size_t i = 0; i < atoms.size(); ++i) {
    Atom* a = atoms[i];
    c->atoms->insert(std::make_pair(a->getId(), a));
    a->comps->insert(std::make_pair(c->getName(), c));
    atLeastOne->addAtom(a, false);
    a->support = atLeastOne;
    for (size_t j = i + 1; j < atoms.size(); ++j) {
      auto* pair = new Clause(a, true, c);
      pair->addAtom(atoms[j], true);
      pair->setInternal(true);
      pair->showClause(false);
      v->internal_clauses->push_back(pair);
      cls->push_back(pair);
    }
  }
  atLeastOne->showClause(false);
  v->internal_clauses->push_back(atLeastOne);
  cls->push_back(atLeastOne);
}

void itms::clauseCompilation(std::vector<Formula*>* formulas, int, Comp* c) {
  delete c->clauses;
  c->clauses = new std::vector<Clause*>();
  if (formulas == nullptr) return;
  for (auto& f : *formulas) {
    if (f == nullptr) continue;
    f->showFormula();
    ClauseList* result = compileFormula(f, nullptr, c);
    for (Clause* cl : *result) {
      cl->showClause(false);
      c->clauses->push_back(cl);
      // An atom met twice in one clause still lists the clause once.
      std::vector<Atom*> listed;
      for (const auto& lit : *cl->literals) {
        Atom* a = lit.second;
        if (std::find(listed.begin(), listed.end(), a) != listed.end()) continue;
        listed.push_back(a);
        a->clauses->push_back(cl);
      }
      cls->push_back(cl);
    }
    delete result;
    delete f;
    f = nullptr;
  }
  // Consumed: a later compilation or listing finds no formula, and every
  // reader may still walk the list.
  formulas->clear();
}

// Before a rebuild: no variable, atom or component may keep a clause of the
// previous compilation once it is freed.
void itms::releaseClauses() {
  for (Clause* cl : *cls) {
    for (const auto& lit : *cl->literals) {
      Atom* a = lit.second;
      a->clauses->clear();
      a->support = nullptr;
      if (a->getStateVar() != nullptr) a->getStateVar()->internal_clauses->clear();
    }
  }
  purge(*cls);
  cls->clear();
  for (const auto& entry : *active_comps) {
    delete entry.second->clauses;
    entry.second->clauses = nullptr;
  }
}
