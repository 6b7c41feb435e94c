// The compiler's dependent variable (kind "Dependent") and its observable
// form (kind "Observable"). The observed value is the shared StateVar::obs.
#pragma once

#include <vector>

#include "StateVar.h"

struct s_cond;

class DependentVar : public StateVar {
 public:
  std::vector<s_cond*>* conditions;  // vector owned, conditions not

  DependentVar();
  ~DependentVar();
  DependentVar(const DependentVar&) = delete;
  DependentVar& operator=(const DependentVar&) = delete;
};

class ObsVar : public DependentVar {
 public:
  ObsVar();
};
