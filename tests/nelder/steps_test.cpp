// The geometric steps of the simplex on hand-checked cases: first simplexes,
// pivots, reflexion, expansion, contraction, reduction, sort and stop tests.
#include "nelder.h"
#include "optim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A simplex of n + 1 vertices that owns its coordinates.
class Simplex {
 public:
  // Builds three linked levels: slots_ points into points_, whose x pointers lead into coords_.
  // The vectors get their final size here and must not be resized later, or those pointers would
  // dangle.
  explicit Simplex(int n) : coords_(n + 1, std::vector<double>(n)), points_(n + 1), slots_(n + 1) {
    for (int j = 0; j <= n; ++j) {
      points_[j] = NelderPoint{n, coords_[j].data(), 0.0};
      slots_[j] = &points_[j];
    }
    s_ = NelderSimplex{n + 1, slots_.data(), 0, n};
  }
  // The dimension is one less than the number of vertices: three rows make a simplex in two
  // parameters. Each row must hold that many coordinates, and fs needs one cost per row.
  Simplex(const std::vector<std::vector<double>>& xs, const std::vector<double>& fs)
      : Simplex(static_cast<int>(xs.size()) - 1) {
    for (std::size_t j = 0; j < xs.size(); ++j) {
      coords_[j] = xs[j];
      // Assigning a vector may replace its storage, so the pointer is taken again.
      points_[j].x = coords_[j].data();
      points_[j].f = fs[j];
    }
  }
  // A copy would hold pointers into the original's vectors. triangle() can still return a Simplex
  // by value, because C++17 builds the returned temporary directly in the caller's variable.
  Simplex(const Simplex&) = delete;
  Simplex& operator=(const Simplex&) = delete;

  NelderSimplex* get() { return &s_; }
  // Reads through slots_, so j is the place in the current order, after a sort too. point(j)
  // instead gives the vertex as numbered at construction, wherever it now stands.
  std::vector<double> vertex(int j) const {
    const NelderPoint* p = slots_[j];
    return std::vector<double>(p->x, p->x + p->n);
  }
  const NelderPoint* point(int j) const { return &points_[j]; }

 private:
  std::vector<std::vector<double>> coords_;
  std::vector<NelderPoint> points_;
  std::vector<NelderPoint*> slots_;
  NelderSimplex s_;
};

struct Point {
  // Members are initialised in declaration order, so x must stay declared before p, which takes
  // its size and address. p only borrows that storage: x must not be resized while p is in use.
  explicit Point(std::vector<double> v) : x(std::move(v)), p{static_cast<int>(x.size()), x.data(), 0} {}
  std::vector<double> x;
  NelderPoint p;
};

void expectNear(const std::vector<double>& got, const std::vector<double>& want) {
  // A fatal assertion leaves only this helper, which keeps the loop from reading past the shorter
  // vector; the calling test goes on.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << "coordinate " << i;
}

// Regular first simplex with step 0.1: p = 0.1 (sqrt(n+1) + n - 1) / n and
// q = 0.1 (sqrt(n+1) - 1) / n of each range.
TEST(FirstSimplex, RegularKindForOneAndTwoParameters) {
  {
    Simplex s(1);
    double x0[1] = {0.5}, xmin[1] = {-1}, xmax[1] = {3};  // range 4
    Nelder_initial(1, 0.1, x0, xmin, xmax, s.get());
    const double p = 0.1 * std::sqrt(2.0);  // q is unused for n = 1
    expectNear(s.vertex(0), {0.5});
    expectNear(s.vertex(1), {0.5 + 4 * p});
  }
  {
    Simplex s(2);
    double x0[2] = {1, -1}, xmin[2] = {0, -2}, xmax[2] = {2, 2};  // ranges 2, 4
    Nelder_initial(1, 0.1, x0, xmin, xmax, s.get());
    // For n = 2, p = 0.1 (1.7320508 + 1) / 2 and q = 0.1 (1.7320508 - 1) / 2. Vertex j moves by p
    // along its own coordinate and by q along the other, each scaled by that coordinate's range,
    // so vertex 1 is about (1.2732, -0.8536).
    const double p = 0.13660254037844387, q = 0.036602540378443865;
    expectNear(s.vertex(0), {1, -1});
    expectNear(s.vertex(1), {1 + 2 * p, -1 + 4 * q});
    expectNear(s.vertex(2), {1 + 2 * q, -1 + 4 * p});
  }
}

TEST(FirstSimplex, AxesKindAndUnknownKindAsRegular) {
  double x0[2] = {1, -1}, xmin[2] = {0, -2}, xmax[2] = {2, 2};
  Simplex axes(2);
  // Vertex j leaves the start along axis j alone, by the step times the range: 0.25 * 2 = 0.5 for
  // the first and 0.25 * 4 = 1 for the second.
  Nelder_initial(2, 0.25, x0, xmin, xmax, axes.get());
  expectNear(axes.vertex(0), {1, -1});
  expectNear(axes.vertex(1), {1.5, -1});
  expectNear(axes.vertex(2), {1, 0});

  Simplex regular(2), unknown(2);
  Nelder_initial(1, 0.1, x0, xmin, xmax, regular.get());
  Nelder_initial(9, 0.1, x0, xmin, xmax, unknown.get());
  for (int j = 0; j <= 2; ++j) expectNear(unknown.vertex(j), regular.vertex(j));
}

TEST(FirstSimplex, RandomKindsDrawInTheBoxOrAroundTheStart) {
  // The ranges 1 and 4 differ so that a draw scaled by the wrong one can be noticed. The vertices
  // are random, so only their bounds are checked.
  double x0[2] = {1.5, -1}, xmin[2] = {1, -2}, xmax[2] = {2, 2};
  Simplex box(2);
  Nelder_initial(3, 0.1, x0, xmin, xmax, box.get());
  expectNear(box.vertex(0), {1.5, -1});
  int n = 2;
  for (int j = 1; j <= 2; ++j) EXPECT_EQ(iveridom(&n, box.vertex(j).data(), xmin, xmax), 1);

  Simplex around(2);
  Nelder_initial(4, 0.1, x0, xmin, xmax, around.get());
  for (int j = 1; j <= 2; ++j) {
    std::vector<double> v = around.vertex(j);
    EXPECT_LE(std::fabs(v[0] - 1.5), 0.05 * 1);  // half the step of each range
    EXPECT_LE(std::fabs(v[1] + 1), 0.05 * 4);
  }
}

// Vertices (0,0) f=1, (2,0) f=2, worst (0,4) f=5.
Simplex triangle() { return Simplex({{0, 0}, {2, 0}, {0, 4}}, {1, 2, 5}); }

TEST(Pivot, CentroidWeightedAndBest) {
  struct Case {
    int kind;
    std::vector<double> pivot;
  };
  // Kind 2 weighs each better vertex by the worst cost minus its own: (4 * (0,0) + 3 * (2,0)) / 7
  // = (6/7, 0). The worst vertex never enters the pivot.
  const Case cases[] = {
      {1, {1, 0}},          // mean of the two better vertices
      {2, {6.0 / 7, 0}},    // weights 5-1 = 4 and 5-2 = 3
      {3, {0, 0}},          // the best vertex
      {0, {1, 0}},          // unknown kind: centroid
  };
  for (const Case& c : cases) {
    Simplex s = triangle();
    // The start value matches no expected pivot, so an output left unwritten fails.
    Point pivot({-9, -9});
    Nelder_pivot(c.kind, s.get(), &pivot.p);
    expectNear(pivot.x, c.pivot);
  }
}

TEST(Pivot, WeightedWithAllWeightsZeroIsTheCentroid) {
  // With equal costs the weights sum to 0, and dividing by that sum would give NaN. The last
  // vertex counts as the worst and stays out, leaving the mean of (0,0) and (2,0).
  Simplex s({{0, 0}, {2, 0}, {0, 4}}, {5, 5, 5});
  Point pivot({-9, -9});
  Nelder_pivot(2, s.get(), &pivot.p);
  expectNear(pivot.x, {1, 0});
}

TEST(TrialPoints, FormulasOnAHandCheckedCase) {
  Point c({1, 0}), worst({0, 4}), r({2, -4});
  // The box is wide enough that no trial point is clamped, so the bare formulas show. r is the
  // reflected point of the first call; expansion goes on from c through it: c + 2 (r - c) = (3,
  // -8).
  double lo[2] = {-10, -10}, hi[2] = {10, 10};
  Point out({0, 0});
  Nelder_reflexion(1.0, &c.p, &worst.p, &out.p, lo, hi);    // 2c - w
  expectNear(out.x, {2, -4});
  Nelder_reflexion(0.5, &c.p, &worst.p, &out.p, lo, hi);    // 1.5c - 0.5w
  expectNear(out.x, {1.5, -2});
  Nelder_expansion(2.0, &c.p, &r.p, &out.p, lo, hi);        // -c + 2r
  expectNear(out.x, {3, -8});
  Nelder_contraction(0.5, &c.p, &worst.p, &out.p, lo, hi);  // (c + w) / 2
  expectNear(out.x, {0.5, 2});
  Nelder_contraction(0.25, &c.p, &worst.p, &out.p, lo, hi); // 0.75c + 0.25w
  expectNear(out.x, {0.75, 1});
}

TEST(TrialPoints, AreClampedIntoTheBox) {
  Point c({1, 0}), worst({0, 4}), r({2, -4});
  // Each coordinate is clamped on its own: the reflected (2, -4) becomes (2, -3) and the expanded
  // (3, -8) becomes (2.5, -3).
  double lo[2] = {-3, -3}, hi[2] = {2.5, 3};
  Point out({0, 0});
  Nelder_reflexion(1.0, &c.p, &worst.p, &out.p, lo, hi);
  expectNear(out.x, {2, -3});
  Nelder_expansion(2.0, &c.p, &r.p, &out.p, lo, hi);
  expectNear(out.x, {2.5, -3});
  Point far({0, 40});
  Nelder_contraction(0.5, &c.p, &far.p, &out.p, lo, hi);  // (0.5, 20)
  expectNear(out.x, {0.5, 3});
}

TEST(Reduction, MovesEveryVertexButTheBestTowardsIt) {
  struct Case {
    double divisor;
    std::vector<double> v1, v2;
  };
  // Vertex 0 must be the best, and the others keep 1/divisor of their distance to it: with 4,
  // (2,0) goes to (0.5,0) and (0,4) to (0,1).
  const Case cases[] = {
      {2.0, {1, 0}, {0, 2}},       // midpoints
      {4.0, {0.5, 0}, {0, 1}},     // a quarter of the way
      {0.0, {0, 0}, {0, 0}},       // 1/d taken as 0: onto the best, no NaN
  };
  for (const Case& c : cases) {
    Simplex s({{0, 0}, {2, 0}, {0, 4}}, {1, 2, 5});
    Nelder_reduction(c.divisor, s.get());
    expectNear(s.vertex(0), {0, 0});
    expectNear(s.vertex(1), c.v1);
    expectNear(s.vertex(2), c.v2);
  }
}

TEST(Sort, AscendingAndStableOnTies) {
  Simplex s({{0}, {1}, {2}, {3}}, {2, 1, 2, 1});
  Nelder_tri_simplexe(s.get());
  // The sort reorders the pointers and leaves the points where they are, so comparing addresses
  // tells vertices of equal cost apart.
  NelderPoint** v = s.get()->vertices;
  // Equal costs keep their order: 1 before 3, 0 before 2.
  EXPECT_EQ(v[0], s.point(1));
  EXPECT_EQ(v[1], s.point(3));
  EXPECT_EQ(v[2], s.point(0));
  EXPECT_EQ(v[3], s.point(2));
}

TEST(StopCriterion, EachKindOnCasesEitherSideOfItsTolerance) {
  struct Case {
    int kind;
    std::vector<std::vector<double>> xs;
    std::vector<double> fs;
    int stop;
  };
  double range[2] = {10, 10};
  // The second kind 1 case deviates by about 8e-8, below 1e-6. The first kind 2 case lies exactly
  // on the tolerance, so the limit is included. In the last kind 3 case the farthest vertex is
  // about 0.0075 from the centre, above 1e-3 until division by the range gives 0.00075; its spread
  // costs play no part. Kind 0 goes on even when all vertices coincide.
  const Case cases[] = {
      // Kind 1: standard deviation sqrt(((-1)^2 + 0 + 1^2) / 3) = 0.816..
      {1, {{0, 0}, {1, 0}, {0, 1}}, {1, 2, 3}, 0},
      {1, {{0, 0}, {1, 0}, {0, 1}}, {1, 1.0000001, 1.0000002}, 1},
      // Kind 2: every cost within tol1 = 0.5 of the mean 2 (tolerance 0.5 below).
      {2, {{0, 0}, {1, 0}, {0, 1}}, {1.5, 2, 2.5}, 1},
      {2, {{0, 0}, {1, 0}, {0, 1}}, {1.4, 2, 2.6}, 0},
      // Kind 3: centre (1/3, 1/3); distances scaled by the range 10.
      {3, {{0, 0}, {1, 0}, {0, 1}}, {1, 2, 3}, 0},
      {3, {{0, 0}, {0.01, 0}, {0, 0.01}}, {1, 2, 3}, 1},
      // Any other kind: never.
      {0, {{0, 0}, {0, 0}, {0, 0}}, {1, 1, 1}, 0},
  };
  for (const Case& c : cases) {
    Simplex s(c.xs, c.fs);
    const double tol1 = c.kind == 2 ? 0.5 : 1e-6;
    EXPECT_EQ(Nelder_critere_arret(c.kind, tol1, 1e-3, range, s.get()), c.stop) << "kind " << c.kind;
  }
}

}  // namespace
