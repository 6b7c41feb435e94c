// Trajectory element: the belief about one atom at one step of one
// trajectory (label, support clause, dependents, propagation number, lock)
// and the transitions that produced and leave it. Points to atoms,
// transitions and clauses, owns none of them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "block_pool.h"
#include "next_transitions.h"
#include "pool_allocator.h"
#include "traj_label.h"

class Atom;
class Clause;
class StateVar;
class Transition;

class TrajEl {
 public:
  // Transitions by trans_id (next_transitions.h).
  typedef NextTransitionMap NextTransitions;
  // The elements whose support reads this one; short, and copied with
  // every State, so its array comes from a pool.
  typedef std::vector<TrajEl*, PoolAllocator<TrajEl*> > Dependents;
  Atom* atom;                                   // not owned
  int step;                                     // shown by showTrajEl; carried by copies
  Transition* prevTrans;                        // what gave the value at this step; may be null
  int transStart;                               // step at which prevTrans started; -1 when unset
  NextTransitions* nextTrans;                   // trans_id -> transition leaving through a positive literal; owned
                                                // (held in the element)
  NextTransitions* nextTransNeg;                // the same through a negative literal; owned (held in the element)
  TrajLabel label;                              // "true", "false" or "unknown"
  Clause* support;                              // not owned; null when unsupported
  Dependents* dependents;                       // vector owned (held in the element), elements not
  int propagationNumber;
  // 2 free; 0 held true and 1 held false for the current diagnosis step;
  // 3 held true and 4 held false permanently.
  int lock;
  double proba;

  static int trajel_created;
  static int trajel_del;

  TrajEl();
  TrajEl(Atom* a, Transition* prev, const NextTransitions* next, std::string const& label);
  // Copy without dependents: the State copy rebuilds them among the copies.
  explicit TrajEl(TrajEl* o);
  ~TrajEl();
  TrajEl(const TrajEl&) = delete;
  TrajEl& operator=(const TrajEl&) = delete;

  // Every State copy makes its elements anew and every release drops them:
  // their blocks are kept for the next ones.
  static void* operator new(std::size_t n) {
    return n == sizeof(TrajEl) ? BlockPool<sizeof(TrajEl)>::take() : ::operator new(n);
  }
  static void operator delete(void* p, std::size_t n) {
    if (n == sizeof(TrajEl))
      BlockPool<sizeof(TrajEl)>::give(p);
    else
      ::operator delete(p);
  }

  const char* getId() const;
  const std::string& getVarType() const;
  StateVar* getStateVar() const;
  std::string getLabel() const { return label.str(); }
  void setLabel(std::string const& l) { label = l; }
  void setAtom(Atom* a) { atom = a; }
  Atom* getAtomLink(std::string const& id) const;
  bool eq(TrajEl const& o) const { return atom == o.atom; }
  bool evalTrajEl() const { return label == "true"; }
  void updateProba(double const& f) { proba *= f; }
  void addToNextTrans(Transition* t);
  void addToNextTransNeg(Transition* t);
  void showAtom(bool const& verbose) const;
  void showTrajEl(bool const& verbose) const;

 private:
  friend class State;
  // What nextTrans, nextTransNeg and dependents point at: held in the
  // element itself, so that an element is one block, not four.
  NextTransitions nextTransHeld;
  NextTransitions nextTransNegHeld;
  Dependents dependentsHeld;
  // Left by a State copy on each element it copies: the copy, and which
  // State copy made it, so that the copies of dependents are found without
  // a look-up by id; a State settled as its copy marks its own elements
  // alike. Never copied.
  TrajEl* copiedTo = nullptr;
  unsigned long long copiedIn = 0;
};
