// Evaluation of expressions in solved form. A solved form evaluates on
// local values and hands its result over in TMP4 only at the end. What an
// expression cannot tell (an unknown node, a missing value, a division by a
// divisor that may be 0) is the whole line, so that it never narrows a
// variable.
//
// Powers. A whole exponent is a product: it is defined for every base, a
// negative one included ((-2) ^ 2 = 4, (-3) ^ 1 = -3). Any other exponent
// needs a base that cannot be negative; a base that can be is refused, never
// turned into NaN: the refused form tells nothing (the whole line) and the
// step is marked refused, so that the shell stops the run after it. A base
// that is not bounded below is a value the constraints have not narrowed
// yet: only its part from 0 up is read. The
// compiler solves x = y ^ p for x as y ^ (1 / p), sharing the power's own
// node and exponent: that form is taken as the inverse of the power, so an
// even exponent gives both roots, -r and r, and an odd one keeps the sign.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "solved_eval.h"
#include "tirva_globals.h"
#include "vk_condition.h"
#include "vk_interval.h"

namespace {

bool isReal(const s_Objet* o) { return o->type == OBJ_REAL; }

s_Objet realOf(double x) {
  s_Objet v{};
  v.type = OBJ_REAL;
  v.val = x;
  return v;
}

s_Objet rangeOf(double lo, bool loClosed, double hi, bool hiClosed) {
  if (lo == hi && loClosed && hiClosed) return realOf(lo);
  s_Objet v{};
  v.type = OBJ_RANGE;
  v.rng = range{lo, hi, static_cast<unsigned char>(loClosed), static_cast<unsigned char>(hiClosed)};
  return v;
}

range asRange(const s_Objet* o) {
  if (isReal(o)) return range{o->val, o->val, 1, 1};
  return o->rng;
}

s_Objet valueOf(s_GVar* g) {
  if (g == nullptr || g->ob == nullptr) return vk_wholeLine();
  s_Objet v{};
  vk_putObjet(g->ob, &v);
  return v;
}

// The whole exponent an exponent value stands for, when it is one.
bool wholeExponent(const s_Objet* p, long* n) {
  if (!isReal(p) || !std::isfinite(p->val) || std::floor(p->val) != p->val) return false;
  if (std::fabs(p->val) > 1024) return false;  // beyond any finite power of a base other than 1
  *n = static_cast<long>(p->val);
  return true;
}

// x ^ n over a range, n > 0: odd powers keep the order, even ones fold the
// negative side over the positive one.
s_Objet positivePower(const s_Objet* x, long n) {
  if (isReal(x)) return realOf(std::pow(x->val, static_cast<double>(n)));
  range r = x->rng;
  double lo = std::pow(r.inf, static_cast<double>(n)), hi = std::pow(r.sup, static_cast<double>(n));
  if (n % 2 == 1 || r.inf >= 0) return rangeOf(lo, r.infClosed, hi, r.supClosed);
  if (r.sup <= 0) return rangeOf(hi, r.supClosed, lo, r.infClosed);
  // The range holds 0: the least power is 0, the greatest that of the
  // farther bound.
  bool upperFarther = hi > lo || (hi == lo && r.supClosed);
  return rangeOf(0.0, true, upperFarther ? hi : lo, upperFarther ? r.supClosed : r.infClosed);
}

// 1 / x, or the whole line when x may be 0.
s_Objet reciprocal(const s_Objet* x) {
  s_Objet one = realOf(1.0);
  s_Objet d{};
  vk_putObjet(const_cast<s_Objet*>(x), &d);
  if (!vk_divObjet(&one, &d)) return vk_wholeLine();
  return one;
}

s_Objet wholePower(const s_Objet* x, long n) {
  if (n == 0) return realOf(1.0);
  s_Objet p = positivePower(x, n > 0 ? n : -n);
  return n > 0 ? p : reciprocal(&p);
}

// a ^ b as exp(b log a), for a base from 0 up: monotone in each bound.
s_Objet realPower(s_Objet a, s_Objet b) {
  vk_logObjet(&a);
  vk_mulObjet(&b, &a);
  vk_expObjet(&b);
  return b;
}

// The part of x from 0 up; false when x lies wholly below 0.
bool nonNegativePart(const s_Objet* x, s_Objet* part) {
  range r = asRange(x);
  if (r.sup < 0 || (r.sup == 0 && !r.supClosed)) return false;
  if (r.inf >= 0) {
    vk_putObjet(const_cast<s_Objet*>(x), part);
    return true;
  }
  *part = rangeOf(0.0, true, r.sup, r.supClosed);
  return true;
}

// The first refusal of a step is reported; the step is marked refused
// (vk_refused) for the shell, which stops the run after it.
void refusePower(s_Expr* e, const s_Objet* base) {
  if (vk_refused) return;
  vk_refused = true;
  std::printf("[evalSolFunc -->] refused at step %ld: %s raises %s to an exponent that is not whole\n",
              vk_step, vk_exprText(e).c_str(), vk_valueText(base).c_str());
  std::fflush(stdout);
}

vk_Solved solved(s_Objet v) { return vk_Solved{v, false}; }

// A base with a value of its own below 0 under an exponent that is not
// whole is refused: false.
bool acceptedBase(s_Expr* e, const s_Objet* base, const s_Objet* exponent) {
  long n = 0;
  range r = asRange(base);
  if (wholeExponent(exponent, &n) || r.inf >= 0 || r.inf <= -DBL_MAX) return true;
  refusePower(e, base);
  return false;
}

vk_Solved power(s_Expr* e, s_Objet a, s_Objet b) {
  long n = 0;
  if (wholeExponent(&b, &n)) return solved(wholePower(&a, n));
  if (!acceptedBase(e, &a, &b)) return solved(vk_wholeLine());
  range r = asRange(&a);
  if (r.inf < 0) {
    s_Objet part{};
    if (!nonNegativePart(&a, &part)) return solved(vk_wholeLine());
    a = part;
  }
  return solved(realPower(a, b));
}

// x from y = x ^ p: the roots of y.
vk_Solved root(s_Objet y, s_Objet p) {
  long n = 0;
  bool whole = wholeExponent(&p, &n);
  if (whole && n == 0) return solved(vk_wholeLine());  // x ^ 0 is 1 for every x
  if (whole && n < 0) {
    y = reciprocal(&y);
    n = -n;
  }
  if (whole && n % 2 == 1) {
    // An odd root keeps the sign and the order.
    auto odd = [n](double v) { return std::copysign(std::pow(std::fabs(v), 1.0 / static_cast<double>(n)), v); };
    range r = asRange(&y);
    return solved(isReal(&y) ? realOf(odd(y.val)) : rangeOf(odd(r.inf), r.infClosed, odd(r.sup), r.supClosed));
  }
  s_Objet part{};
  if (!nonNegativePart(&y, &part)) return vk_Solved{vk_wholeLine(), true};
  if (!whole) {
    // A power with an exponent that is not whole has a base from 0 up.
    s_Objet inv = reciprocal(&p);
    return solved(realPower(part, inv));
  }
  // An even root: both signs.
  double top = std::pow(asRange(&part).sup, 1.0 / static_cast<double>(n));
  bool closed = isReal(&part) || part.rng.supClosed;
  return solved(rangeOf(-top, closed, top, closed));
}

// The inverse of a power, y ^ (1 / p) with y the power's node and p its
// exponent, as the compiler writes it.
bool isPowerInverse(const s_Expr* e) {
  return e->tex == EX_POWER && e->op1 != nullptr && e->op1->tex == EX_POWER && e->op2 != nullptr &&
         e->op2->tex == EX_DIVIDE && e->op2->op2 != nullptr && e->op2->op2 == e->op1->op2;
}

vk_Solved evaluate(s_Expr* e);

// Bounds beyond the largest double are the infinities the runtime writes; an
// undefined bound (an infinity times 0) is the infinity on its side.
vk_Solved bounded(vk_Solved s) {
  s_Objet& v = s.value;
  if (isReal(&v)) {
    if (std::isnan(v.val)) v = vk_wholeLine();
  } else if (v.type == OBJ_RANGE) {
    if (std::isnan(v.rng.inf) || v.rng.inf < -DBL_MAX) v.rng.inf = -DBL_MAX;
    if (std::isnan(v.rng.sup) || v.rng.sup > DBL_MAX) v.rng.sup = DBL_MAX;
  }
  return s;
}

// An operand: the value its node holds (a constant, a leaf, or an inner
// node with a variable or an intermediate), else the value of its subtree.
// The auxiliary that the compiler gives an inner node is computed only
// where a constraint solves for it, which neither a mapping function nor a
// condition does: such a node's value is its subtree's.
vk_Solved operandValue(s_Expr* op) {
  if (op == nullptr) return solved(vk_wholeLine());
  bool holdsValue =
      op->tex == EX_CONSTANT || op->tex == EX_LEAF || (op->gv != nullptr && op->gv->tgv != GV_AUXILIARY);
  if (holdsValue) return solved(valueOf(op->gv));
  return evaluate(op);
}

vk_Solved evaluateNode(s_Expr* e) {
  switch (e->tex) {
    case EX_CONSTANT:
    case EX_LEAF: return solved(valueOf(e->gv));
    case EX_PLUS:
    case EX_MINUS:
    case EX_TIMES:
    case EX_DIVIDE:
    case EX_POWER: {
      if (e->tex == EX_POWER && isPowerInverse(e)) {
        vk_Solved y = operandValue(e->op1);
        vk_Solved p = operandValue(e->op1->op2);
        if (y.empty || p.empty) return vk_Solved{vk_wholeLine(), true};
        // The power itself is refused whatever form of it is evaluated.
        vk_Solved base = operandValue(e->op1->op1);
        if (!acceptedBase(e->op1, &base.value, &p.value)) return solved(vk_wholeLine());
        return root(y.value, p.value);
      }
      vk_Solved b = operandValue(e->op2);
      vk_Solved a = operandValue(e->op1);
      if (a.empty || b.empty) return vk_Solved{vk_wholeLine(), true};
      switch (e->tex) {
        case EX_PLUS: vk_addObjet(&a.value, &b.value); break;
        case EX_MINUS: vk_subObjet(&a.value, &b.value); break;
        case EX_TIMES: vk_mulObjet(&a.value, &b.value); break;
        case EX_DIVIDE:
          if (!vk_divObjet(&a.value, &b.value)) a.value = vk_wholeLine();
          break;
        default: return power(e, a.value, b.value);
      }
      return a;
    }
    case EX_NEGATE: {
      vk_Solved a = operandValue(e->op1);
      vk_minusObjet(&a.value);
      return a;
    }
    default: return solved(vk_wholeLine());
  }
}

vk_Solved evaluate(s_Expr* e) { return bounded(evaluateNode(e)); }

}  // namespace

long vk_step = 0;
bool vk_refused = false;

s_Objet vk_wholeLine() {
  s_Objet v{};
  vk_putObjet(objMax, &v);
  return v;
}

vk_Solved vk_solve(s_Expr* e) {
  if (e == nullptr) return solved(vk_wholeLine());
  return evaluate(e);
}

void vk_evalSolFunc(s_runtime*, s_Expr* e) {
  // A form that no value satisfies tells nothing to a condition: the whole line.
  vk_Solved s = vk_solve(e);
  s_Objet result = s.empty ? vk_wholeLine() : s.value;
  vk_putObjet(&result, TMP4);
}

s_Objet* vk_evalExpr(s_runtime* rt, s_Expr* e) {
  vk_evalSolFunc(rt, e);
  return TMP4;
}
