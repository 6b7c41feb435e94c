// Multi-start minimisation with its report and statistics, and the numeric
// helpers of the optimiser. The random generator is the only state that
// outlives a call; x is written only when a start reached its relaunch's end.
#include "optim.h"

#include <cmath>
#include <cstdlib>
#include <vector>

// ---------------------------------------------------------------------------
// Random numbers: a 97-entry shuffle table over the system's random(),
// shared by the whole process.

namespace {

// One instance serves the process. y keeps the last raw draw, which both becomes the returned
// value and picks the slot used by the next call.
struct Generator {
  int initialised = 0;
  double maxran = 2147483648.0;  // 2^31: random() lies in 0 .. 2^31 - 1
  double v[98] = {};              // entries 1 .. 97 are used
  double y = 0;
};

Generator gen;

}  // namespace

// Each result comes out of the table rather than straight from random(), which breaks up the order
// of successive draws. Seeding sets *idum to 1, so a caller that keeps passing the same variable
// goes on with the sequence instead of restarting it.
extern "C" double Optim_ran0(int* idum) {
  if (*idum < 0 || gen.initialised == 0) {
    gen.initialised = 1;
    srandom(static_cast<unsigned>(*idum));
    *idum = 1;
    // The first 97 draws after seeding are thrown away; the next 97 fill the table and one more
    // sets y.
    for (int j = 1; j <= 97; ++j) random();
    for (int j = 1; j <= 97; ++j) gen.v[j] = static_cast<double>(random());
    gen.y = static_cast<double>(random());
  }
  // y is at most 2^31 - 1, so the quotient stays below 97 and j within 1 .. 97. For y = 2^30 the
  // product is 48.5, cut to 48, and j is 49.
  int j = 1 + static_cast<int>(97.0 * gen.y / gen.maxran);
  if (j < 1 || j > 97) {
    std::printf("\n!!! erreur dans Optim_ran0 !!!\n");
    j = j < 1 ? 1 : 97;  // stay inside the table
  }
  // The entry must be read before the next line refills it. Dividing by 2^31, one more than the
  // largest draw, keeps the result below 1.
  gen.y = gen.v[j];
  gen.v[j] = static_cast<double>(random());
  return gen.y / gen.maxran;
}

extern "C" double drandom_(int* idum) { return Optim_ran0(idum); }

// ---------------------------------------------------------------------------
// Vector helpers

extern "C" void Optim_tri_index(int n, double* values, int* index) {
  // The identity is already the answer for n = 1; for n <= 0 nothing is written. values is only
  // read, and equal values may come out in either order.
  for (int i = 0; i < n; ++i) index[i] = i;
  if (n <= 1) return;
  // Heap sort of the indices; P(p) is index[p - 1].
  auto P = [index](int p) -> int& { return index[p - 1]; };
  // Positions above n / 2 have no children and are heaps already. While l > 1 the loop builds the
  // heap downwards from there; afterwards each pass takes out the largest. Values {3, 1, 2} end
  // with index {1, 2, 0}.
  int l = n / 2 + 1;
  int ir = n;
  for (;;) {
    int t;
    double q;
    if (l > 1) {
      --l;
      t = P(l);
      q = values[t];
    } else {
      t = P(ir);
      q = values[t];
      // The root, the largest value left, goes to the end of the shrinking heap, and the index
      // displaced from there is sifted down from the top.
      P(ir) = P(1);
      if (--ir == 1) {
        P(1) = t;
        return;
      }
    }
    int i = l;
    int j = 2 * l;
    while (j <= ir) {
      // Take the larger child; the test j < ir keeps the read of j + 1 inside the heap.
      if (j < ir && values[P(j)] < values[P(j + 1)]) ++j;
      if (q < values[P(j)]) {
        P(i) = P(j);
        i = j;
        j = 2 * j;
      } else {
        // Puts j past the heap to end the descent: t belongs at position i.
        j = ir + 1;
      }
    }
    P(i) = t;
  }
}

extern "C" double Optim_longvec_norm(int n, double* a, double* b, double* range) {
  double acc = 0;
  for (int i = 0; i < n; ++i) {
    // A coordinate with no width is skipped, as it would divide by zero. If every range is zero,
    // the distance is 0 and any two points count as equal.
    if (range[i] > 0) {
      const double d = (b[i] - a[i]) / range[i];
      acc += d * d;
    }
  }
  return std::sqrt(acc);
}

// The test is written as a negated "inside", so a NaN coordinate or bound gives 0. With *n = 0 the
// result is 1.
extern "C" int iveridom(int* n, double* x, double* xmin, double* xmax) {
  int inside = 1;
  for (int i = 0; i < *n; ++i)
    if (!(xmin[i] <= x[i] && x[i] <= xmax[i])) inside = 0;
  return inside;
}

extern "C" int iveridom_(int* n, double* x, double* xmin, double* xmax) {
  return iveridom(n, x, xmin, xmax);
}

// ---------------------------------------------------------------------------
// Multi-start

namespace {

// x and f stay those of the first start that arrived here; later starts close to x only raise the
// counter.
struct Optimum {
  std::vector<double> x;
  double f;
  int starts;
};

// Outcome classes of a start.
enum { kGlobal, kLocal, kViolated, kLimit, kImpossible, kClasses };

struct Stats {
  int count[kClasses] = {};
  // Has no slot for kLimit or kImpossible, so neither may be used as an index here.
  long long evals[kViolated + 1] = {};  // classes A, B, C only
  std::vector<Optimum> optima;
};

void writePoint(FILE* out, int n, const double* x, double f) {
  for (int i = 0; i < n; ++i) std::fprintf(out, "X_opt(%1d) = %15.8g \n", i + 1, x[i]);
  std::fprintf(out, "Cout_opt = %15.8g \n\n", f);
}

// Whole-number mean, cut towards zero: 250 over 3 gives 83. An empty class gives 0 instead of a
// division by zero.
int average(long long sum, long long count) {
  return count > 0 ? static_cast<int>(sum / count) : 0;
}

void writeStats(FILE* out, int n, const Stats& st) {
  static const char* const border =
      "+------------------------------------------+-------------------+-------------------+\n";
  int total = 0;
  for (int c = 0; c < kClasses; ++c) total += st.count[c];
  auto pct = [total](int c) { return total > 0 ? 100.0 * c / total : 0.0; };

  std::fprintf(out, "\n");
  std::fprintf(out, "%s", border);
  std::fprintf(out, "|      STATISTIQUES DE L'OPTIMISATION      |    Nombre  (%%)    |  Moy. eval. cout  |\n");
  std::fprintf(out, "%s", border);
  std::fprintf(out, "|  optimum global & contraintes respectees |  %5d  (%5.1f %%) |     %8d      |\n",
               st.count[kGlobal], pct(st.count[kGlobal]), average(st.evals[kGlobal], st.count[kGlobal]));
  std::fprintf(out, "|  optimum local & contraintes respectees  |  %5d  (%5.1f %%) |     %8d      |\n",
               st.count[kLocal], pct(st.count[kLocal]), average(st.evals[kLocal], st.count[kLocal]));
  std::fprintf(out, "|  optimum local & contraintes violees     |  %5d  (%5.1f %%) |     %8d      |\n",
               st.count[kViolated], pct(st.count[kViolated]),
               average(st.evals[kViolated], st.count[kViolated]));
  std::fprintf(out, "|  maximum d'evaluations du cout atteint   |  %5d  (%5.1f %%) |      -------      |\n",
               st.count[kLimit], pct(st.count[kLimit]));
  std::fprintf(out, "|  impossibilite physique                  |  %5d  (%5.1f %%) |      -------      |\n",
               st.count[kImpossible], pct(st.count[kImpossible]));
  std::fprintf(out, "|                                          |                   |                   |\n");
  // Starts that hit the limit or were impossible add nothing to these sums, so they are also taken
  // out of the divisor below.
  const long long optimumEvals = st.evals[kGlobal] + st.evals[kLocal] + st.evals[kViolated];
  std::fprintf(out, "|  nombre total d'optimisations            |  %5d  (%5.1f %%) |     %8d      |\n",
               total, total > 0 ? 100.0 : 0.0,
               average(optimumEvals, total - st.count[kLimit] - st.count[kImpossible]));
  std::fprintf(out, "%s", border);
  std::fprintf(out, "\n");

  const int count = static_cast<int>(st.optima.size());
  std::vector<double> costs(count);
  for (int k = 0; k < count; ++k) costs[k] = st.optima[k].f;
  // Sorting indices leaves the optima in place and lists them from the lowest cost up.
  std::vector<int> order(count);
  Optim_tri_index(count, costs.data(), order.data());

  auto rule = [out, n] {
    std::fprintf(out, "\n+------+  +-------------+  ");
    for (int i = 0; i < n; ++i) std::fprintf(out, "+-------------+  ");
  };
  rule();
  std::fprintf(out, "\n|  nb  |  |    cout     |  ");
  for (int i = 1; i <= n; ++i) std::fprintf(out, "|      x%-4d  |  ", i);
  rule();
  std::fprintf(out, "\n");
  for (int k : order) {
    const Optimum& o = st.optima[k];
    std::fprintf(out, "%7d  %15.8g  ", o.starts, o.f);
    for (int i = 0; i < n; ++i) std::fprintf(out, "%15.8g  ", o.x[i]);
    std::fprintf(out, "\n");
  }
  std::fprintf(out, "\n");
}

// One multi-start call: its options, streams and work data.
class MultiStart {
 public:
  // The caller's arrays are kept by pointer and must outlive the object. range_ and point_ are
  // sized from dim_, which works because dim_ is declared before them.
  MultiStart(NelderCost cost, int* n, double* xmin, double* xmax, double* data, int* extra)
      : cost_(cost), n_(n), dim_(*n), xmin_(xmin), xmax_(xmax), data_(data), extra_(extra),
        range_(dim_), point_(dim_) {
    // Has to come first, since the lines below read opt_. A stream that is not asked for stays
    // null, and that null is what later code tests.
    Nelder_init_options(&opt_);
    for (int i = 0; i < dim_; ++i) range_[i] = xmax[i] - xmin[i];
    if (opt_.report == 1) report_ = Nelder_open_output(opt_.reportToFile, opt_.reportFile);
    if (opt_.stats == 1) stats_ = Nelder_open_output(opt_.statsToFile, opt_.statsFile);
  }

  ~MultiStart() {
    Nelder_close_output(report_);
    Nelder_close_output(stats_);
  }

  // A copy would hold the same streams and close them a second time.
  MultiStart(const MultiStart&) = delete;
  MultiStart& operator=(const MultiStart&) = delete;

  void run(int nopt, double* x, int* status) {
    // Zero is not negative, so this seeds the generator only if nothing in the process has done so
    // yet. A later multi-start call continues the sequence and draws other points.
    int seed = 0;
    for (int k = 1; k <= nopt; ++k) {
      for (int i = 0; i < dim_; ++i)
        point_[i] = k == 1 ? x[i] : xmin_[i] + Optim_ran0(&seed) * range_[i];
      // A cost error ends the whole run: x keeps its input values even if an earlier start had
      // succeeded, and no statistics are written.
      if (!start(k)) {
        *status = -99;
        return;
      }
    }
    // No best exists when every start hit the evaluation limit or nopt is below 1. The statistics
    // are still written in that case.
    if (haveBest_) {
      for (int i = 0; i < dim_; ++i) x[i] = best_[i];
      if (report_ != nullptr) {
        std::fprintf(report_, "\n---> Commande optimale: \n\n");
        writePoint(report_, dim_, best_.data(), bestCost_);
      }
    } else {
      *status = -1;
    }
    if (stats_ != nullptr) writeStats(stats_, dim_, st_);
  }

 private:
  // One start from point_; false on a cost error.
  bool start(int k) {
    double f;
    int viol;
    if (!evaluate(&f, &viol)) return false;
    if (report_ != nullptr) {
      std::fprintf(report_, "\n---> Optimisation no. %1d: \n\n", k);
      for (int i = 0; i < dim_; ++i)
        std::fprintf(report_, "X_ini(%1d) = %15.8g \n", i + 1, point_[i]);
      std::fprintf(report_, "Cout_ini = %15.8g \n\n", f);
    }

    int e1;
    // Works on point_ in place, so the second call below relaunches from where this one stopped.
    // e1 is -99 on a cost error, -1 at the evaluation limit, and is otherwise added up as the
    // evaluation count.
    Nelder_optimisation(&opt_, cost_, n_, point_.data(), xmin_, xmax_, data_, extra_, &e1);
    if (e1 == -99) return false;
    // Returns true, so the run goes on with the next start; this point is never considered for the
    // best.
    if (e1 == -1) return limitReached();
    if (!evaluate(&f, &viol)) return false;
    if (report_ != nullptr) writePoint(report_, dim_, point_.data(), f);

    int e2;
    Nelder_optimisation(&opt_, cost_, n_, point_.data(), xmin_, xmax_, data_, extra_, &e2);
    if (e2 == -99) return false;
    if (e2 == -1) return limitReached();
    // Evaluated again because both the comparison with the best and the classification need the
    // cost and violation flag of the final point.
    if (!evaluate(&f, &viol)) return false;
    if (report_ != nullptr) {
      std::fprintf(report_, "Relance de l'optimisation: \n\n");
      writePoint(report_, dim_, point_.data(), f);
    }

    // The first finished start is taken whatever its cost, so the initial 0 in bestCost_ is never
    // compared.
    if (!haveBest_) {
      best_ = point_;
      bestCost_ = f;
      haveBest_ = true;
    } else if (f < bestCost_) {
      // Must be tested before best_ is overwritten. With 4 global and 3 local starts, a cheaper
      // optimum elsewhere makes it 7 local and 0 global; a cheaper point close to the old best
      // leaves the counts alone.
      if (stats_ != nullptr && !sameOptimum(point_.data(), best_.data())) {
        // The starts that reached the old best were local optima after all.
        st_.count[kLocal] += st_.count[kGlobal];
        st_.evals[kLocal] += st_.evals[kGlobal];
        st_.count[kGlobal] = 0;
        st_.evals[kGlobal] = 0;
      }
      best_ = point_;
      bestCost_ = f;
    }
    // Comes after the update of best_, so that a start which has just become the best is compared
    // with itself.
    if (stats_ != nullptr) classify(f, viol, static_cast<long long>(e1) + e2);
    return true;
  }

  bool limitReached() {
    FILE* out = report_ != nullptr ? report_ : stdout;
    std::fprintf(out, "*** maximum d'evaluations de la fonction cout atteint ***\n\n");
    if (stats_ != nullptr) ++st_.count[kLimit];
    return true;
  }

  // The order of the tests matters: an impossible cost outranks a violation, and a violated point
  // is never global, even when it is the best. Impossible starts are counted but enter neither the
  // evaluation sums nor the list of optima.
  void classify(double f, int viol, long long evals) {
    int c;
    if (f > 1e20)
      c = kImpossible;
    else if (viol < 0)
      c = kViolated;
    else if (sameOptimum(point_.data(), best_.data()))
      c = kGlobal;
    else
      c = kLocal;
    ++st_.count[c];
    if (c == kImpossible) return;
    st_.evals[c] += evals;
    for (Optimum& o : st_.optima) {
      if (sameOptimum(point_.data(), o.x.data())) {
        ++o.starts;
        return;
      }
    }
    st_.optima.push_back(Optimum{point_, f, 1});
  }

  // The distance is relative to the box, so coordinates of different scale weigh alike. With a
  // pointTol of 1e-6, points up to 1e-4 apart count as one optimum.
  bool sameOptimum(double* a, double* b) {
    return Optim_longvec_norm(dim_, a, b, range_.data()) <= 100 * opt_.pointTol;
  }

  // Cost at point_, with the flags cleared first; false on a cost error.
  bool evaluate(double* f, int* viol) {
    int ierr = 0;
    *viol = 0;
    *f = cost_(n_, point_.data(), xmin_, xmax_, data_, extra_, viol, &ierr);
    // Only a negative ierr is an error; a positive one is accepted.
    return ierr >= 0;
  }

  NelderCost cost_;
  int* n_;
  int dim_;
  double* xmin_;
  double* xmax_;
  double* data_;
  int* extra_;
  NelderOptions opt_;
  FILE* report_ = nullptr;
  FILE* stats_ = nullptr;
  std::vector<double> range_;
  // The current start's working point: set by run, moved by both optimisations, then read by
  // classify.
  std::vector<double> point_;
  std::vector<double> best_;
  double bestCost_ = 0;
  bool haveBest_ = false;
  Stats st_;
};

}  // namespace

extern "C" void mopt_nelder(int* nopt, NelderCost cost, int* n, double* x, double* xmin,
                            double* xmax, double* data, int* extra, int* status) {
  // Checked before the object is built, because its vectors are sized from *n and a negative size
  // would throw.
  if (*n < 1) {
    std::printf("\n!!! ATTENTION: nombre de parametres invalide: %d !!!\n", *n);
    *status = -1;
    return;
  }
  MultiStart ms(cost, n, xmin, xmax, data, extra);
  ms.run(*nopt, x, status);
}

extern "C" void mopt_nelder_(int* nopt, NelderCost cost, int* n, double* x, double* xmin,
                             double* xmax, double* data, int* extra, int* status) {
  mopt_nelder(nopt, cost, n, x, xmin, xmax, data, extra, status);
}
