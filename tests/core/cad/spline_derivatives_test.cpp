// B-spline basis derivatives against the Cox-de Boor recursion and Bernstein polynomials, the
// quotient rule against rational functions whose derivatives are known in closed form, and the
// binomial coefficients against Pascal's triangle.
#include "core/cad/spline_derivatives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "capture.h"

namespace {

TEST(BinomialCoefficient, MatchesPascalTriangle) {
  // Rows up to 66 stay below 2^64 in unsigned integers.
  std::vector<std::vector<uint64_t>> pascal(67);
  for (int n = 0; n <= 66; ++n) {
    pascal[n].assign(n + 1, 1);
    for (int k = 1; k < n; ++k) pascal[n][k] = pascal[n - 1][k - 1] + pascal[n - 1][k];
  }
  for (int n = 0; n <= 66; ++n)
    for (int k = 0; k <= n; ++k)
      ASSERT_EQ(BinomialCoefficient(k, n - k), static_cast<double>(pascal[n][k])) << n << " " << k;
  EXPECT_EQ(BinomialCoefficient(3, 3), 20.0);
  EXPECT_EQ(BinomialCoefficient(30, 30), 118264581564861424.0);
}

TEST(BinomialCoefficient, NegativeArgumentsGiveZeroAndLargeRowsStayAccurate) {
  EXPECT_EQ(BinomialCoefficient(-1, 4), 0.0);
  EXPECT_EQ(BinomialCoefficient(4, -1), 0.0);
  EXPECT_EQ(BinomialCoefficient(-2, -2), 0.0);
  // Beyond the integer run: compare with exp(lgamma) in relative terms.
  for (int n : {121, 160, 300}) {
    const int k = n / 3;
    const double ref =
        std::exp(std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0));
    EXPECT_NEAR(BinomialCoefficient(k, n - k) / ref, 1.0, 1e-9) << n;
  }
}

// k-th derivative of the basis function i of degree p (Cox-de Boor, 0/0 taken as 0).
double cox_de_boor(const std::vector<double>& U, int i, int p, int k, double u) {
  if (k > p) return 0.0;
  if (p == 0) return (U[i] <= u && u < U[i + 1]) ? 1.0 : 0.0;
  const double d1 = U[i + p] - U[i], d2 = U[i + p + 1] - U[i + 1];
  if (k == 0) {
    double r = 0.0;
    if (d1 > 0) r += (u - U[i]) / d1 * cox_de_boor(U, i, p - 1, 0, u);
    if (d2 > 0) r += (U[i + p + 1] - u) / d2 * cox_de_boor(U, i + 1, p - 1, 0, u);
    return r;
  }
  double r = 0.0;
  if (d1 > 0) r += p / d1 * cox_de_boor(U, i, p - 1, k - 1, u);
  if (d2 > 0) r -= p / d2 * cox_de_boor(U, i + 1, p - 1, k - 1, u);
  return r;
}

struct BasisCase {
  std::vector<double> knots;
  int p;
  int span;
  double u;
  int der;
};

TEST(DersBasisFuns, MatchesCoxDeBoorAndPartitionOfUnity) {
  const BasisCase cases[] = {
      {{0, 0, 0, 0, 1, 1, 1, 1}, 3, 3, 0.3, 3},
      {{0, 0, 0, 0.5, 1, 1, 1}, 2, 2, 0.2, 2},
      {{0, 0, 0, 0.5, 1, 1, 1}, 2, 3, 0.77, 4},  // rows above p are 0
      {{0, 0, 0, 0, 0.1, 0.45, 0.45, 0.7, 1, 1, 1, 1}, 3, 6, 0.5, 3},
      {{-2, -2, -2, -2, -2, -1, 0.5, 3, 3, 3, 3, 3}, 4, 5, -1.0, 5},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8}, 3, 4, 4.25, 3},  // uniform, unclamped
      {{0, 0, 1, 1}, 1, 1, 0.6, 1},
      {{0, 1}, 0, 0, 0.4, 2},
  };
  for (const BasisCase& c : cases) {
    double ders[DRAVIK_SPLINE_MAXBASIS][DRAVIK_SPLINE_MAXBASIS];
    ASSERT_EQ(DersBasisFuns(c.span, c.p, c.u, c.knots.data(), c.der, ders), 0);
    for (int k = 0; k <= c.der; ++k) {
      double sum = 0.0;
      for (int r = 0; r <= c.p; ++r) {
        const double ref = cox_de_boor(c.knots, c.span - c.p + r, c.p, k, c.u);
        EXPECT_NEAR(ders[k][r], ref, 1e-10 * (1 + std::fabs(ref)))
            << "p " << c.p << " k " << k << " r " << r;
        sum += ders[k][r];
      }
      EXPECT_NEAR(sum, k == 0 ? 1.0 : 0.0, 1e-10) << "p " << c.p << " k " << k;
    }
  }
}

TEST(DersBasisFuns, ClampedKnotsGiveBernsteinDerivatives) {
  // On [0,1] with p+1 zeros and ones the basis is Bernstein: derivatives from the expanded
  // monomial form.
  for (int p : {5, 12, 20}) {
    std::vector<double> U(2 * p + 2, 0.0);
    for (int k = p + 1; k < 2 * p + 2; ++k) U[k] = 1.0;
    const double u = 0.37;
    static double ders[DRAVIK_SPLINE_MAXBASIS][DRAVIK_SPLINE_MAXBASIS];
    const int der = std::min(p, 6);
    ASSERT_EQ(DersBasisFuns(p, p, u, U.data(), der, ders), 0);
    for (int r = 0; r <= p; ++r) {
      // B_r = C(p, r) u^r (1 - u)^(p - r) = sum_m a_m u^m.
      std::vector<double> a(p + 1, 0.0);
      for (int l = 0; l <= p - r; ++l)
        a[r + l] = std::tgamma(p + 1.0) / (std::tgamma(r + 1.0) * std::tgamma(p - r + 1.0)) *
                   std::tgamma(p - r + 1.0) /
                   (std::tgamma(l + 1.0) * std::tgamma(p - r - l + 1.0)) * (l % 2 ? -1.0 : 1.0);
      for (int k = 0; k <= der; ++k) {
        double ref = 0.0, scale = 0.0;
        for (int m = k; m <= p; ++m) {
          double f = 1.0;
          for (int t = 0; t < k; ++t) f *= m - t;
          ref += a[m] * f * std::pow(u, m - k);
          scale += std::fabs(a[m] * f * std::pow(u, m - k));
        }
        EXPECT_NEAR(ders[k][r], ref, 1e-11 * (1 + scale)) << "p " << p << " k " << k << " r " << r;
      }
    }
  }
}

TEST(DersBasisFuns, RefusesDegreesBeyondTheTable) {
  double ders[DRAVIK_SPLINE_MAXBASIS][DRAVIK_SPLINE_MAXBASIS];
  ders[0][0] = 42.0;
  std::vector<double> U(60, 0.0);
  EXPECT_EQ(DersBasisFuns(26, 26, 0.0, U.data(), 1, ders), -23);
  EXPECT_EQ(DersBasisFuns(2, 2, 0.0, U.data(), -1, ders), -23);
  EXPECT_EQ(ders[0][0], 42.0);
}

// f = x / w with w = 1 - a t and x = (1, w g), g = t^3 + t: f0^(n) = n! a^n / w^(n+1), f1 = g.
TEST(QuotientRule, OneParameterMatchesClosedForms) {
  for (int stride : {3, 5}) {
    const double a = 0.7, t = 0.4;
    const int der = 6;
    std::vector<double> v((der + 1) * stride, -99.0);
    // Derivatives of x1 = (1 - a t)(t + t^3) = t - a t^2 + t^3 - a t^4.
    const double c[5] = {0, 1, -a, 1, -a};
    for (int k = 0; k <= der; ++k) {
      double d = 0.0;
      for (int m = k; m <= 4; ++m)
        d += c[m] * std::tgamma(m + 1.0) / std::tgamma(m - k + 1.0) * std::pow(t, m - k);
      v[k * stride + 0] = k == 0 ? 1.0 : 0.0;
      v[k * stride + 1] = d;
      v[k * stride + 2] = k == 0 ? 1 - a * t : (k == 1 ? -a : 0.0);
    }
    EG_EvaluateQuotientRule_zor(2, der, stride, v.data());
    const double w = 1 - a * t;
    const double g[7] = {t * t * t + t, 3 * t * t + 1, 6 * t, 6, 0, 0, 0};
    for (int k = 0; k <= der; ++k) {
      const double f0 = std::tgamma(k + 1.0) * std::pow(a, k) / std::pow(w, k + 1);
      EXPECT_NEAR(v[k * stride + 0], f0, 1e-11 * f0) << k;
      EXPECT_NEAR(v[k * stride + 1], g[k], 1e-10) << k;
    }
  }
}

// f = x / w with w = 1 - a u - b v and x = (1, w g, w), g = u^2 v + 2 v^3:
// d^i_u d^j_v (1/w) = (i+j)! a^i b^j / w^(i+j+1).
TEST(QuotientRule, TwoParametersMatchClosedForms) {
  for (int stride : {4, 6}) {
    const double a = 0.3, b = -0.5, u = 0.2, vv = 0.6;
    const int der = 5;
    const int nrec = (der + 1) * (der + 2) / 2;
    std::vector<double> rec(nrec * stride, -7.0);
    // x1 = w g expanded: u^2 v + 2 v^3 - a u^3 v - 2 a u v^3 - b u^2 v^2 - 2 b v^4, as terms
    // (coef, pu, pv); its derivative at (u, v) taken term by term.
    const double terms[6][3] = {{1, 2, 1},      {2, 0, 3},  {-a, 3, 1},
                                {-2 * a, 1, 3}, {-b, 2, 2}, {-2 * b, 0, 4}};
    auto dmono = [](double cf, int pu, int pv, int i, int j, double x, double y) {
      if (i > pu || j > pv) return 0.0;
      double f = cf;
      for (int t = 0; t < i; ++t) f *= pu - t;
      for (int t = 0; t < j; ++t) f *= pv - t;
      return f * std::pow(x, pu - i) * std::pow(y, pv - j);
    };
    const double w = 1 - a * u - b * vv;
    for (int n = 0; n <= der; ++n)
      for (int j = 0; j <= n; ++j) {
        const int i = n - j;
        double* r = rec.data() + (n * (n + 1) / 2 + j) * stride;
        double x1 = 0.0;
        for (const auto& tm : terms) x1 += dmono(tm[0], (int)tm[1], (int)tm[2], i, j, u, vv);
        const double wij = n == 0 ? w : (n == 1 ? (j == 0 ? -a : -b) : 0.0);
        r[0] = n == 0 ? 1.0 : 0.0;
        r[1] = x1;
        r[2] = wij;
        r[3] = wij;
      }
    EG_EvaluateQuotientRule2_zor(3, der, stride, rec.data());
    for (int n = 0; n <= der; ++n)
      for (int j = 0; j <= n; ++j) {
        const int i = n - j;
        const double* r = rec.data() + (n * (n + 1) / 2 + j) * stride;
        const double f0 =
            std::tgamma(n + 1.0) * std::pow(a, i) * std::pow(b, j) / std::pow(w, n + 1);
        const double g = dmono(1, 2, 1, i, j, u, vv) + dmono(2, 0, 3, i, j, u, vv);
        EXPECT_NEAR(r[0], f0, 1e-11 * (1 + std::fabs(f0))) << i << " " << j;
        EXPECT_NEAR(r[1], g, 1e-10) << i << " " << j;
        EXPECT_NEAR(r[2], n == 0 ? 1.0 : 0.0, 1e-12) << i << " " << j;  // x2 = w: f2 = 1
        if (stride > 4) {
          EXPECT_EQ(r[4], -7.0);
        }
      }
  }
}

// k-th derivative of a B-spline curve by Cox-de Boor, summed over every control point.
std::vector<double> curve_oracle(const std::vector<double>& U, int p, const std::vector<double>& P,
                                 int dim, int k, double t) {
  std::vector<double> out(dim, 0.0);
  const int ncp = static_cast<int>(P.size()) / dim;
  for (int i = 0; i < ncp; ++i) {
    const double b = cox_de_boor(U, i, p, k, t);
    for (int d = 0; d < dim; ++d) out[d] += b * P[i * dim + d];
  }
  return out;
}

std::vector<double> spline_data(const std::vector<double>& U, const std::vector<double>& P,
                                const std::vector<double>& W = {}) {
  std::vector<double> data(U);
  data.insert(data.end(), P.begin(), P.end());
  data.insert(data.end(), W.begin(), W.end());
  return data;
}

TEST(SplineCurveDerivatives, PolynomialCurvesMatchCoxDeBoor) {
  const std::vector<double> U = {0, 0, 0, 0, 0.3, 0.3, 0.8, 1, 1, 1, 1};
  const std::vector<double> P3 = {0, 0, 0, 1, 2, 0, 2, -1, 1, 3, 0, 2, 4, 1, 0, 5, 2, 2, 6, 0, 1};
  const std::vector<double> P2 = {0, 0, 1, 2, 2, -1, 3, 0, 4, 1, 5, 2, 6, 0};
  const std::vector<double> d3 = spline_data(U, P3), d2 = spline_data(U, P2);
  const int h[4] = {0, 3, 7, 11};
  for (double t : {0.0, 0.1, 0.3, 0.55, 0.9}) {
    double out3[3 * 7], out2[2 * 7];
    ASSERT_EQ(EG_spline1dDeriv(6, h, d3.data(), t, out3), 0);
    ASSERT_EQ(EG_splinePCDeriv(6, h, d2.data(), t, out2), 0);
    for (int k = 0; k <= 6; ++k) {
      const std::vector<double> r3 = curve_oracle(U, 3, P3, 3, k, t),
                                r2 = curve_oracle(U, 3, P2, 2, k, t);
      for (int d = 0; d < 3; ++d) EXPECT_NEAR(out3[3 * k + d], r3[d], 1e-9) << t << " " << k;
      for (int d = 0; d < 2; ++d) EXPECT_NEAR(out2[2 * k + d], r2[d], 1e-9) << t << " " << k;
    }
  }
  // The last knot takes the last span, whose polynomial continues to t = 1.
  double end[3 * 4], below[3 * 4];
  ASSERT_EQ(EG_spline1dDeriv(3, h, d3.data(), 1.0, end), 0);
  for (int k = 0; k <= 3; ++k) {
    const std::vector<double> r = curve_oracle(U, 3, P3, 3, k, 1.0 - 1e-12);
    for (int d = 0; d < 3; ++d) EXPECT_NEAR(end[3 * k + d], r[d], 1e-6) << k;
  }
  EXPECT_NEAR(end[0], 6, 1e-12);  // clamped end: the last control point
  // Below the range: the first span's polynomial, whose third derivative is constant.
  ASSERT_EQ(EG_spline1dDeriv(3, h, d3.data(), -0.5, below), 0);
  const std::vector<double> r0 = curve_oracle(U, 3, P3, 3, 3, 0.0);
  for (int d = 0; d < 3; ++d) EXPECT_NEAR(below[9 + d], r0[d], 1e-9);
}

// Bezier derivatives by de Casteljau on forward differences of the control points.
std::vector<double> bezier_oracle(std::vector<double> P, int dim, int k, double t) {
  int n = static_cast<int>(P.size()) / dim - 1;
  double f = 1.0;
  for (int s = 0; s < k; ++s) {
    f *= n - s;
    for (int i = 0; i < n - s; ++i)
      for (int d = 0; d < dim; ++d) P[i * dim + d] = P[(i + 1) * dim + d] - P[i * dim + d];
  }
  if (k > n) return std::vector<double>(dim, 0.0);
  for (int m = n - k; m > 0; --m)
    for (int i = 0; i < m; ++i)
      for (int d = 0; d < dim; ++d)
        P[i * dim + d] = (1 - t) * P[i * dim + d] + t * P[(i + 1) * dim + d];
  std::vector<double> out(P.begin(), P.begin() + dim);
  for (double& v : out) v *= f;
  return out;
}

TEST(BezierCurveDerivatives, MatchDeCasteljauAndTheBSplineForm) {
  const std::vector<double> P = {0, 0, 0, 1, 3, -1, 2, -1, 2, 4, 1, 0, 3, 3, 3};  // degree 4
  const int hb[3] = {0, 4, 5};
  const int hs[4] = {0, 4, 5, 10};
  const std::vector<double> ds = spline_data({0, 0, 0, 0, 0, 1, 1, 1, 1, 1}, P);
  for (double t : {0.0, 0.25, 0.7, 1.0}) {
    double ob[3 * 7], os[3 * 7];
    ASSERT_EQ(EG_bezier1dDeriv(6, hb, P.data(), t, ob), 0);
    ASSERT_EQ(EG_spline1dDeriv(6, hs, ds.data(), t, os), 0);
    for (int k = 0; k <= 6; ++k) {
      const std::vector<double> r = bezier_oracle(P, 3, k, t);
      for (int d = 0; d < 3; ++d) {
        EXPECT_NEAR(ob[3 * k + d], r[d], 1e-10) << t << " " << k;
        EXPECT_NEAR(os[3 * k + d], ob[3 * k + d], 1e-12) << t << " " << k;
      }
    }
  }
  const std::vector<double> P2 = {0, 0, 1, 2, 3, -1};  // pcurve, degree 2
  const int h2[3] = {0, 2, 3};
  double o2[2 * 5];
  ASSERT_EQ(EG_bezierPCDeriv(4, h2, P2.data(), 0.4, o2), 0);
  for (int k = 0; k <= 4; ++k) {
    const std::vector<double> r = bezier_oracle(P2, 2, k, 0.4);
    for (int d = 0; d < 2; ++d) EXPECT_NEAR(o2[2 * k + d], r[d], 1e-12) << k;
  }
}

TEST(SplineCurveDerivatives, RationalQuarterCircleStaysOnTheCircle) {
  // (1,0), (1,1), (0,1) with weights 1, sqrt(2)/2, 1: every point on the unit circle, so
  // sum_j binom(n, j) C^(j) . C^(n-j) = 0 for n >= 1.
  const double w = std::sqrt(0.5);
  const std::vector<double> U = {0, 0, 0, 1, 1, 1};
  const std::vector<double> d3 = spline_data(U, {1, 0, 0, 1, 1, 0, 0, 1, 0}, {1, w, 1});
  const int h[4] = {2, 2, 3, 6};
  const int hb[3] = {2, 2, 3};
  const std::vector<double> db = {1, 0, 0, 1, 1, 0, 0, 1, 0, 1, w, 1};
  for (double t : {0.0, 0.3, 0.8}) {
    double c[3 * 7], cb[3 * 7];
    ASSERT_EQ(EG_spline1dDeriv(6, h, d3.data(), t, c), 0);
    ASSERT_EQ(EG_bezier1dDeriv(6, hb, db.data(), t, cb), 0);
    const double den = (1 - t) * (1 - t) + 2 * w * t * (1 - t) + t * t;
    EXPECT_NEAR(c[0], ((1 - t) * (1 - t) + 2 * w * t * (1 - t)) / den, 1e-14);
    EXPECT_NEAR(c[1], (2 * w * t * (1 - t) + t * t) / den, 1e-14);
    for (int n = 1; n <= 6; ++n) {
      double s = 0.0, scale = 0.0;
      for (int j = 0; j <= n; ++j) {
        const double dot = c[3 * j] * c[3 * (n - j)] + c[3 * j + 1] * c[3 * (n - j) + 1];
        s += BinomialCoefficient(j, n - j) * dot;
        scale += BinomialCoefficient(j, n - j) * std::fabs(dot);
      }
      EXPECT_NEAR(s, 0.0, 1e-12 * (1 + scale)) << t << " " << n;
    }
    for (int k = 3; k <= 6; ++k)
      EXPECT_GT(std::fabs(c[3 * k]) + std::fabs(c[3 * k + 1]), 1e-3) << k;
    for (int k = 0; k < 3 * 7; ++k) EXPECT_NEAR(cb[k], c[k], 1e-9 * (1 + std::fabs(c[k]))) << k;
  }
}

TEST(SplineSurfaceDerivatives, PolynomialSurfaceMatchesTensorCoxDeBoor) {
  const std::vector<double> Uk = {0, 0, 0, 0.4, 1, 1, 1};        // degree 2, 4 points
  const std::vector<double> Vk = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};  // degree 3, 5 points
  const int nu = 4, nv = 5;
  std::vector<double> P(3 * nu * nv);
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      const int c = i + j * nu;
      P[3 * c] = i + 0.1 * j * j;
      P[3 * c + 1] = j - 0.2 * i * j;
      P[3 * c + 2] = std::sin(1.0 + i) * std::cos(0.5 * j);
    }
  std::vector<double> data(Uk);
  data.insert(data.end(), Vk.begin(), Vk.end());
  data.insert(data.end(), P.begin(), P.end());
  const int h[7] = {0, 2, nu, 7, 3, nv, 9};
  const int der = 5;
  for (double u : {0.1, 0.6})
    for (double v : {0.2, 0.75}) {
      double out[3 * 21];
      const double uv[2] = {u, v};
      ASSERT_EQ(EG_spline2dDeriv(der, h, data.data(), uv, out), 0);
      for (int n = 0; n <= der; ++n)
        for (int j = 0; j <= n; ++j) {
          double r[3] = {0, 0, 0};
          for (int b = 0; b < nv; ++b)
            for (int a = 0; a < nu; ++a) {
              const double f = cox_de_boor(Uk, a, 2, n - j, u) * cox_de_boor(Vk, b, 3, j, v);
              for (int d = 0; d < 3; ++d) r[d] += f * P[3 * (a + b * nu) + d];
            }
          for (int d = 0; d < 3; ++d)
            EXPECT_NEAR(out[3 * (n * (n + 1) / 2 + j) + d], r[d], 1e-9) << n << " " << j;
        }
    }
}

TEST(SplineSurfaceDerivatives, RationalCylinderPatch) {
  // The quarter circle in u swept linearly in z along v: x^2 + y^2 = 1, z = v, and the
  // u-derivatives equal those of the rational curve.
  const double w = std::sqrt(0.5);
  const double P[3][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const double W[3] = {1, w, 1};
  std::vector<double> data = {0, 0, 0, 1, 1, 1, 0, 0, 1, 1};
  std::vector<double> cps, wts;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) {
      cps.insert(cps.end(), {P[i][0], P[i][1], static_cast<double>(j)});
      wts.push_back(W[i]);
    }
  data.insert(data.end(), cps.begin(), cps.end());
  data.insert(data.end(), wts.begin(), wts.end());
  const int h[7] = {2, 2, 3, 6, 1, 2, 4};
  const int der = 5;
  const double uv[2] = {0.35, 0.6};
  double s[3 * 21];
  ASSERT_EQ(EG_spline2dDeriv(der, h, data.data(), uv, s), 0);
  const std::vector<double> cd =
      spline_data({0, 0, 0, 1, 1, 1}, {1, 0, 0, 1, 1, 0, 0, 1, 0}, {1, w, 1});
  const int hc[4] = {2, 2, 3, 6};
  double c[3 * 6];
  ASSERT_EQ(EG_spline1dDeriv(der, hc, cd.data(), uv[0], c), 0);
  for (int n = 0; n <= der; ++n)
    for (int j = 0; j <= n; ++j) {
      const double* b = s + 3 * (n * (n + 1) / 2 + j);
      const double z = n == 0 ? uv[1] : (n == 1 && j == 1 ? 1.0 : 0.0);
      EXPECT_NEAR(b[2], z, 1e-12) << n << " " << j;
      for (int d = 0; d < 2; ++d)
        EXPECT_NEAR(b[d], j == 0 ? c[3 * n + d] : 0.0, 1e-9 * (1 + std::fabs(c[3 * n + d])))
            << n << " " << j;
    }
  EXPECT_NEAR(s[0] * s[0] + s[1] * s[1], 1.0, 1e-14);
  // The Bezier form of the same patch.
  std::vector<double> bdata(cps);
  bdata.insert(bdata.end(), wts.begin(), wts.end());
  const int hb[5] = {2, 2, 3, 1, 2};
  double sb[3 * 21];
  ASSERT_EQ(EG_bezier2dDeriv(der, hb, bdata.data(), uv, sb), 0);
  for (int k = 0; k < 3 * 21; ++k) EXPECT_NEAR(sb[k], s[k], 1e-9 * (1 + std::fabs(s[k]))) << k;
}

TEST(SplineDerivatives, RefusalsPrintTheirMessage) {
  const std::vector<double> data(4000, 0.5);
  struct Case {
    const char* what;
    int header[7];
    const char* message;
    int status;
    bool zeroed;  // B-spline forms clear the output first; Bezier forms leave it alone
  };
  const Case cases[] = {
      {"s1", {1, 3, 4, 8}, " EG_spline1dDeriv: flag = 1!\n", -21, true},
      {"s1", {0, 25, 26, 52}, " EG_spline1dDeriv: degree 25 >= 25!\n", -23, true},
      {"sp", {3, 2, 3, 6}, " EG_splinePCDeriv: flag = 3!\n", -21, true},
      {"sp", {2, 30, 31, 62}, " EG_splinePCDeriv: degree 30 >= 25!\n", -23, true},
      {"s2", {-1, 2, 3, 6, 2, 3, 6}, " EG_spline2dDeriv: flag = -1!\n", -21, true},
      {"s2", {0, 25, 26, 52, 2, 3, 6}, " EG_spline2dDeriv: degreeU 25 >= 25!\n", -23, true},
      {"s2", {0, 2, 3, 6, 26, 27, 54}, " EG_spline2dDeriv: degreeV 26 >= 25!\n", -23, true},
      {"b1", {5, 2, 3}, " EG_bezier1dDeriv: flag = 5!\n", -21, false},
      {"b1", {0, 0, 1}, " EG_bezier1dDeriv: degree 0 <= 0!\n", -23, false},
      {"b1", {0, 25, 26}, " EG_bezier1dDeriv: degree 25 >= 25!\n", -23, false},
      {"bp", {1, 2, 3}, " EG_bezierPCDeriv: flag = 1!\n", -21, false},
      {"bp", {0, 0, 1}, " EG_bezierPCDeriv: degree 0 <= 0!\n", -23, false},
      {"bp", {2, 25, 26}, " EG_bezierPCDeriv: degree 25 >= 25!\n", -23, false},
      {"b2", {4, 2, 3, 2, 3}, " EG_bezier2dDeriv: flag = 4!\n", -21, false},
      {"b2", {0, 25, 26, 2, 3}, " EG_bezier2dDeriv: degree 25 or 2 >= 25!\n", -23, false},
  };
  for (const Case& c : cases) {
    double out[3 * 28];
    for (double& v : out) v = 9.0;
    const double uv[2] = {0.5, 0.5};
    int r = 0;
    const std::string what = c.what;
    const std::string msg = dravik::test::capture_stdout([&] {
      if (what == "s1") r = EG_spline1dDeriv(3, c.header, data.data(), 0.5, out);
      if (what == "sp") r = EG_splinePCDeriv(3, c.header, data.data(), 0.5, out);
      if (what == "s2") r = EG_spline2dDeriv(3, c.header, data.data(), uv, out);
      if (what == "b1") r = EG_bezier1dDeriv(3, c.header, data.data(), 0.5, out);
      if (what == "bp") r = EG_bezierPCDeriv(3, c.header, data.data(), 0.5, out);
      if (what == "b2") r = EG_bezier2dDeriv(3, c.header, data.data(), uv, out);
    });
    EXPECT_EQ(r, c.status) << c.message;
    EXPECT_EQ(msg, c.message);
    EXPECT_EQ(out[0], c.zeroed ? 0.0 : 9.0) << c.message;
  }
}

}  // namespace

namespace {

// Rational geometry keeps 26 homogeneous orders: beyond them it is refused, output zeroed,
// where polynomial geometry of the same shape answers (its orders above the degree are 0).
TEST(SplineDerivatives, RationalOrdersBeyondTheRecordsAreRefused) {
  const double w = std::sqrt(0.5);
  const std::vector<double> U = {0, 0, 0, 1, 1, 1};
  const std::vector<double> rat = spline_data(U, {1, 0, 0, 1, 1, 0, 0, 1, 0}, {1, w, 1});
  const std::vector<double> pol = spline_data(U, {1, 0, 0, 1, 1, 0, 0, 1, 0}, {});
  const int hr[4] = {2, 2, 3, 6}, hp[4] = {0, 2, 3, 6};
  for (int der : {25, 26, 40}) {
    std::vector<double> out(3 * (der + 1), 7.0);
    const int st = EG_spline1dDeriv(der, hr, rat.data(), 0.3, out.data());
    EXPECT_EQ(st, der <= 25 ? 0 : -23) << der;
    if (st != 0) {
      for (double x : out) ASSERT_EQ(x, 0.0) << der;
    }
    std::fill(out.begin(), out.end(), 7.0);
    ASSERT_EQ(EG_spline1dDeriv(der, hp, pol.data(), 0.3, out.data()), 0) << der;
    for (size_t k = 9; k < out.size(); ++k) ASSERT_EQ(out[k], 0.0) << der;
  }
  // The surface records (27 orders' blocks) hold no more either.
  std::vector<double> data = {0, 0, 0, 1, 1, 1, 0, 0, 1, 1};
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) data.insert(data.end(), {1.0 - i / 2.0, i / 2.0, 1.0 * j});
  for (int k = 0; k < 6; ++k) data.push_back(k % 3 == 1 ? w : 1.0);
  const int hs[7] = {2, 2, 3, 6, 1, 2, 4};
  const double uv[2] = {0.35, 0.6};
  std::vector<double> out(3 * 27 * 28 / 2, 7.0);
  EXPECT_EQ(EG_spline2dDeriv(26, hs, data.data(), uv, out.data()), -23);
  EXPECT_EQ(EG_spline2dDeriv(25, hs, data.data(), uv, out.data()), 0);
}

}  // namespace
