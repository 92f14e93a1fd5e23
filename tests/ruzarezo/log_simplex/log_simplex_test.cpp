// The log-simplex metric: for a quadratic error the optimal metric is the quadratic form itself
// (its unit ball is the level set), which is the oracle here; the isotropic fall-backs; the
// misuses that end the run.
#include "ruzarezo/log_simplex/log_simplex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "capture.h"
#include "core/foundation/exit.h"

namespace {

// Eigenvalues of a packed symmetric 2x2 or 3x3 matrix, ascending (closed form / Jacobi-free
// characteristic roots are not needed: 2x2 by formula, 3x3 by trigonometric roots).
std::vector<double> eigenvalues(int dim, const double* m) {
  if (dim == 2) {
    const double t = 0.5 * (m[0] + m[2]),
                 d = std::sqrt(0.25 * (m[0] - m[2]) * (m[0] - m[2]) + m[1] * m[1]);
    return {t - d, t + d};
  }
  const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5];
  const double q = (a + d + f) / 3;
  const double p1 = b * b + c * c + e * e;
  const double p2 = (a - q) * (a - q) + (d - q) * (d - q) + (f - q) * (f - q) + 2 * p1;
  const double p = std::sqrt(p2 / 6);
  if (p == 0) return {a, a, a};
  const double B[6] = {(a - q) / p, b / p, c / p, (d - q) / p, e / p, (f - q) / p};
  const double detB = B[0] * (B[3] * B[5] - B[4] * B[4]) - B[1] * (B[1] * B[5] - B[4] * B[2]) +
                      B[2] * (B[1] * B[4] - B[3] * B[2]);
  const double phi = std::acos(std::max(-1.0, std::min(1.0, detB / 2))) / 3;
  const double l3 = q + 2 * p * std::cos(phi), l1 = q + 2 * p * std::cos(phi + 2 * M_PI / 3);
  return {l1, 3 * q - l1 - l3, l3};
}

double run(int dim, int deg, poly3d p, double* met, int maxIter = 50, double maxLen = 1e30) {
  poly3d pols[1] = {p};
  return gpk_simplex(dim, deg, 1, pols, met, maxIter, maxLen, nullptr, 0);
}

TEST(LogSimplex, QuadraticErrorGivesItsOwnForm) {
  // (a, b, c) of a x^2 + b xy + c y^2 and the metric it is: (a, b/2, c).
  const double cases[][3] = {{1, 0, 1}, {4, 0, 1}, {1, 0, 9}, {2, 1.2, 1}, {3, -2, 5}};
  for (const auto& c : cases) {
    poly3d p = AllocPol(2, 2);
    p[0][2][0] = c[0], p[0][1][1] = c[1], p[0][0][2] = c[2];
    double met[3];
    EXPECT_EQ(run(2, 2, p, met), 1);
    const double want[3] = {c[0], c[1] / 2, c[2]};
    const double scale = std::max(c[0], c[2]);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(met[k], want[k], 0.01 * scale) << c[0] << c[1] << c[2];
    FreePol(2, 2, p);
  }
  // 3D: x^2 + 4y^2 + 9z^2, and a rotated form.
  poly3d q = AllocPol(3, 2);
  q[2][0][0] = 1, q[0][2][0] = 4, q[0][0][2] = 9;
  double met[6];
  run(3, 2, q, met);
  const std::vector<double> l = eigenvalues(3, met);
  EXPECT_NEAR(l[0], 1, 0.01);
  EXPECT_NEAR(l[1], 4, 0.04);
  EXPECT_NEAR(l[2], 9, 0.09);
  FreePol(3, 2, q);
  // 2 x^2 + 3 y^2 + 4 z^2 + 2 xy + yz: metric (2, 1, 0, 3, 0.5, 4).
  poly3d r = AllocPol(3, 2);
  r[2][0][0] = 2, r[0][2][0] = 3, r[0][0][2] = 4, r[1][1][0] = 2, r[0][1][1] = 1;
  run(3, 2, r, met);
  const double want[6] = {2, 1, 0, 3, 0.5, 4};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(met[k], want[k], 0.04) << k;
  FreePol(3, 2, r);
}

// x^2 + y^2 sits on a degenerate optimum of the programs: every pass count stays finite.
TEST(LogSimplex, NoNaNAtAnyPassCount) {
  poly3d p = AllocPol(2, 2);
  p[0][2][0] = 1, p[0][0][2] = 1;
  for (int it = 0; it <= 50; ++it) {
    double met[3];
    run(2, 2, p, met, it);
    for (double m : met) ASSERT_TRUE(std::isfinite(m)) << it;
    if (it >= 1) {
      EXPECT_NEAR(met[0], 1, 0.01) << it;
      EXPECT_NEAR(met[1], 0, 0.01) << it;
      EXPECT_NEAR(met[2], 1, 0.01) << it;
    }
  }
  FreePol(2, 2, p);
}

// A factored cubic error: the unit ball of the result stays inside {f <= 1} along many
// directions besides the sampled ones (up to the sampling), and touches it.
TEST(LogSimplex, FactoredErrorBallFitsTheLevelSet) {
  poly3d cubic = AllocPol(2, 3);
  cubic[0][3][0] = 1, cubic[0][1][2] = -3, cubic[0][0][3] = 0.5;  // x^3 - 3xy^2 + y^3/2
  poly3d red[2] = {AllocPol(2, 2), AllocPol(2, 2)};
  int3d pw[2];
  int n = 0;
  gpk_PolFactor(2, 3, cubic, &n, red, pw);
  double met[3];
  gpk_simplex(2, 3, n, red, met, 50, 1e30, pw, 2);
  double worst = 0;
  for (int k = 0; k < 720; ++k) {
    const double t = k * M_PI / 720, u[2] = {std::cos(t), std::sin(t)};
    const double len =
        1 / std::sqrt(met[0] * u[0] * u[0] + 2 * met[1] * u[0] * u[1] + met[2] * u[1] * u[1]);
    double crd[3] = {len * u[0], len * u[1], 0};
    worst = std::max(worst, gpk_evalf(2, 2, crd, 3, n, pw, red));
  }
  EXPECT_LE(worst, 1.2);
  EXPECT_GE(worst, 0.9);
  FreePol(2, 3, cubic);
  FreePol(2, 2, red[0]), FreePol(2, 2, red[1]);
}

TEST(LogSimplex, IsotropicFallbacks) {
  const double maxLen = 50, l = 1 / (maxLen * maxLen);
  poly3d tiny = AllocPol(2, 3);
  tiny[0][3][0] = 1e-13;
  double met[6];
  run(2, 3, tiny, met, 50, maxLen);
  EXPECT_EQ(met[0], l);
  EXPECT_EQ(met[1], 0);
  EXPECT_EQ(met[2], l);
  FreePol(2, 3, tiny);
  poly3d none[1] = {nullptr};
  gpk_simplex(2, 3, 0, none, met, 50, maxLen, nullptr, 2);
  EXPECT_EQ(met[0], l);
  EXPECT_EQ(met[1], 0);
  EXPECT_EQ(met[2], l);
  gpk_simplex(3, 3, 0, none, met, 50, maxLen, nullptr, 2);
  const double want3[6] = {l, 0, 0, l, 0, l};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(met[k], want3[k]);
  // maxIter 0: the isotropic start, 1/w^2 with w the smallest radius over the samples.
  poly3d p = AllocPol(2, 2);
  p[0][2][0] = 4, p[0][0][2] = 1;
  run(2, 2, p, met, 0);
  EXPECT_NEAR(met[0], 4, 1e-12);
  EXPECT_EQ(met[1], 0);
  EXPECT_NEAR(met[2], 4, 1e-12);
  // Level set beyond MaxLen everywhere: the start metric, no pass.
  p[0][2][0] = 4e-8, p[0][0][2] = 1e-8;
  run(2, 2, p, met, 50, 100);
  EXPECT_NEAR(met[0], 4e-8, 1e-20);
  EXPECT_NEAR(met[2], 4e-8, 1e-20);
  FreePol(2, 2, p);
}

TEST(LogSimplex, MisuseEndsTheRun) {
  poly3d p = AllocPol(2, 2);
  p[0][2][0] = 1;
  poly3d two[2] = {p, p};
  double met[6];
  struct Case {
    int dim, nbr, mode;
    const char* out;
  } cases[] = {
      {2, 2, 0, "  ## ERROR: THERE MUST BE ONLY ONE POLYNOMIAL FOR THIS MODE\n"},
      {2, 1, 1, "  ##ERROR : gpk_simplex : invalid Option number\n"},
      {3, 1, 3, "  ## ERROR: gpk_simplex: The mode 3 is only valid in dimension 2\n"},
  };
  for (const Case& c : cases) {
    const std::string out = dravik::test::capture_stdout([&] {
      EXPECT_EQ(dravik::catch_exit(
                    [&] { gpk_simplex(c.dim, 2, c.nbr, two, met, 5, 1e30, nullptr, c.mode); }),
                DRAVIK_EXIT_USAGE);
    });
    EXPECT_EQ(out, c.out);
  }
  double crd[3] = {1, 1, 0};
  const std::string out = dravik::test::capture_stdout([&] {
    EXPECT_EQ(dravik::catch_exit([&] { gpk_evalf(2, 4, crd, 2, 1, nullptr, two); }),
              DRAVIK_EXIT_USAGE);
    EXPECT_EQ(dravik::catch_exit([&] { gpk_Eigen(4, met, met, met); }), DRAVIK_EXIT_USAGE);
  });
  EXPECT_EQ(
      out,
      "  ## ERROR: gpk_evalf: invalid polynomial mode\n  ##ERROR : gpk_Eigen : invalid dimension");
  FreePol(2, 2, p);
}

// A final metric that is not positive definite (here from an infinite coefficient) ends the run
// with the invalid-metric code, after a dump of the input.
TEST(LogSimplex, UnusableFinalMetricEndsTheRun) {
  poly3d p = AllocPol(2, 2);
  p[0][2][0] = INFINITY, p[0][0][2] = 1;
  double met[3];
  const std::string out = dravik::test::capture_stdout(
      [&] { EXPECT_EQ(dravik::catch_exit([&] { run(2, 2, p, met); }), DRAVIK_EXIT_METRIC); });
  EXPECT_EQ(out.rfind("  NEGATIVE EIGENVALUES ", 0), 0u) << out;
  EXPECT_NE(out.find("\n  Metric "), std::string::npos);
  EXPECT_NE(out.find("\n  Polynomial\n"), std::string::npos);
  FreePol(2, 2, p);
}

TEST(LogSimplex, MetricAlgebra) {
  std::mt19937 g(9);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int t = 0; t < 10; ++t) {
    // A = L L^T + I, positive definite.
    double L[3][3], A[3][3] = {};
    for (auto& r : L)
      for (double& e : r) e = u(g);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        for (int k = 0; k < 3; ++k) A[i][j] += L[i][k] * L[j][k];
        A[i][j] += i == j;
      }
    double m[6] = {A[0][0], A[0][1], A[0][2], A[1][1], A[1][2], A[2][2]}, inv[6], prod[6];
    gpk_InvMet(3, m, inv);
    gpk_MetProd(3, m, inv, prod);  // m inv m = m
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(prod[k], m[k], 1e-10);
    double val[3], vec[9], back[6];
    gpk_Eigen(3, m, val, vec);
    gpk_GetMetric(3, val, vec, back);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(back[k], m[k], 1e-12);
    double m2[3] = {A[0][0], A[0][1], A[1][1]}, inv2[3], prod2[3];
    gpk_InvMet(2, m2, inv2);
    gpk_MetProd(2, inv2, m2, prod2);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(prod2[k], inv2[k], 1e-10);
  }
}

}  // namespace
