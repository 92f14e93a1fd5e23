// Decompositions of packed metrics: the LAPACK-based solvers, the closed-form solver, frames,
// forms and the printed reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/services/metric_algebra/closed_form_eigen.h"
#include "core/kernel/services/metric_algebra/metric_print.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "host_jump.h"
#include "random_metrics.h"

namespace {

using dravik::test::compose;
using dravik::test::relative_gap;

// Orthonormal columns to 1e-13.
void expect_orthonormal(const double* v) {
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      const double d =
          v[3 * a] * v[3 * b] + v[3 * a + 1] * v[3 * b + 1] + v[3 * a + 2] * v[3 * b + 2];
      EXPECT_NEAR(d, a == b ? 1.0 : 0.0, 1e-13) << a << " " << b;
    }
}

// Metrics with repeated eigenvalues in every pattern, on random frames, then 500 random
// metrics of condition up to 1e6.
std::vector<std::array<double, 6>> test_metrics(unsigned seed) {
  std::mt19937_64 rng(seed);
  const double patterns[][3] = {{2, 2, 7}, {2, 7, 7}, {5, 5, 5}, {1e-3, 1e-3, 1e3}, {1, 1e4, 1e4}};
  std::vector<std::array<double, 6>> out;
  std::array<double, 6> m;
  for (const auto& l : patterns)
    for (int k = 0; k < 20; ++k) {
      double r[9];
      dravik::test::random_rotation(rng, r);
      compose(l, r, m.data());
      out.push_back(m);
    }
  for (int k = 0; k < 500; ++k) {
    dravik::test::random_spd(rng, 1e6, m.data());
    out.push_back(m);
  }
  return out;
}

TEST(Eigen3, ReconstructsRandomAndRepeatedMetrics) {
  for (const auto& m : test_metrics(11)) {
    double val[3], vec[9], back[6];
    eigen3(m.data(), val, vec);
    EXPECT_LE(val[0], val[1]);
    EXPECT_LE(val[1], val[2]);
    expect_orthonormal(vec);
    compose(val, vec, back);
    EXPECT_LE(relative_gap(m.data(), back), 1e-12);
    getmet3(val, vec, back);
    EXPECT_LE(relative_gap(m.data(), back), 1e-12);
  }
}

TEST(Eigen3, DiagonalAndIsotropic) {
  const double d[6] = {1, 0, 0, 4, 0, 9}, iso[6] = {3, 0, 0, 3, 0, 3};
  double val[3], vec[9], back[6];
  eigen3(d, val, vec);
  EXPECT_DOUBLE_EQ(val[0], 1.0);
  EXPECT_DOUBLE_EQ(val[1], 4.0);
  EXPECT_DOUBLE_EQ(val[2], 9.0);
  for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(std::fabs(vec[4 * k]), 1.0) << k;  // axes
  eigen3(iso, val, vec);
  for (double l : val) EXPECT_NEAR(l, 3.0, 1e-15);
  expect_orthonormal(vec);
  getmet3(val, vec, back);
  EXPECT_LE(relative_gap(iso, back), 1e-15);
}

// eigen3 keeps its last answers: a repeated metric, also one given in the storage of the
// results, gets the solver's answer to the bit.
TEST(Eigen3, RepeatedMetricsGetTheSolversAnswer) {
  const auto metrics = test_metrics(5);
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& m : metrics) {
      double val[3], vec[9], sval[3], svec[9];
      int ierro = 0;
      eigen3e(m.data(), sval, svec, &ierro);
      ASSERT_EQ(ierro, 0);
      eigen3(m.data(), val, vec);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(val[k], sval[k]) << pass;
      for (int k = 0; k < 9; ++k) EXPECT_EQ(vec[k], svec[k]) << pass;
      double shared[9];
      std::copy(m.begin(), m.end(), shared);
      eigen3(shared, val, shared);
      for (int k = 0; k < 9; ++k) EXPECT_EQ(shared[k], svec[k]) << pass;
      // The results' bits, given as a metric, are a metric of their own.
      double again[3], vagain[9];
      eigen3(shared, again, vagain);
      eigen3e(shared, sval, svec, &ierro);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(again[k], sval[k]) << pass;
    }
}

TEST(Eigen3e, FailureIsReportedAndReturned) {
  const double bad[6] = {NAN, 0, 0, 1, 0, 1};
  double val[3], vec[9];
  int ierro = 0;
  const std::string out = dravik::test::capture_stdout([&] { eigen3e(bad, val, vec, &ierro); });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(out.rfind("  ## ERROR: EIGEN3E: CANNOT COMPUTE EIGENVALUES ", 0), 0u) << out;
  EXPECT_NE(out.find(" METRIC "), std::string::npos);

  const double good[6] = {2, 0, 0, 2, 0, 2};
  eigen3e(good, val, vec, &ierro);
  EXPECT_EQ(ierro, 0);
}

TEST(GeneralisedEigen, AgainstTheIdentityGivesTheMetricItself) {
  // 2D: M = [[3 1] [1 2]] against I; eigenvectors scaled to a largest component of 1.
  const double m2[3] = {3, 1, 2}, i2[3] = {1, 0, 1};
  double val[2], vec[4];
  eigen2gen(m2, i2, val, vec);
  for (int k = 0; k < 2; ++k) {
    const double* v = vec + 2 * k;
    EXPECT_NEAR(std::fmax(std::fabs(v[0]), std::fabs(v[1])), 1.0, 1e-14);
    EXPECT_NEAR(3 * v[0] + 1 * v[1], val[k] * v[0], 1e-12);
    EXPECT_NEAR(1 * v[0] + 2 * v[1], val[k] * v[1], 1e-12);
  }
  EXPECT_NEAR(val[0] + val[1], 5.0, 1e-13);

  // 3D: M1 v = l M2 v for two random metrics.
  std::mt19937_64 rng(3);
  double a[6], b[6], val3[3], vec3[9];
  dravik::test::random_spd(rng, 1e3, a);
  dravik::test::random_spd(rng, 1e3, b);
  eigen3gen(a, b, val3, vec3);
  for (int k = 0; k < 3; ++k) {
    const double* v = vec3 + 3 * k;
    const double av[3] = {a[0] * v[0] + a[1] * v[1] + a[2] * v[2],
                          a[1] * v[0] + a[3] * v[1] + a[4] * v[2],
                          a[2] * v[0] + a[4] * v[1] + a[5] * v[2]};
    const double bv[3] = {b[0] * v[0] + b[1] * v[1] + b[2] * v[2],
                          b[1] * v[0] + b[3] * v[1] + b[4] * v[2],
                          b[2] * v[0] + b[4] * v[1] + b[5] * v[2]};
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(av[i], val3[k] * bv[i], 1e-9 * dravik::test::max_abs(a)) << k << i;
  }
}

TEST(GeneralisedEigen, FailureEndsTheRunWithTheMetricCode) {
  // The run ends, never the process: the host gets code 11 after the lines.
  const double bad3[6] = {NAN, 0, 0, 1, 0, 1}, id3[6] = {1, 0, 0, 1, 0, 1};
  const double bad2[3] = {NAN, 0, 1}, id2[3] = {1, 0, 1};
  double val[3], vec[9];
  int code3 = 0, code2 = 0;
  const std::string out = dravik::test::capture_stdout([&] {
    code3 = dravik::test::host_jump([&] { eigen3gen(bad3, id3, val, vec); });
    code2 = dravik::test::host_jump([&] { eigen2gen(bad2, id2, val, vec); });
  });
  EXPECT_EQ(code3, DRAVIK_EXIT_METRIC);
  EXPECT_EQ(code2, DRAVIK_EXIT_METRIC);
  EXPECT_EQ(out.rfind("  ## ERROR: EIGEN3GEN: CANNOT COMPUTE GENERALIZED EIGENVALUES \n"
                      "     HESSIAN/METRIC 1 \n",
                      0),
            0u)
      << out;
  EXPECT_NE(out.find("  ## ERROR: EIGEN2GEN: CANNOT COMPUTE GENERALIZED EIGENVALUES \n"),
            std::string::npos);
  EXPECT_NE(out.find("     HESSIAN/METRIC 2 \n"), std::string::npos);
}

TEST(Frenet3, FramesAroundADirection) {
  double f[9];
  const double z[3] = {0, 0, 5};
  frenet3(z, f);
  const double expect_z[9] = {0, 0, 1, 0, -1, 0, 1, 0, 0};
  for (int k = 0; k < 9; ++k) EXPECT_DOUBLE_EQ(f[k] + 0.0, expect_z[k]) << k;

  const double null[3] = {0, 0, 0};
  frenet3(null, f);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(f[k], k % 4 == 0 ? 1.0 : 0.0) << k;

  const double g[3] = {1, -2, 0.5};
  frenet3(g, f);
  expect_orthonormal(f);
  const double n = std::sqrt(1 + 4 + 0.25);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(f[i], g[i] / n, 1e-15);
  // Right-handed: w1 x w2 = w3.
  EXPECT_NEAR(f[1] * f[5] - f[2] * f[4], f[6], 1e-15);
}

TEST(Spectral, FormsReconstructionsAndTargets) {
  const double h[3] = {0.5, 2.0, 4.0};
  const double l[3] = {1 / (h[0] * h[0]), 1 / (h[1] * h[1]), 1 / (h[2] * h[2])};
  const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double m[6];
  getmet3(l, id, m);
  EXPECT_EQ(m[0], 4.0);
  EXPECT_EQ(m[3], 0.25);
  EXPECT_EQ(m[5], 1.0 / 16);
  const double e1[3] = {1, 0, 0};
  EXPECT_EQ(tumu3(e1, m), 4.0);

  const double met[6] = {4, 1, 0.5, 3, -0.25, 2}, u[3] = {1, -2, 3}, v[3] = {0.5, 1, -1};
  double full[9], mv[3];
  double val[3], vec[9];
  eigen3(met, val, vec);
  getmet(full, val, vec);
  const int at[9] = {0, 1, 2, 1, 3, 4, 2, 4, 5};
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(full[k], met[at[k]], 1e-13) << k;
  mu3(v, met, mv);
  EXPECT_NEAR(tumv3(u, met, v), u[0] * mv[0] + u[1] * mv[1] + u[2] * mv[2], 1e-13);
  EXPECT_NEAR(tumu3(u, met), dravik::test::quad(met, u), 1e-12);

  const double m2[3] = {3, 1, 2};
  double val2[2], vec2[4], back2[3];
  eigen2(m2, val2, vec2);
  EXPECT_LT(val2[0], val2[1]);
  getmet2(val2, vec2, back2);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(back2[k], m2[k], 1e-14);
  EXPECT_NEAR(tumu2(vec2, m2), val2[0], 1e-14);

  const double size = 0.3, lbd = 1 / (size * size);
  double iso[6];
  sethmax3(iso, &lbd);
  EXPECT_EQ(methtar2(iso), 0.666666666666667 / lbd);
  EXPECT_NEAR(methtar2(iso), 0.666666666666667 * size * size, 1e-15);
  EXPECT_EQ(methtar2best(m), 0.666666666666667 * 16);
}

TEST(ClosedFormEigen, SpecialCases) {
  double val[3], vec[9];
  const double zero[6] = {0, 0, 0, 0, 0, 0};
  EXPECT_EQ(dravik_eigen3(zero, val, vec), 1);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(vec[k], k % 4 == 0 ? 1.0 : 0.0);
  EXPECT_EQ(val[0] + val[1] + val[2], 0.0);

  // Eigenvalues in the solver's order: diag(1, 2, 3) gives (1, 2, 3) (Newton from the mean 2
  // finds 2, the deflated quadratic gives 1 and 3); a double root comes first; s I gives the
  // identity frame.
  struct Case {
    double m[6], val[3];
    int cas;
  };
  const Case cases[] = {{{1, 0, 0, 2, 0, 3}, {1, 2, 3}, 1},
                        {{2, 0, 0, 5, 0, 2}, {2, 2, 5}, 2},
                        {{7, 0, 0, 7, 0, 7}, {7, 7, 7}, 3}};
  for (const Case& c : cases) {
    double sol[3], scaled[6], back[6];
    for (int s = 0; s < 6; ++s) scaled[s] = c.m[s] / dravik::test::max_abs(c.m);
    EXPECT_EQ(getEigVal(scaled, sol), c.cas) << c.val[2];
    EXPECT_EQ(dravik_eigen3(c.m, val, vec), 1);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(val[k], c.val[k], 1e-12) << c.val[2];
    compose(val, vec, back);
    EXPECT_LE(relative_gap(c.m, back), 1e-14);
  }
  for (int k = 0; k < 9; ++k) EXPECT_EQ(vec[k], k % 4 == 0 ? 1.0 : 0.0);
}

TEST(ClosedFormEigen, AgreesWithTheIterativeSolver) {
  for (const auto& m : test_metrics(5)) {
    double val[3], vec[9], ref[3], rvec[9], back[6];
    ASSERT_EQ(dravik_eigen3(m.data(), val, vec), 1);
    // Cross products of the rows of A - l I lose digits when two small eigenvalues lie close
    // under a much larger one: the vectors are good to about eps lmax / gap, not to eps.
    compose(val, vec, back);
    EXPECT_LE(relative_gap(m.data(), back), 1e-10);
    eigen3(m.data(), ref, rvec);
    std::sort(val, val + 3);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(val[k], ref[k], 1e-12 * ref[2]) << k;
  }
}

TEST(ClosedFormEigen, UnknownRootPatternEndsTheRun) {
  const double m[6] = {1, 0, 0, 1, 0, 1}, l[3] = {1, 1, 1};
  double vec[9];
  int code = 0;
  const std::string err = dravik::test::capture_stderr(
      [&] { code = dravik::test::host_jump([&] { getEigVec(0, m, l, vec); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_METRIC);
  EXPECT_EQ(err, "  ## ERROR: WRONG TYPE OF EIGENVALUES.\n");
}

TEST(ClosedFormEigen, JacobiTestPrintsBothAndReturnsTheIterativeResult) {
  const double a[9] = {3, 0, 0, 0, 1, 0, 0, 0, 2};
  double r[9], d[9];
  const std::string out = dravik::test::capture_stdout([&] { tst_Eig3DJacobi(a, r, d); });
  EXPECT_EQ(out, "  Eigvalues 1 2 3 Jacobi 3 1 2 k = 0 \n");
  const double diag[9] = {1, 0, 0, 0, 2, 0, 0, 0, 3};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(d[k], diag[k]);
  EXPECT_EQ(std::fabs(r[1]), 1.0);  // eigenvalue 1 is along y: row 1 is (0, +-1, 0)

  const double full[9] = {4, 1, 0.5, 1, 3, -0.25, 0.5, -0.25, 2};
  const std::string out2 = dravik::test::capture_stdout([&] { tst_Eig3DJacobi(full, r, d); });
  double e[3], j[3];
  int k = -1;
  ASSERT_EQ(std::sscanf(out2.c_str(), "  Eigvalues %lg %lg %lg Jacobi %lg %lg %lg k = %d", &e[0],
                        &e[1], &e[2], &j[0], &j[1], &j[2], &k),
            7)
      << out2;
  EXPECT_GT(k, 0);
  std::sort(j, j + 3);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(j[i], e[i], 1e-4);
}

TEST(MetricPrint, FixedLayouts) {
  const double id[6] = {1, 0, 0, 1, 0, 1};
  std::string out = dravik::test::capture_stdout([&] { printmetric("MET ", id, 4); });
  EXPECT_EQ(out,
            "MET  = [    0.1000000000E+01    0.0000000000E+00    0.0000000000E+00\n"
            "    0.0000000000E+00    0.1000000000E+01    0.0000000000E+00\n"
            "    0.0000000000E+00    0.0000000000E+00    0.1000000000E+01]\n");
  const double mat[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};  // by columns
  out = dravik::test::capture_stdout([&] { printmatrix("N", mat, 1); });
  EXPECT_EQ(out.substr(0, out.find('\n')),
            "N = [    0.1000000000E+01    0.4000000000E+01    0.7000000000E+01");
  const int f[3] = {4, 5, 6};
  out = dravik::test::capture_stdout([&] { printfac("FACE", f, 4); });
  EXPECT_EQ(out, "  FACE = [           4           5           6 ]\n");
  const double c[3] = {1.5, 0, -2};
  out = dravik::test::capture_stdout([&] { printcoord("Pt1xx", c, 3); });
  EXPECT_EQ(out.rfind("  Pt1 = [", 0), 0u) << out;
  EXPECT_EQ(out.substr(out.size() - 2), "]\n");

  const double d[6] = {4, 0, 0, 1, 0, 0.25};
  out = dravik::test::capture_stdout([&] { printmetricinfo(d); });
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3);
  EXPECT_EQ(out.rfind(" vp ", 0), 0u);
  EXPECT_NE(out.find(" size "), std::string::npos);
}

TEST(MetricPrint, FixedTestCases) {
  double coord[12], umet[36];
  int is[4];
  getunitelem(coord, umet, is);
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b) {
      double l2 = 0;
      for (int i = 0; i < 3; ++i) l2 += std::pow(coord[3 * a + i] - coord[3 * b + i], 2);
      EXPECT_NEAR(l2, 1.0, 1e-15) << a << b;
    }
  for (int k = 0; k < 4; ++k) EXPECT_EQ(is[k], k + 1);
  for (int k = 0; k < 36; ++k) EXPECT_EQ(umet[k], (k % 9) % 4 == 0 ? 1.0 : 0.0);

  double m[9];
  getanisomet(m);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(m[i + 3 * j], m[j + 3 * i]);

  const double x = 1, y = 2, z = -1;
  double f = 0, g[3];
  const std::string out = dravik::test::capture_stdout([&] { f = anafun(&x, &y, &z); });
  EXPECT_EQ(f, 12.0);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
  ganafun(g, &x, &y, &z);
  EXPECT_EQ(g[0], 2.0);
  EXPECT_EQ(g[1], 8.0);
  EXPECT_EQ(g[2], -6.0);

  const std::string te = dravik::test::capture_stdout([] { test_eigen(); });
  EXPECT_EQ(te.rfind(" eigval ", 0), 0u);
}

}  // namespace
