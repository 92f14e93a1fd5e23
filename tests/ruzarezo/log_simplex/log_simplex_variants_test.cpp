// The P1 and randomised log-simplex variants against quadratic forms whose metric is known: the
// unit ball of |H| is the level set of x^T |H| x.
#include "ruzarezo/log_simplex/log_simplex_variants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "metric_compare.h"

namespace {

using dravik::test::metric_rel_dist;

// Q diag(l) Q^T for a fixed rotation Q, packed.
void rotated(const double l[3], double* m) {
  const double a = 0.4, b = 0.7;
  const double Q[3][3] = {{std::cos(a), -std::sin(a) * std::cos(b), std::sin(a) * std::sin(b)},
                          {std::sin(a), std::cos(a) * std::cos(b), -std::cos(a) * std::sin(b)},
                          {0, std::sin(b), std::cos(b)}};
  double M[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      M[i][j] = 0;
      for (int k = 0; k < 3; ++k) M[i][j] += Q[i][k] * l[k] * Q[j][k];
    }
  const double p[6] = {M[0][0], M[0][1], M[0][2], M[1][1], M[1][2], M[2][2]};
  std::memcpy(m, p, sizeof p);
}

// The quadratic polynomial x^T M x.
poly3d quadratic(const double* m) {
  poly3d pol = AllocPol3D(2);
  pol[2][0][0] = m[0], pol[0][2][0] = m[3], pol[0][0][2] = m[5];
  pol[1][1][0] = 2 * m[1], pol[1][0][1] = 2 * m[2], pol[0][1][1] = 2 * m[4];
  return pol;
}

TEST(SimplexP1, QuadraticsGiveTheirAbsoluteForm) {
  const double ident[6] = {1, 0, 0, 1, 0, 1};
  double met[6];
  poly3d pol = quadratic(ident);
  EXPECT_EQ(gpk_simplexP1(2, pol, met, 50, 1000, nullptr), 1);
  EXPECT_LT(metric_rel_dist(met, ident), 0.01);
  FreePol3D(2, pol);

  const double lneg[3] = {1, -2, 3}, labs[3] = {1, 2, 3};
  double hneg[6], habs[6], mneg[6], mabs[6];
  rotated(lneg, hneg);
  rotated(labs, habs);
  poly3d pn = quadratic(hneg), pa = quadratic(habs);
  gpk_simplexP1(2, pn, mneg, 50, 1000, nullptr);
  gpk_simplexP1(2, pa, mabs, 50, 1000, nullptr);
  EXPECT_LT(metric_rel_dist(mneg, mabs), 1e-9);
  EXPECT_LT(metric_rel_dist(mabs, habs), 0.05);
  FreePol3D(2, pn);
  FreePol3D(2, pa);
}

TEST(SimplexP1, NoPassGivesTheIsotropicStart) {
  // 4 (x^2 + y^2 + z^2): radius 1/2 everywhere, mmax 4.
  const double four[6] = {4, 0, 0, 4, 0, 4};
  poly3d pol = quadratic(four);
  struct Case {
    int maxIter;
    double MaxLen;
  } cases[] = {{0, 1000}, {-3, 1000}, {50, 0.1}};
  for (const Case& c : cases) {
    double met[6];
    gpk_simplexP1(2, pol, met, c.maxIter, c.MaxLen, nullptr);
    // minRad of the scaled form is 1 (to the table's rounding), then times mmax^(2/2) = 4.
    EXPECT_LT(metric_rel_dist(met, four), 0.003) << c.maxIter;
  }
  FreePol3D(2, pol);
}

TEST(RandomSimplex, RepeatsWithTheSeedAndLeavesThePolynomial) {
  // Coefficients that do not survive a scale by 1/3 and back exactly.
  const double h[6] = {3, 0.19 / 2, 0.41 / 2, 2, 0.23 / 2, 2.5};
  poly3d pol = quadratic(h);
  double before[10];
  int n = 0;
  for (int i = 0; i <= 2; ++i)
    for (int j = 0; j <= 2 - i; ++j)
      for (int k = 0; k <= 2 - i - j; ++k) before[n++] = pol[i][j][k];
  double met1[6], met2[6], all1[12], all2[12];
  std::srand(17);
  EXPECT_EQ(gpk_RandomSimplex(2, pol, met1, 30, 1000, 2, all1, 80), 1);
  std::srand(17);
  gpk_RandomSimplex(2, pol, met2, 30, 1000, 2, all2, 80);
  EXPECT_EQ(std::memcmp(met1, met2, sizeof met1), 0);
  EXPECT_EQ(std::memcmp(all1, all2, sizeof all1), 0);
  n = 0;
  for (int i = 0; i <= 2; ++i)
    for (int j = 0; j <= 2 - i; ++j)
      for (int k = 0; k <= 2 - i - j; ++k) EXPECT_EQ(pol[i][j][k], before[n++]) << i << j << k;
  FreePol3D(2, pol);
}

TEST(RandomSimplex, SphereAndNoPass) {
  const double ident[6] = {1, 0, 0, 1, 0, 1};
  poly3d pol = quadratic(ident);
  struct Case {
    int maxIter;
    double MaxLen, tol;
    double want[6];
  } cases[] = {{30, 1000, 0.02, {1, 0, 0, 1, 0, 1}},
               {0, 1000, 1e-9, {1, 0, 0, 1, 0, 1}},
               // The level set (radius 1) beyond MaxLen 0.5: the start metric, sizes capped.
               {30, 0.5, 0.01, {4, 0, 0, 4, 0, 4}}};
  for (const Case& c : cases) {
    double met[6], all[12];
    std::srand(3);
    gpk_RandomSimplex(2, pol, met, c.maxIter, c.MaxLen, 2, all, 100);
    EXPECT_LT(metric_rel_dist(all, c.want), c.tol) << c.maxIter << " " << c.MaxLen;
    EXPECT_LT(metric_rel_dist(all + 6, c.want), c.tol);
    EXPECT_LT(metric_rel_dist(met, c.want), 0.02);
  }
  FreePol3D(2, pol);
}

}  // namespace
