// Step relations evaluated at the bounds of uncertain coefficients, and the
// hull of such evaluations. A coefficient range is not multiplied through by
// interval arithmetic: the relation is evaluated once per bound (each bound a
// real) and the results are joined. The hull keeps on each bound the flag of
// the evaluation that reaches it, and is a real when its two bounds meet.
#pragma once

#include "vk_interval.h"

namespace vk_endpoints {

inline s_Objet realValue(double x) {
  s_Objet o{};
  o.type = OBJ_REAL;
  o.val = x;
  return o;
}

// The two bounds of a coefficient as reals; a real gives its value twice.
inline void coefBounds(const s_Objet* c, double out[2]) {
  if (c->type == OBJ_REAL) {
    out[0] = out[1] = c->val;
  } else {
    out[0] = c->rng.inf;
    out[1] = c->rng.sup;
  }
}

// (1 - alpha) * sum + alpha * x0, one interval operation at a time.
inline s_Objet blend(double alpha, s_Objet* sum, s_Objet* x0) {
  s_Objet a = realValue(alpha);
  s_Objet r = *objUn;
  vk_subObjet(&r, &a);  // 1 - alpha
  s_Objet s{};
  vk_putObjet(sum, &s);
  vk_mulObjet(&s, &r);
  s_Objet t = a;
  vk_mulObjet(&t, x0);
  vk_addObjet(&s, &t);
  return s;
}

// (alpha * x0 + beta * x1) + sum, one interval operation at a time.
inline s_Objet recurrence(double alpha, double beta, s_Objet* x0, s_Objet* x1, s_Objet* sum) {
  s_Objet t = realValue(alpha);
  vk_mulObjet(&t, x0);
  s_Objet u = realValue(beta);
  vk_mulObjet(&u, x1);
  vk_addObjet(&t, &u);
  vk_addObjet(&t, sum);
  return t;
}

// Joins values one by one; the first value added is taken as it is.
struct Hull {
  s_Objet v{};
  bool empty = true;

  void add(s_Objet* o) {
    if (empty) {
      vk_putObjet(o, &v);
      empty = false;
    } else {
      vk_uniObjet(&v, o);
    }
  }

  // Stores the hull into dst: a real when both bounds are the same value.
  void storeInto(s_Objet* dst) {
    if (v.type == OBJ_RANGE && v.rng.inf == v.rng.sup) {
      double x = v.rng.inf;
      v.type = OBJ_REAL;
      v.val = x;
    }
    vk_putObjet(&v, dst);
  }
};

}  // namespace vk_endpoints
