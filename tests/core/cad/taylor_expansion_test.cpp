// Curves over their tangent line and surfaces over their tangent plane: circles and spheres
// against the series of R - sqrt(R^2 - r^2), a helix and a general graph surface against the
// geometry itself (the remainder must shrink with the order asked).
#include "core/cad/taylor_expansion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

int tix(int n) { return n * (n + 1) / 2; }

double sin_der(int k, double x) {
  const double v[4] = {std::sin(x), std::cos(x), -std::sin(x), -std::cos(x)};
  return v[((k % 4) + 4) % 4];
}
double cos_der(int k, double x) { return sin_der(k + 1, x); }

// One-slice triangular polynomial of degree deg, coefficient of x^i y^j at [0][i][j].
struct SlicePoly {
  explicit SlicePoly(int deg) : store((deg + 1) * (deg + 1), 0.0), rows(deg + 1) {
    for (int i = 0; i <= deg; ++i) rows[i] = store.data() + i * (deg + 1);
    slice[0] = rows.data();
  }
  double at(int i, int j) const { return rows[i][j]; }
  std::vector<double> store;
  std::vector<double*> rows;
  double** slice[1];
  double*** pol() { return slice; }
};

TEST(TaylorComp, OneVariableHandComposition) {
  // cof(t) = 3 t + t^2 with t(s) = s + s^2: 3 s + 4 s^2 + 2 s^3 + s^4.
  double deriv[8] = {0, 1, 1}, cof[8] = {0, 3, 1}, result[8];
  dravik_TaylorComp1D(5, deriv, cof, result);
  const double want[6] = {0, 3, 4, 2, 1, 0};
  for (int i = 0; i <= 5; ++i) EXPECT_DOUBLE_EQ(result[i], want[i]) << i;
}

TEST(TaylorComp, TwoVariablesAddIntoThePolynomial) {
  // u = x + y, v = x y; cof = u v + v^2 (positions: order 2 l = 1, order 2 l = 2):
  // (x + y) x y + x^2 y^2 = x^2 y + x y^2 + x^2 y^2, added to what polSol holds.
  double deriv[2][36] = {};
  deriv[0][1] = deriv[0][2] = 1.0;  // x + y
  deriv[1][4] = 1.0;                // x y (order 2, position 1)
  double cof[36] = {};
  cof[tix(2) + 1] = 1.0;
  cof[tix(2) + 2] = 1.0;
  SlicePoly p(4);
  p.rows[1][0] = 5.0;
  p.rows[2][1] = 1.0;
  dravik_TaylorComp2D(4, deriv, cof, p.pol());
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; i + j <= 4; ++j) {
      double want = 0.0;
      if (i == 1 && j == 0) want = 5.0;
      if (i == 2 && j == 1) want = 2.0;
      if (i == 1 && j == 2) want = 1.0;
      if (i == 2 && j == 2) want = 1.0;
      EXPECT_DOUBLE_EQ(p.at(i, j), want) << i << " " << j;
    }
}

TEST(FrenetExpansion, CircleGivesTheSeriesOfTheSagitta) {
  // Normal offset over the tangent of a circle of radius R: s^2/(2R) + s^4/(8R^3) + s^6/(16R^5).
  for (double R : {1.0, 2.5})
    for (double t0 : {0.0, 0.9, -2.0}) {
      const int deg = 6;
      double eval2[2 * 7], eval3[3 * 7];
      // A plane circle, and the same circle in space in a tilted frame.
      const double ex[3] = {0.6, 0.8, 0.0}, ey[3] = {0.0, 0.0, 1.0}, c3[3] = {1, 2, 3};
      for (int k = 0; k <= deg; ++k) {
        const double a = R * cos_der(k, t0), b = R * sin_der(k, t0);
        eval2[2 * k] = a + (k == 0 ? 0.5 : 0.0);
        eval2[2 * k + 1] = b;
        for (int d = 0; d < 3; ++d)
          eval3[3 * k + d] = a * ex[d] + b * ey[d] + (k == 0 ? c3[d] : 0.0);
      }
      double tan2[2] = {-std::sin(t0), std::cos(t0)}, norm2[2] = {-tan2[1], tan2[0]};
      double result[8] = {};
      ASSERT_EQ(dravik_ComputeFrenetExpansion2D(deg, t0, tan2, norm2, eval2, result), 0);
      const double want[7] = {
          0, 0, 1 / (2 * R), 0, 1 / (8 * R * R * R), 0, 1 / (16 * std::pow(R, 5))};
      for (int k = 0; k <= deg; ++k)
        EXPECT_NEAR(result[k], want[k], 1e-10) << R << " " << t0 << " " << k;

      double tan3[3], n1[3], n2[3];
      for (int d = 0; d < 3; ++d) {
        tan3[d] = tan2[0] * ex[d] + tan2[1] * ey[d];
        n1[d] = norm2[0] * ex[d] + norm2[1] * ey[d];  // inward, in the plane
      }
      n2[0] = n1[1] * tan3[2] - n1[2] * tan3[1];
      n2[1] = n1[2] * tan3[0] - n1[0] * tan3[2];
      n2[2] = n1[0] * tan3[1] - n1[1] * tan3[0];
      double r3[2][8] = {};
      ASSERT_EQ(dravik_ComputeFrenetExpansion3D(deg, t0, tan3, n1, n2, eval3, r3), 0);
      for (int k = 0; k <= deg; ++k) {
        EXPECT_NEAR(r3[0][k], want[k], 1e-10) << k;
        EXPECT_NEAR(r3[1][k], 0.0, 1e-10) << k;
      }
    }
}

TEST(FrenetExpansion, HelixRemainderShrinksWithTheOrder) {
  // X(t) = (a cos t, a sin t, b t); the expansion of order deg leaves O(s^(deg+1)).
  const double a = 1.3, b = 0.7, t0 = 0.4;
  auto X = [&](double t, double* p) {
    p[0] = a * std::cos(t);
    p[1] = a * std::sin(t);
    p[2] = b * t;
  };
  for (int deg = 2; deg <= 6; ++deg) {
    double eval[3 * 7];
    for (int k = 0; k <= deg; ++k) {
      eval[3 * k] = a * cos_der(k, t0);
      eval[3 * k + 1] = a * sin_der(k, t0);
      eval[3 * k + 2] = k == 0 ? b * t0 : (k == 1 ? b : 0.0);
    }
    const double sp = std::hypot(a, b);
    double tan[3] = {eval[3] / sp, eval[4] / sp, eval[5] / sp};
    double n1[3] = {-std::cos(t0), -std::sin(t0), 0.0};  // principal normal
    double n2[3] = {n1[1] * tan[2] - n1[2] * tan[1], n1[2] * tan[0] - n1[0] * tan[2],
                    n1[0] * tan[1] - n1[1] * tan[0]};
    double r[2][8] = {};
    ASSERT_EQ(dravik_ComputeFrenetExpansion3D(deg, t0, tan, n1, n2, eval, r), 0);
    auto remainder = [&](double h) {
      double p0[3], p[3];
      X(t0, p0);
      X(t0 + h, p);
      double s = 0, y[2] = {0, 0};
      for (int d = 0; d < 3; ++d) {
        s += tan[d] * (p[d] - p0[d]);
        y[0] += n1[d] * (p[d] - p0[d]);
        y[1] += n2[d] * (p[d] - p0[d]);
      }
      double e = 0.0;
      for (int row = 0; row < 2; ++row) {
        double v = 0.0;
        for (int k = deg; k >= 0; --k) v = v * s + r[row][k];
        e = std::max(e, std::fabs(y[row] - v));
      }
      return e;
    };
    const double e1 = remainder(0.04), e2 = remainder(0.02);
    EXPECT_LT(e1, 1e-2 * std::pow(0.04, deg)) << deg;
    EXPECT_GT(e1 / e2, 0.7 * std::pow(2.0, deg + 1)) << deg;  // order deg + 1
  }
}

TEST(FrenetExpansion, DegenerateTangentFails) {
  double eval[2 * 5] = {1, 1, 0, 0, 1, 0, 0, 0, 0, 0};
  double tan[2] = {1, 0}, norm[2] = {0, 1}, result[8];
  EXPECT_EQ(dravik_ComputeFrenetExpansion2D(4, 0.0, tan, norm, eval, result), -24);
  double eval3[3 * 5] = {}, t3[3] = {1, 0, 0}, n1[3] = {0, 1, 0}, n2[3] = {0, 0, 1}, r3[2][8];
  eval3[3] = 1e-13;
  EXPECT_EQ(dravik_ComputeFrenetExpansion3D(4, 0.0, t3, n1, n2, eval3, r3), -24);
}

// Blocks of d^n S/du^(n-j) dv^j of the sphere R (cos u cos v, sin u cos v, sin v).
void sphere_blocks(double R, double u, double v, int deg, double* eval) {
  for (int n = 0; n <= deg; ++n)
    for (int j = 0; j <= n; ++j) {
      double* b = eval + 3 * (tix(n) + j);
      b[0] = R * cos_der(n - j, u) * cos_der(j, v);
      b[1] = R * sin_der(n - j, u) * cos_der(j, v);
      b[2] = n - j == 0 ? R * sin_der(j, v) : 0.0;
    }
}

void unit_cross(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
  const double l = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  for (int d = 0; d < 3; ++d) c[d] /= l;
}

void unit(const double* a, double* b) {
  const double l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  for (int d = 0; d < 3; ++d) b[d] = a[d] / l;
}

TEST(DarbouxExpansion, SphereGivesTheSeriesOfTheSagitta) {
  // Height over the tangent plane along the outward normal: -(r^2/(2R) + r^4/(8R^3) +
  // r^6/(16R^5)) with r^2 = x^2 + y^2.
  for (double R : {1.0, 3.0}) {
    const int deg = 6;
    double eval[108];
    sphere_blocks(R, 0.3, 0.4, deg, eval);
    double t1[3], t2[3], nrm[3], uv[2] = {0.3, 0.4};
    unit(eval + 3, t1);
    unit(eval + 6, t2);
    unit_cross(t1, t2, nrm);
    SlicePoly p(deg);
    ASSERT_EQ(dravik_ComputeDarbouxExpansion(deg, uv, t1, t2, nrm, eval, p.pol()), 0);
    // (x^2 + y^2)^m expanded: binom(m, a) x^(2a) y^(2(m-a)).
    const double c[4] = {0, 1 / (2 * R), 1 / (8 * R * R * R), 1 / (16 * std::pow(R, 5))};
    for (int i = 0; i <= deg; ++i)
      for (int j = 0; i + j <= deg; ++j) {
        double want = 0.0;
        if (i % 2 == 0 && j % 2 == 0 && i + j > 0) {
          const int m = (i + j) / 2, a = i / 2;
          want = -c[m] * std::tgamma(m + 1.0) / (std::tgamma(a + 1.0) * std::tgamma(m - a + 1.0));
        }
        EXPECT_NEAR(p.at(i, j), want, 1e-9) << R << " " << i << " " << j;
      }
  }
}

TEST(DarbouxExpansion, GraphSurfaceRemainderShrinksWithTheOrder) {
  // S(u, v) = (u + 0.3 v, v - 0.2 u^2, f(u, v)) with a tilted tangent plane and frames that are
  // not the parameter directions.
  auto S = [](double u, double v, double* p) {
    p[0] = u + 0.3 * v;
    p[1] = v - 0.2 * u * u;
    p[2] = 0.5 * u + std::sin(u) * std::exp(0.5 * v) + 0.1 * u * v * v;
  };
  const double u0 = 0.2, v0 = -0.3;
  for (int deg = 2; deg <= 6; ++deg) {
    double eval[108] = {};
    for (int n = 0; n <= deg; ++n)
      for (int j = 0; j <= n; ++j) {
        const int i = n - j;
        double* b = eval + 3 * (tix(n) + j);
        b[0] = (n == 0 ? u0 + 0.3 * v0 : 0.0) + (n == 1 ? (j == 0 ? 1.0 : 0.3) : 0.0);
        b[1] = (n == 0 ? v0 - 0.2 * u0 * u0 : 0.0) + (n == 1 ? (j == 0 ? -0.4 * u0 : 1.0) : 0.0) +
               (i == 2 && j == 0 ? -0.4 : 0.0);
        double z = sin_der(i, u0) * std::pow(0.5, j) * std::exp(0.5 * v0);
        if (n == 0) z += 0.5 * u0 + 0.1 * u0 * v0 * v0;
        if (i == 1 && j == 0) z += 0.5 + 0.1 * v0 * v0;
        if (i == 0 && j == 1) z += 0.2 * u0 * v0;
        if (i == 1 && j == 1) z += 0.2 * v0;
        if (i == 0 && j == 2) z += 0.2 * u0;
        if (i == 1 && j == 2) z += 0.2;
        b[2] = z;
      }
    double t1[3], t2[3], nrm[3], uv[2] = {u0, v0};
    unit(eval + 3, t1);
    unit_cross(eval + 3, eval + 6, nrm);
    unit_cross(nrm, t1, t2);
    SlicePoly p(deg);
    ASSERT_EQ(dravik_ComputeDarbouxExpansion(deg, uv, t1, t2, nrm, eval, p.pol()), 0);
    auto remainder = [&](double h) {
      double e = 0.0, p0[3], q[3];
      S(u0, v0, p0);
      for (int dir = 0; dir < 8; ++dir) {
        const double ang = dir * 0.785398163;
        S(u0 + h * std::cos(ang), v0 + h * std::sin(ang), q);
        double x = 0, y = 0, z = 0;
        for (int d = 0; d < 3; ++d) {
          x += t1[d] * (q[d] - p0[d]);
          y += t2[d] * (q[d] - p0[d]);
          z += nrm[d] * (q[d] - p0[d]);
        }
        double val = 0.0;
        for (int i = 0; i <= deg; ++i)
          for (int j = 0; i + j <= deg; ++j) val += p.at(i, j) * std::pow(x, i) * std::pow(y, j);
        e = std::max(e, std::fabs(z - val));
      }
      return e;
    };
    const double e1 = remainder(0.04), e2 = remainder(0.02);
    EXPECT_LT(e1, std::pow(0.04, deg)) << deg;
    EXPECT_GT(e1 / e2, 0.6 * std::pow(2.0, deg + 1)) << deg;
  }
}

TEST(DarbouxExpansion, ParallelParameterDirectionsFail) {
  double eval[108] = {};
  eval[3] = 1.0;  // Su = (1, 0, 0)
  eval[6] = 2.0;  // Sv = (2, 0, 0)
  double t1[3] = {1, 0, 0}, t2[3] = {0, 1, 0}, nrm[3] = {0, 0, 1}, uv[2] = {0, 0};
  SlicePoly p(4);
  EXPECT_EQ(dravik_ComputeDarbouxExpansion(4, uv, t1, t2, nrm, eval, p.pol()), -24);
}

}  // namespace
