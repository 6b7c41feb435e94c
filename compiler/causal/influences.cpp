// Influences: the coefficients of the list are taken first come, each kind
// once, then checked against the influence's kind. The cause's and the
// effect's largest delays grow with what the influence needs, so that the
// runtime keeps long enough histories.
#include <cstdlib>
#include <string>

#include "vk_alloc.h"
#include "vk_errors.h"
#include "vk_influences.h"

int numInflu = 0;

namespace {

const int kCoefKinds = 10;
// Warning for a repeated coefficient, by coefType.
const long repeatCode[kCoefKinds] = {34, 35, 36, 60, 61, 82, 83, 84, 85, 86};

void raiseMaxDelay(s_variable* v, double d) {
  if (v->maxDelay < d) v->maxDelay = d;
}

// A coefficient's value; one that names a variable that is no parameter
// has none, and a coefficient must be a known number or range.
s_objet* coefValue(const s_coef* c) {
  if (c->obj == nullptr) semError(0, nligne, 8, c->var != nullptr ? c->var->nom : "");
  return c->obj;
}

// Takes the first coefficient of its kind into infl; checks gains and
// delays.
void takeCoef(s_influence* infl, coefType kind, s_objet* o) {
  if (o->type == OBJ_RANGE) infl->rangeCoef = 1;
  switch (kind) {
    case COEF_GAIN:
      if (o->type == OBJ_RANGE) {
        const s_range* r = objRange(o);
        if (r->low < 0.0 && r->high > 0.0) semError(0, nligne, 43);  // sign test: no underflow
      }
      infl->gain = o;
      break;
    case COEF_DELAY: {
      double d = o->type == OBJ_RANGE ? objRange(o)->high : objReal(o);
      if (d < 0.0) semError(0, nligne, 38);
      raiseMaxDelay(infl->cause, d);
      infl->delay = o;
      break;
    }
    case COEF_TREP: infl->tRep = o; break;
    case COEF_XI: infl->xi = o; break;
    case COEF_W: infl->w = o; break;
    case COEF_N1: infl->n1 = o; break;
    case COEF_N2: infl->n2 = o; break;
    case COEF_A0: infl->a0 = o; break;
    case COEF_A1: infl->a1 = o; break;
    case COEF_A2: infl->a2 = o; break;
  }
}

// Whether a second-order influence's parameters admit a real solution:
// X = -(0.5 a1² / a2²) + a0 / a2 must be at least 0, computed with the
// interval operations, where a division that fails (by an a2 that can be
// zero) leaves its operand unchanged. Missing parameters admit none. The
// two intermediate objects are freed.
bool secondOrderSolvable(const s_influence* infl) {
  if (infl->a0 == nullptr || infl->a1 == nullptr || infl->a2 == nullptr) return false;
  s_objet* x = mkRangeObj(0.5, 0.5, 1, 1);
  vk_mulObjet(x, infl->a1);
  vk_mulObjet(x, infl->a1);
  vk_divObjet(x, infl->a2);
  vk_divObjet(x, infl->a2);
  vk_minusObjet(x);
  s_objet* y = infl->a0->type == OBJ_RANGE
                   ? mkRangeObj(objRange(infl->a0)->low, objRange(infl->a0)->high,
                                objRange(infl->a0)->lowClosed, objRange(infl->a0)->highClosed)
                   : mkRangeObj(objReal(infl->a0), objReal(infl->a0), 1, 1);
  vk_divObjet(y, infl->a2);
  vk_addObjet(x, y);
  bool solvable = vk_geObjet(x, objZero) != 0;
  freeObj(x);
  freeObj(y);
  return solvable;
}

}  // namespace

s_influence* buildInfluence(Comp* comp, influType kind, s_variable* cause, s_variable* effet,
                            s_listveskCoef* coefs) {
  if (kind == INFL_C && !cause->param) semError(0, nligne, 7);
  s_influence* infl = vk_new<s_influence>();
  infl->it = kind;
  infl->cause = cause;
  infl->effet = effet;
  infl->gain = objUn;
  infl->delay = objZero;
  infl->tRep = objZero;

  // The warnings name the influence by its cause and its effect.
  const std::string named = std::string(cause->nom) + " --> " + effet->nom;
  bool given[kCoefKinds] = {};
  for (s_listveskCoef* l = coefs; l != nullptr; l = l->next) {
    const s_coef* c = l->coef;
    if (c == nullptr || static_cast<int>(c->kind) >= kCoefKinds) continue;
    s_objet* o = coefValue(c);
    if (given[c->kind]) {
      semError(2, nligne, repeatCode[c->kind], named.c_str());  // the first one stays
      continue;
    }
    given[c->kind] = true;
    takeCoef(infl, c->kind, o);
  }

  if (kind == INFL_D2) {
    raiseMaxDelay(cause, 2.0);
    raiseMaxDelay(effet, 2.0);
    if (given[COEF_N1] && !secondOrderSolvable(infl)) semError(0, nligne, 87, named.c_str());
  } else if (kind == INFL_C) {
    if (given[COEF_GAIN] || given[COEF_DELAY] || given[COEF_TREP]) semError(0, nligne, 33);
  } else {
    if (!given[COEF_GAIN]) semError(2, nligne, 24, named.c_str());
    if (!given[COEF_DELAY]) semError(2, nligne, 25, named.c_str());
    if (kind == INFL_I && given[COEF_TREP]) semError(0, nligne, 32);
    if (kind == INFL_S && given[COEF_TREP] && !eqObj(infl->tRep, objZero)) semError(0, nligne, 22);
    if (kind == INFL_D) {
      if (eqObj(infl->tRep, objZero)) semError(0, nligne, 23);
      if (cause->maxDelay == 0.0) cause->maxDelay = 1.0;
      if (effet->maxDelay == 0.0) effet->maxDelay = 1.0;
    }
  }

  infl->comp = comp;
  infl->num = ++numInflu;
  return infl;
}

void freeCoefList(s_listveskCoef* coefs, const s_influence* infl) {
  while (coefs != nullptr) {
    s_listveskCoef* next = coefs->next;
    if (s_coef* c = coefs->coef) {
      const s_objet* o = c->obj;
      bool taken = infl != nullptr &&
                   (o == infl->gain || o == infl->delay || o == infl->tRep || o == infl->xi ||
                    o == infl->w || o == infl->n1 || o == infl->n2 || o == infl->a0 ||
                    o == infl->a1 || o == infl->a2);
      if (!taken) freeObj(c->obj);
      std::free(c);
    }
    std::free(coefs);
    coefs = next;
  }
}
