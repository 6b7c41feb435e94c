// Index sort, range-scaled distance, box test and the shuffled generator.
#include "optim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Comparing whole index vectors pins the order of equal values too: {1, 1} must give {1, 0}, so a
// stable sort, which gives {0, 1}, would fail.
struct SortCase {
  std::vector<double> values;
  std::vector<int> index;  // as the heap sort leaves it, ties included
};

TEST(OptimTriIndex, OrdersIndicesAsTheHeapSortLeavesThem) {
  const SortCase cases[] = {
      {{5.0}, {0}},
      {{1.0, 1.0}, {1, 0}},
      {{3.0, 1.0, 2.0}, {1, 2, 0}},
      {{2.0, 2.0, 2.0}, {1, 2, 0}},
      {{-1.0, 4.0}, {0, 1}},
  };
  for (const SortCase& c : cases) {
    std::vector<double> v = c.values;
    // -7 is no valid index, so a slot the sort leaves unwritten shows up in the comparison.
    std::vector<int> index(v.size(), -7);
    Optim_tri_index(static_cast<int>(v.size()), v.data(), index.data());
    EXPECT_EQ(index, c.index);
  }
}

TEST(OptimTriIndex, EmptyInputWritesNothing) {
  int index[1] = {-7};
  double values[1] = {3.0};
  Optim_tri_index(0, values, index);
  EXPECT_EQ(index[0], -7);
}

TEST(OptimTriIndex, LongerInputIsAnOrderedPermutation) {
  std::vector<double> v = {0.5, -3, 7, 7, 2, -3, 11, 0, 1e-9, 4, 4, -8, 6};
  std::vector<int> index(v.size());
  Optim_tri_index(static_cast<int>(v.size()), v.data(), index.data());
  std::vector<int> seen = index;
  std::sort(seen.begin(), seen.end());
  // Sorted, the indices must read 0, 1, 2 and so on; the order check below would by itself accept
  // one index repeated throughout.
  for (int i = 0; i < static_cast<int>(v.size()); ++i) EXPECT_EQ(seen[i], i);
  for (std::size_t i = 1; i < v.size(); ++i) EXPECT_LE(v[index[i - 1]], v[index[i]]);
}

TEST(OptimLongvecNorm, ScalesByRangeAndIgnoresEmptyRanges) {
  struct Case {
    std::vector<double> a, b, range;
    double norm;
  };
  // The norm is the root of the summed squares of (b - a) / range: in the first case (1/2)^2 +
  // (2/4)^2 = 0.5.
  const Case cases[] = {
      {{0, 0}, {1, 2}, {2, 4}, std::sqrt(0.5)},
      {{1, 5}, {1, 9}, {1, 0}, 0.0},     // only a zero-range coordinate differs
      {{0, 0}, {3, 4}, {-1, 1}, 4.0},    // negative range ignored
      {{2, 2}, {2, 2}, {1, 1}, 0.0},
      {{-1}, {1}, {4}, 0.5},
  };
  for (const Case& c : cases) {
    std::vector<double> a = c.a, b = c.b, r = c.range;
    EXPECT_DOUBLE_EQ(Optim_longvec_norm(static_cast<int>(a.size()), a.data(), b.data(), r.data()),
                     c.norm);
  }
}

TEST(Iveridom, BoundsAreInsideAndEveryCoordinateCounts) {
  struct Case {
    std::vector<double> x;
    int inside;
  };
  // The third bounds coincide, so that coordinate is inside only at exactly 2.
  double xmin[3] = {0, -1, 2};
  double xmax[3] = {1, 1, 2};
  const Case cases[] = {
      {{0.5, 0, 2}, 1},
      {{0, -1, 2}, 1},        // on the lower bounds
      {{1, 1, 2}, 1},         // on the upper bounds
      {{1.5, 0, 2}, 0},
      {{0.5, 0, 2.0001}, 0},  // only the last coordinate is out
      {{-0.1, 0, 2}, 0},
  };
  for (const Case& c : cases) {
    std::vector<double> x = c.x;
    int n = 3;
    EXPECT_EQ(iveridom(&n, x.data(), xmin, xmax), c.inside);
    EXPECT_EQ(iveridom_(&n, x.data(), xmin, xmax), c.inside);
  }
}

TEST(OptimRan0, NegativeSeedRestartsTheSameSequence) {
  int seed = -3;
  std::vector<double> first;
  for (int k = 0; k < 200; ++k) first.push_back(Optim_ran0(&seed));
  EXPECT_EQ(seed, 1);

  int again = -3;
  for (int k = 0; k < 200; ++k) EXPECT_EQ(Optim_ran0(&again), first[k]) << "draw " << k;

  // This third restart goes through the other entry point and takes draws 0 and 1. The Optim_ran0
  // call below must then return draw 2, which holds only if both names share one generator state.
  int viaFortranName = -3;
  EXPECT_EQ(drandom_(&viaFortranName), first[0]);
  EXPECT_EQ(drandom_(&viaFortranName), first[1]);

  // A zero seed does not reseed a running generator: the sequence goes on.
  int zero = 0;
  EXPECT_EQ(Optim_ran0(&zero), first[2]);
  EXPECT_EQ(zero, 0);
}

TEST(OptimRan0, DrawsStayInTheUnitIntervalAndSpreadOverIt) {
  int seed = -11;
  double sum = 0;
  int low = 0;
  const int draws = 20000;
  for (int k = 0; k < draws; ++k) {
    double u = Optim_ran0(&seed);
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
    sum += u;
    if (u < 0.1) ++low;
  }
  // For uniform draws the standard error is about 0.002 for both the mean and the low fraction, so
  // the tolerances are roughly ten and five times that. The fixed seed makes the outcome
  // repeatable.
  EXPECT_NEAR(sum / draws, 0.5, 0.02);
  EXPECT_NEAR(static_cast<double>(low) / draws, 0.1, 0.01);
}

}  // namespace
