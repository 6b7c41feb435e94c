// Sine and cosine of value objects. For a range the two bounds come from two
// runs of the simplex minimiser over the range, from its midpoint: one
// minimises the function, the other maximises it. A bound found strictly
// inside the range is reached; one found on an end is reached when that end is.
#include <cmath>
#include <cstdlib>

#include "interval_bounds.h"
#include "nelder.h"
#include "vk_interval.h"

using vk_bounds::Bound;
using vk_bounds::lowerOf;
using vk_bounds::upperOf;

vk_costFunction sin_cost_ptr = nullptr;
vk_costFunction cos_cost_ptr = nullptr;

// data[0] == 0: the function itself (minimised); otherwise its opposite, so
// that minimising it maximises the function.
double sin_cost(int*, double* x, double*, double*, double* data, int*, int*, int* ierr) {
  *ierr = 0;
  double f = std::sin(x[0]);
  return *data == 0.0 ? f : -f;
}

double cos_cost(int*, double* x, double*, double*, double* data, int*, int*, int* ierr) {
  *ierr = 0;
  double f = std::cos(x[0]);
  return *data == 0.0 ? f : -f;
}

namespace {

// Whether the extreme found at x is reached, given the range r searched.
bool reachedAt(double x, const range& r) {
  if (x == r.inf) return r.infClosed != 0;
  if (x == r.sup) return r.supClosed != 0;
  return true;
}

void rangeExtremes(s_Objet* a, vk_costFunction cost) {
  const range r = a->rng;
  int* n = static_cast<int*>(new_malloc(sizeof(int)));
  double* x = static_cast<double*>(new_malloc(sizeof(double)));
  double* lo = static_cast<double*>(new_malloc(sizeof(double)));
  double* hi = static_cast<double*>(new_malloc(sizeof(double)));
  int* viol = static_cast<int*>(new_malloc(sizeof(int)));
  int* status = static_cast<int*>(new_malloc(sizeof(int)));
  double* data = static_cast<double*>(new_malloc(sizeof(double)));
  *n = 1;
  *lo = r.inf;
  *hi = r.sup;
  *viol = 0;
  *status = 0;

  *data = 0.0;
  *x = (r.inf + r.sup) * 0.5;
  opt_nelder(cost, n, x, lo, hi, data, nullptr, status);
  Bound m1{cost(n, x, lo, hi, data, nullptr, viol, status), reachedAt(*x, r)};

  *data = 1.0;
  *x = (r.inf + r.sup) * 0.5;
  opt_nelder(cost, n, x, lo, hi, data, nullptr, status);
  Bound m2{-cost(n, x, lo, hi, data, nullptr, viol, status), reachedAt(*x, r)};

  vk_bounds::setRange(a, lowerOf(m1, m2), upperOf(m1, m2));
  std::free(n);
  std::free(x);
  std::free(lo);
  std::free(hi);
  std::free(viol);
  std::free(status);
  std::free(data);
}

}  // namespace

void vk_sinObjet(s_Objet* a) {
  if (a->type == OBJ_REAL) {
    a->val = std::sin(a->val);
    return;
  }
  sin_cost_ptr = sin_cost;
  rangeExtremes(a, sin_cost_ptr);
}

void vk_cosObjet(s_Objet* a) {
  if (a->type == OBJ_REAL) {
    a->val = std::cos(a->val);
    return;
  }
  cos_cost_ptr = cos_cost;
  rangeExtremes(a, cos_cost_ptr);
}
