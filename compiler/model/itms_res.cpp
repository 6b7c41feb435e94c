// The engine's branch record: a branch over a given State or over a copy of
// one. Releasing a record never touches its State; clear() does.
#include "ItmsRes.h"

#include "scratch_trajectory.h"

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
      pendingConflicts(new std::queue<Clause*>(*q)) {}

ItmsRes::~ItmsRes() {
  delete already_changed;
  delete focusChanged;
  delete rescanElts;
  delete pendingConflicts;
}

void ItmsRes::clear() {
  if (state == nullptr) return;
  state->clear();
  delete state;
  state = nullptr;
}
