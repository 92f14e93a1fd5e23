// Factorisation into monomials times quadratic forms: the worked cases, the order of the
// factors, weights at degrees beyond 32-bit factorials, and for random polynomials the two
// properties callers rely on (positive semi-definite factors, an upper bound of |p|).
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ruzarezo/log_simplex/log_simplex.h"

namespace {

struct Factors {
  int dim, deg, n = -5;
  std::vector<poly3d> red;
  std::vector<int> pw;
  Factors(int dim_, int deg_, poly3d p) : dim(dim_), deg(deg_) {
    const int cap = deg * deg + 2;
    for (int k = 0; k < cap; ++k) red.push_back(AllocPol(dim, 2));
    pw.assign(3 * cap, -1);
    EXPECT_EQ(gpk_PolFactor(dim, deg, p, &n, red.data(), reinterpret_cast<int3d*>(pw.data())), 1);
  }
  ~Factors() {
    for (poly3d q : red) FreePol(dim, 2, q);
  }
  double q(int f, int i, int j, int l = 0) const {
    return dim == 2 ? red[f][0][i][j] : red[f][i][j][l];
  }
};

TEST(PolFactor, WorkedCubics) {
  poly3d x3 = AllocPol(2, 3);
  x3[0][3][0] = 1;
  Factors a(2, 3, x3);
  ASSERT_EQ(a.n, 2);
  EXPECT_EQ(a.pw[0], 0);
  EXPECT_EQ(a.pw[1], 1);
  EXPECT_EQ(a.pw[3], 1);
  EXPECT_EQ(a.pw[4], 0);
  EXPECT_EQ(a.q(0, 2, 0), 0);
  EXPECT_EQ(a.q(0, 1, 1), 0);
  EXPECT_EQ(a.q(0, 0, 2), 0);
  EXPECT_NEAR(a.q(1, 2, 0), 1, 1e-15);
  EXPECT_NEAR(a.q(1, 1, 1), 0, 1e-15);
  EXPECT_NEAR(a.q(1, 0, 2), 0, 1e-15);
  poly3d x2y = AllocPol(2, 3);
  x2y[0][2][1] = 1;
  Factors b(2, 3, x2y);
  EXPECT_NEAR(b.q(0, 2, 0), 1.0 / 3, 1e-15);
  EXPECT_NEAR(b.q(0, 1, 1), 0, 1e-15);
  EXPECT_NEAR(b.q(0, 0, 2), 0, 1e-15);
  // 2xy/3 made absolute: (x^2 + y^2)/3.
  EXPECT_NEAR(b.q(1, 2, 0), 1.0 / 3, 1e-15);
  EXPECT_NEAR(b.q(1, 1, 1), 0, 1e-15);
  EXPECT_NEAR(b.q(1, 0, 2), 1.0 / 3, 1e-15);
  for (int f = 0; f < 2; ++f) {
    EXPECT_EQ(b.q(f, 0, 0), 0);
    EXPECT_EQ(b.q(f, 1, 0), 0);
    EXPECT_EQ(b.q(f, 0, 1), 0);
  }
  FreePol(2, 3, x3), FreePol(2, 3, x2y);
}

TEST(PolFactor, CountsAndExponentOrder) {
  poly3d p4 = AllocPol(3, 4);
  Factors f(3, 4, p4);
  ASSERT_EQ(f.n, 6);
  const int want[6][3] = {{0, 0, 2}, {0, 1, 1}, {0, 2, 0}, {1, 0, 1}, {1, 1, 0}, {2, 0, 0}};
  for (int k = 0; k < 6; ++k)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(f.pw[3 * k + c], want[k][c]);
  FreePol(3, 4, p4);
  const int counts[][3] = {{2, 0, 0}, {2, 1, 0}, {2, 2, 1}, {3, 1, 0},
                           {3, 2, 1}, {2, 6, 5}, {3, 6, 15}};
  for (const auto& c : counts) {
    poly3d p = AllocPol(c[0], c[1]);
    Factors g(c[0], c[1], p);
    EXPECT_EQ(g.n, c[2]) << c[0] << " " << c[1];
    if (c[2] == 0) {
      EXPECT_EQ(g.pw[0], -1);  // nothing else written
    }
    FreePol(c[0], c[1], p);
  }
  // Degree 2: one factor, |p|.
  poly3d q = AllocPol(2, 2);
  q[0][2][0] = -2, q[0][0][2] = 3;
  Factors h(2, 2, q);
  EXPECT_NEAR(h.q(0, 2, 0), 2, 1e-15);
  EXPECT_NEAR(h.q(0, 0, 2), 3, 1e-15);
  FreePol(2, 2, q);
}

// x^12 y^2 at degree 14 (14! is beyond 32 bits): the y^2 of factor x^12 takes 1/91 of it, the
// x^2 of factor x^10 y^2 takes 66/91 (binomial shares).
TEST(PolFactor, WeightsAboveDegreeTwelve) {
  poly3d p = AllocPol(2, 14);
  p[0][12][2] = 91;
  Factors f(2, 14, p);
  ASSERT_EQ(f.n, 13);
  EXPECT_NEAR(f.q(12, 0, 2), 1, 1e-12);
  EXPECT_NEAR(f.q(10, 2, 0), 66, 1e-12);
  // xy share 24 made absolute: 12 (x^2 + y^2).
  EXPECT_NEAR(f.q(11, 2, 0), 12, 1e-12);
  EXPECT_NEAR(f.q(11, 0, 2), 12, 1e-12);
  FreePol(2, 14, p);
  // 3D, degree 16: x^14 y z gets yz from factor x^14 with weight 2 * 1 / (16 * 15) * 240 = 2.
  poly3d r = AllocPol(3, 16);
  r[14][1][1] = 240;
  Factors g(3, 16, r);
  ASSERT_EQ(g.n, 120);
  // Factor (14, 0, 0) is the last of a = 14: index = number of factors with a < 14.
  int idx = 0;
  for (int a = 0; a < 14; ++a) idx += 15 - a;
  ASSERT_EQ(g.pw[3 * idx], 14);
  // 2yz (|.|: y^2 + z^2).
  EXPECT_NEAR(g.q(idx, 0, 2, 0), 1, 1e-12);
  EXPECT_NEAR(g.q(idx, 0, 0, 2), 1, 1e-12);
  EXPECT_NEAR(g.q(idx, 0, 1, 1), 0, 1e-12);
  FreePol(3, 16, r);
}

double brute(int dim, int deg, poly3d p, const double* x) {
  double v = 0;
  for (int i = 0; i <= deg; ++i)
    for (int j = 0; j <= deg - i; ++j) {
      if (dim == 2) {
        v += p[0][i][j] * std::pow(x[0], i) * std::pow(x[1], j);
      } else {
        const int l = deg - i - j;
        v += p[i][j][l] * std::pow(x[0], i) * std::pow(x[1], j) * std::pow(x[2], l);
      }
    }
  return v;
}

TEST(PolFactor, RandomPolynomialsAreBoundedByPositiveFactors) {
  std::mt19937 g(21);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int dim = 2; dim <= 3; ++dim)
    for (int deg = 2; deg <= 6; ++deg) {
      poly3d p = AllocPol(dim, deg);
      for (int i = 0; i <= deg; ++i)
        for (int j = 0; j <= deg - i; ++j) {
          if (dim == 2)
            p[0][i][deg - i] = u(g);
          else
            p[i][j][deg - i - j] = u(g);
        }
      Factors f(dim, deg, p);
      for (int k = 0; k < f.n; ++k) {
        // Positive semi-definite: a 2x2 / 3x3 form with non-negative principal minors.
        const double a = f.q(k, 2, 0, 0), b = 0.5 * f.q(k, 1, 1, 0), d = f.q(k, 0, 2, 0);
        EXPECT_GE(a, -1e-12);
        EXPECT_GE(d, -1e-12);
        EXPECT_GE(a * d - b * b, -1e-12);
        if (dim == 3) {
          const double c = 0.5 * f.q(k, 1, 0, 1), e = 0.5 * f.q(k, 0, 1, 1), h = f.q(k, 0, 0, 2);
          EXPECT_GE(h, -1e-12);
          EXPECT_GE(a * (d * h - e * e) - b * (b * h - e * c) + c * (b * e - d * c), -1e-12);
        }
      }
      for (int t = 0; t < 1000; ++t) {
        double x[3] = {u(g), u(g), dim == 3 ? u(g) : 0.0};
        const double bound =
            gpk_evalf(dim, 2, x, deg, f.n, reinterpret_cast<int3d*>(f.pw.data()), f.red.data());
        EXPECT_GE(bound, std::fabs(brute(dim, deg, p, x)) - 1e-12) << dim << " " << deg;
      }
      FreePol(dim, deg, p);
    }
}

}  // namespace
