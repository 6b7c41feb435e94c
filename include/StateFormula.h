// Conjunction or disjunction of signed atoms (key true = positive literal)
// with nested formulas. Transitions use them as guards and targets.
#pragma once

#include <string>
#include <vector>

#include "Atom.h"

class StateFormula {
 public:
  std::string operat;                          // "and", "or" or empty (read as "and")
  std::vector<StateFormula*>* state_formulas;  // owned with its elements; null until the first nested one
  SignedAtoms* literals;                       // owned; the atoms are not
  int index = -1;                              // number the compiler's code generator gave it

  StateFormula();
  explicit StateFormula(Atom* a);
  StateFormula(Atom* a, bool positive);
  // A deep copy: the operator, a literal set of its own (same literals, same
  // iteration order, the atoms shared) and a copy of every nested formula.
  // Source and copy are destroyed independently.
  StateFormula(const StateFormula& other);
  StateFormula& operator=(const StateFormula&) = delete;
  ~StateFormula();

  void setOperat(std::string s);
  std::string getOperat() const { return operat; }
  void addAtom(Atom* a) { addAtom(a, true); }
  void addAtom(Atom* a, bool positive);
  SignedAtoms* getAtoms() const { return literals; }
  void addStateFormula(StateFormula* f);
  std::vector<StateFormula*>* getStateFormulas() const { return state_formulas; }
  std::vector<Atom*>* getAllAtoms() const;
  SignedAtoms* getAllSignedAtoms() const;
  void copyAtoms(std::vector<Atom*>* list) const;
  void copyAtoms(SignedAtoms* set) const;
  bool eq(StateFormula* other) const;
  void showStateFormula() const;
};
