// One branch of the compiler's propagation engine, and one solution once the
// engine returns it: a State, the elements set on the branch, the elements
// whose clauses are examined next, the retracted elements to rescan for unit
// clauses and the clauses still to resolve. The record owns its containers;
// its State only through clear().
#pragma once

#include <queue>
#include <vector>

#include "cstr_hash_map.h"

class Clause;
class State;
class TrajEl;

class ItmsRes {
 public:
  State* state;
  cstr_hash_map<TrajEl*>* already_changed;  // atom id -> element set on this branch
  cstr_hash_map<TrajEl*>* focusChanged;     // elements whose clauses are examined next
  std::vector<TrajEl*>* rescanElts;         // retracted elements
  std::queue<Clause*>* pendingConflicts;    // clauses still to resolve, first in first out

  // A branch over s itself, with empty containers.
  explicit ItmsRes(State* s);
  // A branch over a full copy of s with a copy of q; already_changed is null
  // for the caller to set.
  ItmsRes(State* s, std::queue<Clause*>* q);
  ~ItmsRes();
  ItmsRes(const ItmsRes&) = delete;
  ItmsRes& operator=(const ItmsRes&) = delete;

  // Deletes the State with its elements.
  void clear();
};
