// The atom map of a compilation and the atoms' starting point: each atom's
// compiled probability (the mean probability of the transitions that reach
// it) and its label, "true" for its variable's current value and "false"
// for that variable's other values, "unknown" otherwise.
#include <iostream>

#include "Atom.h"
#include "Clause.h"
#include "StateVar.h"
#include "Transition.h"
#include "itms.h"

cstr_hash_map<Atom*>* itms::loadAtoms(ClauseList* clauses) {
  auto* atoms = new cstr_hash_map<Atom*>();
  auto enter = [atoms](Clause* cl) {
    for (const auto& lit : *cl->literals)
      if (atoms->find(lit.second->getId()) == atoms->end())
        atoms->insert(std::make_pair(lit.second->getId(), lit.second));
  };
  if (clauses != nullptr)
    for (Clause* cl : *clauses) enter(cl);
  if (stateVars != nullptr)
    for (StateVar* v : *stateVars)
      for (Clause* cl : *v->internal_clauses) enter(cl);
  return atoms;
}

void itms::initialize() {
  for (const auto& entry : *active_atoms) {
    Atom* a = entry.second;
    const std::vector<Transition*>& reaching = *a->getRefTransPost();
    if (!reaching.empty()) {
      double sum = 0.0;
      for (Transition* t : reaching) sum += t->proba;
      a->compiled_prob = sum / reaching.size();
      std::cout << "compiled probability : " << a->getId() << " -- " << a->compiled_prob << "\n";
    }
    if (!a->evalAtom()) continue;
    a->set();  // "true", and "false" for the variable's other atoms
    a->propagation_number = 1;
  }
}
