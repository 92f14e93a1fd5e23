// Small matrix kernels: products, inverses, exponentials with their derivatives, logarithm and
// pull-back of plane metrics. Oracles are closed forms (rotations of diagonal matrices), full
// matrix products written out in the test, and central differences.
#include "core/kernel/base/highorder/small_matrices.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>

#include "capture.h"

namespace {

using Sym2 = std::array<double, 3>;
using Mat2 = std::array<double, 4>;  // by columns

// R(theta) diag(l1, l2) R(theta)^T, and the same with f applied to the eigenvalues.
Sym2 rotated(double theta, double l1, double l2) {
  const double c = std::cos(theta), s = std::sin(theta);
  return {c * c * l1 + s * s * l2, c * s * (l1 - l2), s * s * l1 + c * c * l2};
}

double gap(const double* a, const double* b, int n) {
  double g = 0;
  for (int i = 0; i < n; ++i) g = std::max(g, std::fabs(a[i] - b[i]));
  return g;
}

Mat2 full(const Sym2& s) { return {s[0], s[1], s[1], s[2]}; }
Mat2 mul(const Mat2& a, const Mat2& b) {
  return {a[0] * b[0] + a[2] * b[1], a[1] * b[0] + a[3] * b[1], a[0] * b[2] + a[2] * b[3],
          a[1] * b[2] + a[3] * b[3]};
}

TEST(SymmetricProducts, UpperTrianglesOfProductsAndAnticommutators) {
  const Sym2 a{1.5, -0.7, 2.25}, b{0.3, 1.1, -4.0};
  const Mat2 ab = mul(full(a), full(b)), ba = mul(full(b), full(a));
  const Sym2 prod{ab[0], ab[2], ab[3]}, anti{ab[0] + ba[0], ab[2] + ba[2], ab[3] + ba[3]};
  const double fac = -0.375, start[3] = {10, 20, 30};
  struct Case {
    const char* name;
    void (*sub)(const double*, const double*, double*);
    void (*add)(const double*, const double*, double*);
    const Sym2& want;
  };
  for (const Case& c : {Case{"AB", aux_matprod2dsym_sub, aux_matprod2dsym_add, prod},
                        Case{"AB+BA", aux_abpba2dsym_sub, aux_abpba2dsym_add, anti}}) {
    SCOPED_TRACE(c.name);
    double o[3] = {start[0], start[1], start[2]};
    c.sub(a.data(), b.data(), o);
    EXPECT_LE(gap(o, c.want.data(), 3), 1e-14);
    c.add(a.data(), b.data(), o);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(o[i], 2 * c.want[i], 1e-13);
  }
  double o[3] = {1, 2, 3};
  aux_matprodscal2dsym_sub(a.data(), b.data(), &fac, o);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(o[i], fac * prod[i], 1e-14);
  aux_abpbascal2dsym_add(a.data(), b.data(), &fac, o);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(o[i], fac * (prod[i] + anti[i]), 1e-13);
  double p[3] = {start[0], start[1], start[2]};
  aux_matprodscal2dsym_add(a.data(), b.data(), &fac, p);
  aux_abpbascal2dsym_sub(a.data(), b.data(), &fac, p + 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], fac * anti[i], 1e-13);
}

TEST(MatrixExponential, TwoByTwoMatchesTheRotatedDiagonal) {
  // (angle, eigenvalues): zero, diagonal, large entries that need many squarings.
  const double cases[][3] = {{0, 0, 0},    {0, 1.5, -2}, {0.3, 0.1, 0.2},
                             {1.1, -3, 4}, {2.5, 8, -6}, {-0.7, 12, 11.5}};
  for (const auto& c : cases) {
    const Sym2 a = rotated(c[0], c[1], c[2]), want = rotated(c[0], std::exp(c[1]), std::exp(c[2]));
    double e[3];
    kr_matexp_2d(a.data(), e);
    const double scale = std::max(std::exp(c[1]), std::exp(c[2]));
    EXPECT_LE(gap(e, want.data(), 3), 1e-13 * scale) << c[0] << " " << c[1] << " " << c[2];
  }
}

TEST(MatrixExponential, ThreeByThreeMatchesTheRotatedDiagonal) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int trial = 0; trial < 20; ++trial) {
    // A random orthonormal frame by Gram-Schmidt.
    double q[3][3];
    for (auto& r : q)
      for (double& x : r) x = u(rng);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < i; ++j) {
        const double d = q[i][0] * q[j][0] + q[i][1] * q[j][1] + q[i][2] * q[j][2];
        for (int k = 0; k < 3; ++k) q[i][k] -= d * q[j][k];
      }
      const double n = std::sqrt(q[i][0] * q[i][0] + q[i][1] * q[i][1] + q[i][2] * q[i][2]);
      for (double& x : q[i]) x /= n;
    }
    const double l[3] = {3 * u(rng), 3 * u(rng), 3 * u(rng)};
    double a[6], want[6], e[6];
    const int row[6] = {0, 0, 0, 1, 1, 2}, col[6] = {0, 1, 2, 1, 2, 2};
    for (int p = 0; p < 6; ++p) {
      a[p] = want[p] = 0;
      for (int k = 0; k < 3; ++k) {
        a[p] += l[k] * q[k][row[p]] * q[k][col[p]];
        want[p] += std::exp(l[k]) * q[k][row[p]] * q[k][col[p]];
      }
    }
    kr_matexp_3d(a, e);
    EXPECT_LE(gap(e, want, 6), 1e-12 * std::exp(3.0));
  }
}

TEST(MatrixExponential, InfiniteEntriesEndTheSeriesInsteadOfSpinning) {
  const double a[3] = {INFINITY, 0, 1}, a3[6] = {INFINITY, 0, 0, 1, 0, 1};
  double e[3], e3[6];
  kr_matexp_2d(a, e);
  kr_matexp_3d(a3, e3);
  EXPECT_FALSE(std::isfinite(e[0]));
  EXPECT_FALSE(std::isfinite(e3[0]));
}

TEST(MatrixLogarithm, ExponentialOfTheLogarithmGivesTheMetricBack) {
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> angle(0, 3.14159), expo(-6, 6);
  for (int trial = 0; trial < 200; ++trial) {
    const double l1 = std::pow(10.0, expo(rng)), l2 = std::pow(10.0, expo(rng));
    const Sym2 m = rotated(angle(rng), l1, l2);
    double lm[3], back[3];
    logmet2d(m.data(), lm);
    kr_matexp_2d(lm, back);
    EXPECT_LE(gap(back, m.data(), 3), 1e-12 * std::max(l1, l2));
  }
}

// Central differences of fn along the self-test's x or y.
template <class Fn>
Sym2 central(Fn fn, double x, double y, int dir, double h) {
  double fp[3], fm[3];
  fn(x + (dir == 0 ? h : 0), y + (dir == 1 ? h : 0), fp);
  fn(x - (dir == 0 ? h : 0), y - (dir == 1 ? h : 0), fm);
  return {(fp[0] - fm[0]) / (2 * h), (fp[1] - fm[1]) / (2 * h), (fp[2] - fm[2]) / (2 * h)};
}

TEST(ExponentialDerivatives, MatchCentralDifferencesOnTheSelfTestFunction) {
  const double x0 = 1, y0 = 0.5, h = 1e-5;
  double f[3], d[6];
  test_fillmatdmat(&x0, &y0, f, d);
  const double want_d[6] = {2, 1, -1, 0, 3, 1};
  EXPECT_EQ(gap(d, want_d, 6), 0);
  auto exp_at = [](double x, double y, double* out) {
    double fm[3], dm[6];
    test_fillmatdmat(&x, &y, fm, dm);
    kr_matexp_2d(fm, out);
  };
  double e1[3], de1[6], e2[3], de2[6], e3[3], de3[6], he[9], ref[3];
  aux_matexp_diff2d(f, d, e1, de1);
  aux_matexp_deriv2d1(f, d, e2, de2);
  aux_matexp_diffhess2d(f, d, e3, de3, he);
  kr_matexp_2d(f, ref);
  for (const double* e : {e1, e2, e3}) EXPECT_LE(gap(e, ref, 3), 1e-12 * std::fabs(ref[0]));
  EXPECT_LE(gap(de1, de2, 6), 1e-12 * std::fabs(de1[0]));
  for (int dir = 0; dir < 2; ++dir) {
    const Sym2 fd = central(exp_at, x0, y0, dir, h);
    const double tol = 1e-6 * std::max(1.0, std::fabs(fd[0]));
    EXPECT_LE(gap(de1 + 3 * dir, fd.data(), 3), tol) << dir;
    EXPECT_LE(gap(de3 + 3 * dir, fd.data(), 3), tol) << dir;
  }
  // Hessian columns (x,x), (x,y), (y,y) against differences of the first derivatives.
  const int of[3] = {0, 0, 1}, along[3] = {0, 1, 1};
  for (int c = 0; c < 3; ++c) {
    auto dexp_at = [&](double x, double y, double* out) {
      double fm[3], dm[6], em[3], dem[6];
      test_fillmatdmat(&x, &y, fm, dm);
      aux_matexp_diff2d(fm, dm, em, dem);
      for (int i = 0; i < 3; ++i) out[i] = dem[3 * of[c] + i];
    };
    const Sym2 fd = central(dexp_at, x0, y0, along[c], h);
    EXPECT_LE(gap(he + 3 * c, fd.data(), 3), 1e-5 * std::max(1.0, std::fabs(fd[0]))) << c;
  }
}

TEST(ExponentialDerivatives, SelfTestPrintsItsBlocks) {
  const std::string out = dravik::test::capture_stdout([] { test_matexp_diffhess2d(); });
  for (const char* s :
       {" eigval expo ", " aux_matexp expo ", " start finidiff x", " start finidiff y",
        " start finidiff x,x using validated dexp", " start finidiff x,y using validated dexp",
        " start finidiff y,y using validated dexp", "get deriv "})
    EXPECT_NE(out.find(s), std::string::npos) << s;
}

TEST(Inverses, SymmetricTwoByTwo) {
  struct Case {
    Sym2 m;
    int ierro;
    Sym2 inv;
  };
  const Case cases[] = {{{1, 1, 1}, 2, {7, 7, 7}},
                        {{2, 0, 0.5}, 0, {0.5, 0, 2}},
                        {{4, 1, 3}, 0, {3.0 / 11, -1.0 / 11, 4.0 / 11}}};
  for (const Case& c : cases) {
    double inv[3] = {7, 7, 7};
    int ierro = 0;
    aux_invmat2dsym(c.m.data(), inv, &ierro);
    EXPECT_EQ(ierro, c.ierro);
    EXPECT_LE(gap(inv, c.inv.data(), 3), 1e-15);
  }
}

TEST(Inverses, GeneralAndSymmetricProductsGiveTheIdentity) {
  const double a2[4] = {2, -1, 0.5, 3}, tol = 1e-12;
  double i2[4];
  int ierro = 0;
  aux_invmat2d(a2, &tol, i2, &ierro);
  EXPECT_EQ(ierro, 0);
  const Mat2 p = mul({a2[0], a2[1], a2[2], a2[3]}, {i2[0], i2[1], i2[2], i2[3]});
  const double id2[4] = {1, 0, 0, 1};
  EXPECT_LE(gap(p.data(), id2, 4), 1e-15);

  const double a3[9] = {2, 1, 0, -1, 3, 1, 0.5, 0, 4};
  double i3[9];
  aux_invmat3d(a3, i3, &ierro);
  EXPECT_EQ(ierro, 0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += a3[i + 3 * k] * i3[k + 3 * j];
      EXPECT_NEAR(s, i == j ? 1 : 0, 1e-15);
    }

  const double s3[6] = {4, 1, 0.5, 3, -1, 5};
  double is3[6];
  const std::string out = dravik::test::capture_stdout([&] { aux_invmat3dsym(s3, is3, &ierro); });
  EXPECT_EQ(ierro, 0);
  EXPECT_NE(out.find(" dbg inv "), std::string::npos);
  const int at[3][3] = {{0, 1, 2}, {1, 3, 4}, {2, 4, 5}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += s3[at[i][k]] * is3[at[k][j]];
      EXPECT_NEAR(s, i == j ? 1 : 0, 1e-15);
    }
}

TEST(Inverses, SingularMatricesSetTheFlagAndLeaveTheResult) {
  const double tol = 1e-12;
  // The second has a zero entry, so the relative test alone would let it through.
  const double g2[][4] = {{1, 2, 2, 4}, {0, 0, 1, 3}};
  for (const auto& m : g2) {
    double inv[4] = {9, 9, 9, 9};
    int ierro = 0;
    aux_invmat2d(m, &tol, inv, &ierro);
    EXPECT_EQ(ierro, 2);
    EXPECT_EQ(inv[0], 9);
  }
  const double g3[9] = {1, 2, 3, 2, 4, 6, 0, 1, 1}, s3[6] = {1, 1, 1, 1, 1, 1};
  double inv[9] = {9, 9, 9, 9, 9, 9, 9, 9, 9};
  int ierro = 0;
  aux_invmat3d(g3, inv, &ierro);
  EXPECT_EQ(ierro, 2);
  ierro = 0;
  const std::string out = dravik::test::capture_stdout([&] { aux_invmat3dsym(s3, inv, &ierro); });
  EXPECT_EQ(ierro, 2);
  EXPECT_EQ(out, "");
  EXPECT_EQ(inv[0], 9);
}

TEST(PullBack, IdentityKeepsTheMetricAndAGeneralMapGivesBtMB) {
  const Sym2 met = rotated(0.4, 3, 0.2);
  const double id[4] = {1, 0, 0, 1};
  for (int ilog : {0, 1}) {
    double out[3];
    aux_compmet2d(met.data(), id, &ilog, out);
    EXPECT_LE(gap(out, met.data(), 3), 1e-12) << ilog;
  }
  const Mat2 b{1.5, -0.5, 0.25, 2};
  const Mat2 bt{b[0], b[2], b[1], b[3]};
  const Mat2 want = mul(bt, mul(full(met), b));
  double out[3];
  const int plain = 0, logs = 1;
  aux_compmet2d(met.data(), b.data(), &plain, out);
  EXPECT_NEAR(out[0], want[0], 1e-13);
  EXPECT_NEAR(out[1], want[2], 1e-13);
  EXPECT_NEAR(out[2], want[3], 1e-13);
  // In log form: log of the pull-back of exp(L).
  double lmet[3], lout[3], back[3];
  logmet2d(met.data(), lmet);
  aux_compmet2d(lmet, b.data(), &logs, lout);
  kr_matexp_2d(lout, back);
  EXPECT_NEAR(back[0], want[0], 1e-11);
  EXPECT_NEAR(back[1], want[2], 1e-11);
  EXPECT_NEAR(back[2], want[3], 1e-11);
}

TEST(MetricCopies, PlaneAndSpaceStorages) {
  const double m2[3] = {2, -1, 5}, m3[6] = {7, 8, 9, 10, 11, 12};
  double o3[6], o2[3];
  cpymet2d3d(m2, o3);
  const double w3[6] = {2, -1, 0, 5, 0, 1};
  EXPECT_EQ(gap(o3, w3, 6), 0);
  cpymet3d2d(m3, o2);
  const double w2[3] = {7, 8, 10};
  EXPECT_EQ(gap(o2, w2, 3), 0);
  const double scl[4] = {1, 2, 3, 4}, xp[2] = {5, 6};
  double xs[2];
  aux_scalpoint(scl, xp, xs);
  EXPECT_EQ(xs[0], 1 * 5 + 3 * 6);
  EXPECT_EQ(xs[1], 2 * 5 + 4 * 6);
}

}  // namespace
