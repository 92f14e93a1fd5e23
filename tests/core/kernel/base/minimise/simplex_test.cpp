// The simplex solver on small programs with hand-known answers, and on random bounded
// programs against the best feasible vertex found by enumeration.
#include <gtest/gtest.h>

#include <random>

#include "capture.h"
#include "core/kernel/base/minimise/minimise.h"

namespace {

// A program: maximise c x subject to rows (coef, rhs) of the kinds <= (m1), >= (m2), = (m3),
// x >= 0.
struct Program {
  int n = 0, m1 = 0, m2 = 0, m3 = 0;
  std::vector<double> c;
  std::vector<std::vector<double>> rows;
  std::vector<double> rhs;
  int m() const { return m1 + m2 + m3; }
};

struct Solution {
  int icase = 99;
  double value = 0;
  std::vector<double> x;
  std::string out;
};

Solution solve(const Program& p) {
  const int m = p.m(), n = p.n, mp = m + 2, np = n + 1;
  std::vector<double> a(mp * np, 0.0);
  auto at = [&](int i, int k) -> double& { return a[(i - 1) + mp * (k - 1)]; };
  for (int k = 1; k <= n; ++k) at(1, k + 1) = p.c[k - 1];
  for (int i = 1; i <= m; ++i) {
    at(i + 1, 1) = p.rhs[i - 1];
    for (int k = 1; k <= n; ++k) at(i + 1, k + 1) = -p.rows[i - 1][k - 1];
  }
  Solution s;
  std::vector<int> izrov(std::max(n, 1)), iposv(std::max(m, 1));
  s.out = dravik::test::capture_stdout([&] {
    simplex(a.data(), &m, &n, &mp, &np, &p.m1, &p.m2, &p.m3, &s.icase, izrov.data(), iposv.data());
  });
  s.value = at(1, 1);
  s.x.assign(n, 0.0);
  if (s.icase == 0)
    for (int i = 1; i <= m; ++i)
      if (iposv[i - 1] <= n) s.x[iposv[i - 1] - 1] = at(i + 1, 1);
  return s;
}

// Largest residual violation of x against the program.
double violation(const Program& p, const std::vector<double>& x) {
  double v = 0;
  for (double xi : x) v = std::max(v, -xi);
  for (int i = 0; i < p.m(); ++i) {
    double lhs = 0;
    for (int k = 0; k < p.n; ++k) lhs += p.rows[i][k] * x[k];
    const double r = lhs - p.rhs[i];
    v = std::max(v, i < p.m1 ? r : i < p.m1 + p.m2 ? -r : std::fabs(r));
  }
  return v;
}

// The best objective over the feasible vertices (none: the program is infeasible).
bool best_vertex(const Program& p, double* best) {
  const int n = p.n, m = p.m();
  // Constraint j < m is row j, j >= m is x_{j-m} = 0.
  const int total = m + n;
  bool found = false;
  std::vector<int> pick(n);
  std::function<void(int, int)> rec = [&](int start, int depth) {
    if (depth == n) {
      std::vector<std::vector<double>> A(n, std::vector<double>(n + 1, 0.0));
      for (int r = 0; r < n; ++r) {
        const int j = pick[r];
        if (j < m) {
          for (int k = 0; k < n; ++k) A[r][k] = p.rows[j][k];
          A[r][n] = p.rhs[j];
        } else {
          A[r][j - m] = 1.0;
        }
      }
      for (int col = 0; col < n; ++col) {
        int piv = col;
        for (int r = col + 1; r < n; ++r)
          if (std::fabs(A[r][col]) > std::fabs(A[piv][col])) piv = r;
        if (std::fabs(A[piv][col]) < 1e-9) return;
        std::swap(A[piv], A[col]);
        for (int r = 0; r < n; ++r) {
          if (r == col) continue;
          const double f = A[r][col] / A[col][col];
          for (int k = col; k <= n; ++k) A[r][k] -= f * A[col][k];
        }
      }
      std::vector<double> x(n);
      for (int k = 0; k < n; ++k) x[k] = A[k][n] / A[k][k];
      if (violation(p, x) > 1e-9) return;
      double v = 0;
      for (int k = 0; k < n; ++k) v += p.c[k] * x[k];
      if (!found || v > *best) *best = v;
      found = true;
      return;
    }
    for (int j = start; j < total; ++j) {
      pick[depth] = j;
      rec(j + 1, depth + 1);
    }
  };
  rec(0, 0);
  return found;
}

TEST(Simplex, HandKnownPrograms) {
  Program both;  // max x1 + x2, x1 <= 1, x2 <= 1
  both.n = 2;
  both.m1 = 2;
  both.c = {1, 1};
  both.rows = {{1, 0}, {0, 1}};
  both.rhs = {1, 1};
  Solution s = solve(both);
  EXPECT_EQ(s.icase, 0);
  EXPECT_DOUBLE_EQ(s.value, 2.0);
  EXPECT_EQ(s.x, (std::vector<double>{1.0, 1.0}));

  Program open;  // max x1, x1 >= 1
  open.n = 1;
  open.m2 = 1;
  open.c = {1};
  open.rows = {{1}};
  open.rhs = {1};
  EXPECT_EQ(solve(open).icase, 1);

  Program clash;  // x1 <= 1 and x1 >= 2
  clash.n = 1;
  clash.m1 = 1;
  clash.m2 = 1;
  clash.c = {1};
  clash.rows = {{1}, {1}};
  clash.rhs = {1, 2};
  EXPECT_EQ(solve(clash).icase, -1);

  Program none;  // no variables, one <= row
  none.m1 = 1;
  none.rows = {{}};
  none.rhs = {3};
  s = solve(none);
  EXPECT_EQ(s.icase, 0);
  EXPECT_EQ(s.out, "");
}

TEST(Simplex, BadInputLeavesTheCaseAlone) {
  Program p;
  p.n = 1;
  p.m1 = 1;
  p.c = {1};
  p.rows = {{1}};
  p.rhs = {-1};
  Solution s = solve(p);
  EXPECT_EQ(s.icase, 99);
  EXPECT_EQ(s.out, "bad input \"tableau\" in simplex\n");

  // Counts that do not add up.
  const int m = 2, n = 1, mp = 4, np = 2, m1 = 1, m2 = 0, m3 = 0;
  std::vector<double> a(mp * np, 1.0);
  int icase = 99, izrov[1], iposv[2];
  const std::string out = dravik::test::capture_stdout(
      [&] { simplex(a.data(), &m, &n, &mp, &np, &m1, &m2, &m3, &icase, izrov, iposv); });
  EXPECT_EQ(icase, 99);
  EXPECT_EQ(out, "bad input constraint counts in simplex\n");
}

TEST(Simplex, RandomBoundedProgramsMatchVertexEnumeration) {
  std::mt19937 rng(2024);
  std::uniform_int_distribution<int> coef(-5, 5), pos(1, 5), rhs(0, 10), kind(0, 2), size(1, 6);
  int counts[3] = {0, 0, 0};  // optimum, infeasible, other
  for (int t = 0; t < 200; ++t) {
    Program p;
    p.n = size(rng);
    const int m = size(rng);
    // The first row bounds the region: positive coefficients, <=.
    std::vector<int> kinds(m);
    kinds[0] = 0;
    for (int i = 1; i < m; ++i) kinds[i] = kind(rng);
    std::sort(kinds.begin(), kinds.end());
    for (int i = 0; i < m; ++i) {
      std::vector<double> row(p.n);
      for (double& e : row) e = i == 0 ? pos(rng) : coef(rng);
      p.rows.push_back(row);
      p.rhs.push_back(i == 0 ? rhs(rng) + 5 : rhs(rng));
      (kinds[i] == 0 ? p.m1 : kinds[i] == 1 ? p.m2 : p.m3)++;
    }
    p.c.resize(p.n);
    for (double& e : p.c) e = coef(rng);
    SCOPED_TRACE("program " + std::to_string(t));
    double best = 0;
    const bool feasible = best_vertex(p, &best);
    const Solution s = solve(p);
    if (!feasible) {
      EXPECT_EQ(s.icase, -1);
      ++counts[1];
      continue;
    }
    ASSERT_EQ(s.icase, 0);
    EXPECT_NEAR(s.value, best, 1e-9);
    EXPECT_LE(violation(p, s.x), 1e-9);
    double v = 0;
    for (int k = 0; k < p.n; ++k) v += p.c[k] * s.x[k];
    EXPECT_NEAR(v, best, 1e-9);
    ++counts[0];
  }
  // Both outcomes occur among the draws.
  EXPECT_GT(counts[0], 20);
  EXPECT_GT(counts[1], 5);
}

TEST(Simplex, ListsAreSizedForLargePrograms) {
  // More columns and more >= rows than fixed lists of 205 and 202 would hold:
  // max sum (i/300) x_i with x_i >= 0.001 for i <= 250 and sum x_i <= 1.
  Program p;
  p.n = 300;
  p.m1 = 1;
  p.m2 = 250;
  p.c.resize(300);
  for (int i = 0; i < 300; ++i) p.c[i] = (i + 1) / 300.0;
  p.rows.push_back(std::vector<double>(300, 1.0));
  p.rhs.push_back(1.0);
  for (int i = 0; i < 250; ++i) {
    std::vector<double> row(300, 0.0);
    row[i] = 1.0;
    p.rows.push_back(row);
    p.rhs.push_back(0.001);
  }
  const Solution s = solve(p);
  ASSERT_EQ(s.icase, 0);
  // The lower bounds are met and the rest goes to the best variable.
  const double want = 0.001 * (250.0 * 251.0 / 2.0) / 300.0 + 0.75;
  EXPECT_NEAR(s.value, want, 1e-12);
  EXPECT_NEAR(s.x[299], 0.75, 1e-12);
  EXPECT_LE(violation(p, s.x), 1e-12);
}

}  // namespace
