// Both minimisers reach the known minima of a conditioned quadratic and of Rosenbrock's
// function.
#include <gtest/gtest.h>

#include <thread>

#include "test_problems.h"

namespace {

using namespace dravik::test;

struct Method {
  const char* name;
  int method, irest;  // method 0: L-BFGS with 5 pairs
};

const Method kMethods[] = {{"lbfgs", 0, 0},       {"FR", 1, 0},          {"FR restarts", 1, 1},
                           {"PR", 2, 0},          {"PR restarts", 2, 1}, {"PR+", 3, 0},
                           {"PR+ restarts", 3, 1}};

Outcome drive(const Method& m, const Objective& fg, const std::vector<double>& x0, double rtol,
              int budget) {
  return m.method == 0 ? drive_lbfgs(fg, x0, 5, rtol, budget)
                       : drive_cgfam(fg, x0, m.method, m.irest, rtol, budget);
}

TEST(Minimisers, ConditionedQuadraticToRelativeGradient) {
  const int n = 50;
  const Objective q = rotated_quadratic(n, 100.0, 7);
  std::vector<double> x0(n);
  for (int i = 0; i < n; ++i) x0[i] = std::sin(1.0 + i) + 0.5;
  for (const Method& m : kMethods) {
    SCOPED_TRACE(m.name);
    const Outcome o = drive(m, q, x0, 1e-6, 20000);
    EXPECT_LE(o.gnorm, 1e-6 * o.g0);
    // |x - x*| <= |g| / lambda_min, and the minimum is the origin.
    EXPECT_LE(norm(o.x), 1e-6 * o.g0 + 1e-12);
  }
}

TEST(Minimisers, RosenbrockToTheMinimum) {
  std::vector<double> start2 = {-1.2, 1.0};
  std::vector<double> start100(100);
  for (int i = 0; i < 100; ++i) start100[i] = i % 2 == 0 ? -1.2 : 1.0;
  for (const Method& m : kMethods) {
    if (m.method == 1) continue;  // Fletcher-Reeves stalls on the valley
    for (const auto* x0 : {&start2, &start100}) {
      SCOPED_TRACE(std::string(m.name) + " n=" + std::to_string(x0->size()));
      const Outcome o = drive(m, rosenbrock, *x0, 1e-12, 200000);
      for (double xi : o.x) EXPECT_NEAR(xi, 1.0, 1e-5);
    }
  }
}

TEST(Minimisers, ThreadsRunTheirOwnMinimisations) {
  // Each thread runs its own minimisations at the same time as the others; shared working
  // values would mix their iterates up.
  const int kThreads = 4;
  std::vector<int> ok(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &ok] {
      const int n = 20 + 5 * t;
      const Objective q = rotated_quadratic(n, 50.0 + 10 * t, 100 + t);
      std::vector<double> x0(n);
      for (int i = 0; i < n; ++i) x0[i] = std::cos(0.3 * i + t) + 1.0;
      int good = 0;
      for (int rep = 0; rep < 20; ++rep) {
        const Outcome a = drive_lbfgs(q, x0, 5, 1e-8, 20000);
        const Outcome b = drive_cgfam(q, x0, 1 + rep % 3, rep % 2, 1e-8, 20000);
        good += a.gnorm <= 1e-8 * a.g0 && norm(a.x) <= 1e-7 * a.g0;
        good += b.gnorm <= 1e-8 * b.g0 && norm(b.x) <= 1e-7 * b.g0;
      }
      ok[t] = good;
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(ok[t], 40) << "thread " << t;
}

}  // namespace
