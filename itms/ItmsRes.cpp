// Result records of the search. A record owns its containers only; the State
// goes with clear(), which the search calls for a discarded branch and a
// caller calls when it throws a solution's State away.
#include "ItmsRes.h"

#include "State.h"
#include "TrajEl.h"

ItmsRes::ItmsRes(State* s)
    : state(s),
      already_changed(new cstr_hash_map<TrajEl*>()),
      focusChanged(new cstr_hash_map<TrajEl*>()),
      rescanElts(new std::vector<TrajEl*>()),
      pendingConflicts(new std::queue<Clause*>()) {}

ItmsRes::ItmsRes(State* s, std::queue<Clause*>* q)
    : state(new State(s, true)),
      already_changed(nullptr),
      focusChanged(new cstr_hash_map<TrajEl*>()),
      rescanElts(new std::vector<TrajEl*>()),
      pendingConflicts(q != nullptr ? new std::queue<Clause*>(*q) : new std::queue<Clause*>()) {}

ItmsRes::~ItmsRes() {
  delete already_changed;
  already_changed = nullptr;
  delete focusChanged;
  focusChanged = nullptr;
  delete rescanElts;
  rescanElts = nullptr;
  delete pendingConflicts;
  pendingConflicts = nullptr;
}

void ItmsRes::clear() {
  if (state == nullptr) return;
  state->clear();
  delete state;
  state = nullptr;
}
