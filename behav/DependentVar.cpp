// Runtime dependent variables: the StateVar forms plus the kind "Dependent",
// a zero guard count and an empty conditions map, which the variable frees.
#include "DependentVar.h"

#include <utility>

DependentVar::DependentVar(std::string name, std::set<std::string> values, std::string def,
                           Comp* c)
    : StateVar(std::move(name), std::move(values), std::move(def), c) {
  initDependent();
}

DependentVar::DependentVar(std::string name, std::set<std::string> values, std::string def,
                           Comp* c, bool observed)
    : StateVar(std::move(name), std::move(values), std::move(def), c, observed) {
  initDependent();
}

DependentVar::DependentVar() : StateVar() { initDependent(); }

DependentVar::~DependentVar() { delete conditions; }

void DependentVar::initDependent() {
  type = "Dependent";
  guard_count = 0;
  conditions = new std::multimap<const char*, int>();
}
