// The atom-to-condition map of a discrete variable, read through its kind.
#include "condition_map.h"

#include "CondVar.h"
#include "DependentVar.h"
#include "ModeVar.h"
#include "StateVar.h"

std::multimap<const char*, int>* conditionsOf(StateVar* v) {
  if (v == nullptr) return nullptr;
  const std::string& kind = v->type;
  if (kind == "Cond") return static_cast<CondVar*>(v)->conditions;
  if (kind == "Mode") return static_cast<ModeVar*>(v)->conditions;
  if (kind == "Dependent") return static_cast<DependentVar*>(v)->conditions;
  return nullptr;
}
