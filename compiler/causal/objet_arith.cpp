// Interval arithmetic on compile-time value objects, used by the checks of
// second-order influences. A real takes part as the closed point [v, v].
// Each result bound keeps the closedness of the operand bounds it came from,
// also when bounds swap; -DBL_MAX and DBL_MAX act as infinities and a result
// never leaves [-DBL_MAX, DBL_MAX].
#include <algorithm>
#include <cfloat>

#include "vk_alloc.h"
#include "vk_objet.h"

namespace {

bool isInfinite(double v) { return v >= DBL_MAX || v <= -DBL_MAX; }

double clampBound(double v) { return std::min(DBL_MAX, std::max(-DBL_MAX, v)); }

double addBound(double x, double y) {
  if (isInfinite(x) && !isInfinite(y)) return x > 0 ? DBL_MAX : -DBL_MAX;
  if (isInfinite(y) && !isInfinite(x)) return y > 0 ? DBL_MAX : -DBL_MAX;
  return clampBound(x + y);
}

double mulBound(double x, double y) {
  if (x == 0.0 || y == 0.0) return 0.0;
  if (isInfinite(x) || isInfinite(y)) return (x > 0) == (y > 0) ? DBL_MAX : -DBL_MAX;
  return clampBound(x * y);
}

// y is never 0: divisors that touch zero are refused before.
double divBound(double x, double y) {
  if (isInfinite(x) && !isInfinite(y)) return (x > 0) == (y > 0) ? DBL_MAX : -DBL_MAX;
  if (isInfinite(y) && !isInfinite(x)) return 0.0;
  return clampBound(x / y);
}

// An operand seen as an interval: a real is the closed point.
struct Span {
  double low, high;
  bool lowClosed, highClosed;
};

Span spanOf(const s_objet* o) {
  if (o->type == OBJ_RANGE) {
    const s_range* r = objRange(o);
    return {r->low, r->high, r->lowClosed != 0, r->highClosed != 0};
  }
  double v = objReal(o);
  return {v, v, true, true};
}

// One candidate bound of a product or quotient: its value, and whether the
// value is reached by points of both operands.
struct Candidate {
  double v;
  bool closed;
};

// Least and greatest candidates; a bound is closed when any candidate that
// reaches it is.
Span hull(const Candidate* c, int n) {
  Span s{c[0].v, c[0].v, c[0].closed, c[0].closed};
  for (int i = 1; i < n; ++i) {
    if (c[i].v < s.low) {
      s.low = c[i].v;
      s.lowClosed = c[i].closed;
    } else if (c[i].v == s.low) {
      s.lowClosed = s.lowClosed || c[i].closed;
    }
    if (c[i].v > s.high) {
      s.high = c[i].v;
      s.highClosed = c[i].closed;
    } else if (c[i].v == s.high) {
      s.highClosed = s.highClosed || c[i].closed;
    }
  }
  return s;
}

// A product or quotient of two bounds is reached when both bounds are; a
// zero numerator or factor that belongs to its operand reaches 0 whatever
// the other operand's bound.
Candidate mulCandidate(double x, bool cx, double y, bool cy) {
  return {mulBound(x, y), (cx && cy) || (x == 0.0 && cx) || (y == 0.0 && cy)};
}

Candidate divCandidate(double x, bool cx, double y, bool cy) {
  return {divBound(x, y), (cx && cy) || (x == 0.0 && cx)};
}

// a becomes the range s: a range keeps its own record, a real receives a
// new cell and record.
void storeRange(s_objet* a, const Span& s) {
  if (a->type == OBJ_RANGE) {
    s_range* r = objRange(a);
    r->low = s.low;
    r->high = s.high;
    r->lowClosed = s.lowClosed ? 1 : 0;
    r->highClosed = s.highClosed ? 1 : 0;
    return;
  }
  s_objet* fresh = mkRangeObj(s.low, s.high, s.lowClosed, s.highClosed);
  a->type = OBJ_RANGE;
  a->val = fresh->val;
}

void storeReal(s_objet* a, double v) {
  if (a->type == OBJ_REAL) {
    *static_cast<double*>(a->val) = v;
    return;
  }
  double* cell = vk_new<double>();
  *cell = v;
  a->type = OBJ_REAL;
  a->val = cell;
}

bool touchesZero(const Span& s) { return !(s.low > 0.0 || s.high < 0.0); }

}  // namespace

void vk_addObjet(s_objet* a, s_objet* b) {
  if (a->type == OBJ_REAL && b->type == OBJ_REAL) {
    storeReal(a, addBound(objReal(a), objReal(b)));
    return;
  }
  Span x = spanOf(a), y = spanOf(b);
  storeRange(a, {addBound(x.low, y.low), addBound(x.high, y.high), x.lowClosed && y.lowClosed,
                 x.highClosed && y.highClosed});
}

void vk_mulObjet(s_objet* a, s_objet* b) {
  if (a->type == OBJ_REAL && objReal(a) == 0.0) return;  // 0 × anything stays the real 0
  if (b->type == OBJ_REAL && objReal(b) == 0.0) {
    storeReal(a, 0.0);
    return;
  }
  if (a->type == OBJ_REAL && b->type == OBJ_REAL) {
    storeReal(a, mulBound(objReal(a), objReal(b)));
    return;
  }
  Span x = spanOf(a), y = spanOf(b);
  const Candidate c[4] = {mulCandidate(x.low, x.lowClosed, y.low, y.lowClosed),
                          mulCandidate(x.low, x.lowClosed, y.high, y.highClosed),
                          mulCandidate(x.high, x.highClosed, y.low, y.lowClosed),
                          mulCandidate(x.high, x.highClosed, y.high, y.highClosed)};
  storeRange(a, hull(c, 4));
}

int vk_divObjet(s_objet* a, s_objet* b) {
  Span y = spanOf(b);
  if (touchesZero(y)) return 0;
  if (a->type == OBJ_REAL && b->type == OBJ_REAL) {
    storeReal(a, divBound(objReal(a), objReal(b)));
    return 1;
  }
  Span x = spanOf(a);
  const Candidate c[4] = {divCandidate(x.low, x.lowClosed, y.low, y.lowClosed),
                          divCandidate(x.low, x.lowClosed, y.high, y.highClosed),
                          divCandidate(x.high, x.highClosed, y.low, y.lowClosed),
                          divCandidate(x.high, x.highClosed, y.high, y.highClosed)};
  storeRange(a, hull(c, 4));
  return 1;
}

void vk_minusObjet(s_objet* a) {
  if (a->type == OBJ_REAL) {
    storeReal(a, -objReal(a));
    return;
  }
  if (a->type != OBJ_RANGE) return;
  Span x = spanOf(a);
  storeRange(a, {-x.high, -x.low, x.highClosed, x.lowClosed});
}
