// Ordering predicate of the string-keyed atom multimaps of the debugging
// views: like eqbool it is equality, so those multimaps are only inserted
// into and iterated, never searched by key.
#pragma once

#include <string>

struct eqstring {
  bool operator()(const std::string& a, const std::string& b) const { return a == b; }
};
