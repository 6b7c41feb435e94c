// The compiler's condition variable: a state variable of kind "Cond" whose
// values stand for continuous conditions over the variables it lists.
#pragma once

#include <vector>

#include "StateVar.h"

struct s_cond;
struct s_variable;

class CondVar : public StateVar {
 public:
  std::vector<s_variable*>* condVariables;  // vector owned, records not
  std::vector<s_cond*>* conditions;         // vector owned, conditions not

  CondVar();
  ~CondVar();
  CondVar(const CondVar&) = delete;
  CondVar& operator=(const CondVar&) = delete;

  // "\t\t{ ", each condition followed by a blank, "}\n".
  void showConditions() const;
};
