// One branch of the reasoner's search, and one solution once the search
// returns it: a State, the elements set on the branch, the elements whose
// clauses are searched when the branch resumes, the retracted elements to
// rescan for unit clauses and the violated clauses still to resolve.
// The record owns its four containers; the State and the elements are not
// released by the destructor (clear() releases the State).
#pragma once

#include <queue>
#include <vector>

#include "cstr_hash_map.h"

class Clause;
class State;
class TrajEl;

class ItmsRes {
 public:
  State* state;                             // not owned by the record
  cstr_hash_map<TrajEl*>* already_changed;  // atom id -> element set on this branch
  cstr_hash_map<TrajEl*>* focusChanged;     // elements whose clauses are searched on resuming
  std::vector<TrajEl*>* rescanElts;         // retracted elements, rescanned for unit clauses
  std::queue<Clause*>* pendingConflicts;    // violated clauses not yet resolved, FIFO

  // A branch over s itself (not copied), with empty containers.
  explicit ItmsRes(State* s);
  // A branch over a new copy of s (locks, supports and previous transitions
  // kept) with a copy of q; already_changed stays null for the caller to set.
  ItmsRes(State* s, std::queue<Clause*>* q);
  ~ItmsRes();
  ItmsRes(const ItmsRes&) = delete;
  ItmsRes& operator=(const ItmsRes&) = delete;

  // Deletes the State with its elements; state becomes null.
  void clear();
};
