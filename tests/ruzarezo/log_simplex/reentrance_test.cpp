// The CAD face workers call the factorisation, the log-simplex metric, the plane intersection
// and the reference node sets concurrently: eight threads of ten thousand calls each give,
// bit for bit, what one thread gives.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "ruzarezo/element_kernel/pk_geometry.h"
#include "ruzarezo/log_simplex/intersection_2d.h"
#include "ruzarezo/log_simplex/log_simplex.h"

namespace {

constexpr int kInputs = 64;

// One evaluation as the CAD curvature metric makes it: factor the cubic and quartic terms,
// a log-simplex metric for each, their intersection; plus one node set.
struct Result {
  double met3[3], met4[3], met[3];
  int inter;
  double geo[4 * 286];
  bool operator==(const Result& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};

struct Input {
  poly3d cubic, quartic;
};

void evaluate(const Input& in, int i, Result& r) {
  std::memset(&r, 0, sizeof r);
  poly3d red[3];
  int3d pw[3];
  for (poly3d& q : red) q = AllocPol(2, 2);
  int n = 0;
  gpk_PolFactor(2, 3, in.cubic, &n, red, pw);
  gpk_simplex(2, 3, n, red, r.met3, 50, 1e30, pw, 2);
  gpk_PolFactor(2, 4, in.quartic, &n, red, pw);
  gpk_simplex(2, 4, n, red, r.met4, 50, 1e30, pw, 2);
  r.inter = metIntersection(0, r.met3, r.met4, r.met);
  for (poly3d q : red) FreePol(2, 2, q);
  const int dim = 1 + i % 3, k = 2 + i % 9;
  const int nodes = dim == 1   ? k + 1
                    : dim == 2 ? (k + 1) * (k + 2) / 2
                               : (k + 1) * (k + 2) * (k + 3) / 6;
  gpk_setGeometry(dim, k, nodes, r.geo);
}

TEST(Reentrance, EightThreadsMatchOneBitForBit) {
  std::mt19937 g(1);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<Input> inputs(kInputs);
  for (Input& in : inputs) {
    in.cubic = AllocPol(2, 3), in.quartic = AllocPol(2, 4);
    for (int a = 0; a <= 3; ++a) in.cubic[0][a][3 - a] = u(g);
    for (int a = 0; a <= 4; ++a) in.quartic[0][a][4 - a] = u(g);
  }
  std::vector<Result> want(kInputs * 9);
  for (int i = 0; i < kInputs * 9; ++i) evaluate(inputs[i % kInputs], i, want[i]);
  for (const Result& r : want)
    for (double m : r.met) ASSERT_TRUE(std::isfinite(m));

  constexpr int kThreads = 8, kCalls = 10000;
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> pool;
  for (int t = 0; t < kThreads; ++t)
    pool.emplace_back([&, t] {
      Result r;
      for (int c = 0; c < kCalls; ++c) {
        const int i = (c * 7 + t * 13) % (kInputs * 9);
        evaluate(inputs[i % kInputs], i, r);
        mismatches[t] += !(r == want[i]);
      }
    });
  for (std::thread& th : pool) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << t;
  for (Input& in : inputs) FreePol(2, 3, in.cubic), FreePol(2, 4, in.quartic);
}

}  // namespace
