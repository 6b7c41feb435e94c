// Runtime mapping function of a transition: an optional guarding condition
// and the assignments to apply, in the order generated code added them. It
// owns its list of assignments, never the assignments nor the condition.
#pragma once

#include <vector>

#include "vesk-runt.h"

class MapFunc {
 public:
  s_Condition* condition;          // guard; null: the mapping always applies. Not owned
  std::vector<s_mapfVar*>* mvs;    // owned vector; the records live until the program ends

  MapFunc();
  explicit MapFunc(s_Condition* c);
  ~MapFunc();
  MapFunc(const MapFunc&) = delete;
  MapFunc& operator=(const MapFunc&) = delete;
};
