// The compiler's mode variable: a state variable of kind "Mode" with the
// conditions that the variables pass attaches to it. Its guard counter is
// the shared StateVar::guard_count, which every kind carries, so guard
// counting needs no cast.
#pragma once

#include <vector>

#include "StateVar.h"

struct s_cond;

class ModeVar : public StateVar {
 public:
  std::vector<s_cond*>* conditions;  // vector owned, conditions not

  ModeVar();
  ~ModeVar();
  ModeVar(const ModeVar&) = delete;
  ModeVar& operator=(const ModeVar&) = delete;
};
