// Condition variable of a component: a state variable of kind "Cond" whose
// value the continuous model decides. `conditions` ties its atoms to those
// conditions.
#pragma once

#include <map>
#include <set>
#include <string>

#include "StateVar.h"

class CondVar : public StateVar {
 public:
  // Atom id -> index of a condition in the continuous record's table; read
  // by scanning and comparing keys by content. Owned.
  std::multimap<const char*, int>* conditions;

  CondVar();
  CondVar(std::string name, std::set<std::string> values, std::string def, Comp* c);
  // The observation flag is not kept: a condition is decided by the
  // continuous model, not observed.
  CondVar(std::string name, std::set<std::string> values, std::string def, Comp* c, bool observed);
  ~CondVar();
  CondVar(const CondVar&) = delete;
  CondVar& operator=(const CondVar&) = delete;
};
