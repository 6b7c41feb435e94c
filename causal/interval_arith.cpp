// Arithmetic on value objects: +, -, unary -, *, / and the monotone
// functions exp, log, sqrt. The first operand receives the result. A bound
// of a range result is closed exactly when the operation reaches it: bounds
// that swap take their flags along, a sum or product bound is reached when
// the operand bounds that give it are (or when a factor's closed bound is 0).
#include <cmath>

#include "interval_bounds.h"
#include "vk_interval.h"

using vk_bounds::Bound;
using vk_bounds::lowerOf;
using vk_bounds::setRange;
using vk_bounds::upperOf;

namespace {

bool isReal(const s_Objet* o) { return o->type == OBJ_REAL; }

// A product x * y of two bounds, reached when both are, or when one of them
// is a reached 0 (0 times any value of the other operand).
Bound product(double x, bool xClosed, double y, bool yClosed) {
  bool reached = (xClosed && yClosed) || (x == 0.0 && xClosed) || (y == 0.0 && yClosed);
  return Bound{x * y, reached};
}

// A quotient x / y: reached when both bounds are, or when x is a reached 0.
Bound quotient(double x, bool xClosed, double y, bool yClosed) {
  bool reached = (xClosed && yClosed) || (x == 0.0 && xClosed);
  return Bound{x / y, reached};
}

// Lower and upper of the four corner candidates into o (kind 2).
void cornersInto(s_Objet* o, const Bound c[4]) {
  Bound lo = lowerOf(lowerOf(lowerOf(c[0], c[1]), c[2]), c[3]);
  Bound hi = upperOf(upperOf(upperOf(c[0], c[1]), c[2]), c[3]);
  o->type = OBJ_RANGE;
  setRange(o, lo, hi);
}

// A divisor range is usable when it lies wholly on one side of 0, apart
// from it (its bounds' product is positive; NaN is refused too).
bool divisorAvoidsZero(const range& r) { return r.inf * r.sup > 0.0; }

}  // namespace

void vk_addObjet(s_Objet* a, s_Objet* b) {
  if (isReal(a) && isReal(b)) {
    a->val = a->val + b->val;
  } else if (isReal(a)) {
    double v = a->val;
    a->type = OBJ_RANGE;
    setRange(a, Bound{v + b->rng.inf, b->rng.infClosed != 0},
             Bound{v + b->rng.sup, b->rng.supClosed != 0});
  } else if (isReal(b)) {
    a->rng.inf += b->val;
    a->rng.sup += b->val;
  } else {
    setRange(a, Bound{a->rng.inf + b->rng.inf, a->rng.infClosed && b->rng.infClosed},
             Bound{a->rng.sup + b->rng.sup, a->rng.supClosed && b->rng.supClosed});
  }
}

void vk_subObjet(s_Objet* a, s_Objet* b) {
  if (isReal(a) && isReal(b)) {
    a->val = a->val - b->val;
  } else if (isReal(a)) {
    double v = a->val;
    a->type = OBJ_RANGE;
    setRange(a, Bound{v - b->rng.sup, b->rng.supClosed != 0},
             Bound{v - b->rng.inf, b->rng.infClosed != 0});
  } else if (isReal(b)) {
    a->rng.inf -= b->val;
    a->rng.sup -= b->val;
  } else {
    setRange(a, Bound{a->rng.inf - b->rng.sup, a->rng.infClosed && b->rng.supClosed},
             Bound{a->rng.sup - b->rng.inf, a->rng.supClosed && b->rng.infClosed});
  }
}

void vk_minusObjet(s_Objet* a) {
  if (isReal(a)) {
    a->val = -a->val;
    return;
  }
  range r = a->rng;
  setRange(a, Bound{-r.sup, r.supClosed != 0}, Bound{-r.inf, r.infClosed != 0});
}

void vk_mulObjet(s_Objet* a, s_Objet* b) {
  if (isReal(a) && a->val == 0.0) return;  // 0 times anything stays real 0
  if (isReal(a) && isReal(b)) {
    a->val = a->val * b->val;
  } else if (isReal(a)) {
    double v = a->val;
    Bound p1{v * b->rng.inf, b->rng.infClosed != 0};
    Bound p2{v * b->rng.sup, b->rng.supClosed != 0};
    a->type = OBJ_RANGE;
    setRange(a, lowerOf(p1, p2), upperOf(p1, p2));
  } else if (isReal(b)) {
    double w = b->val;
    if (w == 0.0) {
      a->type = OBJ_REAL;
      a->val = 0.0;
      return;
    }
    Bound p1{a->rng.inf * w, a->rng.infClosed != 0};
    Bound p2{a->rng.sup * w, a->rng.supClosed != 0};
    setRange(a, lowerOf(p1, p2), upperOf(p1, p2));
  } else {
    const range x = a->rng, y = b->rng;
    const Bound c[4] = {product(x.inf, x.infClosed, y.inf, y.infClosed),
                        product(x.inf, x.infClosed, y.sup, y.supClosed),
                        product(x.sup, x.supClosed, y.inf, y.infClosed),
                        product(x.sup, x.supClosed, y.sup, y.supClosed)};
    cornersInto(a, c);
  }
}

long vk_divObjet(s_Objet* a, s_Objet* b) {
  if (isReal(a) && !isReal(b)) {
    if (!divisorAvoidsZero(b->rng)) return 0;
    double v = a->val;
    Bound q1 = quotient(v, true, b->rng.sup, b->rng.supClosed != 0);
    Bound q2 = quotient(v, true, b->rng.inf, b->rng.infClosed != 0);
    a->type = OBJ_RANGE;
    setRange(a, lowerOf(q1, q2), upperOf(q1, q2));
  } else if (isReal(a)) {
    if (b->val == 0.0) return 0;
    a->val = a->val / b->val;
  } else if (isReal(b)) {
    double w = b->val;
    if (w == 0.0) return 0;
    Bound q1{a->rng.inf / w, a->rng.infClosed != 0};
    Bound q2{a->rng.sup / w, a->rng.supClosed != 0};
    a->type = OBJ_RANGE;
    setRange(a, lowerOf(q1, q2), upperOf(q1, q2));
  } else {
    if (!divisorAvoidsZero(b->rng)) return 0;
    const range x = a->rng, y = b->rng;
    const Bound c[4] = {quotient(x.inf, x.infClosed, y.inf, y.infClosed),
                        quotient(x.inf, x.infClosed, y.sup, y.supClosed),
                        quotient(x.sup, x.supClosed, y.inf, y.infClosed),
                        quotient(x.sup, x.supClosed, y.sup, y.supClosed)};
    cornersInto(a, c);
  }
  return 1;
}

void vk_expObjet(s_Objet* a) {
  if (isReal(a)) {
    a->val = std::exp(a->val);
  } else {
    a->rng.inf = std::exp(a->rng.inf);
    a->rng.sup = std::exp(a->rng.sup);
  }
}

void vk_logObjet(s_Objet* a) {
  if (isReal(a)) {
    a->val = std::log(a->val);
  } else {
    a->rng.inf = std::log(a->rng.inf);
    a->rng.sup = std::log(a->rng.sup);
  }
}

void vk_sqrtObjet(s_Objet* a) {
  if (isReal(a)) {
    a->val = std::sqrt(a->val);
  } else {
    a->rng.inf = std::sqrt(a->rng.inf);
    a->rng.sup = std::sqrt(a->rng.sup);
  }
}
