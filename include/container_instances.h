// The container instances that generated component classes use (the atom
// map's insertion, the domains' sets, the condition maps, the pointer
// vectors), compiled once into the runtime's core library: a class that
// includes this header refers to them instead of instantiating and
// compiling each of them again. No type or layout changes.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cstr_hash_map.h"

class Atom;
class Clause;
class CommandVar;
class Formula;
class MapFunc;
class StateVar;
class Transition;
struct s_Influence;
struct s_Variable;
struct s_mapfVar;

// The list, given once: PREFIX is `extern` for the declarations every user
// sees, empty for the definitions (core/container_instances.cpp). The set,
// the maps and the hash map are spelled with the libstdc++ trees and table
// under them, which hold their members.
#if defined(__GLIBCXX__)
#define TIRVA_CONTAINER_INSTANCES(PREFIX)                                                     \
  PREFIX template class __gnu_cxx::hash_map<const char*, Atom*, __gnu_cxx::hash<const char*>, \
                                            eqstr>;                                           \
  PREFIX template class __gnu_cxx::hashtable<                                                 \
      std::pair<const char* const, Atom*>, const char*, __gnu_cxx::hash<const char*>,         \
      std::_Select1st<std::pair<const char* const, Atom*> >, eqstr, std::allocator<Atom*> >;  \
  PREFIX template class std::vector<                                                          \
      __gnu_cxx::_Hashtable_node<std::pair<const char* const, Atom*> >*>;                     \
  PREFIX template class std::set<std::string>;                                                \
  PREFIX template class std::_Rb_tree<std::string, std::string, std::_Identity<std::string>,  \
                                      std::less<std::string>, std::allocator<std::string> >;  \
  PREFIX template class std::multimap<const char*, int>;                                      \
  PREFIX template class std::_Rb_tree<const char*, std::pair<const char* const, int>,         \
                                      std::_Select1st<std::pair<const char* const, int> >,    \
                                      std::less<const char*>,                                 \
                                      std::allocator<std::pair<const char* const, int> > >;   \
  PREFIX template class std::vector<Clause*>;                                                 \
  PREFIX template class std::vector<CommandVar*>;                                             \
  PREFIX template class std::vector<Formula*>;                                                \
  PREFIX template class std::vector<MapFunc*>;                                                \
  PREFIX template class std::vector<StateVar*>;                                               \
  PREFIX template class std::vector<Transition*>;                                             \
  PREFIX template class std::vector<s_Influence*>;                                            \
  PREFIX template class std::vector<s_Variable*>;                                             \
  PREFIX template class std::vector<s_mapfVar*>;

TIRVA_CONTAINER_INSTANCES(extern)
#endif
