// Implication lhs => rhs between two state formulas, with nested formulas:
// how components keep their constraints.
#pragma once

#include <string>
#include <vector>

#include "StateFormula.h"

class Formula {
 public:
  std::string operat;               // set and read by the compiler's definition parser
  StateFormula* lhs;                // owned
  StateFormula* rhs;                // owned
  std::vector<Formula*>* formulas;  // owned with its elements; may be null

  Formula();
  Formula(StateFormula* lhs, StateFormula* rhs, std::vector<Formula*>* list);
  Formula(StateFormula* lhs, StateFormula* rhs, std::vector<Formula*>* list, bool flag);
  ~Formula();
  Formula(const Formula&) = delete;
  Formula& operator=(const Formula&) = delete;

  void addFormula(Formula* f);
  void setOperat(std::string s) { operat = std::move(s); }
  std::string getOperat() const { return operat; }
  void showFormula() const;
};
