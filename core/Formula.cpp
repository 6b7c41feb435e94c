// Implications between state formulas, as components keep their constraints.
#include "Formula.h"

#include <iostream>

#include "purge.h"

Formula::Formula() : lhs(nullptr), rhs(nullptr), formulas(nullptr) {}

Formula::Formula(StateFormula* l, StateFormula* r, std::vector<Formula*>* list)
    : lhs(l), rhs(r), formulas(list) {}

Formula::Formula(StateFormula* l, StateFormula* r, std::vector<Formula*>* list, bool)
    : Formula(l, r, list) {}

Formula::~Formula() {
  delete lhs;
  delete rhs;
  if (formulas != nullptr) {
    purge(*formulas);
    delete formulas;
  }
}

// A formula built without a nested list gets one on its first nested formula.
void Formula::addFormula(Formula* f) {
  if (formulas == nullptr) formulas = new std::vector<Formula*>();
  formulas->push_back(f);
}

void Formula::showFormula() const {
  if (lhs != nullptr) {
    lhs->showStateFormula();
    std::cout << " => ";
  }
  if (rhs != nullptr) rhs->showStateFormula();
  if (formulas == nullptr) {
    std::cout << "\n";
    return;
  }
  bool first = true;
  for (Formula* f : *formulas) {
    if (!first) std::cout << "\t\t";
    first = false;
    f->showFormula();
  }
}
