// Estimation of unmeasured causes by optimisation, when the application
// enables it (env_opti) and an influence carries inf_fct.
//
// Observer: with the effect measured, two bounded minimisations look inside
// the current intervals for cause values as low, then as high, as possible
// while the model output stays at the measure; the unmeasured causes are
// narrowed to the range between the two results, and the prediction is
// recomputed from them. Output range of a second-order influence: the
// prediction becomes the minimum and maximum of the exact second-order
// response over the box of its uncertain inputs and coefficients.
//
// An estimation is skipped, leaving every value as it was, when the values
// or coefficients it needs are missing, unbounded or not numbers, or when
// the response is not defined over the box; no value ever receives a NaN.
#pragma once

#include "vesk-runt.h"
#include "vk_interval.h"

// Data of the cost functions, passed as their data argument (three reals).
typedef struct ObserverData {
  double ts;      // the record's time step
  double side;    // 0.0: lower side, 1.0: upper side
  double target;  // the value the model must reproduce
} ObserverData;

// Cost functions (the optimiser's convention), set by init_nelder.
extern vk_costFunction opti_static_obs_ptr;
extern vk_costFunction opti_integral_obs_ptr;
extern vk_costFunction opti_first_order_obs_ptr;
extern vk_costFunction opti_second_order_ptr;
extern vk_costFunction opti_second_order_obs_ptr;
void init_nelder();

// The observer for var's node (kinds static, integral and second order):
// narrows the unmeasured causes' values and may replace pred. With
// useMeasure the target is var's measure of the step, else pred's bounds.
// t1 and t2: the effect's previous value and the one before it.
void call_nelder_obs(s_Variable* var, s_runtime* rt, s_Objet* t1, s_Objet* t2, s_Objet* pred,
                     influType kind, bool useMeasure);
// Output range of a second-order influence into pred's bounds (pred keeps
// its kind); narrows y1 and y2 (the effect's two previous values).
void call_nelder_second(s_Influence* infl, s_runtime* rt, s_Objet* y1, s_Objet* y2, s_Objet* pred);

// Entry k of an estimation vector from o: an interval [l, u] starts at its
// middle with bounds l and u; a real v is fixed (v, v, v).
void meanCoef(s_Objet* o, double* x, double* lo, double* hi, int k);
// Entries 2 (tRep) and 3 (gain).
void mean1stOrderCoefs(s_Influence* infl, double* x, double* lo, double* hi);
// Entries 0 to 4 (n1, n2, d0, d1, d2) and 9 (gain), when n1 is set.
void mean2ndOrderCoefs(s_Influence* infl, double* x, double* lo, double* hi);
// An interval o becomes [min(a, b), max(a, b)]; a real is left alone.
void setNelderResult(s_Objet* o, double a, double b);
// New objects (free them with free): the sum over the active causes of
// cause value times b; y plus the first cause's value times its b.
s_Objet* opti_static_eval(int ncause, s_CGraph* node, s_runtime* rt);
s_Objet* opti_integral_eval(int ncause, s_CGraph* node, s_Objet* y, s_runtime* rt);

// The exact step of length ts of K (n2 s + n1) / (d2 s^2 + d1 s + d0) from
// the ten entries (n1, n2, d0, d1, d2, y1, y2, u1, u2, K); not a number when
// the denominator is not underdamped.
double vk_secondOrderResponse(const double* x, double ts);

double opti_static_obs(int* n, double* x, double* xmin, double* xmax, double* data, int* extra,
                       int* viol, int* ierr);
double opti_integral_obs(int* n, double* x, double* xmin, double* xmax, double* data, int* extra,
                         int* viol, int* ierr);
double opti_first_order_obs(int* n, double* x, double* xmin, double* xmax, double* data, int* extra,
                            int* viol, int* ierr);
double opti_second_order(int* n, double* x, double* xmin, double* xmax, double* data, int* extra,
                         int* viol, int* ierr);
double opti_second_order_obs(int* n, double* x, double* xmin, double* xmax, double* data,
                             int* extra, int* viol, int* ierr);
