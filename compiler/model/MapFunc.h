// A mapping function of a transition: an optional condition and the
// assignments of continuous variables it makes when the transition fires.
// It owns its vector, not the assignments nor the condition.
#pragma once

#include <vector>

struct s_cond;
struct s_mapfVar;

class MapFunc {
 public:
  s_cond* cond;                  // null for an unconditional mapping
  std::vector<s_mapfVar*>* vars;

  // Copies the pointers of v; the caller keeps v.
  explicit MapFunc(std::vector<s_mapfVar*>* v);
  MapFunc(s_cond* c, std::vector<s_mapfVar*>* v);
  ~MapFunc();
  MapFunc(const MapFunc&) = delete;
  MapFunc& operator=(const MapFunc&) = delete;

  void showMapFunc() const;
};
