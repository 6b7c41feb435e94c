// Runtime observed variables: dependent variables of kind "Observable" whose
// match compares the current value with their own observation only.
#include "ObsVar.h"

#include <utility>

ObsVar::ObsVar(std::string name, std::set<std::string> values, std::string def, Comp* c)
    : DependentVar(std::move(name), std::move(values), std::move(def), c) {
  type = "Observable";
}

// The observed flag is not passed on: it stays false.
ObsVar::ObsVar(std::string name, std::set<std::string> values, std::string def, Comp* c,
               std::string obsValue)
    : DependentVar(std::move(name), std::move(values), std::move(def), c),
      observation(std::move(obsValue)) {
  type = "Observable";
}

ObsVar::ObsVar() : DependentVar() { type = "Observable"; }

bool ObsVar::matchObs() const {
  if (observation.empty()) return true;
  return getCurrentState() == observation;
}
