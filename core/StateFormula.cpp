// State formulas: literal sets in eqbool order with nested formulas, the
// collection of all their atoms, the one-way comparison and the listing.
#include "StateFormula.h"

#include <iostream>

#include "purge.h"

StateFormula::StateFormula() : state_formulas(nullptr), literals(new SignedAtoms()) {}

StateFormula::StateFormula(Atom* a) : StateFormula() { addAtom(a, true); }

StateFormula::StateFormula(Atom* a, bool positive) : StateFormula() { addAtom(a, positive); }

// The literal multimap's copy keeps the source's iteration order, which the
// literal order rule would not give if the literals were inserted again.
StateFormula::StateFormula(const StateFormula& other)
    : operat(other.operat), state_formulas(nullptr), literals(new SignedAtoms(*other.literals)) {
  if (other.state_formulas == nullptr) return;
  state_formulas = new std::vector<StateFormula*>();
  state_formulas->reserve(other.state_formulas->size());
  for (StateFormula* f : *other.state_formulas)
    state_formulas->push_back(f != nullptr ? new StateFormula(*f) : nullptr);
}

StateFormula::~StateFormula() {
  if (state_formulas != nullptr) {
    purge(*state_formulas);
    delete state_formulas;
  }
  delete literals;
}

void StateFormula::setOperat(std::string s) {
  if (s == "and" || s == "or") operat = std::move(s);
}

void StateFormula::addAtom(Atom* a, bool positive) { literals->insert(std::make_pair(positive, a)); }

void StateFormula::addStateFormula(StateFormula* f) {
  if (state_formulas == nullptr) state_formulas = new std::vector<StateFormula*>();
  state_formulas->push_back(f);
}

std::vector<Atom*>* StateFormula::getAllAtoms() const {
  auto* list = new std::vector<Atom*>();
  copyAtoms(list);
  return list;
}

SignedAtoms* StateFormula::getAllSignedAtoms() const {
  auto* set = new SignedAtoms();
  copyAtoms(set);
  return set;
}

void StateFormula::copyAtoms(std::vector<Atom*>* list) const {
  for (const auto& lit : *literals) list->push_back(lit.second);
  if (state_formulas != nullptr)
    for (StateFormula* f : *state_formulas) f->copyAtoms(list);
}

void StateFormula::copyAtoms(SignedAtoms* set) const {
  for (const auto& lit : *literals) set->insert(lit);
  if (state_formulas != nullptr)
    for (StateFormula* f : *state_formulas) f->copyAtoms(set);
}

// True when every literal of this formula occurs in other with the same sign;
// the converse is not checked.
bool StateFormula::eq(StateFormula* other) const {
  SignedAtoms* mine = getAllSignedAtoms();
  SignedAtoms* theirs = other->getAllSignedAtoms();
  bool result = true;
  for (const auto& lit : *mine) {
    bool matched = false;
    for (const auto& cand : *theirs)
      if (cand.first == lit.first && cand.second == lit.second) {
        matched = true;
        break;
      }
    if (!matched) {
      result = false;
      break;
    }
  }
  delete mine;
  delete theirs;
  return result;
}

void StateFormula::showStateFormula() const {
  if (state_formulas != nullptr) {
    for (StateFormula* f : *state_formulas) {
      f->showStateFormula();
      std::cout << " " << operat << " ";
    }
    std::cout << "(";
    for (const auto& lit : *literals) {
      if (!lit.first) std::cout << "!";
      lit.second->showAtom(false);
    }
    std::cout << ")";
    return;
  }
  std::cout << "(";
  for (const auto& lit : *literals) {
    if (!lit.first) std::cout << "!";
    lit.second->showAtom(false);
    std::cout << " " << operat << " ";
  }
  std::cout << ")";
}
