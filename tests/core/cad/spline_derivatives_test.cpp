// B-spline basis derivatives against the Cox-de Boor recursion and Bernstein polynomials, the
// quotient rule against rational functions whose derivatives are known in closed form, and the
// binomial coefficients against Pascal's triangle.
#include "core/cad/spline_derivatives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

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
      {{0, 1, 2, 3, 4, 5, 6, 7}, 3, 4, 4.25, 3},  // uniform, unclamped
      {{0, 0, 1}, 1, 1, 0.6, 1},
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

}  // namespace
