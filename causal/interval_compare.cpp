// Intersection, hull, sign, comparisons and the split of a range around a
// value. Intersection and hull bounds carry the flag of the operand they
// come from (on a tie: the more restrictive for an intersection, the more
// inclusive for a hull); the parts of a split keep the outer bounds' flags
// and exclude exactly what the inner value holds.
#include "interval_bounds.h"
#include "vk_interval.h"

using vk_bounds::Bound;
using vk_bounds::contains;
using vk_bounds::lowerOf;
using vk_bounds::setRange;
using vk_bounds::upperOf;

namespace {

bool isReal(const s_Objet* o) { return o->type == OBJ_REAL; }

}  // namespace

long vk_interObjet(s_Objet* a, s_Objet* b) {
  if (isReal(a) && isReal(b)) return a->val == b->val ? 1 : 0;
  if (isReal(a)) return contains(b->rng, a->val) ? 1 : 0;
  if (isReal(b)) {
    if (!contains(a->rng, b->val)) return 0;
    a->type = OBJ_REAL;
    a->val = b->val;
    return 1;
  }
  const range x = a->rng, y = b->rng;
  // The larger lower bound and the smaller upper bound; a tie keeps a bound
  // only when both operands hold it.
  Bound lo = x.inf > y.inf   ? Bound{x.inf, x.infClosed != 0}
             : y.inf > x.inf ? Bound{y.inf, y.infClosed != 0}
                             : Bound{x.inf, x.infClosed && y.infClosed};
  Bound hi = x.sup < y.sup   ? Bound{x.sup, x.supClosed != 0}
             : y.sup < x.sup ? Bound{y.sup, y.supClosed != 0}
                             : Bound{x.sup, x.supClosed && y.supClosed};
  if (lo.v < hi.v) {
    setRange(a, lo, hi);
    return 1;
  }
  if (lo.v == hi.v && lo.closed && hi.closed) {
    a->type = OBJ_REAL;
    a->val = lo.v;
    return 1;
  }
  return 0;
}

namespace {

// Extends the range of r so that it holds the point p; a bound moved to p
// (or already at p) becomes closed.
void extendTo(s_Objet* r, double p) {
  if (contains(r->rng, p)) return;
  if (r->rng.sup < p) {
    r->rng.sup = p;
    r->rng.supClosed = 1;
  } else if (p == r->rng.sup) {
    r->rng.supClosed = 1;
  } else if (p == r->rng.inf) {
    r->rng.infClosed = 1;
  } else {
    r->rng.inf = p;
    r->rng.infClosed = 1;
  }
}

}  // namespace

void vk_uniObjet(s_Objet* a, s_Objet* b) {
  if (isReal(a) && isReal(b)) {
    if (a->val == b->val) return;
    double lo = a->val < b->val ? a->val : b->val;
    double hi = a->val < b->val ? b->val : a->val;
    a->type = OBJ_RANGE;
    a->rng = range{lo, hi, 1, 1};
  } else if (isReal(a)) {
    double p = a->val;
    vk_putObjet(b, a);
    extendTo(a, p);
  } else if (isReal(b)) {
    extendTo(a, b->val);
  } else {
    const range x = a->rng, y = b->rng;
    setRange(a, lowerOf(Bound{x.inf, x.infClosed != 0}, Bound{y.inf, y.infClosed != 0}),
             upperOf(Bound{x.sup, x.supClosed != 0}, Bound{y.sup, y.supClosed != 0}));
  }
}

long vk_sgnObjet(s_Objet* a) {
  if (isReal(a)) return a->val > 0 ? 1 : a->val < 0 ? -1 : 0;
  if (a->rng.inf >= 0 && a->rng.sup > 0) return 1;
  if (a->rng.inf < 0 && a->rng.sup <= 0) return -1;
  return 0;
}

long vk_eqObjet(s_Objet* a, s_Objet* b) {
  if (isReal(a) && isReal(b)) return a->val == b->val ? 1 : 0;
  if (a->type == OBJ_RANGE && b->type == OBJ_RANGE) {
    const range x = a->rng, y = b->rng;
    return x.inf == y.inf && x.sup == y.sup && x.infClosed == y.infClosed &&
                   x.supClosed == y.supClosed
               ? 1
               : 0;
  }
  return 0;
}

long vk_diffObjet(s_Objet* a, s_Objet* b) {
  if (isReal(a) && isReal(b)) return a->val != b->val ? 1 : 0;
  if (isReal(a)) return a->val < b->rng.inf || a->val > b->rng.sup ? 1 : 0;
  if (isReal(b)) return b->val < a->rng.inf || b->val > a->rng.sup ? 1 : 0;
  const range x = a->rng, y = b->rng;
  bool overlap = x.inf <= y.sup && y.inf <= x.sup;
  bool sameFlags = x.infClosed == y.infClosed && x.supClosed == y.supClosed;
  return overlap && sameFlags ? 0 : 1;
}

long vk_ltObjet(s_Objet* a, s_Objet* b) {
  if (isReal(a) && isReal(b)) return a->val < b->val ? 1 : 0;
  if (isReal(a)) return a->val < b->rng.inf ? 1 : 0;
  if (isReal(b)) return a->rng.sup < b->val ? 1 : 0;
  return a->rng.sup < b->rng.inf ? 1 : 0;
}

long vk_geObjet(s_Objet* a, s_Objet* b) {
  if (isReal(a) && isReal(b)) return a->val >= b->val ? 1 : 0;
  if (isReal(a)) {
    const range y = b->rng;
    return a->val > y.sup || (a->val == y.sup && y.supClosed) ? 1 : 0;
  }
  if (isReal(b)) {
    const range x = a->rng;
    return x.inf > b->val || (x.inf == b->val && x.infClosed) ? 1 : 0;
  }
  const range x = a->rng, y = b->rng;
  return x.inf > y.sup || (x.inf == y.sup && y.supClosed) ? 1 : 0;
}

long vk_inObjet(s_Objet* a, s_Objet* b) {
  if (b->type != OBJ_RANGE) return 0;
  const range y = b->rng;
  if (isReal(a)) {
    double v = a->val;
    if (y.inf < v && v < y.sup) return 1;
    if (v == y.inf && y.infClosed && v < y.sup) return 1;
    if (v == y.sup && y.supClosed && v > y.inf) return 1;
    return 0;
  }
  const range x = a->rng;
  bool lowerOk = x.inf > y.inf || (x.inf == y.inf && (y.infClosed || !x.infClosed));
  if (lowerOk && x.sup < y.sup) return 1;
  if (x.inf > y.inf && x.sup == y.sup && (y.supClosed || !x.supClosed)) return 1;
  return 0;
}

namespace {

s_Objet* part(double l, bool lClosed, double u, bool uClosed) {
  s_Objet* p = vk_mkSpObjet(l, u);
  p->rng.infClosed = lClosed ? 1 : 0;
  p->rng.supClosed = uClosed ? 1 : 0;
  return p;
}

s_Objet** parts(s_Objet* below, s_Objet* above) {
  s_Objet** ps = static_cast<s_Objet**>(new_malloc(2 * sizeof(s_Objet*)));
  ps[0] = below != nullptr ? below : above;
  ps[1] = below != nullptr ? above : nullptr;
  return ps;
}

}  // namespace

s_Objet** vk_inSpObjet(s_Objet* a, s_Objet* b) {
  if (b->type != OBJ_RANGE) return nullptr;
  const range y = b->rng;
  const bool yLow = y.infClosed != 0, yHigh = y.supClosed != 0;
  if (isReal(a)) {
    double v = a->val;
    if (y.inf < v && v < y.sup)
      return parts(part(y.inf, yLow, v, false), part(v, false, y.sup, yHigh));
    if (v == y.sup && yHigh && y.inf < v) return parts(part(y.inf, yLow, v, false), nullptr);
    if (v == y.inf && yLow && v < y.sup) return parts(nullptr, part(v, false, y.sup, yHigh));
    return nullptr;
  }
  const range x = a->rng;
  // The inner bound of a part holds what a leaves out at its own bound.
  if (y.inf < x.inf && x.sup < y.sup)
    return parts(part(y.inf, yLow, x.inf, !x.infClosed), part(x.sup, !x.supClosed, y.sup, yHigh));
  if (y.inf < x.inf && x.sup == y.sup && x.supClosed == y.supClosed)
    return parts(part(y.inf, yLow, x.inf, !x.infClosed), nullptr);
  if (x.inf == y.inf && x.infClosed == y.infClosed && x.sup < y.sup)
    return parts(nullptr, part(x.sup, !x.supClosed, y.sup, yHigh));
  return nullptr;
}
