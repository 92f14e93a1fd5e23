// Polynomials: layout, Horner evaluation against plain monomial sums, partial derivatives
// against the monomial rule, the size measure, node counts, printing, and the fatal misuses.
#include "ruzarezo/log_simplex/polynomial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "capture.h"
#include "core/foundation/exit.h"

namespace {

// Coefficient c of x^i y^j z^l, whatever the dimension's layout.
double& coef(int dim, poly3d p, int i, int j, int l) {
  if (dim == 1) return p[0][0][i];
  if (dim == 2) return p[0][i][j];
  return p[i][j][l];
}

// Sum of c x^i y^j z^l with std::pow, the independent evaluation.
double brute_value(int dim, int deg, poly3d p, const double* x) {
  double v = 0;
  for (int i = 0; i <= deg; ++i)
    for (int j = 0; j <= (dim >= 2 ? deg - i : 0); ++j)
      for (int l = 0; l <= (dim == 3 ? deg - i - j : 0); ++l)
        v += coef(dim, p, i, j, l) * std::pow(x[0], i) * (dim >= 2 ? std::pow(x[1], j) : 1) *
             (dim == 3 ? std::pow(x[2], l) : 1);
  return v;
}

poly3d random_poly(int dim, int deg, std::mt19937& g) {
  std::uniform_real_distribution<double> u(-2, 2);
  poly3d p = AllocPol(dim, deg);
  for (int i = 0; i <= deg; ++i)
    for (int j = 0; j <= (dim >= 2 ? deg - i : 0); ++j)
      for (int l = 0; l <= (dim == 3 ? deg - i - j : 0); ++l) coef(dim, p, i, j, l) = u(g);
  return p;
}

TEST(Polynomial, HornerMatchesMonomialSums) {
  std::mt19937 g(7);
  std::uniform_real_distribution<double> u(-1.5, 1.5);
  for (int dim = 1; dim <= 3; ++dim)
    for (int deg = 0; deg <= 6; ++deg) {
      poly3d p = random_poly(dim, deg, g);
      for (int t = 0; t < 20; ++t) {
        double x[3] = {u(g), u(g), u(g)};
        EXPECT_NEAR(EvalPolHorner(dim, deg, p, x), brute_value(dim, deg, p, x), 1e-11)
            << dim << " " << deg;
      }
      EXPECT_EQ(FreePol(dim, deg, p), 1);
    }
  // Fresh polynomials are zero; [0][1][1] = 1 in 2D is xy.
  poly3d q = AllocPol(2, 2);
  double x[2] = {3, -5};
  EXPECT_EQ(EvalPolHorner(2, 2, q, x), 0.0);
  q[0][1][1] = 1;
  EXPECT_EQ(EvalPolHorner(2, 2, q, x), -15.0);
  FreePol(2, 2, q);
  EXPECT_EQ(AllocPol(4, 2), nullptr);
  EXPECT_EQ(EvalPolHorner(4, 2, nullptr, x), 0.0);
  EXPECT_EQ(FreePol(3, 2, nullptr), 1);
  EXPECT_EQ(FreePol(4, 2, reinterpret_cast<poly3d>(x)), 1);  // nothing released
}

TEST(Polynomial, DerivativesFollowTheMonomialRule) {
  std::mt19937 g(11);
  for (int dim = 2; dim <= 3; ++dim)
    for (int deg = 1; deg <= 5; ++deg)
      for (int cmp = 0; cmp < dim; ++cmp) {
        poly3d p = random_poly(dim, deg, g);
        poly3d d = AllocPol(dim, deg - 1);
        EXPECT_EQ(DerivPol(dim, cmp, deg, p, d), 1);
        for (int i = 0; i < deg; ++i)
          for (int j = 0; j < deg - i; ++j)
            for (int l = 0; l <= (dim == 3 ? deg - 1 - i - j : 0); ++l) {
              int e[3] = {i, j, l};
              e[cmp] += 1;
              EXPECT_DOUBLE_EQ(coef(dim, d, i, j, l), e[cmp] * coef(dim, p, e[0], e[1], e[2]));
            }
        FreePol(dim, deg, p);
        FreePol(dim, deg - 1, d);
      }
  // z^3 -> 3 z^2 and nothing else.
  poly3d z3 = AllocPol(3, 3), d = AllocPol(3, 2);
  z3[0][0][3] = 1;
  DerivPol3Dz(3, z3, d);
  for (int i = 0; i <= 2; ++i)
    for (int j = 0; j <= 2 - i; ++j)
      for (int l = 0; l <= 2 - i - j; ++l)
        EXPECT_EQ(d[i][j][l], (i == 0 && j == 0 && l == 2) ? 3.0 : 0.0);
  // Degree 0 leaves dpol alone whatever the component.
  d[0][0][0] = 42;
  EXPECT_EQ(DerivPol(3, 7, 0, z3, d), 1);
  EXPECT_EQ(d[0][0][0], 42);
  FreePol(3, 3, z3);
  FreePol(3, 2, d);
}

TEST(Polynomial, SizesCountsAndPrinting) {
  poly3d p = AllocPol(2, 1);
  p[0][0][0] = 1, p[0][0][1] = -2, p[0][1][0] = 3;
  EXPECT_DOUBLE_EQ(gpk_EvalPol(2, 1, p), 2.0);
  FreePol(2, 1, p);
  const int counts[][3] = {{1, 3, 4}, {2, 3, 10}, {3, 3, 20}, {3, -1, 0}, {4, 2, 0}, {3, 10, 286}};
  for (const auto& c : counts) EXPECT_EQ(gpk_NbrNodePk(c[0], c[1]), c[2]) << c[0] << " " << c[1];

  poly3d q = AllocPol(2, 2);
  q[0][0][0] = 1, q[0][1][1] = -0.5, q[0][2][0] = 2;
  EXPECT_EQ(dravik::test::capture_stdout([&] { PrintPol(2, 2, q); }), " +1 -0.5xy +2x^2\n");
  const std::string all = dravik::test::capture_stdout([&] { fPrintPol(stdout, 2, 2, q); });
  EXPECT_EQ(all, " +1.000000 0.000000y 0.000000y^2 0.000000x -0.500000xy +2.000000x^2\n");
  FreePol(2, 2, q);
  poly3d c = AllocPol(3, 3);
  c[1][0][2] = 1e-8, c[0][2][1] = -4, c[0][0][0] = 1e-6;
  EXPECT_EQ(dravik::test::capture_stdout([&] { PrintPol(3, 3, c); }), " +1e-06 -4y^2z\n");
  FreePol(3, 3, c);
  EXPECT_EQ(dravik::test::capture_stdout([&] { PrintPol(5, 2, nullptr); }), "");
}

TEST(Polynomial, MisuseEndsTheRun) {
  poly3d p = AllocPol(2, 2), d = AllocPol(2, 1);
  std::string out = dravik::test::capture_stdout(
      [&] { EXPECT_EQ(dravik::catch_exit([&] { DerivPol(2, 2, 2, p, d); }), DRAVIK_EXIT_ERROR); });
  EXPECT_EQ(out, "  ## ERROR: DerivPol: component exceeds dimension\n");
  out = dravik::test::capture_stdout(
      [&] { EXPECT_EQ(dravik::catch_exit([&] { gpk_EvalPol(1, 2, p); }), DRAVIK_EXIT_USAGE); });
  EXPECT_EQ(out, "  ##ERROR: gpk_EvalPol: invalid dimension\n");
  FreePol(2, 2, p);
  FreePol(2, 1, d);
}

}  // namespace
