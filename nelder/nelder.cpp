// Nelder-Mead simplex minimiser over a box, its options file "nelder.dat"
// and its trace. Trial points are clamped into the box; a run owns all its
// storage, and x is written only when the run ends without a cost error.
#include "nelder.h"
#include "optim.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------
// Options

extern "C" void Nelder_options_def(NelderOptions* opt) {
  // Every field is set here, because the reader leaves a field untouched when its line is missing
  // or does not convert.
  opt->trace = 0;
  opt->traceToFile = 0;
  std::strcpy(opt->traceFile, "nelder.out");
  opt->report = 1;
  opt->reportToFile = 0;
  std::strcpy(opt->reportFile, "nelder.opt");
  opt->stats = 1;
  opt->statsToFile = 0;
  std::strcpy(opt->statsFile, "nelder.stat");
  opt->reflexion = 1.0;
  opt->contraction = 0.5;
  opt->expansion = 2.0;
  // A divisor, not a factor: 2.0 halves the distance of each vertex to the best one.
  opt->reduction = 2.0;
  opt->initialKind = 1;
  opt->initialStep = 0.1;
  opt->pivotKind = 1;
  opt->stopKind = 1;
  opt->costTol = 1e-6;
  opt->pointTol = 1e-6;
  opt->maxEvalPerParam = 1000;
}

namespace {

// Reads "nelder.dat" line by line the way its format is defined: a value is
// the first word after any blanks and line ends, then the rest of its line is
// dropped; a free-text line is dropped whole.
class OptionsReader {
 public:
  explicit OptionsReader(FILE* in) : in_(in) {}

  void skipLine() {
    int c;
    while ((c = std::getc(in_)) != EOF && c != '\n') {
    }
  }

  // The first word of the next value line (empty at end of file); the rest
  // of that line is consumed.
  std::string word() {
    int c;
    // Line ends count as blanks here, so an empty line where a value is due is passed over and the
    // next non-empty line supplies the value.
    while ((c = std::getc(in_)) != EOF && std::isspace(c)) {
    }
    std::string w;
    while (c != EOF && !std::isspace(c)) {
      w.push_back(static_cast<char>(c));
      c = std::getc(in_);
    }
    // When the word ended right at the line end, that line is already consumed; skipping again
    // would lose the following one.
    if (c != EOF && c != '\n') skipLine();
    return w;
  }

  // An integer line: the field changes only when a value converts.
  void integer(int* field) {
    std::string w = word();
    if (w.empty()) return;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise reject a good value.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(w.c_str(), &end, 10);
    // The INT limits are tested as well because long may be wider than int. Text after the digits
    // is tolerated: "12abc" gives 12 and "1.5" gives 1.
    if (end == w.c_str() || errno == ERANGE || v < INT_MIN || v > INT_MAX) return;
    *field = static_cast<int>(v);
  }

  // A real line: the field changes only for a finite value.
  void real(double* field) {
    std::string w = word();
    if (w.empty()) return;
    char* end = nullptr;
    double v = std::strtod(w.c_str(), &end);
    // The finite test refuses "inf" and "nan" as well as values that overflow, such as 1e999.
    if (end == w.c_str() || !std::isfinite(v)) return;
    *field = v;
  }

  // A file name line: a name that does not fit its field is refused.
  void name(char* field, std::size_t size) {
    std::string w = word();
    if (w.empty()) return;
    // Equality is refused too, since the terminating NUL needs a place: 79 characters fit an
    // 80-byte field, 80 do not. A refused name leaves the previous one in force.
    if (w.size() >= size) {
      std::printf("\n!!! ATTENTION: nom de fichier trop long (%d caracteres au plus), ignore: %s !!!\n",
                  static_cast<int>(size - 1), w.c_str());
      return;
    }
    std::memcpy(field, w.c_str(), w.size() + 1);
  }

  void skip(int lines) {
    for (int i = 0; i < lines; ++i) skipLine();
  }

 private:
  FILE* in_;
};

}  // namespace

// Starts from the defaults and overrides them field by field, so a missing file, a short file or
// an unreadable value still leaves a complete record.
extern "C" void Nelder_init_options(NelderOptions* opt) {
  Nelder_options_def(opt);
  FILE* in = std::fopen("nelder.dat", "r");
  if (in == nullptr) return;
  OptionsReader r(in);
  // The format is purely positional: values carry no labels, so adding, removing or reordering one
  // of these calls shifts the meaning of all that follow.
  r.skip(6);                                         // lines 1-6
  r.integer(&opt->trace);                            // 7
  r.integer(&opt->traceToFile);                      // 8
  r.name(opt->traceFile, sizeof opt->traceFile);     // 9
  r.skip(3);                                         // 10-12
  r.integer(&opt->report);                           // 13
  r.integer(&opt->reportToFile);                     // 14
  r.name(opt->reportFile, sizeof opt->reportFile);   // 15
  r.skip(3);                                         // 16-18
  r.integer(&opt->stats);                            // 19
  r.integer(&opt->statsToFile);                      // 20
  r.name(opt->statsFile, sizeof opt->statsFile);     // 21
  r.skip(3);                                         // 22-24
  r.real(&opt->reflexion);                           // 25
  r.real(&opt->contraction);                         // 26
  r.real(&opt->expansion);                           // 27
  r.real(&opt->reduction);                           // 28
  r.skip(3);                                         // 29-31
  r.integer(&opt->initialKind);                      // 32
  r.real(&opt->initialStep);                         // 33
  r.skip(3);                                         // 34-36
  r.integer(&opt->pivotKind);                        // 37
  r.skip(3);                                         // 38-40
  r.integer(&opt->stopKind);                         // 41
  r.real(&opt->costTol);                             // 42
  r.real(&opt->pointTol);                            // 43
  r.integer(&opt->maxEvalPerParam);                  // 44
  std::fclose(in);
  // Kinds that define no first simplex or pivot keep the defaults. Any stop
  // kind is meaningful: those outside 1-3 leave only the evaluation limit.
  if (opt->initialKind < 1 || opt->initialKind > 4) opt->initialKind = 1;
  if (opt->pivotKind < 1 || opt->pivotKind > 3) opt->pivotKind = 1;
}

// ---------------------------------------------------------------------------
// Output streams and trace

extern "C" FILE* Nelder_open_output(int toFile, const char* name) {
  if (toFile != 1) return stdout;
  // Mode "w" empties an existing file, so a later run that traces into the same name replaces the
  // earlier trace.
  FILE* f = std::fopen(name, "w");
  if (f != nullptr) return f;
  std::printf("\n!!! ATTENTION: impossible d'ouvrir le fichier: %s !!!\n", name);
  return stdout;
}

// Accepts null because an untraced run has no stream. Standard output is flushed but left open,
// since the rest of the program still writes to it.
extern "C" void Nelder_close_output(FILE* out) {
  if (out == nullptr) return;
  if (out == stdout) {
    std::fflush(stdout);
    return;
  }
  std::fclose(out);
}

// Prints one column per coordinate and a last one for the cost; with three vertices the heads are
// x1, x2 and cout. The widths match the 12-character numbers and two blanks of Nelder_trace.
extern "C" void Nelder_trace_initial(FILE* out, NelderSimplex* s) {
  int n = s->count - 1;
  for (int i = 0; i < n; ++i) std::fprintf(out, "============  ");
  std::fprintf(out, "============ \n");
  for (int i = 1; i <= n; ++i) std::fprintf(out, "     x%-4d    ", i);
  std::fprintf(out, "    cout \n");
  for (int i = 0; i < n; ++i) std::fprintf(out, "============  ");
  std::fprintf(out, "============ \n\n");
}

extern "C" void Nelder_trace(FILE* out, NelderSimplex* s) {
  // Goes from the last slot to the first, so for a sorted simplex the worst vertex is printed
  // first and the best one last.
  for (int j = s->count - 1; j >= 0; --j) {
    const NelderPoint* v = s->vertices[j];
    for (int i = 0; i < v->n; ++i) std::fprintf(out, "%12.6g  ", v->x[i]);
    std::fprintf(out, "%12.6g \n", v->f);
  }
  std::fprintf(out, "\n");
}

extern "C" void Nelder_trace_final(FILE* out, int reason, long long iterations, long long evaluations) {
  std::fprintf(out, "Etat des calculs: ");
  switch (reason) {
    case 0: std::fprintf(out, "MINIMUM ATTEINT\n"); break;
    case -1: std::fprintf(out, "NOMBRE MAXIMUM D'EVALUATIONS DU COUT ATTEINT\n"); break;
    case -99: std::fprintf(out, "ERREUR DANS LE CALCUL DU COUT\n"); break;
    default: std::fprintf(out, "CAS INCONNU\n"); break;
  }
  std::fprintf(out, "Nombre d'iterations du simplexe: %8lld\n", iterations);
  std::fprintf(out, "Nombre d'evaluations du cout:    %8lld\n\n", evaluations);
}

// ---------------------------------------------------------------------------
// Geometric steps

namespace {

void clampInto(NelderPoint* p, const double* xmin, const double* xmax) {
  for (int i = 0; i < p->n; ++i) {
    if (p->x[i] > xmax[i])
      p->x[i] = xmax[i];
    else if (p->x[i] < xmin[i])
      p->x[i] = xmin[i];
  }
}

// out = a * p + b * q, clamped into the box.
void combine(double a, const NelderPoint* p, double b, const NelderPoint* q,
             NelderPoint* out, const double* xmin, const double* xmax) {
  // The three callers pass weights that add up to 1, so out lies on the line through p and q until
  // clamping moves it.
  for (int i = 0; i < out->n; ++i) out->x[i] = a * p->x[i] + b * q->x[i];
  clampInto(out, xmin, xmax);
}

}  // namespace

// Fills coordinates only; the caller must evaluate all vertices before sorting. Vertex 0 is the
// starting point for every kind, and steps are scaled by the range of each coordinate.
extern "C" void Nelder_initial(int kind, double step, double* x0, double* xmin,
                               double* xmax, NelderSimplex* s) {
  const int n = s->count - 1;
  NelderPoint** v = s->vertices;
  for (int i = 0; i < n; ++i) v[0]->x[i] = x0[i];
  // The seed starts at 0 on each call and is passed by address to each draw, so this file carries
  // no random state from one run to the next.
  int seed = 0;
  // These offsets make all edges equally long in range-scaled coordinates. For n = 2 and step 0.1,
  // p is about 0.1366 and q about 0.0366: the vertices (0,0), (p,q) and (q,p) are all about 0.1414
  // apart, which is step times the square root of 2.
  const double p = step * (std::sqrt(n + 1.0) + n - 1) / n;
  const double q = step * (std::sqrt(n + 1.0) - 1) / n;
  for (int j = 1; j <= n; ++j) {
    for (int i = 0; i < n; ++i) {
      const double r = xmax[i] - xmin[i];
      double& c = v[j]->x[i];
      switch (kind) {
        // Vertex j differs from the starting point in coordinate j - 1 alone.
        case 2: c = (i == j - 1) ? x0[i] + step * r : x0[i]; break;
        case 3: c = xmin[i] + Optim_ran0(&seed) * r; break;
        // A draw of 0.5 leaves the coordinate at x0; with step 0.1 and range 10, a draw of 0.9
        // moves it by 0.4.
        case 4: c = x0[i] + (Optim_ran0(&seed) - 0.5) * step * r; break;
        default: c = x0[i] + ((i == j - 1) ? p : q) * r; break;  // 1, regular
      }
    }
  }
}

// Needs a sorted simplex: the sums run over slots 0 to n - 1 and leave out slot n as the worst.
// Only coordinates are written; the cost of the pivot is not set.
extern "C" void Nelder_pivot(int kind, NelderSimplex* s, NelderPoint* pivot) {
  const int n = s->count - 1;
  NelderPoint** v = s->vertices;
  const NelderPoint* worst = v[s->worst];
  if (kind == 3) {
    for (int i = 0; i < pivot->n; ++i) pivot->x[i] = v[s->best]->x[i];
    return;
  }
  if (kind == 2) {
    // Weights w_j = f_worst - f_j; when they sum to nothing (every other
    // vertex as bad as the worst) the weighting is skipped: plain centroid.
    double wsum = 0;
    // Sorting makes every weight zero or positive. Costs 1, 3 and 5 give weights 4 and 2, so the
    // pivot is (4 * v0 + 2 * v1) / 6, drawn towards the better vertex.
    for (int j = 0; j < n; ++j) wsum += worst->f - v[j]->f;
    if (wsum > 0) {
      for (int i = 0; i < pivot->n; ++i) {
        double acc = 0;
        for (int j = 0; j < n; ++j) acc += (worst->f - v[j]->f) * v[j]->x[i];
        pivot->x[i] = acc / wsum;
      }
      return;
    }
  }
  for (int i = 0; i < pivot->n; ++i) {  // 1, centroid
    double acc = 0;
    for (int j = 0; j < n; ++j) acc += v[j]->x[i];
    pivot->x[i] = acc / n;
  }
}

// Returns 1 when the criterion is met and 0 otherwise. It reads the costs and coordinates of all
// vertices symmetrically, so the simplex need not be sorted.
extern "C" int Nelder_critere_arret(int kind, double tol1, double tol2, double* range,
                                    NelderSimplex* s) {
  const int m = s->count;
  const int n = m - 1;
  NelderPoint** v = s->vertices;
  double fm = 0;
  for (int j = 0; j < m; ++j) fm += v[j]->f;
  fm /= m;
  switch (kind) {
    case 1: {
      // Root mean square deviation of the costs: 1, 1 and 4 have mean 2 and deviation sqrt(6 / 3),
      // about 1.41. The comparison is strict, so a tolerance of 0 is never met.
      double acc = 0;
      for (int j = 0; j < m; ++j) acc += (v[j]->f - fm) * (v[j]->f - fm);
      return std::sqrt(acc / m) < tol1 ? 1 : 0;
    }
    case 2:
      // Written as a negated <= so that a NaN cost counts as not met; a plain > would let it pass.
      for (int j = 0; j < m; ++j)
        if (!(std::fabs(v[j]->f - fm) <= tol1)) return 0;
      return 1;
    case 3: {
      // This centre averages all n + 1 vertices, the worst included, unlike the pivot's centroid.
      std::vector<double> c(n, 0.0);
      for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i) c[i] += v[j]->x[i];
      for (int i = 0; i < n; ++i) c[i] /= m;
      for (int j = 0; j < m; ++j)
        if (!(Optim_longvec_norm(n, c.data(), v[j]->x, range) <= tol2)) return 0;
      return 1;
    }
    default:
      return 0;
  }
}

// Insertion sort that moves pointers, never coordinates. The strict comparison keeps vertices of
// equal cost in their order, and when only the last vertex was replaced just that one has to
// travel.
extern "C" void Nelder_tri_simplexe(NelderSimplex* s) {
  NelderPoint** v = s->vertices;
  for (int j = 1; j < s->count; ++j) {
    NelderPoint* p = v[j];
    int k = j;
    while (k > 0 && p->f < v[k - 1]->f) {
      v[k] = v[k - 1];
      --k;
    }
    v[k] = p;
  }
}

// Computes pivot + alpha * (pivot - worst). With alpha 1, pivot 2 and worst 5 the result is -1,
// which a lower bound of 0 raises to 0.
extern "C" void Nelder_reflexion(double alpha, NelderPoint* pivot, NelderPoint* worst,
                                 NelderPoint* out, double* xmin, double* xmax) {
  combine(1 + alpha, pivot, -alpha, worst, out, xmin, xmax);
}

// Computes pivot + gamma * (reflected - pivot): pivot 2, reflected 4 and gamma 2 give 6. The
// reflected point is taken as already clamped, so a bound it hit shortens the expansion too.
extern "C" void Nelder_expansion(double gamma, NelderPoint* pivot, NelderPoint* reflected,
                                 NelderPoint* out, double* xmin, double* xmax) {
  combine(1 - gamma, pivot, gamma, reflected, out, xmin, xmax);
}

// Computes pivot + beta * (worst - pivot): pivot 2, worst 6 and beta 0.5 give 4, on the worst
// vertex's side of the pivot.
extern "C" void Nelder_contraction(double beta, NelderPoint* pivot, NelderPoint* worst,
                                   NelderPoint* out, double* xmin, double* xmax) {
  combine(1 - beta, pivot, beta, worst, out, xmin, xmax);
}

// Pulls each vertex towards the best one: best 1, vertex 5 and divisor 2 give 2.5 + 0.5 = 3. The
// costs of the moved vertices are stale afterwards and must be evaluated again by the caller.
extern "C" void Nelder_reduction(double divisor, NelderSimplex* s) {
  const NelderPoint* best = s->vertices[s->best];
  for (int j = 0; j < s->count; ++j) {
    if (j == s->best) continue;
    NelderPoint* v = s->vertices[j];
    for (int i = 0; i < v->n; ++i) {
      // A zero divisor takes 1/d as 0: the vertex moves onto the best one.
      v->x[i] = divisor != 0 ? v->x[i] / divisor + (1 - 1 / divisor) * best->x[i]
                             : best->x[i];
    }
  }
}

// ---------------------------------------------------------------------------
// One run

namespace {

// Storage of a run: n + 1 vertices, the pivot and three trial points share
// one buffer; vertex and trial slots swap their points, never coordinates.
struct Run {
  // The points, slots and trial pointers below refer to this object's own vectors. Resizing a
  // vector would leave them dangling, and a copied Run would still refer to the storage of the
  // first.
  int n;
  std::vector<double> coords;
  std::vector<NelderPoint> points;
  std::vector<NelderPoint*> vertexSlots;
  NelderSimplex simplex;
  NelderPoint* pivot;
  NelderPoint* R;
  NelderPoint* E;
  NelderPoint* K;
  std::vector<double> range;

  // For n = 2 there are 7 points in 14 doubles: points 0 to 2 are the vertices, 3 the pivot, and
  // 4, 5 and 6 are R, E and K. The size casts come before the multiplications so that these are
  // not done in int.
  Run(int n_, const double* xmin, const double* xmax)
      : n(n_), coords(static_cast<std::size_t>(n_) * (n_ + 5)), points(n_ + 5),
        vertexSlots(n_ + 1), range(n_) {
    for (int k = 0; k < n + 5; ++k) {
      points[k].n = n;
      points[k].x = coords.data() + static_cast<std::size_t>(k) * n;
      points[k].f = 0;
    }
    for (int j = 0; j <= n; ++j) vertexSlots[j] = &points[j];
    pivot = &points[n + 1];
    R = &points[n + 2];
    E = &points[n + 3];
    K = &points[n + 4];
    simplex.count = n + 1;
    simplex.vertices = vertexSlots.data();
    simplex.best = 0;
    simplex.worst = n;
    for (int i = 0; i < n; ++i) range[i] = xmax[i] - xmin[i];
  }
};

struct Evaluator {
  NelderCost cost;
  int* n;
  double* xmin;
  double* xmax;
  double* data;
  int* extra;
  long long count = 0;  // counted in the type of the run's limit

  // Evaluates p; false when the cost function reported an error.
  bool operator()(NelderPoint* p) {
    int viol = 0;
    int ierr = 0;
    p->f = cost(n, p->x, xmin, xmax, data, extra, &viol, &ierr);
    ++count;
    // Only a negative ierr is an error; zero and positive values let the run go on. The failing
    // call has been counted too.
    return ierr >= 0;
  }
};

}  // namespace

extern "C" void Nelder_optimisation(NelderOptions* opt, NelderCost cost, int* n, double* x,
                                    double* xmin, double* xmax, double* data, int* extra,
                                    int* status) {
  // Returns before any storage or trace file is set up and leaves x alone. The status is the same
  // -1 that reports the evaluation limit.
  if (*n < 1) {
    std::fprintf(stderr, "Nelder_optimisation --> wrong number of parameters %d (expecting at least 1) !\n", *n);
    *status = -1;
    return;
  }
  const int dim = *n;
  Run run(dim, xmin, xmax);
  NelderSimplex* s = &run.simplex;
  NelderPoint** v = s->vertices;
  FILE* trace = opt->trace == 1 ? Nelder_open_output(opt->traceToFile, opt->traceFile) : nullptr;
  auto step = [trace](const char* line) {
    if (trace != nullptr) std::fprintf(trace, "%s", line);
  };
  Evaluator eval{cost, n, xmin, xmax, data, extra};
  // Widened before multiplying: 3,000,000 parameters at 1000 evaluations each make 3e9, beyond a
  // 32-bit int.
  const long long limit = static_cast<long long>(dim) * opt->maxEvalPerParam;
  long long iterations = 0;
  bool ok = true;

  Nelder_initial(opt->initialKind, opt->initialStep, x, xmin, xmax, s);
  // The first cost error ends the evaluations and also keeps the main loop from starting.
  for (int j = 0; ok && j <= dim; ++j) ok = eval(v[j]);
  if (ok && trace != nullptr) Nelder_trace_initial(trace, s);

  bool met = false;
  while (ok) {
    ++iterations;
    // Everything below relies on this order: v[0] is the best vertex, v[dim - 1] the second worst
    // and v[dim] the worst.
    Nelder_tri_simplexe(s);
    if (trace != nullptr) Nelder_trace(trace, s);
    Nelder_pivot(opt->pivotKind, s, run.pivot);

    Nelder_reflexion(opt->reflexion, run.pivot, v[dim], run.R, xmin, xmax);
    if (!(ok = eval(run.R))) break;
    if (run.R->f < v[0]->f) {
      Nelder_expansion(opt->expansion, run.pivot, run.R, run.E, xmin, xmax);
      if (!(ok = eval(run.E))) break;
      // Expansion is compared with the reflected point, not with the old best, so the better of
      // the two trial points enters the simplex.
      if (run.E->f < run.R->f) {
        // Swapping hands the discarded vertex's storage to the trial slot, where the next trial
        // overwrites it. No point is lost or shared between slots.
        std::swap(v[dim], run.E);
        step("---> expansion \n");
      } else {
        std::swap(v[dim], run.R);
        step("---> reflexion \n");
      }
    } else if (run.R->f < v[dim - 1]->f) {
      // Reached when the reflected point is no better than the best vertex but better than the
      // second worst. With one parameter those two are the same vertex, so this branch is never
      // taken.
      std::swap(v[dim], run.R);
      step("---> reflexion \n");
    } else {
      // A reflected point that beats only the worst vertex replaces it first, so the contraction
      // below starts from the better of the two and must improve on that one's cost.
      if (run.R->f < v[dim]->f) {
        std::swap(v[dim], run.R);
        step("---> reflexion \n");
      }
      Nelder_contraction(opt->contraction, run.pivot, v[dim], run.K, xmin, xmax);
      if (!(ok = eval(run.K))) break;
      if (run.K->f < v[dim]->f) {
        std::swap(v[dim], run.K);
        step("---> contraction \n");
      } else {
        Nelder_reduction(opt->reduction, s);
        // Slot 0 is skipped: the reduction did not move the best vertex, so its cost still holds.
        for (int j = 1; ok && j <= dim; ++j) ok = eval(v[j]);
        if (!ok) break;
        step("---> reduction \n");
      }
    }

    if (Nelder_critere_arret(opt->stopKind, opt->costTol, opt->pointTol, run.range.data(), s)) {
      met = true;
      break;
    }
    // Tested once per iteration, so a run can pass the limit: with two parameters and a limit of
    // 2000, an iteration begun at 1999 may add a reflexion, a contraction and two reduced vertices
    // and end at 2003. At least one iteration is made whatever the limit.
    if (eval.count >= limit) break;
  }

  if (ok) {
    // The last step may have left a new best point in slot dim, so the simplex is sorted again
    // before v[0] is taken as the result.
    Nelder_tri_simplexe(s);
    if (trace != nullptr) {
      Nelder_trace(trace, s);
      Nelder_trace_final(trace, met ? 0 : -1, iterations, eval.count);
    }
    for (int i = 0; i < dim; ++i) x[i] = v[0]->x[i];
    // The status is an int: a count beyond its range is given as INT_MAX.
    *status = met ? static_cast<int>(std::min<long long>(eval.count, INT_MAX)) : -1;
  } else {
    *status = -99;
  }
  // The error exits leave the loop by break and come through here too, so an opened trace file is
  // closed whatever the outcome.
  Nelder_close_output(trace);
}

// The options are read afresh on each call, so a change to "nelder.dat" takes effect from the next
// run.
extern "C" void opt_nelder(NelderCost cost, int* n, double* x, double* xmin, double* xmax,
                           double* data, int* extra, int* status) {
  NelderOptions opt;
  Nelder_init_options(&opt);
  Nelder_optimisation(&opt, cost, n, x, xmin, xmax, data, extra, status);
}

// Same entry under the name with a trailing underscore, which many Fortran compilers give to
// external routines; the data arguments are all pointers, as such callers pass them.
extern "C" void opt_nelder_(NelderCost cost, int* n, double* x, double* xmin, double* xmax,
                            double* data, int* extra, int* status) {
  opt_nelder(cost, n, x, xmin, xmax, data, extra, status);
}
