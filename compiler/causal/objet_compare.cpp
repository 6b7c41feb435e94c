// Comparisons of compile-time value objects. "At least" between a value and
// a range admits a shared end point only when the range's end belongs to it;
// equality of ranges looks at the bounds alone.
#include "vk_objet.h"

int vk_geObjet(s_objet* a, s_objet* b) {
  if (a->type == OBJ_REAL && b->type == OBJ_REAL) return objReal(a) >= objReal(b);
  if (a->type == OBJ_REAL && b->type == OBJ_RANGE) {
    double v = objReal(a);
    const s_range* r = objRange(b);
    return v > r->high || (v == r->high && r->highClosed);
  }
  if (a->type == OBJ_RANGE && b->type == OBJ_REAL) {
    const s_range* r = objRange(a);
    double v = objReal(b);
    return v < r->low || (v == r->low && r->lowClosed);
  }
  if (a->type == OBJ_RANGE && b->type == OBJ_RANGE) {
    const s_range* ra = objRange(a);
    const s_range* rb = objRange(b);
    return rb->high < ra->low || (ra->low == rb->high && rb->highClosed);
  }
  return 0;
}

int eqRange(s_range* a, s_range* b) { return a->low == b->low && a->high == b->high; }

int eqObj(s_objet* a, s_objet* b) {
  if (a->type != b->type) return 0;
  if (a->type == OBJ_REAL) return objReal(a) == objReal(b);
  if (a->type == OBJ_RANGE) return eqRange(objRange(a), objRange(b));
  return 0;
}
