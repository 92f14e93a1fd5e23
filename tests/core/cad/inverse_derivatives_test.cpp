// Inverse-function Taylor coefficients: hand series, and composition with the forward map
// giving back the identity up to the order asked.
#include "core/cad/inverse_derivatives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "capture.h"

namespace {

int tri(int n) { return n * (n + 1) / 2; }

// Coefficients 0..deg of sum_k outer[k] inner^k (inner[0] = 0), by Horner on truncated series.
void compose_1d(int deg, const double* outer, const double* inner, double* out) {
  double acc[8] = {};
  for (int k = deg; k >= 0; --k) {
    double next[8] = {};
    for (int i = 0; i <= deg; ++i)
      for (int j = 0; i + j <= deg; ++j) next[i + j] += acc[i] * inner[j];
    next[0] += outer[k];
    for (int i = 0; i <= deg; ++i) acc[i] = next[i];
  }
  for (int i = 0; i <= deg; ++i) out[i] = acc[i];
}

TEST(InverseDerivatives1D, HandSeries) {
  struct Case {
    int deg;
    double eval[7];
    double expected[7];
  };
  const Case cases[] = {
      // s = t + t^2: t = s - s^2 + 2 s^3 - 5 s^4 + 14 s^5 - 42 s^6.
      {4, {0, 1, 1, 0, 0, 0, 0}, {0, 1, -1, 2, -5, 0, 0}},
      {6, {0, 1, 1, 0, 0, 0, 0}, {0, 1, -1, 2, -5, 14, -42}},
      // s = e^t - 1: t = log(1 + s).
      {6,
       {0, 1, 1.0 / 2, 1.0 / 6, 1.0 / 24, 1.0 / 120, 1.0 / 720},
       {0, 1, -1.0 / 2, 1.0 / 3, -1.0 / 4, 1.0 / 5, -1.0 / 6}},
      // s = 2 t: t = s / 2.
      {5, {0, 2, 0, 0, 0, 0, 0}, {0, 0.5, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    double eval[7], deriv[7] = {};
    for (int k = 0; k < 7; ++k) eval[k] = c.eval[k];
    deriv[1] = 1.0 / eval[1];
    ASSERT_EQ(dravik_ComputeInverseFunctionHighOrderDerivatives1D(c.deg, eval, deriv), 1);
    for (int k = 0; k <= c.deg; ++k)
      EXPECT_NEAR(deriv[k], c.expected[k], 1e-12) << c.deg << " " << k;
  }
}

TEST(InverseDerivatives1D, ComposesToIdentity) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> d(-1.5, 1.5);
  for (int deg = 2; deg <= 6; ++deg)
    for (int trial = 0; trial < 20; ++trial) {
      double eval[8] = {}, deriv[8] = {}, back[8];
      for (int k = 1; k <= deg; ++k) eval[k] = d(rng);
      eval[1] = eval[1] < 0 ? eval[1] - 0.8 : eval[1] + 0.8;  // keep the series well scaled
      deriv[1] = 1.0 / eval[1];
      ASSERT_EQ(dravik_ComputeInverseFunctionHighOrderDerivatives1D(deg, eval, deriv), 1);
      compose_1d(deg, eval, deriv, back);  // s(t(s))
      for (int k = 0; k <= deg; ++k)
        EXPECT_NEAR(back[k], k == 1 ? 1.0 : 0.0, 1e-9) << deg << " " << k;
    }
}

TEST(InverseDerivatives1D, PivotThresholdAndOrderLimit) {
  double eval[8] = {0, 1e-5, 1, 0, 0, 0, 0, 0}, deriv[8] = {0, 1e5};
  EXPECT_EQ(dravik_ComputeInverseFunctionHighOrderDerivatives1D(2, eval, deriv), 1);
  EXPECT_EQ(dravik_ComputeInverseFunctionHighOrderDerivatives1D(3, eval, deriv), 0);
  EXPECT_EQ(dravik_ComputeInverseFunctionHighOrderDerivatives1D(1, eval, deriv), 1);
  int r1 = -1, r2 = -1;
  double dar[2][36] = {}, der2[2][36] = {};
  const std::string out = dravik::test::capture_stdout([&] {
    r1 = dravik_ComputeInverseFunctionHighOrderDerivatives1D(7, eval, deriv);
    r2 = dravik_ComputeInverseFunctionHighOrderDerivatives2D(7, dar, der2);
  });
  EXPECT_EQ(r1, 0);
  EXPECT_EQ(r2, 0);
  EXPECT_EQ(out,
            "faa di Bruno formula not implemented for deg 7\n"
            "faa di Bruno formula not implemented for deg 7\n");
}

TEST(Factorial, ValuesAndNegative) {
  const int expected[] = {1,    1,     2,      6,       24,       120,      720,
                          5040, 40320, 362880, 3628800, 39916800, 479001600};
  for (int n = 0; n <= 12; ++n) EXPECT_EQ(factorial(n), expected[n]) << n;
  int r = -1;
  const std::string err = dravik::test::capture_stderr([&] { r = factorial(-3); });
  EXPECT_EQ(r, 0);
  EXPECT_EQ(err, "No negative factorial !\n");
  EXPECT_EQ(factorial(13), 0);  // 13! does not fit an int
}

// Truncated product of two-variable series in the triangular layout.
void mul_2d(int deg, const double* a, const double* b, double* out) {
  for (int k = 0; k < 36; ++k) out[k] = 0.0;
  for (int na = 0; na <= deg; ++na)
    for (int ja = 0; ja <= na; ++ja)
      for (int nb = 0; na + nb <= deg; ++nb)
        for (int jb = 0; jb <= nb; ++jb)
          out[tri(na + nb) + ja + jb] += a[tri(na) + ja] * b[tri(nb) + jb];
}

// Component c of F(G(x, y)): sum over (n, j) of F_c coefficient times u^(n-j) v^j.
void compose_2d(int deg, const double* fc, const double g[2][36], double* out) {
  double upow[8][36] = {}, vpow[8][36] = {};
  upow[0][0] = vpow[0][0] = 1.0;
  for (int m = 1; m <= deg; ++m) {
    mul_2d(deg, upow[m - 1], g[0], upow[m]);
    mul_2d(deg, vpow[m - 1], g[1], vpow[m]);
  }
  for (int k = 0; k < 36; ++k) out[k] = 0.0;
  double term[36];
  for (int n = 1; n <= deg; ++n)
    for (int j = 0; j <= n; ++j) {
      mul_2d(deg, upow[n - j], vpow[j], term);
      for (int k = 0; k < 36; ++k) out[k] += fc[tri(n) + j] * term[k];
    }
}

void set_linear_inverse(const double f[2][36], double g[2][36]) {
  const double a = f[0][1], b = f[0][2], c = f[1][1], d = f[1][2], det = a * d - b * c;
  g[0][1] = d / det;
  g[0][2] = -b / det;
  g[1][1] = -c / det;
  g[1][2] = a / det;
}

TEST(InverseDerivatives2D, HandSeriesOfAOneVariableMap) {
  // F(u, v) = (u + u^2, v): u = x - x^2 + 2 x^3 - 5 x^4 + 14 x^5 - 42 x^6, v = y.
  double f[2][36] = {}, g[2][36] = {};
  f[0][1] = 1.0;
  f[0][3] = 1.0;  // u^2
  f[1][2] = 1.0;  // v
  set_linear_inverse(f, g);
  ASSERT_EQ(dravik_ComputeInverseFunctionHighOrderDerivatives2D(6, f, g), 1);
  const double cat[7] = {0, 1, -1, 2, -5, 14, -42};
  for (int n = 2; n <= 6; ++n)
    for (int q = 0; q <= n; ++q) {
      EXPECT_NEAR(g[0][tri(n) + q], q == 0 ? cat[n] : 0.0, 1e-10) << n << " " << q;
      EXPECT_NEAR(g[1][tri(n) + q], 0.0, 1e-12) << n << " " << q;
    }
}

TEST(InverseDerivatives2D, ComposesToIdentity) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> d(-1.0, 1.0);
  for (int deg = 2; deg <= 6; ++deg)
    for (int trial = 0; trial < 10; ++trial) {
      double f[2][36] = {}, g[2][36] = {};
      for (int c = 0; c < 2; ++c)
        for (int k = 1; k < tri(deg + 1); ++k) f[c][k] = d(rng);
      f[0][1] += 2.0;  // keep the Jacobian well conditioned
      f[1][2] += 2.0;
      set_linear_inverse(f, g);
      ASSERT_EQ(dravik_ComputeInverseFunctionHighOrderDerivatives2D(deg, f, g), 1);
      for (int c = 0; c < 2; ++c) {
        double back[36];
        compose_2d(deg, f[c], g, back);
        for (int n = 0; n <= deg; ++n)
          for (int q = 0; q <= n; ++q) {
            // x is the coefficient of x^1 y^0 (position 1), y that of x^0 y^1 (position 2).
            const double want =
                (c == 0 && tri(n) + q == 1) || (c == 1 && tri(n) + q == 2) ? 1.0 : 0.0;
            EXPECT_NEAR(back[tri(n) + q], want, 1e-9) << deg << " " << c << " " << n << " " << q;
          }
      }
    }
}

TEST(InverseDerivatives2D, SingularJacobianFails) {
  double f[2][36] = {}, g[2][36] = {};
  f[0][1] = f[0][2] = 1.0;  // x = u + v
  f[1][1] = f[1][2] = 1.0;  // y = u + v
  f[0][3] = 0.5;
  g[0][1] = g[1][2] = 1.0;
  EXPECT_EQ(dravik_ComputeInverseFunctionHighOrderDerivatives2D(3, f, g), 0);
}

}  // namespace
