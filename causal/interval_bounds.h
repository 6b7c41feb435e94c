// Bounds with their open/closed flag, as the interval operations combine
// them: a bound of a result is the extreme of candidate values, and it is
// closed when some candidate that reaches the extreme is attained.
#pragma once

#include "vesk-runt.h"

namespace vk_bounds {

struct Bound {
  double v;
  bool closed;
};

// The smaller (lower) or larger (upper) of two candidates; on a tie the
// value is attained when either candidate is.
inline Bound lowerOf(Bound a, Bound b) {
  if (a.v < b.v) return a;
  if (b.v < a.v) return b;
  if (a.v == b.v) return Bound{a.v, a.closed || b.closed};
  return a;  // NaN: keep the first candidate
}

inline Bound upperOf(Bound a, Bound b) {
  if (a.v > b.v) return a;
  if (b.v > a.v) return b;
  if (a.v == b.v) return Bound{a.v, a.closed || b.closed};
  return a;
}

// The interval seen by an operation: a real is its own closed point, any
// other kind is read as its range.
inline range asRange(const s_Objet* o) {
  if (o->type == OBJ_REAL) return range{o->val, o->val, 1, 1};
  return o->rng;
}

// Whether the value v belongs to r, bounds open or closed as r says.
inline bool contains(const range& r, double v) {
  bool aboveLower = r.inf < v || (v == r.inf && r.infClosed);
  bool belowUpper = v < r.sup || (v == r.sup && r.supClosed);
  return aboveLower && belowUpper;
}

inline void setRange(s_Objet* o, Bound lo, Bound hi) {
  o->rng.inf = lo.v;
  o->rng.sup = hi.v;
  o->rng.infClosed = lo.closed ? 1 : 0;
  o->rng.supClosed = hi.closed ? 1 : 0;
}

}  // namespace vk_bounds
