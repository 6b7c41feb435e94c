// Ordering predicate of the sign-keyed literal multimaps. It is not a strict
// ordering on purpose: with std::multimap an entry whose key equals a node's
// goes left of it, which fixes the literal order that the reasoner walks.
// Use these multimaps for insert, iterate and erase-by-iterator only: never
// find, count, equal_range or erase by key.
#pragma once

struct eqbool {
  bool operator()(bool a, bool b) const { return a == b; }
};
