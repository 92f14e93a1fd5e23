// Hilbert renumbering of the thread library: permutations, the curve's continuity, the range
// sort against the plain sort, and repeated calls on one context.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "capture.h"
#include "kovala/kovala.h"

namespace {

// The index table: rows of two unsigned 64-bit integers.
struct Rows {
  std::vector<uint64_t> v;
  explicit Rows(int n) : v(2 * static_cast<std::size_t>(n), 0) {}
  uint64_t* operator[](std::size_t i) { return &v[2 * i]; }
  uint64_t (*data())[2] { return reinterpret_cast<uint64_t(*)[2]>(v.data()); }
};

struct RenumberingPool {
  int64_t h;
  explicit RenumberingPool(int n) : h(InitParallel(n)) {}
  ~RenumberingPool() { StopParallel(h); }
};

// Points 1..n (row 0 unused) uniformly in the unit cube.
std::vector<double> random_points(int n, unsigned seed, int dim = 3) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<double> crd(dim * (n + 1), 0.0);
  for (int i = dim; i < dim * (n + 1); i++) crd[i] = u(rng);
  return crd;
}

// Renumbers quietly (the range sort's pipelines report their stacks) and checks both columns.
Rows renumber(int64_t h, int n, const double* box, const std::vector<double>& crd,
              bool two_d = false) {
  Rows idx(n + 1);
  int ok = 0;
  dravik::test::capture_stdout([&] {
    ok = two_d ? HilbertRenumbering2D(h, n, box, crd.data(), idx.data())
               : HilbertRenumbering(h, n, box, crd.data(), idx.data());
  });
  EXPECT_EQ(ok, 1);
  std::vector<int> seen(n + 1, 0);
  for (int k = 1; k <= n; k++) {
    uint64_t old = idx[k][1];
    EXPECT_TRUE(old >= 1 && old <= static_cast<uint64_t>(n));
    if (old < 1 || old > static_cast<uint64_t>(n)) break;
    seen[old]++;
    EXPECT_EQ(idx[old][0], static_cast<uint64_t>(k));
  }
  for (int i = 1; i <= n; i++) EXPECT_EQ(seen[i], 1);
  return idx;
}

const double UnitBox[6] = {0, 0, 0, 1, 1, 1};

TEST(KovalaRenumbering, PermutationOnBothSidesOfTheRangeSort) {
  for (int nmbcpu : {1, 4}) {
    RenumberingPool pool(nmbcpu);
    for (int n : {1, 2, 9999, 10000, 60000}) {
      SCOPED_TRACE(std::to_string(nmbcpu) + " threads, " + std::to_string(n) + " points");
      auto crd = random_points(n, n);
      renumber(pool.h, n, UnitBox, crd);
    }
  }
}

TEST(KovalaRenumbering, MinimumCornerComesFirst) {
  RenumberingPool pool(2);
  auto crd = random_points(500, 1);
  crd[3 * 317] = crd[3 * 317 + 1] = crd[3 * 317 + 2] = 0.0;
  Rows idx = renumber(pool.h, 500, UnitBox, crd);
  EXPECT_EQ(idx[317][0], 1u);
  EXPECT_EQ(idx[1][1], 317u);
}

// Consecutive cells of a grid along the curve are face neighbours.
TEST(KovalaRenumbering, CurveIsContinuous) {
  RenumberingPool pool(2);
  const int m = 8;
  std::vector<double> crd(3);
  for (int i = 0; i < m; i++)
    for (int j = 0; j < m; j++)
      for (int k = 0; k < m; k++) crd.insert(crd.end(), {i + 0.5, j + 0.5, k + 0.5});
  const double box[6] = {0, 0, 0, m, m, m};
  Rows idx = renumber(pool.h, m * m * m, box, crd);
  for (int k = 1; k < m * m * m; k++) {
    const double* p = &crd[3 * idx[k][1]];
    const double* q = &crd[3 * idx[k + 1][1]];
    double d = std::fabs(p[0] - q[0]) + std::fabs(p[1] - q[1]) + std::fabs(p[2] - q[2]);
    ASSERT_EQ(d, 1.0) << "step " << k;
  }

  const int m2 = 16;
  std::vector<double> crd2(2);
  for (int i = 0; i < m2; i++)
    for (int j = 0; j < m2; j++) crd2.insert(crd2.end(), {i + 0.5, j + 0.5});
  const double box2[4] = {0, 0, m2, m2};
  Rows idx2 = renumber(pool.h, m2 * m2, box2, crd2, true);
  for (int k = 1; k < m2 * m2; k++) {
    const double* p = &crd2[2 * idx2[k][1]];
    const double* q = &crd2[2 * idx2[k + 1][1]];
    ASSERT_EQ(std::fabs(p[0] - q[0]) + std::fabs(p[1] - q[1]), 1.0) << "step " << k;
  }
}

// The range sort (from 10000 points on) gives the order the plain sort gives: on a subset
// of 9999 points, sorted in one piece, the relative order is the same.
TEST(KovalaRenumbering, RangeSortAgreesWithThePlainSort) {
  RenumberingPool pool(4);
  const int n = 30000, sub = 9999;
  auto crd = random_points(n, 5);
  Rows all = renumber(pool.h, n, UnitBox, crd);
  std::vector<double> part(3);
  for (int i = 1; i <= sub; i++) part.insert(part.end(), &crd[3 * 3 * i], &crd[3 * 3 * i] + 3);
  Rows some = renumber(pool.h, sub, UnitBox, part);
  // Subset point j is point 3j of the whole set.
  uint64_t last = 0;
  for (int k = 1; k <= sub; k++) {
    uint64_t pos = all[3 * some[k][1]][0];
    ASSERT_GT(pos, last) << "new number " << k;
    last = pos;
  }
}

TEST(KovalaRenumbering, PointsOnTheBoxBoundaryAndFlatBoxes) {
  RenumberingPool pool(2);
  const int n = 300;
  auto crd = random_points(n, 9);
  for (int i = 1; i <= 20; i++) crd[3 * i] = 1.0;        // on the maximum
  for (int i = 21; i <= 40; i++) crd[3 * i + 1] = -0.5;  // below the minimum
  for (int i = 1; i <= n; i++) crd[3 * i + 2] = 0.25;    // flat in z
  const double flat[6] = {0, 0, 0.25, 1, 1, 0.25};
  renumber(pool.h, n, flat, crd);
}

TEST(KovalaRenumbering, ManyCallsOnOneContext) {
  RenumberingPool pool(2);
  auto crd = random_points(50, 3);
  for (int call = 0; call < 150; call++) renumber(pool.h, 50, UnitBox, crd);
  int cpu = 0, typ = -1;
  GetKovalaInformation(pool.h, &cpu, &typ);
  EXPECT_EQ(typ, 0);
  Rows idx(51);
  EXPECT_EQ(HilbertRenumbering(0, 50, UnitBox, crd.data(), idx.data()), 0);
  EXPECT_EQ(HilbertRenumbering2D(0, 50, UnitBox, crd.data(), idx.data()), 0);
}

// 1024 threads and 10000 points would cut more ranges than the range table holds.
TEST(KovalaRenumbering, ManyThreadsFewPoints) {
#ifndef __SANITIZE_THREAD__
  RenumberingPool pool(5000);
  int cpu = 0, typ = -1;
  GetKovalaInformation(pool.h, &cpu, &typ);
  EXPECT_EQ(cpu, 1024);
  auto crd = random_points(10000, 4);
  renumber(pool.h, 10000, UnitBox, crd);
#endif
}

TEST(KovalaRenumbering, KernelForms) {
  RenumberingPool pool(3);
  const int n = 2000;
  auto crd = random_points(n, 8);
  Rows want = renumber(pool.h, n, UnitBox, crd);
  int64_t h = pool.h;
  int nn = n;
  double box[6] = {0, 0, 0, 1, 1, 1};
  std::vector<uint64_t> old2new(n, 0);
  EXPECT_EQ(hilbertrenumbering(&h, &nn, box, &crd[3], old2new.data()), 1.0);
  for (int i = 1; i <= n; i++) ASSERT_EQ(old2new[i - 1], want[i][0]);
  int64_t none = 0;
  EXPECT_EQ(hilbertrenumbering(&none, &nn, box, &crd[3], old2new.data()), 0.0);

  auto crd2 = random_points(n, 8, 2);
  double box2[4] = {0, 0, 1, 1};
  Rows want2 = renumber(pool.h, n, box2, crd2, true);
  std::vector<uint64_t> idx2(2 * n, 0);
  hilbertrenumbering2d(&h, &nn, box2, &crd2[2], idx2.data());
  for (int i = 1; i <= n; i++) {
    ASSERT_EQ(idx2[2 * (i - 1)], want2[i][0]);
    ASSERT_EQ(idx2[2 * (i - 1) + 1], want2[i][1]);
  }
}

}  // namespace
