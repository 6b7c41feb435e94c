// Nelder-Mead minimisation of a cost function over a box, with its options
// record (read from "nelder.dat") and its trace. Every trial point stays in
// the box; a run owns all its storage and keeps no state between calls.
#pragma once

#include <cstdio>

extern "C" {

// Cost function convention: returns the cost at x (n values, read only).
// xmin, xmax, data and extra are the caller's, passed through unchanged.
// viol (out): a negative value means x violates the caller's constraints.
// ierr (out): a negative value aborts the run with status -99.
// The minimiser sets *viol and *ierr to 0 before every call.
typedef double (*NelderCost)(int* n, double* x, double* xmin, double* xmax,
                             double* data, int* extra, int* viol, int* ierr);

// Options of the minimiser; a local of each entry point. File names are
// bounded: at most 79 characters and a terminating NUL.
struct NelderOptions {
  int trace;          // 1: trace every single run
  int traceToFile;    // 1: trace into traceFile, else standard output
  char traceFile[80];
  int report;         // 1: multi-start report
  int reportToFile;   // 1: report into reportFile, else standard output
  char reportFile[80];
  int stats;          // 1: multi-start statistics
  int statsToFile;    // 1: statistics into statsFile, else standard output
  char statsFile[80];
  double reflexion;   // alpha
  double contraction; // beta
  double expansion;   // gamma
  double reduction;   // divisor d of a reduction
  int initialKind;    // first simplex: 1 regular, 2 axes, 3 random in box, 4 random around x0
  double initialStep; // step of the first simplex, as a fraction of each range
  int pivotKind;      // 1 centroid, 2 weighted centroid, 3 best vertex
  int stopKind;       // 1 cost deviation, 2 costs near their mean, 3 points near their centre; other: limit only
  double costTol;     // tolerance on the costs (stop kinds 1 and 2)
  double pointTol;    // tolerance on the points (stop kind 3, multi-start matching)
  int maxEvalPerParam; // evaluation limit of a run, per parameter
};

// One vertex or trial point; x (n values) belongs to whoever built the point.
struct NelderPoint {
  int n;
  double* x;
  double f; // cost at x, undefined until evaluated
};

// count = n + 1 vertices; after a sort vertices[best] (0) has the lowest cost
// and vertices[worst] (n) the highest.
struct NelderSimplex {
  int count;
  NelderPoint** vertices;
  int best;
  int worst;
};

// Status of a run: > 0 criterion met (the number of evaluations, INT_MAX
// for more), -1 the evaluation limit came first, -99 the cost function
// reported an error.
void opt_nelder(NelderCost cost, int* n, double* x, double* xmin, double* xmax,
                double* data, int* extra, int* status);
void opt_nelder_(NelderCost cost, int* n, double* x, double* xmin, double* xmax,
                 double* data, int* extra, int* status);
void Nelder_optimisation(NelderOptions* opt, NelderCost cost, int* n, double* x,
                         double* xmin, double* xmax, double* data, int* extra,
                         int* status);

// Geometric steps: coordinates only, nothing is evaluated.
void Nelder_initial(int kind, double step, double* x0, double* xmin,
                    double* xmax, NelderSimplex* s);
void Nelder_pivot(int kind, NelderSimplex* s, NelderPoint* pivot);
int Nelder_critere_arret(int kind, double tol1, double tol2, double* range,
                         NelderSimplex* s);
void Nelder_tri_simplexe(NelderSimplex* s);
void Nelder_reflexion(double alpha, NelderPoint* pivot, NelderPoint* worst,
                      NelderPoint* out, double* xmin, double* xmax);
void Nelder_expansion(double gamma, NelderPoint* pivot, NelderPoint* reflected,
                      NelderPoint* out, double* xmin, double* xmax);
void Nelder_contraction(double beta, NelderPoint* pivot, NelderPoint* worst,
                        NelderPoint* out, double* xmin, double* xmax);
void Nelder_reduction(double divisor, NelderSimplex* s);

// Options: the defaults, or the defaults overridden by "nelder.dat".
void Nelder_options_def(NelderOptions* opt);
void Nelder_init_options(NelderOptions* opt);

// Trace of a single run. reason: 0 criterion met, -1 limit, -99 cost error.
void Nelder_trace_initial(FILE* out, NelderSimplex* s);
void Nelder_trace(FILE* out, NelderSimplex* s);
void Nelder_trace_final(FILE* out, int reason, long long iterations, long long evaluations);

// Output stream of a trace, report or statistics: the file `name` when
// toFile is 1 and it opens, else standard output (with a message when the
// file cannot be opened). Close it with Nelder_close_output.
FILE* Nelder_open_output(int toFile, const char* name);
void Nelder_close_output(FILE* out);

}  // extern "C"
