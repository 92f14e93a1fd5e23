// The metric test of the door against metrics built from known eigenvalues: R diag(l) R^T for
// turned frames R, usable exactly when every eigenvalue is clearly positive.
#include "core/input/input_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Packed R diag(l) R^T, R the rotation by angle t about the axis (1, 2, 3)/sqrt(14).
void turned(const double l[3], double t, double* m) {
  const double n = std::sqrt(14.0), u[3] = {1 / n, 2 / n, 3 / n};
  const double c = std::cos(t), s = std::sin(t);
  double r[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = (i == j ? c : 0.0) + (1 - c) * u[i] * u[j];
  r[0][1] -= s * u[2], r[0][2] += s * u[1], r[1][0] += s * u[2];
  r[1][2] -= s * u[0], r[2][0] -= s * u[1], r[2][1] += s * u[0];
  const int at[6][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 2}};
  for (int k = 0; k < 6; ++k) {
    m[k] = 0;
    for (int q = 0; q < 3; ++q) m[k] += r[at[k][0]][q] * l[q] * r[at[k][1]][q];
  }
}

TEST(UsableMetric, PositiveDefiniteExactlyWhenEveryEigenvalueIsPositive) {
  struct Case {
    const char* what;
    double l[3];
    bool usable;
  };
  const Case cases[] = {
      {"unit", {1, 1, 1}, true},
      {"tiny sizes", {1e12, 1e12, 1e12}, true},
      {"huge sizes", {1e-12, 1e-12, 1e-12}, true},
      {"size ratio 1e4", {1e8, 1, 1}, true},
      {"size ratio 1e5 in two directions", {1e10, 1e5, 1}, true},
      {"zero", {0, 0, 0}, false},
      {"one zero eigenvalue", {4, 1, 0}, false},
      {"one negative eigenvalue", {4, -1, 1}, false},
      {"negative definite", {-1, -2, -3}, false},
      {"zero within rounding of a large one", {5.66e10, 100, 1e-8}, false},
  };
  for (const Case& c : cases)
    for (double t : {0.0, 0.3, 1.2, 2.9}) {
      double m[6];
      turned(c.l, t, m);
      // The frame of angle 0 keeps the matrix diagonal: a diagonal with a tiny positive entry
      // is a metric, exactly.
      const bool want = c.usable || (t == 0.0 && c.l[0] > 0 && c.l[1] > 0 && c.l[2] > 0);
      EXPECT_EQ(dravik::detail::usable_metric(m), want) << c.what << " angle " << t;
    }
}

TEST(UsableMetric, NonFiniteEntriesAreRefused) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int k = 0; k < 6; ++k)
    for (double bad : {inf, -inf, nan}) {
      double m[6] = {1, 0, 0, 1, 0, 1};
      m[k] = bad;
      EXPECT_FALSE(dravik::detail::usable_metric(m)) << k << " " << bad;
    }
}

// A subnormal diagonal entry stands for a size that overflows once inverted; off the diagonal
// such an entry only vanishes in the products.
TEST(UsableMetric, SubnormalDiagonalEntriesAreRefused) {
  const double tiny = std::numeric_limits<double>::denorm_min();
  for (int k = 0; k < 6; ++k)
    for (double sub : {1.1e-312, -1.1e-312, tiny}) {
      double m[6] = {100, 0, 0, 100, 0, 100};
      m[k] = sub;
      const bool diagonal = k == 0 || k == 3 || k == 5;
      EXPECT_EQ(dravik::detail::usable_metric(m), !diagonal) << k << " " << sub;
    }
}

}  // namespace
