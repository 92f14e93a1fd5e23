// The Lp metric of a Hessian field: the target it reaches, the shape it gives each vertex, the
// size bound and its correction, and the failures.
#include "core/kernel/metric/estimate/lp_metric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "capture.h"
#include "host_jump.h"

using dravik::test::capture_stderr;
using dravik::test::capture_stdout;
using dravik::test::host_jump;

namespace {

double det6(const double* m) {
  return (m[3] * m[5] - m[4] * m[4]) * m[0] + (m[2] * m[4] - m[1] * m[5]) * m[1] +
         (m[1] * m[4] - m[2] * m[3]) * m[2];
}

// n vertices with diagonal Hessians diag(a, -b, c) that differ from vertex to vertex, and
// uneven volumes.
struct VertexField {
  int n;
  std::vector<double> vol, hes, met;
  explicit VertexField(int n_) : n(n_), vol(n_), hes(6 * n_, 0.0), met(6 * n_, -1.0) {
    for (int i = 0; i < n; ++i) {
      vol[i] = 1e-3 * (1.0 + (i % 7));
      hes[6 * i] = 1.0 + i;
      hes[6 * i + 3] = -(0.5 + 0.1 * (i % 5));
      hes[6 * i + 5] = 100.0 / (1.0 + i);
    }
  }
  int build(double lp, double cmp, double err, double rmax, double hmax) {
    return dravik_LpMetricNew3(n, vol.data(), hes.data(), met.data(), lp, cmp, err, rmax, hmax);
  }
  double complexity() const {
    double c = 0;
    for (int i = 0; i < n; ++i) c += vol[i] * std::sqrt(det6(&met[6 * i]));
    return c;
  }
};

int count_of(const std::string& text, const std::string& what) {
  int k = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++k;
  return k;
}

}  // namespace

TEST(LpMetric, ReachesTheComplexityAndKeepsTheHessianShape) {
  // Large hmax: no size is held, the first scale is exact. The optimal metric of vertex i is
  // alpha (l1 l2 l3)^q |H_i| with one alpha for every vertex, q = -1/(2p+3).
  for (double p : {1.0, 2.0, 4.0}) {
    VertexField f(40);
    int rc = 1;
    capture_stdout([&] { rc = f.build(p, 5000.0, 0.0, 1e-20, 1e10); });
    ASSERT_EQ(rc, 0);
    EXPECT_NEAR(f.complexity(), 5000.0, 5000.0 * 1e-10) << "p = " << p;
    const double q = -1.0 / (2.0 * p + 3.0);
    double alpha0 = 0;
    for (int i = 0; i < f.n; ++i) {
      const double* h = &f.hes[6 * i];
      const double* m = &f.met[6 * i];
      const double a = std::fabs(h[0]), b = std::fabs(h[3]), c = std::fabs(h[5]);
      const double alpha = m[0] / (a * std::pow(a * b * c, q));
      if (i == 0) alpha0 = alpha;
      EXPECT_NEAR(alpha, alpha0, 1e-9 * alpha0);
      EXPECT_NEAR(m[3] / m[0], b / a, 1e-9 * b / a);
      EXPECT_NEAR(m[5] / m[0], c / a, 1e-9 * c / a);
      EXPECT_NEAR(m[1], 0.0, 1e-12 * m[0]);
      EXPECT_NEAR(m[2], 0.0, 1e-12 * m[0]);
      EXPECT_NEAR(m[4], 0.0, 1e-12 * m[0]);
    }
  }
}

TEST(LpMetric, FixedPointWithHeldSizesConvergesToTheComplexity) {
  // hmax holds the coarse directions of many vertices; the fixed point still lands on the
  // target and no size passes hmax.
  VertexField f(200);
  const double hmax = 0.1;
  std::string out;
  out = capture_stdout([&] { f.build(2.0, 2000.0, 0.0, 1e-20, hmax); });
  EXPECT_NEAR(f.complexity(), 2000.0, 2000.0 * 1e-3);
  EXPECT_GE(count_of(out, "\tError "), 2) << out;
  for (int i = 0; i < f.n; ++i)
    for (int k : {0, 3, 5}) EXPECT_GE(f.met[6 * i + k], (1.0 - 1e-9) / (hmax * hmax));
}

TEST(LpMetric, ErrorTargetAndLinfinity) {
  // An error target: the printed header names it and the scale follows it. L-infinity (p < 1)
  // keeps the floored Hessian eigenvalues as optimal ones: the metric is a multiple of |H|.
  VertexField f(30);
  const std::string out = capture_stdout([&] { f.build(0.5, 0.0, 0.01, 1e-20, 1e10); });
  EXPECT_NE(out.find("     LP norm    \tLinf\n"), std::string::npos) << out;
  EXPECT_NE(out.find("     Error      \t0.01\n"), std::string::npos) << out;
  const double s = f.met[0] / std::fabs(f.hes[0]);
  for (int i = 0; i < f.n; ++i)
    for (int k : {0, 3, 5})
      EXPECT_NEAR(f.met[6 * i + k] / std::fabs(f.hes[6 * i + k]), s, 1e-9 * s);
}

TEST(LpMetric, RatioOneGivesIsotropicMetrics) {
  VertexField f(20);
  capture_stdout([&] { f.build(2.0, 1000.0, 0.0, 1.0, 1e10); });
  for (int i = 0; i < f.n; ++i) {
    const double* m = &f.met[6 * i];
    EXPECT_NEAR(m[3], m[0], 1e-9 * m[0]);
    EXPECT_NEAR(m[5], m[0], 1e-9 * m[0]);
  }
}

TEST(LpMetric, TinyHmaxHoldsEverySizeAndStopsAfterOneIteration) {
  VertexField f(25);
  const double hmax = 1e-3, m = 1e6;
  const std::string out = capture_stdout([&] { f.build(2.0, 100.0, 0.0, 1e-20, hmax); });
  EXPECT_EQ(count_of(out, "\tError "), 1) << out;
  for (int i = 0; i < f.n; ++i) {
    EXPECT_NEAR(f.met[6 * i], m, 1e-9 * m);
    EXPECT_NEAR(f.met[6 * i + 3], m, 1e-9 * m);
    EXPECT_NEAR(f.met[6 * i + 5], m, 1e-9 * m);
    EXPECT_NEAR(f.met[6 * i + 1], 0.0, 1e-9 * m);
  }
}

TEST(LpMetric, ConstantFieldsAndEmptyInputGiveTheBoundMetric) {
  struct Case {
    const char* name;
    int n;
    double h11;
  };
  for (const Case& c : {Case{"same Hessian everywhere", 5, 3.0}, Case{"null field", 5, 0.0},
                        Case{"no vertex", 0, 0.0}}) {
    std::vector<double> vol(c.n, 1.0), hes(6 * c.n, 0.0), met(6 * c.n, -1.0);
    for (int i = 0; i < c.n; ++i) hes[6 * i] = hes[6 * i + 3] = hes[6 * i + 5] = c.h11;
    int rc = -1;
    const std::string out = capture_stdout([&] {
      rc =
          dravik_LpMetricNew3(c.n, vol.data(), hes.data(), met.data(), 2.0, 100.0, 0.0, 1e-20, 2.0);
    });
    EXPECT_EQ(rc, 0) << c.name;
    EXPECT_NE(out.find("     Constant or linear field detected \n"), std::string::npos) << c.name;
    EXPECT_EQ(out.find("\tError "), std::string::npos) << c.name;
    for (int i = 0; i < c.n; ++i) {
      EXPECT_DOUBLE_EQ(met[6 * i], 0.25) << c.name;
      EXPECT_DOUBLE_EQ(met[6 * i + 3], 0.25) << c.name;
      EXPECT_DOUBLE_EQ(met[6 * i + 1], 0.0) << c.name;
    }
  }
}

TEST(LpMetric, NoTargetReturnsOneAndLeavesTheMetric) {
  VertexField f(4);
  int ierro = 0;
  const int n = f.n;
  const double lp = 2, cmp = 0, err = 0, rmax = 1e-20, hmax = 1;
  const std::string err_out = capture_stderr([&] {
    capture_stdout([&] {
      kr_setlpmet(&n, f.vol.data(), f.hes.data(), f.met.data(), &lp, &cmp, &err, &rmax, &hmax,
                  &ierro);
    });
  });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(err_out, "INVALID COMPLEXITY (0) OR ERROR (0), MUST BE > 0  \n");
  for (double v : f.met) EXPECT_EQ(v, -1.0);
}

TEST(LpMetric, NullHessianWithoutRatioFloorEndsWithTheMetricCode) {
  // rmax = 0 leaves a null vertex Hessian at 0: its ratio is not a number. The run ends with
  // the invalid-metric code instead of stopping the process.
  VertexField f(6);
  for (int k = 0; k < 6; ++k) f.hes[6 * 2 + k] = 0.0;
  int code = 0;
  const std::string out =
      capture_stdout([&] { code = host_jump([&] { f.build(2.0, 100.0, 0.0, 0.0, 10.0); }); });
  EXPECT_EQ(code, 11);
  EXPECT_NE(out.find(" det "), std::string::npos) << out;
}

TEST(LpMetric, SizeCorrectionHoldsDirectionsAtTheBound) {
  // p = 2, alpha = 1, m = 1: the optimal eigenvalues (6.335, 1.584, 0.0158) hold the third
  // direction; the second then falls past the bound and is held too.
  const double q3 = -1.0 / 7.0, q2 = -1.0 / 6.0;
  const double val3[3] = {4.0, 1.0, 0.01};
  double opt3[3];
  const double prod = NormHes3(opt3, val3, 4.0, 1e-20, q3);
  EXPECT_NEAR(opt3[0], 6.335278435066316, 1e-12);
  EXPECT_NEAR(opt3[2], 0.01583819608766579, 1e-14);
  EXPECT_NEAR(prod, opt3[0] * opt3[1] * opt3[2], 1e-12);
  CorMetSize(val3, opt3, 1.0, 1.0, q3);
  EXPECT_NEAR(opt3[0], 3.0314331330207964, 1e-12);
  EXPECT_NEAR(opt3[1], 1.0, 1e-12);
  EXPECT_NEAR(opt3[2], 1.0, 1e-12);

  const double val2[2] = {4.0, 0.01};
  double opt2[2];
  NormHes(opt2, val2, 4.0, 1e-20, q2);
  CorMetSize2(val2, opt2, 1.0, 1.0, q2);
  EXPECT_NEAR(opt2[0], 3.0314331330207964, 1e-12);
  EXPECT_NEAR(opt2[1], 1.0, 1e-12);

  // Nothing below the bound: unchanged. Everything below: all at m / alpha.
  double keep[3] = {5.0, 6.0, 7.0};
  CorMetSize(val3, keep, 1.0, 1.0, q3);
  EXPECT_EQ(keep[0], 5.0);
  EXPECT_EQ(keep[2], 7.0);
  double all[3] = {0.1, 0.2, 0.3};
  CorMetSize(val3, all, 2.0, 1.0, q3);
  for (double v : all) EXPECT_DOUBLE_EQ(v, 0.5);
}

namespace {

// The unit square at z = 0 in n x n cells of two triangles, with an extra vertex on no
// triangle and a deleted triangle slot that names it.
struct Square {
  int nv = 0, nt = 0;
  std::vector<double> coord, area, normal, hes, met;
  std::vector<int> tri, ref;
  int isolated = 0;
  explicit Square(int n) {
    auto id = [n](int i, int j) { return 1 + i + (n + 1) * j; };
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) {
        coord.insert(coord.end(), {1.0 * i / n, 1.0 * j / n, 0.0});
        ++nv;
      }
    isolated = ++nv;
    coord.insert(coord.end(), {5.0, 5.0, 5.0});
    const double a = 0.5 / (n * n);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        add(id(i, j), id(i + 1, j), id(i + 1, j + 1), a);
        add(id(i, j), id(i + 1, j + 1), id(i, j + 1), a);
        if (i == 1 && j == 1) add(0, isolated, isolated, 0.0);  // deleted slot
      }
    hes.assign(6 * static_cast<size_t>(nv), 0.0);
    met.assign(6 * static_cast<size_t>(nv), -1.0);
    for (int v = 1; v <= nv; ++v) {
      const double* p = &coord[3 * (v - 1)];
      hes[6 * (v - 1)] = 1.0 + 10.0 * p[0] * p[0];
      hes[6 * (v - 1) + 3] = -(2.0 + std::sin(3.0 * p[1]));
      hes[6 * (v - 1) + 5] = 3.0;
    }
  }
  void add(int a, int b, int c, double s) {
    tri.insert(tri.end(), {a, b, c, 0});
    ref.push_back(1);
    normal.insert(normal.end(), {0.0, 0.0, 1.0});
    area.push_back(s);
    ++nt;
  }
};

}  // namespace

TEST(LpMetricSurface, TriangleMetricsAveragedToTheVertices) {
  Square s(8);
  int ierro = -1;
  const double lp = 2, cmp = 400, err = 0, rmax = 1e-20, hmax = 1e3;
  const std::string out = capture_stdout([&] {
    kr_setlpmetsrf(&s.nv, &s.nt, s.area.data(), s.normal.data(), s.tri.data(), s.ref.data(),
                   s.hes.data(), s.met.data(), &lp, &cmp, &err, &rmax, &hmax, &ierro);
  });
  ASSERT_EQ(ierro, 0);
  EXPECT_NE(out.find("   Build LP surface metric  \n"), std::string::npos);
  // The last iteration reaches the complexity of the triangle metrics.
  const size_t at = out.rfind("     Complexity ");
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_NEAR(std::stod(out.substr(at + 16)), 400.0, 400.0 * 1e-5);
  // The deleted slot is passed over: the vertex on no triangle has the unit metric.
  const double* iso = &s.met[6 * (s.isolated - 1)];
  const double unit[6] = {1, 0, 0, 1, 0, 1};
  for (int c = 0; c < 6; ++c) EXPECT_NEAR(iso[c], unit[c], 1e-12);
  // Hessians aligned with the axes: so are the vertex metrics, finer along x where the field
  // bends more.
  for (int v = 1; v < s.isolated; ++v) {
    const double* m = &s.met[6 * (v - 1)];
    EXPECT_GT(m[0], 0.0);
    EXPECT_GT(m[3], 0.0);
    EXPECT_GT(m[5], 0.0);
    EXPECT_NEAR(m[1], 0.0, 1e-9 * m[0]);
    EXPECT_NEAR(m[2], 0.0, 1e-9 * m[0]);
    EXPECT_NEAR(m[4], 0.0, 1e-9 * m[0]);
  }
  const double* corner = &s.met[6 * (9 - 1)];  // x = 1, y = 0
  EXPECT_GT(corner[0], corner[3]);
}
