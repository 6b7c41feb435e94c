// Equality of C strings by content: the key equality of every hash map keyed
// by an atom id or a component name.
#pragma once

#include <cstring>

struct eqstr {
  bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) == 0; }
};
