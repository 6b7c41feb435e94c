// Cost functions of the cause estimation and the estimation vectors they
// read. Each cost pulls the free entries towards one side of their box (the
// lower bounds, or the upper ones) while a squared residual keeps the model
// output at its target. A cost whose model response is not a number over
// the point aborts the minimisation (negative error flag) instead of
// feeding it NaN.
#include <algorithm>
#include <cmath>

#include "vk_estimation.h"

// Callers hand these pointers to the minimiser instead of naming the functions. They are set at
// static initialisation, so an estimation does not depend on init_nelder having run first.
vk_costFunction opti_static_obs_ptr = opti_static_obs;
vk_costFunction opti_integral_obs_ptr = opti_integral_obs;
vk_costFunction opti_first_order_obs_ptr = opti_first_order_obs;
vk_costFunction opti_second_order_ptr = opti_second_order;
vk_costFunction opti_second_order_obs_ptr = opti_second_order_obs;

void init_nelder() {
  opti_static_obs_ptr = opti_static_obs;
  opti_integral_obs_ptr = opti_integral_obs;
  opti_first_order_obs_ptr = opti_first_order_obs;
  opti_second_order_ptr = opti_second_order;
  opti_second_order_obs_ptr = opti_second_order_obs;
}

namespace {

// Valid only because the caller passes the address of an ObserverData, cast to double*, as the
// minimiser's data argument.
const ObserverData* observer(double* data) { return reinterpret_cast<const ObserverData*>(data); }

// The bounds an entry is pulled towards.
const double* side(const ObserverData* d, double* xmin, double* xmax) { return d->side == 0.0 ? xmin : xmax; }

double square(double v) { return v * v; }

}  // namespace

// ---- Estimation vectors -------------------------------------------------------

void meanCoef(s_Objet* o, double* x, double* lo, double* hi, int k) {
  // A null object, or one neither range nor real, leaves entry k as it was, so the caller must
  // check or prefill it.
  if (o == nullptr) return;
  if (o->type == OBJ_RANGE) {
    // The search starts at the midpoint: a range from 2 to 6 gives 4, boxed by 2 and 6.
    x[k] = (o->rng.inf + o->rng.sup) * 0.5;
    lo[k] = o->rng.inf;
    hi[k] = o->rng.sup;
  } else if (o->type == OBJ_REAL) {
    // A real gives a box of zero width, which holds the entry at that value.
    x[k] = lo[k] = hi[k] = o->val;
  }
}

void mean1stOrderCoefs(s_Influence* infl, double* x, double* lo, double* hi) {
  if (infl == nullptr) return;
  meanCoef(infl->tRep, x, lo, hi, 2);
  meanCoef(infl->gain, x, lo, hi, 3);
}

// Fills entries 0 to 4 and 9. The caller supplies 5 to 8, the two past outputs and then the two
// cause values, in the order vk_secondOrderResponse unpacks.
void mean2ndOrderCoefs(s_Influence* infl, double* x, double* lo, double* hi) {
  if (infl == nullptr || infl->n1 == nullptr) return;
  meanCoef(infl->n1, x, lo, hi, 0);
  meanCoef(infl->n2, x, lo, hi, 1);
  meanCoef(infl->d0, x, lo, hi, 2);
  meanCoef(infl->d1, x, lo, hi, 3);
  meanCoef(infl->d2, x, lo, hi, 4);
  meanCoef(infl->gain, x, lo, hi, 9);
}

void setNelderResult(s_Objet* o, double a, double b) {
  if (o == nullptr || o->type != OBJ_RANGE || !std::isfinite(a) || !std::isfinite(b)) return;
  // The two minimisations run independently, so the low-side result can exceed the high-side one:
  // 5 and 3 are stored as 3 to 5.
  o->rng.inf = std::min(a, b);
  o->rng.sup = std::max(a, b);
  o->rng.infClosed = 1;
  o->rng.supClosed = 1;
}

// ---- The second-order response ---------------------------------------------------

double vk_secondOrderResponse(const double* x, double ts) {
  const double n1 = x[0], n2 = x[1], d0 = x[2], d1 = x[3], d2 = x[4];
  const double y1 = x[5], y2 = x[6], u1 = x[7], u2 = x[8], gain = x[9];
  const double sigma = d1 / (2 * d2);
  // With d0 = 5, d1 = 2 and d2 = 1, sigma is 1 and omega2 is 4. The negated test below also
  // rejects a NaN, as a zero d2 produces.
  const double omega2 = d0 / d2 - sigma * sigma;
  // Only an underdamped denominator has this response.
  if (!(omega2 > 0.0) || d0 == 0.0) return NAN;
  const double omega = std::sqrt(omega2);
  const double e1 = std::exp(-sigma * ts);
  const double e2 = std::exp(-(d1 / d2) * ts);
  const double c = std::cos(omega * ts);
  const double s = std::sin(omega * ts);
  const double k = n1 / d0;
  const double r = n2 / (omega * d2) * e1 * s;
  // In steady state, with y1 = y2 = gain * k * u and u1 = u2 = u, the sine terms cancel and the
  // result is again gain * k * u; a change to any term should keep this.
  return 2 * e1 * c * y1 - e2 * y2 + gain * u1 * (k * (1 - e1 * c - sigma / omega * e1 * s) + r) +
         gain * u2 * (k * (e2 + sigma / omega * e1 * s - e1 * c) - r);
}

// ---- Costs -------------------------------------------------------------------------

double opti_static_obs(int* n, double* x, double* xmin, double* xmax, double* data, int*, int*, int* ierr) {
  const ObserverData* d = observer(data);
  const double* b = side(d, xmin, xmax);
  double cost = 0.0, output = 0.0;
  // Entries come in pairs, cause value then coefficient. Only the cause is pulled to its bound;
  // the coefficient moves within its box to help meet the target.
  for (int i = 0; i + 1 < *n; i += 2) {
    cost += square(x[i] - b[i]);
    output += x[i] * x[i + 1];
  }
  *ierr = 0;
  // Both parts weigh the same, so the minimum may miss the target slightly. For x = {2, 3}, bound
  // 1 and target 7, the cost is 1 + 1 = 2.
  return cost + square(d->target - output);
}

double opti_integral_obs(int*, double* x, double* xmin, double* xmax, double* data, int*, int*, int* ierr) {
  const ObserverData* d = observer(data);
  const double* b = side(d, xmin, xmax);
  *ierr = 0;
  // The gain x[2] carries no pull, unlike the earlier output x[0] and the cause x[1].
  return square(x[0] - b[0]) + square(x[1] - b[1]) + square(d->target - (x[0] + x[2] * x[1]));
}

double opti_first_order_obs(int*, double*, double*, double*, double*, int*, int*, int*) { return 0.0; }

double opti_second_order(int*, double* x, double*, double*, double* data, int*, int*, int* ierr) {
  const ObserverData* d = observer(data);
  double y = vk_secondOrderResponse(x, d->ts);
  *ierr = std::isfinite(y) ? 0 : -1;
  if (*ierr != 0) return 0.0;
  // Negating y turns the minimisation into a search for the largest response; no target is
  // involved.
  return d->side == 0.0 ? y : -y;
}

double opti_second_order_obs(int* n, double* x, double* xmin, double* xmax, double* data, int*, int*,
                             int* ierr) {
  const ObserverData* d = observer(data);
  const double* b = side(d, xmin, xmax);
  double y = vk_secondOrderResponse(x, d->ts);
  *ierr = std::isfinite(y) ? 0 : -1;
  if (*ierr != 0) return 0.0;
  double cost = 0.0;
  // With ten entries this covers 5 to 8, leaving the coefficients and the gain at 9 without a
  // pull.
  for (int i = 5; i <= *n - 2; ++i) cost += square(x[i] - b[i]);
  return cost + square(d->target - y);
}
