// Comparisons of compile-time value objects. a is at least b when every
// value of a is at least every value of b: a's least bound reaches b's
// greatest. At a shared end point this holds whether either end belongs
// to its range or not, since leaving a point out only removes values.
// Equality of ranges looks at the bounds alone.
#include "vk_objet.h"

namespace {

double leastOf(s_objet* o) { return o->type == OBJ_RANGE ? objRange(o)->low : objReal(o); }
double greatestOf(s_objet* o) { return o->type == OBJ_RANGE ? objRange(o)->high : objReal(o); }
bool isNumber(const s_objet* o) { return o->type == OBJ_REAL || o->type == OBJ_RANGE; }

}  // namespace

int vk_geObjet(s_objet* a, s_objet* b) {
  if (!isNumber(a) || !isNumber(b)) return 0;
  return leastOf(a) >= greatestOf(b);
}

int eqRange(s_range* a, s_range* b) { return a->low == b->low && a->high == b->high; }

int eqObj(s_objet* a, s_objet* b) {
  if (a->type != b->type) return 0;
  if (a->type == OBJ_REAL) return objReal(a) == objReal(b);
  if (a->type == OBJ_RANGE) return eqRange(objRange(a), objRange(b));
  return 0;
}
