// The runtime truth maintenance engine. It keeps the labels of the
// trajectory elements of one State consistent with the model's clauses:
// propositions are asserted, their consequences propagated, and every
// violated clause is resolved by branching on State copies; each consistent
// completion comes back as an ItmsRes. The registry it reads (components,
// atoms, transitions, clauses) is the static part of DataManager.
//
// Calls that take (State* s, Trajectory* traj, int& step) work on s, the
// State of traj at step; an element that s lacks is imported with its
// component from the closest earlier kept step (getElt).
#pragma once

#include <map>
#include <queue>
#include <stack>
#include <string>
#include <vector>

#include "Atom.h"
#include "ItmsRes.h"
#include "PiTable.h"
#include "cstr_hash_map.h"
#include "eqbool.h"
#include "eqstring.h"
#include "mdlChk.h"

class Clause;
class Comp;
class State;
class StateFormula;
class StateVar;
class TrajEl;
class Trajectory;
class Transition;

// Propositions and literal sets of elements: key true asserts or means
// "true". Ordered by eqbool: insert, iterate and erase by iterator only.
typedef std::multimap<bool, TrajEl*, eqbool> SignedElts;

class itms : public mdlChk {
 public:
  std::vector<StateVar*>* stateVars;  // variables of all active components; null before rtInit
  bool itmsMode;                      // true while addPropositions runs with lockMode
  PiTable* piTable;                   // owned; null unless readPI ran
  // Outcomes that a rank bound decided against (a proposition refused, a
  // branch or a transition left out for its rank): a search pass that adds
  // none would run alike under any higher bound.
  static long boundExclusions;

  itms();
  ~itms();
  itms(const itms&) = delete;
  itms& operator=(const itms&) = delete;

  // --- Set-up (rt_init.cpp) ---
  void rtInit();
  void idTransitions(Comp* comp, int& counter);
  cstr_hash_map<Atom*>* loadAtoms(std::vector<Clause*>* clauses);
  void deadEndAtom(Atom* a);
  void initialize();
  void compileTransitionsProb(Atom* a);
  bool intersectClauses(std::vector<Clause*>* a, std::vector<Clause*>* b);
  bool intersectClauses(Atom* a, std::vector<Atom*>* list);
  cstr_hash_map<TrajEl*>* copyState(cstr_hash_map<TrajEl*>* m, State* s);
  cstr_hash_map<StateVar*>* getStateVars(std::vector<TrajEl*>* elts);

  bool inVector(Atom* a, std::vector<Atom*>* v);
  bool inVector(const char* s, std::vector<const char*>* v);
  bool inVector(TrajEl* e, std::vector<TrajEl*>* v);
  bool inVector(Transition* t, std::vector<Transition*>* v);
  bool inVectorStateVar(StateVar* v, std::vector<StateVar*>* list);
  bool inVectorClause(Clause* c, std::vector<Clause*>* list);
  bool inMultimap(Atom* a, SignedAtoms* m);
  using DataManager::inMultimap;

  // --- Labels (labels.cpp) ---
  TrajEl* getElt(const char* id, State* s, Trajectory* traj, int& step, bool linkNext);
  TrajEl* getElt(const char* id, State* s, Trajectory* traj, int& step);
  std::string evalAtomOnLabels(SignedAtoms::iterator literal, State* s, Trajectory* traj,
                               int& step);
  bool testClause(Clause* c, State* s, Trajectory* traj, int& step);
  TrajEl* getUnknown(Clause* c, State* s, Trajectory* traj, int& step);
  SignedElts* getNotUnknown(Clause* c, State* s, Trajectory* traj, int& step);
  bool evalStateFormula(StateFormula* f, Trajectory* traj, int& step);

  void viewAtomVector(std::vector<Atom*>* v);
  void viewAtomVectorId(std::vector<Atom*>* v);
  void viewClauseVector(std::vector<Clause*>* v);
  void viewMultimapAtom(NamedAtoms* m);
  void viewHashMapAtom(cstr_hash_map<Atom*>* m);
  void viewTrajectoryConflicts(__gnu_cxx::hash_map<int, std::vector<Clause*>*>* m);

  // --- Supports and unit propagation (propagation.cpp) ---
  TrajEl* unitClause(Clause* c, State* s, Trajectory* traj, int& step);
  Clause* getFirstUnitClause(Atom* a, State* s, Trajectory* traj, int& step);
  Clause* getFirstUnitClause(State* s, Trajectory* traj, int& step);
  Clause* getFirstUnitClause(std::vector<TrajEl*>* elts, State* s, Trajectory* traj, int& step);
  void setSupport(Clause* c, TrajEl* el, State* s, Trajectory* traj, int& step);
  int maxPropagationNumber(Clause* c, TrajEl* el, State* s, Trajectory* traj, int& step);
  bool isResupportable(TrajEl* el, Clause* c, bool sign, State* s, Trajectory* traj, int& step);
  void resupportDependence(TrajEl* el, cstr_hash_map<TrajEl*>* focus, State* s, Trajectory* traj,
                           int& step);
  void propagateClause(Clause* c, State* s, Trajectory* traj, int& step);
  std::vector<TrajEl*>* deleteClause(TrajEl* el, std::vector<TrajEl*>* out, State* s,
                                     Trajectory* traj, int& step);
  Clause* checkForInternalConflicts(TrajEl* el, State* s, Trajectory* traj, int& step);
  void checkForFocusedInternalConflicts(cstr_hash_map<TrajEl*>* m, std::queue<Clause*>* q, State* s,
                                        Trajectory* traj, int& step);
  void checkForFocusedConflicts(cstr_hash_map<TrajEl*>* m, std::queue<Clause*>* q, State* s,
                                Trajectory* traj, int& step);
  std::vector<Clause*>* checkForConflicts(std::vector<Clause*>* out, State* s, Trajectory* traj,
                                          int& step);

  // --- Proposition entry and conflict branching (branching.cpp) ---
  // Asserts props on s (key true: "true") and returns every consistent
  // completion, appended to results (a new vector when null). The caller
  // owns the vector, the records and their States. A solution's State is s
  // itself only when the search met no conflict on s; otherwise solutions
  // hold copies, and s (never deleted here) stays the caller's. A refused
  // proposition leaves s untouched and returns results unchanged.
  std::vector<ItmsRes*>* addPropositions(SignedElts* props, cstr_hash_map<TrajEl*>* m, State* s,
                                         std::vector<ItmsRes*>* results, bool& nominalMode,
                                         double& maxRank, double& secondRank, Trajectory* traj,
                                         int& step, bool& lockMode);
  // Runs the search from res; solutions are appended to results. The State
  // of res is never deleted by it.
  void unitPropagate(ItmsRes* res, std::vector<ItmsRes*>* results, bool& nominalMode,
                     double& maxRank, Trajectory* traj, int& step);
  // Builds the branches resolving the violated clause c: returns the one of
  // the lowest entropy (none when there is no candidate or that branch was
  // rejected) and pushes the others. Consumes res: the record, and its State
  // unless a running search started from that State.
  ItmsRes* propagateThroughConflict(Clause* c, ItmsRes* res, std::stack<ItmsRes*>* agenda,
                                    bool& nominalMode, double& maxRank, Trajectory* traj,
                                    int& step);

  // --- Entropy and transition probabilities (entropy.cpp) ---
  void initPb(State* s);
  void initStateProbas(State* s);
  void sortPostProbs(State* s);
  double entropy(StateVar* v, State* s, cstr_hash_map<TrajEl*>* m);
  double entropy(Atom* a, State* s, cstr_hash_map<TrajEl*>* m);
  double computeCondProbRough(TrajEl* el, Transition* t, State* s, cstr_hash_map<TrajEl*>* m);
  bool checkInOpposites(Atom* a, SignedAtoms* literals);
  bool checkInImportedComps(Atom* a, SignedAtoms* literals);
  void computeObsCondRough(State* s);
  std::vector<Atom*>* predictedAtoms(Atom* a, std::vector<Atom*>* out);
  double probaCondObsAtom(Atom* a, std::vector<Atom*>* obs);

  // --- Prime-implicant file (pi_read.cpp) ---
  int readPI();
};
