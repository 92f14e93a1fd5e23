#include "core/kernel/services/metric_algebra/spectral.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/services/metric_algebra/intersection.h"
#include "core/kernel/services/metric_algebra/linear_solver.h"

namespace {

TEST(Gauss, PermutationSolvedExactlyWithRowSwaps) {
  // Rows: x3 = 1, x1 = 2, x2 = 3 (matrix by columns).
  double mat[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
  double vec[3] = {1, 2, 3}, x[3];
  int n = 3, ierro = -1;
  gauss(&n, mat, vec, x, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(x[0], 2.0);
  EXPECT_EQ(x[1], 3.0);
  EXPECT_EQ(x[2], 1.0);
}

TEST(Gauss, HugeEntriesAreScaled) {
  double mat[4] = {2e30, 1e30, 1e30, 3e30};  // [[2 1] [1 3]] * 1e30
  double vec[2] = {3e30, 4e30}, x[2];
  int n = 2, ierro = -1;
  gauss(&n, mat, vec, x, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_NEAR(x[0], 1.0, 1e-14);
  EXPECT_NEAR(x[1], 1.0, 1e-14);
}

TEST(Gauss, SingularMatrixIsReported) {
  double mat[4] = {0, 0, 0, 0}, vec[2] = {1, 1}, x[2] = {7, 7};
  int n = 2, ierro = 0;
  const std::string out = dravik::test::capture_stdout([&] { gauss(&n, mat, vec, x, &ierro); });
  EXPECT_EQ(ierro, 1);
  EXPECT_NE(out.find("  ## ERROR: GAUSS: SINGULAR MATRIX "), std::string::npos);
  EXPECT_NE(out.find(" EPS "), std::string::npos);
  EXPECT_EQ(x[0], 7.0);

  double last[4] = {1, 1, 1, 1}, v2[2] = {1, 1};  // rank one: the last pivot vanishes
  const std::string out2 = dravik::test::capture_stdout([&] { gauss(&n, last, v2, x, &ierro); });
  EXPECT_EQ(ierro, 1);
  EXPECT_NE(out2.find(" EPS  "), std::string::npos);
}

TEST(Spectral, DiagonalAndRoundTrip) {
  double diag[6] = {9, 0, 0, 1, 0, 4}, val[3], vec[9];
  eigen3(diag, val, vec);
  EXPECT_NEAR(val[0], 1.0, 1e-14);
  EXPECT_NEAR(val[1], 4.0, 1e-14);
  EXPECT_NEAR(val[2], 9.0, 1e-14);
  EXPECT_NEAR(std::fabs(vec[1]), 1.0, 1e-14);  // eigenvalue 1 along y
  EXPECT_NEAR(std::fabs(vec[5]), 1.0, 1e-14);  // 4 along z
  EXPECT_NEAR(std::fabs(vec[6]), 1.0, 1e-14);  // 9 along x

  double met[6] = {4.0, 1.0, 0.5, 3.0, -0.25, 2.0}, back[6];
  eigen3(met, val, vec);
  getmet3(val, vec, back);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(back[k], met[k], 1e-13) << k;

  // exp of a diagonal logarithm.
  double l[6] = {0.0, 0.0, 0.0, std::log(4.0), 0.0, std::log(9.0)};
  int six = 6, one = 1;
  getexpmet(&six, &one, l);
  EXPECT_NEAR(l[0], 1.0, 1e-13);
  EXPECT_NEAR(l[3], 4.0, 1e-13);
  EXPECT_NEAR(l[5], 9.0, 1e-13);
  EXPECT_NEAR(l[1], 0.0, 1e-13);
}

TEST(Spectral, FailedDecompositionEndsTheRun) {
  double met[6] = {NAN, 0, 0, 1, 0, 1}, val[3], vec[9];
  int code = 0;
  const std::string out = dravik::test::capture_stdout(
      [&] { code = dravik::catch_exit([&] { eigen3(met, val, vec); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_USAGE);
  EXPECT_EQ(
      out.rfind("  ## ERROR: EIGEN3: CANNOT COMPUTE EIGENVALUES \n     HESSIAN/METRIC  \n", 0),
      0u)
      << out;
}

TEST(Spectral, RotatedDiagonalMetric) {
  const double t = 0.3, c = std::cos(t), s = std::sin(t);
  const double U[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
  const double Ut[9] = {c, s, 0, -s, c, 0, 0, 0, 1};
  const double D[6] = {5.0, 0.0, 0.0, 2.0, 0.0, 7.0};
  double m[6];
  dravik_prodmatsymmat(U, D, Ut, m);
  EXPECT_NEAR(m[0], c * c * 5 + s * s * 2, 1e-14);
  EXPECT_NEAR(m[1], c * s * (5 - 2), 1e-14);
  EXPECT_NEAR(m[3], s * s * 5 + c * c * 2, 1e-14);
  EXPECT_NEAR(m[5], 7.0, 1e-14);
  EXPECT_NEAR(m[2], 0.0, 1e-14);
  EXPECT_NEAR(m[4], 0.0, 1e-14);
}

}  // namespace
