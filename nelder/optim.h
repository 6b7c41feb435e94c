// Multi-start minimisation over a box, and the optimiser's numeric helpers:
// a shuffled uniform generator shared by the whole process, an index sort,
// the range-scaled distance and a box-membership test.
#pragma once

#include "nelder.h"

extern "C" {

// Multi-start: the caller's point, then nopt - 1 random points of the box,
// each minimised and relaunched once. On return x holds the best point found.
// status: -1 when no start produced a result, -99 on a cost error, otherwise
// left as the caller set it.
void mopt_nelder(int* nopt, NelderCost cost, int* n, double* x, double* xmin,
                 double* xmax, double* data, int* extra, int* status);
void mopt_nelder_(int* nopt, NelderCost cost, int* n, double* x, double* xmin,
                  double* xmax, double* data, int* extra, int* status);

// Next uniform draw in [0, 1). A negative *idum (or the first call of the
// process) reseeds the generator with it and sets *idum to 1.
double Optim_ran0(int* idum);
double drandom_(int* idum);

// index[0 .. n-1] such that values[index[0]] <= values[index[1]] <= ...
void Optim_tri_index(int n, double* values, int* index);

// sqrt(sum ((b_i - a_i) / range_i)^2) over the coordinates whose range > 0.
double Optim_longvec_norm(int n, double* a, double* b, double* range);

// 1 when xmin_i <= x_i <= xmax_i for every i < n, else 0.
int iveridom(int* n, double* x, double* xmin, double* xmax);
int iveridom_(int* n, double* x, double* xmin, double* xmax);

}  // extern "C"
