// Coefficients of the step relation of every influence, from its parameters
// and the time step T. Each formula is evaluated one interval operation at a
// time, in the order written, on local values, so that range parameters give
// the same bounds wherever they are computed; only the coefficient objects
// of the influence are written, in place.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <vector>

#include "vk_influence_coefs.h"
#include "vk_interval.h"
#include "vk_print.h"

namespace {

// A local value object and the operations of the formulas on values.
struct V {
  s_Objet o;
};

V real(double x) {
  V v{};
  v.o.type = OBJ_REAL;
  v.o.val = x;
  return v;
}

V of(s_Objet* src) {
  V v{};
  vk_putObjet(src, &v.o);
  return v;
}

V operator+(V x, V y) {
  vk_addObjet(&x.o, &y.o);
  return x;
}
V operator-(V x, V y) {
  vk_subObjet(&x.o, &y.o);
  return x;
}
V operator*(V x, V y) {
  vk_mulObjet(&x.o, &y.o);
  return x;
}
// A refused division leaves the dividend as it was.
V operator/(V x, V y) {
  vk_divObjet(&x.o, &y.o);
  return x;
}
V operator-(V x) {
  vk_minusObjet(&x.o);
  return x;
}
V vexp(V x) {
  vk_expObjet(&x.o);
  return x;
}
V vsqrt(V x) {
  vk_sqrtObjet(&x.o);
  return x;
}
V vsin(V x) {
  vk_sinObjet(&x.o);
  return x;
}
V vcos(V x) {
  vk_cosObjet(&x.o);
  return x;
}

// Multiplies by the influence's gain, when it has one.
V withGain(V x, s_Influence* i) { return i->gain != nullptr ? x * of(i->gain) : x; }

void setReal(s_Objet* o, double x) {
  o->type = OBJ_REAL;
  o->val = x;
}

void store(s_Influence* i, V a, V a2, V b, V b2) {
  vk_putObjet(&a.o, i->a);
  vk_putObjet(&a2.o, i->a2);
  vk_putObjet(&b.o, i->b);
  vk_putObjet(&b2.o, i->b2);
}

// gain * (n1 + n2 s) / (d0 + d1 s + d2 s^2), oscillating poles.
void transferFunction(s_Influence* i, double T) {
  V d0 = of(i->d0), d1 = of(i->d1), d2 = of(i->d2), n1 = of(i->n1), n2 = of(i->n2);
  V sigma = d1 / (d2 * real(2));
  V w0sq = d0 / d2;
  V wd = vsqrt((-(sigma * sigma)) + w0sq);
  V E = vexp(-(sigma * real(T)));
  V phi = wd * real(T);
  V S = vsin(phi) * E;
  V C = vcos(phi) * E;
  V rho = sigma / wd;
  V P = (-((S * rho) + C)) + real(1);
  V Q = ((-C) + (S * rho)) + (E * E);
  V a = C * real(2);
  V a2 = -(E * E);
  V R = ((S * n2) / wd) / d2;
  V K = n1 / d0;
  V b = withGain((K * P) + R, i);
  V b2 = withGain((K * Q) + (-R), i);
  store(i, a, a2, b, b2);
}

// gain * w^2 / (s + w)^2, the damping xi = 1: the limit of the underdamped
// form, where (xi / q) * sin(q w T) tends to w T.
void criticallyDamped(s_Influence* i, double T) {
  V wT = of(i->w) * real(T);
  V E = vexp(-wT);
  V a = E * real(2);
  V a2 = -(E * E);
  V b = withGain((-(E * (wT + real(1)))) + real(1), i);
  V b2 = withGain((E * E) + (E * (wT + real(-1))), i);
  store(i, a, a2, b, b2);
}

// gain * w^2 / (s^2 + 2 xi w s + w^2) with xi wholly below 1.
void underdamped(s_Influence* i, double T) {
  V xi = of(i->xi), w = of(i->w);
  V N = ((-xi) * w) * real(T);
  V q = vsqrt((-(xi * xi)) + real(1));
  V theta = (q * w) * real(T);
  V c = vcos(theta), s = vsin(theta);
  V a = (vexp(N) * real(2)) * c;
  V a2 = -(vexp(N * real(2)));
  V E = vexp(N);
  V b = withGain(((-E) * (((xi / q) * s) + c)) + real(1), i);
  V b2 = withGain(vexp(N * real(2)) + ((((xi / q) * s) - c) * E), i);
  store(i, a, a2, b, b2);
}

// Infinite damping: the double integrator gain / s^2.
void doubleIntegrator(s_Influence* i, double T) {
  V g = i->gain != nullptr ? of(i->gain) : real(1);
  V b = ((g * real(T)) * real(T)) / real(2);
  store(i, real(2), real(-1), b, b);
}

// Two real poles p1 < p2.
void overdamped(s_Influence* i, double T) {
  V xi = of(i->xi), w = of(i->w);
  V r = vsqrt((xi * xi) + real(-1)) * w;
  V p1 = (-r) + (xi * w);
  V p2 = r + (xi * w);
  V E1 = vexp(-(real(T) * p1));
  V E2 = vexp(-(real(T) * p2));
  V a = E1 + E2;
  V a2 = -(vexp(-((p1 + p2) * real(T))));
  V F1 = ((-E1) + real(1)) * p2;
  V F2 = ((-E2) + real(1)) * p1;
  V D = (((-p1) + p2) * p2) * p1;
  V b = withGain(((((-F2) + F1) / D) * w) * w, i);
  V b2 = withGain(((((-(F1 * E2)) + (F2 * E1)) / D) * w) * w, i);
  store(i, a, a2, b, b2);
}

// The four coefficients at one damping xi and pulse w, by one formula for
// every damping: with z = (xi^2 - 1) (w T)^2, C = cos sqrt(-z) or cosh sqrt(z)
// and S = sin(sqrt(-z)) / sqrt(-z) or sinh(sqrt(z)) / sqrt(z) (both 1 at
// z = 0, the critically damped case), E = exp(-xi w T):
// a = 2 E C, a2 = -E^2, b = 1 - E (C + xi w T S), b2 = E^2 + E (xi w T S - C)
// (before the gain).
void coefsAt(double xi, double w, double T, double out[4]) {
  double wT = w * T, E = std::exp(-xi * wT), z = (xi * xi - 1) * wT * wT;
  double s = std::sqrt(std::fabs(z)), C = 1, S = 1;
  if (s > 1e-6) {
    C = z < 0 ? std::cos(s) : std::cosh(s);
    S = (z < 0 ? std::sin(s) : std::sinh(s)) / s;
  } else {
    C = 1 + z / 2;
    S = 1 + z / 6;
  }
  out[0] = 2 * E * C;
  out[1] = -E * E;
  out[2] = 1 - E * (C + xi * wT * S);
  out[3] = E * E + E * (xi * wT * S - C);
}

// A damping range that reaches 1 holds underdamped, critically damped and
// perhaps overdamped values, which no one of the forms above covers. Each
// coefficient becomes the hull of its values over a grid of the damping
// (and of the pulse when it is a range), widened by the largest change
// between neighbouring points of the grid, so that it holds the coefficient
// at every value of the ranges, between the points included.
void dampingRange(s_Influence* i, double T) {
  constexpr int NXI = 256, NW = 16;
  range xr = i->xi->rng;
  range wr = i->w->type == OBJ_REAL ? range{i->w->val, i->w->val, 1, 1} : i->w->rng;
  int nw = wr.inf == wr.sup ? 0 : NW;
  double lo[4], hi[4], step[4] = {0, 0, 0, 0};
  for (int k = 0; k < 4; ++k) lo[k] = DBL_MAX, hi[k] = -DBL_MAX;
  std::vector<double> previous(4 * (nw + 1));
  for (int x = 0; x <= NXI; ++x) {
    double xi = xr.inf + (xr.sup - xr.inf) * x / NXI;
    double left[4];
    for (int y = 0; y <= nw; ++y) {
      double w = nw == 0 ? wr.inf : wr.inf + (wr.sup - wr.inf) * y / nw;
      double c[4];
      coefsAt(xi, w, T, c);
      for (int k = 0; k < 4; ++k) {
        lo[k] = std::min(lo[k], c[k]);
        hi[k] = std::max(hi[k], c[k]);
        if (x > 0) step[k] = std::max(step[k], std::fabs(c[k] - previous[4 * y + k]));
        if (y > 0) step[k] = std::max(step[k], std::fabs(c[k] - left[k]));
        previous[4 * y + k] = c[k];
        left[k] = c[k];
      }
    }
  }
  V coef[4];
  for (int k = 0; k < 4; ++k) {
    coef[k].o.type = OBJ_RANGE;
    coef[k].o.rng = range{lo[k] - step[k], hi[k] + step[k], 1, 1};
  }
  store(i, coef[0], coef[1], withGain(coef[2], i), withGain(coef[3], i));
}

// A damping range whose bounds lie on both sides of 1, or on it.
bool reachesOne(const s_Objet* xi) {
  return xi->type == OBJ_RANGE && xi->rng.inf <= 1.0 && xi->rng.sup >= 1.0 && xi->rng.sup < DBL_MAX;
}

void secondOrder(s_Influence* i, double T) {
  if (i->n1 == nullptr && (i->xi == nullptr || i->w == nullptr)) return;  // no parameters
  if (i->n1 != nullptr) {
    transferFunction(i, T);
  } else if (reachesOne(i->xi)) {
    dampingRange(i, T);
  } else if (i->xi->type == OBJ_REAL && i->xi->val == 1.0) {
    criticallyDamped(i, T);
  } else if (vk_ltObjet(i->xi, objUn) || vk_eqObjet(i->xi, objUn)) {
    underdamped(i, T);
  } else if (i->xi->type == OBJ_REAL && i->xi->val == DBL_MAX) {
    doubleIntegrator(i, T);
  } else {
    overdamped(i, T);
  }
  const char* labels[4] = {"a1:\n", "a2 :\n", "b1 :\n", "b2 :\n"};
  s_Objet* coefs[4] = {i->a, i->a2, i->b, i->b2};
  for (int k = 0; k < 4; ++k) {
    std::fputs(labels[k], stdout);
    vk_printObjet(stdout, coefs[k]);
    std::fputs("\n", stdout);
  }
}

}  // namespace

void vk_evalInfluCoefs(s_runtime* rt, double T) {
  for (long k = 0; k < rt->nifl; ++k) {
    s_Influence* i = rt->infl[k];
    switch (i->it) {
      case INFL_DYNAMIC:
        // a = exp(-3 T / tRep): the response time spans three time constants.
        setReal(TMP1, T * -3.0);
        vk_divObjet(TMP1, i->tRep);
        vk_expObjet(TMP1);
        vk_putObjet(TMP1, i->a);
        break;
      case INFL_INTEGRAL:
        vk_putObjet(objUn, i->a);
        setReal(TMP1, T);
        vk_mulObjet(TMP1, i->gain);
        vk_putObjet(TMP1, i->b);
        break;
      case INFL_STATIC:
        setReal(i->a, 0.0);
        vk_putObjet(i->gain, i->b);
        break;
      case INFL_CONSTANT:
        setReal(i->a, 0.0);
        vk_putObjet(objUn, i->b);
        break;
      case INFL_DYNAMIC2: secondOrder(i, T); break;
      default: break;
    }
  }
}
