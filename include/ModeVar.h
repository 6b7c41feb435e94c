// Mode variable of a component: a state variable of kind "Mode" whose values
// the component's transitions change. `conditions` ties some of its atoms to
// conditions of the continuous model.
#pragma once

#include <map>
#include <set>
#include <string>

#include "StateVar.h"

class ModeVar : public StateVar {
 public:
  // Atom id -> index of a condition in the continuous record's table. Keys
  // are ordered by address: readers visit every entry and compare the key
  // with an atom id by content. Owned.
  std::multimap<const char*, int>* conditions;

  ModeVar();
  ModeVar(std::string name, std::set<std::string> values, std::string def, Comp* c);
  ModeVar(std::string name, std::set<std::string> values, std::string def, Comp* c, bool observed);
  ~ModeVar();
  ModeVar(const ModeVar&) = delete;
  ModeVar& operator=(const ModeVar&) = delete;
};
