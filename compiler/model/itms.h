// The compiler's reasoner: it turns the loaded model's discrete part into
// clauses (domain clauses of every variable, constraint formulas in
// conjunctive normal form), numbers and weighs the transitions, registers
// the atoms and gives them their initial labels. Same class name as the
// runtime's reasoner, other members; the two never meet in one program.
#pragma once

#include <vector>

#include "cstr_hash_map.h"
#include "mdlChk.h"

class Atom;
class Clause;
class Comp;
class Formula;
class PiTable;
class StateFormula;
class StateVar;

typedef std::vector<Clause*> ClauseList;

class itms : public mdlChk {
 public:
  std::vector<StateVar*>* stateVars;  // variables compiled, in order; vector owned, variables not
  bool itmsMode;                      // mode flag of the propagation engine
  PiTable* piTable;                   // prime implicants; null until the implicant step

  itms();
  ~itms();
  itms(const itms&) = delete;
  itms& operator=(const itms&) = delete;

  // The whole step, traced on standard output. A second run rebuilds the
  // clause list: the clauses of the first are released and the constraint
  // formulas, consumed by the first, give nothing more.
  void clauseCompilation();
  // Compiles and consumes one component's constraint formulas; the list is
  // left empty. The int is not read.
  void clauseCompilation(std::vector<Formula*>* formulas, int unused, Comp* c);
  // Appends the clauses of one constraint to out (a new list when null) and
  // returns out.
  ClauseList* compileFormula(Formula* f, ClauseList* out, Comp* c);
  // A new list: the clauses of f, or of its negation.
  ClauseList* compileStateFormula(StateFormula* f, bool negated, Comp* c);
  // Appends to out (a new list when null) every disjunction of a left and a
  // right clause, left clauses outermost; frees both lists and their clauses.
  ClauseList* mergeClauses(ClauseList* left, ClauseList* right, ClauseList* out, Comp* c);
  // Numbers, registers and weighs c's transitions from counter on.
  void idTransitions(Comp* c, int& counter);
  // A new map of the atoms of the clauses and of the compiled variables'
  // domain clauses; the first entry of an id stays.
  cstr_hash_map<Atom*>* loadAtoms(ClauseList* clauses);
  // Compiled probabilities and initial labels of every registered atom.
  void initialize();
  void compilePI();

 private:
  void writeDomainClauses(StateVar* v, Comp* c);
  void releaseClauses();
};

// The compiler's one reasoner, made by the load command; null before.
extern itms* reasoner;
