// Runtime dependent variable: a state variable of kind "Dependent" whose
// atoms may be tied to conditions of the continuous record. Every
// constructor leaves the guard count 0 and an empty, owned conditions map.
#pragma once

#include <map>
#include <set>
#include <string>

#include "StateVar.h"

class DependentVar : public StateVar {
 public:
  // (atom id, index in the record's condi). Keys are the atoms' own id
  // buffers; readers visit every entry and compare keys by content, so the
  // pointer order of the map has no meaning. Owned.
  std::multimap<const char*, int>* conditions;

  DependentVar(std::string name, std::set<std::string> values, std::string def, Comp* c);
  DependentVar(std::string name, std::set<std::string> values, std::string def, Comp* c,
               bool observed);
  DependentVar();
  ~DependentVar();
  DependentVar(const DependentVar&) = delete;
  DependentVar& operator=(const DependentVar&) = delete;

 private:
  void initDependent();
};
