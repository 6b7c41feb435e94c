// Coefficients of influences as written: "kind = value", "kind = parameter"
// or "kind in range". A coefficient gets its own copy of the value, so the
// influence checks never change a parameter's value object.
#include "vk_alloc.h"
#include "vk_errors.h"
#include "vk_influences.h"

namespace {

// A new object with the value of o; only reals and ranges are coefficients.
s_objet* copyCoefValue(s_objet* o) {
  if (o->type == OBJ_REAL) return mkRealObj(objReal(o));
  if (o->type != OBJ_RANGE) semError(0, nligne, 8);
  const s_range* r = objRange(o);
  return mkRangeObj(r->low, r->high, r->lowClosed, r->highClosed);
}

}  // namespace

s_objet* initDom2Obj(s_domain* dom) {
  // dom2Var copies a parameter's own domain, so a chain never loops.
  while (dom != nullptr && dom->param != nullptr) {
    s_variable* p = dom->param;
    if (p->dom == nullptr) return p->value;  // an anonymous constant
    dom = p->dom;
  }
  return dom == nullptr ? nullptr : dom->obj;
}

s_coef* dom2Coef(coefType kind, opRel op, s_domain* dom) {
  s_coef* c = vk_new<s_coef>();
  c->kind = kind;
  if (op == REL_IN) {
    if (dom == nullptr || dom->obj == nullptr || dom->obj->type != OBJ_RANGE)
      semError(0, nligne, 28);
    c->obj = copyCoefValue(dom->obj);
    return c;
  }
  if (op != REL_EQ || dom == nullptr) semError(0, nligne, 8);
  if (dom->param != nullptr) {
    s_variable* p = dom->param;
    if (!p->param) {
      c->var = p;  // no value: the influence builder refuses it
      return c;
    }
    if (p->dom != nullptr && p->dom->param != nullptr) {
      implError(7);
      return nullptr;
    }
    s_objet* value = p->dom != nullptr ? p->dom->obj : p->value;
    if (value == nullptr) semError(0, nligne, 10, p->nom);
    c->obj = copyCoefValue(value);
    return c;
  }
  if (dom->obj == nullptr) semError(0, nligne, 8);
  if (dom->obj->type == OBJ_RANGE) semError(0, nligne, 12);
  c->obj = copyCoefValue(dom->obj);
  return c;
}
