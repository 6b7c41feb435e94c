// Runtime observed variable: a dependent variable of kind "Observable" with
// an expected value of its own. The observation is fixed at construction; the
// StateVar observation string and flag are separate and left untouched.
#pragma once

#include <set>
#include <string>

#include "DependentVar.h"

class ObsVar : public DependentVar {
 public:
  std::string observation;  // expected value; empty: no expectation

  ObsVar(std::string name, std::set<std::string> values, std::string def, Comp* c);
  ObsVar(std::string name, std::set<std::string> values, std::string def, Comp* c,
         std::string observation);
  ObsVar();

  // True when there is no expectation or the current value equals it
  // exactly. Hides StateVar::matchObs and ignores the StateVar observation.
  bool matchObs() const;
};
