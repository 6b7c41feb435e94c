// The compiler's reasoner: it turns the loaded model's discrete part into
// clauses (domain clauses of every variable, constraint formulas in
// conjunctive normal form), numbers and weighs the transitions, registers
// the atoms and gives them their initial labels. Same class name as the
// runtime's reasoner, other members; the two never meet in one program.
#pragma once

#include <map>
#include <queue>
#include <stack>
#include <string>
#include <vector>

#include "Atom.h"
#include "ItmsRes.h"
#include "cstr_hash_map.h"
#include "eqbool.h"
#include "mdlChk.h"

class Atom;
class Clause;
class Comp;
class Formula;
class PiTable;
class StateFormula;
class State;
class StateVar;
class TrajEl;
class Trajectory;

typedef std::vector<Clause*> ClauseList;
// Propositions and literal sets of elements (true: "true", or negated in a
// clause's literal set). Ordered by eqbool: insert, iterate, erase by
// iterator only.
typedef std::multimap<bool, TrajEl*, eqbool> SignedElts;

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

  // --- Propagation engine over a State of the scratch trajectory ---
  // Labels the propositions on s and searches labellings of every atom that
  // the clauses admit, branching on State copies, until `wanted` solutions
  // are appended to results (a new list when null). s is the first branch's
  // State and is never deleted: a solution may hold s itself, every other
  // solution a copy; the caller owns the list, the records and the copies.
  // No solution means the propositions contradict the model. A proposition
  // refused by the rank bound returns results at once.
  std::vector<ItmsRes*>* testImplicants(SignedElts* props, cstr_hash_map<TrajEl*>* m, State* s,
                                        std::vector<ItmsRes*>* results, bool branching,
                                        double maxRank, double secondRank, Trajectory* traj,
                                        int step, bool mode, unsigned int wanted);
  void unitPropagate(ItmsRes* res, std::vector<ItmsRes*>* results, bool branching, double maxRank,
                     Trajectory* traj, int step, unsigned int wanted);
  // Resolves c on res by branching: returns the first branch (null when it
  // failed or there is no candidate) and pushes the others. Consumes res.
  ItmsRes* propagateThroughConflict(Clause* c, ItmsRes* res, std::stack<ItmsRes*>* agenda,
                                    bool branching, double maxRank, Trajectory* traj, int step);
  // Queues the unit clause c on the branch, to be resolved by branching.
  void propagateClause(Clause* c, ItmsRes* res, Trajectory* traj, int step);
  Clause* getFirstUnitClause(std::vector<TrajEl*>* elts, State* s, Trajectory* traj, int step);
  // The unknown element of c when exactly one of its literals is unknown,
  // whatever the others are; else null.
  TrajEl* unitClause(Clause* c, State* s, Trajectory* traj, int step);
  bool testClause(Clause* c, State* s, Trajectory* traj, int step);
  // Not satisfied, and no literal unknown.
  bool violated(Clause* c, State* s, Trajectory* traj, int step);
  TrajEl* getUnknown(Clause* c, State* s, Trajectory* traj, int step);
  // A new set (negated flag, element) of c's unknown literals.
  SignedElts* getNotUnknown(Clause* c, State* s, Trajectory* traj, int step);
  // "true", "false" or "unknown"; "" for an atom without element.
  std::string evalAtomOnLabels(SignedAtoms::const_iterator literal, State* s, Trajectory* traj,
                               int step);
  void checkForFocusedConflicts(cstr_hash_map<TrajEl*>* m, ItmsRes* res, Trajectory* traj,
                                int step);
  void checkForFocusedInternalConflicts(cstr_hash_map<TrajEl*>* m, ItmsRes* res, Trajectory* traj,
                                        int step);
  Clause* checkForInternalConflicts(TrajEl* e, State* s, Trajectory* traj, int step);
  // The first clause of the model (constraint and domain clauses alike)
  // that no literal satisfies on s; null when every one is satisfied.
  Clause* firstUnsatisfied(State* s, Trajectory* traj, int step);
  void setSupport(Clause* c, TrajEl* e, State* s, Trajectory* traj, int step);
  int maxPropagationNumber(Clause* c, TrajEl* e, State* s, Trajectory* traj, int step);
  bool isResupportable(TrajEl* e, Clause* c, bool sign, State* s, Trajectory* traj, int step);
  void resupportDependence(TrajEl* e, cstr_hash_map<TrajEl*>* changed, State* s, Trajectory* traj,
                           int step);
  // Retracts e ("unknown", no support) into out (a new list when null), and
  // with it every dependent whose support is no longer satisfied.
  std::vector<TrajEl*>* deleteClause(TrajEl* e, std::vector<TrajEl*>* out, State* s,
                                     Trajectory* traj, int step);
  // The element of id in s; one s lacks is brought in with its component
  // from the trajectory's earlier steps; null when there is none.
  TrajEl* getElt(const char* id, State* s, Trajectory* traj, int step);
  // A new map with the ids of m, each to the element of that id in s.
  cstr_hash_map<TrajEl*>* copyState(cstr_hash_map<TrajEl*>* m, State* s);

  // Reads "<base>.pi" into table: 1 read, 0 no file, -1 an unknown atom id.
  int readPI(PiTable* table, const std::string& base);

 private:
  State* searchRoot = nullptr;  // the State the running search started from
  bool rankRefuses(TrajEl* e, State* s, Trajectory* traj, double maxRank) const;
  void discard(ItmsRes* res);

  void writeDomainClauses(StateVar* v, Comp* c);
  void releaseClauses();
};

// The compiler's one reasoner, made by the load command; null before.
extern itms* reasoner;
