// Hash map keyed by C strings: the characters are hashed and compared, never
// the pointer. The classic string hash table's iteration order is part of the
// numbering of generated applications, so this alias must stay on it.
#pragma once

#include "eqstr.h"
#include "gnu_hash_map.h"

template <class T>
using cstr_hash_map = __gnu_cxx::hash_map<const char*, T, __gnu_cxx::hash<const char*>, eqstr>;
