// The scratch trajectory of the prime-implicant search: TrajEl (one atom's
// label, support, dependents, propagation number and lock), State (an element
// per atom id) and Trajectory (states by step). The compiler's own variants
// of the runtime's classes, with only what the search and its engine use.
// A State owns its elements, a Trajectory its states; look-ups never insert.
#pragma once

#include <ext/hash_map>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cstr_hash_map.h"

class Atom;
class Clause;
class Comp;
class StateFormula;
class StateVar;
class Transition;

class TrajEl {
 public:
  Atom* atom;                           // not owned
  int step;                             // 0
  Transition* prevTrans;                // null, or the atom's idle transition
  int order;                            // -1
  std::map<int, Transition*>* next;     // by transition number; owned, transitions not
  std::map<int, Transition*>* nextNeg;  // the same for the negated value; owned
  std::string label;                    // "true", "false" or "unknown"
  Clause* support;                      // not owned; null when unsupported
  std::vector<TrajEl*>* dependents;     // elements whose support holds this atom; vector owned
  int pn;                               // propagation number
  int lock;                             // 2 free; 0/1 held for the step; 3/4 held for good
  double proba;

  static int trajel_created;
  static int trajel_del;

  TrajEl(Atom* a, Transition* prev, std::map<int, Transition*>* next, const std::string& label);
  // Copy without dependents: the State copy rebuilds them among the copies.
  explicit TrajEl(TrajEl* e);
  ~TrajEl();
  TrajEl(const TrajEl&) = delete;
  TrajEl& operator=(const TrajEl&) = delete;

  const char* getId() const;
  std::string getLabel() const { return label; }
  void setLabel(const std::string& l) { label = l; }
  StateVar* getStateVar() const;
  std::string getVarType() const;
  // Replaces the entry of t's mode variable in next by t.
  void addToNextTrans(Transition* t);
  // Not verbose: the id alone; verbose: the atom, its label, number and lock.
  void showAtom(bool verbose) const;
};

class State {
 public:
  cstr_hash_map<TrajEl*>* elts;  // keys are the elements' atom ids; owned with the elements
  double faults;
  double cover;
  double proba;
  double prevTransProb;
  double obsFactor;
  double unused;  // kept for the layout; neither set nor read
  int idleCount;  // elements whose previous transition is an enabled idle one
  __gnu_cxx::hash_map<int, double>* transProbs;
  std::multimap<double, int, std::greater_equal<double> >* probOrder;
  cstr_hash_map<__gnu_cxx::hash_map<int, double>*>* postProbs;  // inner maps owned
  cstr_hash_map<Comp*>* comps;  // components present, by name; not owned
  bool locked;
  bool reinit;
  std::vector<Atom*>* unknownAtoms;  // owned when set; null in the scratch state

  static int state_created;
  static int state_del;

  // The scratch state: one element per atom with its label and support; an
  // atom whose idle transition is enabled here gets it as previous transition.
  explicit State(cstr_hash_map<Atom*>* atoms);
  // full: numbers, flags and components kept, locked; otherwise every element
  // is freed (lock 2, no previous transition) and the numbers start afresh.
  State(State* s, bool full);
  // Releases the containers; the elements only through clear().
  ~State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // Deletes every element and empties the map.
  void clear();
  // The element of id, or null; never adds an entry.
  TrajEl* getElt(const char* id) const;
  // Enters a copy of e under its id, replacing (and deleting) an element of
  // that id; returns the copy. flag is not read.
  TrajEl* addElt(TrajEl* e, bool flag);
  bool evalStateFormula(StateFormula* f) const;
  void computePrevTransProb();
};

class Trajectory {
 public:
  __gnu_cxx::hash_map<int, State*>* states;  // step -> state; owned
  int currentTime;
  int firstTime;
  double rank;
  double cover;
  double proba;
  int count;

  static int traj_created;
  static int traj_del;

  // The scratch trajectory: one State(atoms) at step 0.
  explicit Trajectory(cstr_hash_map<Atom*>* atoms);
  // Full copies of t's states below step n.
  Trajectory(Trajectory* t, int n);
  ~Trajectory();
  Trajectory(const Trajectory&) = delete;
  Trajectory& operator=(const Trajectory&) = delete;

  int getCurrentTime() const { return static_cast<int>(states->size()) - 1; }
  State* getState(int t) const;
  State* getLastState() const { return getState(getCurrentTime()); }
  // The latest element of id from the last step down to step 0, or null.
  TrajEl* getElt(const char* id) const;
  // The same from step t + d down to 0.
  TrajEl* getElt(const char* id, int t, int d) const;
  // Elements of s whose previous transition is a "Fail" one.
  double getStateRank(State* s) const;
  // Brings c's atoms into s from the latest earlier step, with their
  // dependents among s's elements; see the search's engine.
  void addComp(Comp* c, State* s, int t, bool idleCheck, bool obsFlag);
};
