// Curved P2 triangle measures: Jacobian coefficients and their derivatives, signed and metric
// areas, the anisotropic quality. Oracles: the tangents of the evaluated map (determinants at
// lattice points), the shoelace area of the sampled curved boundary, finite differences.
#include "core/kernel/base/highorder/p2_measures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/highorder/p2_evaluation.h"
#include "host_jump.h"

namespace {

using dravik::test::host_jump;

// One P2 face in a mesh of six points (vertices 1..3, edge nodes 4..6 of edges 12, 23, 31),
// with one metric per point.
struct Face {
  int ndimn = 3, nnode = 3, nnodh = 3, npoin = 6, nface = 1, iface = 1;
  std::vector<double> coord;
  std::vector<double> met = std::vector<double>(36);
  int bface[3] = {1, 2, 3}, bfaho[3] = {4, 5, 6};

  // Vertices a, b, c with the edge nodes at the midpoints, moved by the offsets off[3][2].
  Face(const double a[2], const double b[2], const double c[2], const double off[3][2] = nullptr) {
    const double* v[3] = {a, b, c};
    coord.assign(18, 0.0);
    for (int k = 0; k < 3; ++k)
      for (int x = 0; x < 2; ++x) {
        coord[3 * k + x] = v[k][x];
        coord[3 * (3 + k) + x] = (v[k][x] + v[(k + 1) % 3][x]) / 2 + (off ? off[k][x] : 0);
      }
    metric(1, 0, 1);
  }
  void metric(double m11, double m12, double m22) {
    for (int p = 0; p < 6; ++p) {
      const double m[6] = {m11, m12, 0, m22, 0, 1};
      std::copy(m, m + 6, met.begin() + 6 * p);
    }
  }
  void jacobian(double* vjacl, int ilag = 1) {
    p2_jacob_coefs2d(&ndimn, &nnode, &nnodh, &npoin, &nface, coord.data(), bface, bfaho, &iface,
                     &ilag, vjacl);
  }
  double area() {
    return p2_triarea(&ndimn, &nnode, &nnodh, &npoin, &nface, coord.data(), bface, bfaho, &iface);
  }
  double area_mp0() {
    return p2_triarea_mp0(&ndimn, &nnode, &nnodh, &npoin, &nface, bface, bfaho, coord.data(),
                          met.data(), &iface);
  }
  double area_mp2(int nquad) {
    return p2_triarea_mp2(&ndimn, &nnode, &nnodh, &npoin, &nface, bface, bfaho, coord.data(),
                          met.data(), &iface, &nquad);
  }
  double quality(int inorm = 0, int iprod = 0, int nquad = 2) {
    const int ilag = 1, ilog = 0;
    return p2_triqualaniso(&ndimn, &nnode, &nnodh, &npoin, &nface, bface, bfaho, coord.data(),
                           met.data(), &iface, &ilag, &ilog, &inorm, &iprod, &nquad);
  }
  // Control points of the Lagrange nodes.
  void control(double cp[18]) {
    const int ndimw = 3;
    tritobez(&ndimn, &nnode, &nnodh, &npoin, &nface, bface, bfaho, coord.data(), &ndimw, &iface,
             cp);
  }
  // Tangents du, dv of the map at (u, v, 1-u-v).
  void tangents(double u, double v, double du[3], double dv[3]) {
    double cp[18], x[3], duu[3], duv[3], dvv[3];
    control(cp);
    const double b[3] = {u, v, 1 - u - v};
    const int n = 3;
    evalp2deriv(&n, cp, cp + 3, cp + 6, cp + 9, cp + 12, cp + 15, b, x, du, dv, duu, duv, dvv);
  }
};

const double O[2] = {0, 0}, X[2] = {1, 0}, Y[2] = {0, 1};

TEST(P2Jacobian, FlatTriangleAndItsMirror) {
  struct Case {
    Face f;
    double coef, area;
  };
  Case cases[] = {{Face(O, X, Y), 1, 0.5}, {Face(O, Y, X), -1, -0.5}};
  for (Case& c : cases) {
    double j[6];
    c.f.jacobian(j);
    for (double v : j) EXPECT_NEAR(v, c.coef, 1e-15);
    EXPECT_NEAR(c.f.area(), c.area, 1e-15);
  }
  Face deleted(O, X, Y);
  deleted.bface[0] = 0;
  EXPECT_EQ(deleted.area(), 0);
}

TEST(P2Jacobian, CoefficientsInterpolateTheDeterminantOfTheTangents) {
  std::mt19937_64 rng(31);
  std::uniform_real_distribution<double> r(-0.15, 0.15), s(0, 1);
  for (int trial = 0; trial < 10; ++trial) {
    const double off[3][2] = {{r(rng), r(rng)}, {r(rng), r(rng)}, {r(rng), r(rng)}};
    Face f(O, X, Y, off);
    double j[6];
    f.jacobian(j);
    for (int pt = 0; pt < 5; ++pt) {
      const double u = s(rng), v = s(rng) * (1 - u), w = 1 - u - v;
      double du[3], dv[3];
      f.tangents(u, v, du, dv);
      const int control = 1;
      EXPECT_NEAR(eval_polyp2(j, &u, &v, &w, &control), du[0] * dv[1] - du[1] * dv[0], 1e-13);
    }
  }
}

TEST(P2Jacobian, DerivativesMatchFiniteDifferencesAndOnlyFlaggedPointsAreWritten) {
  double cp[6][2] = {{0, 0}, {1, 0.1}, {0.1, 0.9}, {0.6, -0.1}, {0.5, 0.6}, {-0.1, 0.4}};
  const int flags[][3] = {{1, 0, 0}, {0, 1, 1}, {1, 1, 1}};
  for (const auto& lddl : flags) {
    double vjacl[6], g[36];
    std::fill(g, g + 36, 99.0);
    p2_jacob_coefs2d_deriv(cp[0], cp[1], cp[2], cp[3], cp[4], cp[5], lddl, vjacl, g);
    for (int m = 0; m < 3; ++m)
      for (int k = 0; k < 2; ++k) {
        double jp[6], jm[6];
        const double h = 1e-5, keep = cp[3 + m][k];
        cp[3 + m][k] = keep + h;
        p2_jacob_coefs2d0(cp[0], cp[1], cp[2], cp[3], cp[4], cp[5], jp);
        cp[3 + m][k] = keep - h;
        p2_jacob_coefs2d0(cp[0], cp[1], cp[2], cp[3], cp[4], cp[5], jm);
        cp[3 + m][k] = keep;
        for (int a = 0; a < 6; ++a) {
          const double got = g[k + 2 * m + 6 * a];
          if (lddl[m] > 0)
            EXPECT_NEAR(got, (jp[a] - jm[a]) / (2 * h), 1e-9);
          else
            EXPECT_EQ(got, 99.0);
        }
      }
  }
}

// Shoelace area of the curved boundary sampled along its three quadratic edges.
double boundary_area(Face& f) {
  double cp[18];
  f.control(cp);
  const int n = 3, edges[3][3] = {{0, 3, 1}, {1, 4, 2}, {2, 5, 0}};
  std::vector<double> xs, ys;
  for (const auto& e : edges)
    for (int k = 0; k < 400; ++k) {
      const double t = k / 400.0, b[2] = {1 - t, t};
      double x[3], d1[3], d2[3];
      evalp2derivedge(&n, cp + 3 * e[0], cp + 3 * e[1], cp + 3 * e[2], b, x, d1, d2);
      xs.push_back(x[0]), ys.push_back(x[1]);
    }
  double a = 0;
  for (size_t i = 0; i < xs.size(); ++i) {
    const size_t j = (i + 1) % xs.size();
    a += xs[i] * ys[j] - xs[j] * ys[i];
  }
  return a / 2;
}

TEST(P2Area, CurvedAreaIsTheAreaInsideTheCurvedBoundary) {
  const double off[3][2] = {{0.05, -0.1}, {0.08, 0.03}, {-0.12, 0.0}};
  Face f(O, X, Y, off);
  EXPECT_NEAR(f.area(), boundary_area(f), 1e-5);
  double cp[18];
  f.control(cp);
  EXPECT_NEAR(p2_triarea0(cp, cp + 3, cp + 6, cp + 9, cp + 12, cp + 15), f.area(), 1e-15);
}

TEST(P2Area, MetricAreas) {
  const double b[2] = {2, 0.5}, c[2] = {0.3, 1.4};
  Face f(O, b, c);
  for (int nquad : {1, 2, 3, 5}) EXPECT_NEAR(f.area_mp2(nquad), std::fabs(f.area()), 1e-13);
  EXPECT_NEAR(f.area_mp0(), f.area(), 1e-13);
  // A constant metric scales the area by the square root of its determinant.
  f.metric(4, 1, 3);
  EXPECT_NEAR(f.area_mp0(), f.area() * std::sqrt(11.0), 1e-12);
  EXPECT_NEAR(f.area_mp2(3), f.area() * std::sqrt(11.0), 1e-12);
  EXPECT_EQ(f.area_mp2(0), 0);
}

TEST(P2Area, SingularInterpolatedMetricEndsTheRunWithTheMetricCode) {
  struct Case {
    const char* text;
    std::function<void(Face&)> call;
  };
  const Case cases[] = {
      {" ## p2_triarea_mp0 caught =0 det of exp mat ... (1)", [](Face& f) { f.area_mp0(); }},
      {" ## p2_triarea_mp0 caught =0 det of exp mat ... (2)", [](Face& f) { f.area_mp2(2); }},
      {" ## p2_triarea_mp0 caught =0 det of exp mat ... (3)", [](Face& f) { f.quality(); }}};
  // A tiny determinant, and a zero eigenvalue whose logarithm makes the interpolation NaN.
  const double metrics[2][3] = {{1e-9, 0, 1e-9}, {1, 0, 0}};
  for (const Case& c : cases)
    for (const auto& m : metrics) {
      Face f(O, X, Y);
      f.metric(m[0], m[1], m[2]);
      int code = 0;
      const std::string out =
          dravik::test::capture_stdout([&] { code = host_jump([&] { c.call(f); }); });
      EXPECT_EQ(code, 11) << c.text << " m11 " << m[0];
      EXPECT_NE(out.find(c.text), std::string::npos) << out;
    }
}

// Largest pointwise quality over the six points of the nquad = 2 lattice, from the tangents.
double brute_quality(Face& f) {
  double q = 0;
  for (int i = 0; i <= 2; ++i)
    for (int j = 0; j <= 2 - i; ++j) {
      double du[3], dv[3];
      f.tangents(i / 2.0, j / 2.0, du, dv);
      const double d = du[0] * dv[1] - du[1] * dv[0];
      const double num = du[0] * du[0] + du[1] * du[1] + dv[0] * dv[0] + dv[1] * dv[1] +
                         (du[0] - dv[0]) * (du[0] - dv[0]) + (du[1] - dv[1]) * (du[1] - dv[1]);
      q = std::max(q, num / (2 * std::sqrt(3.0) * std::fabs(d)));
    }
  return q;
}

TEST(P2Quality, CurvedTrianglesRateAsTheWorstPointOfTheirTangents) {
  std::mt19937_64 rng(41);
  std::uniform_real_distribution<double> r(-0.12, 0.12);
  const double b[2] = {1.3, 0.2}, c[2] = {0.4, 0.9};
  for (int trial = 0; trial < 20; ++trial) {
    const double off[3][2] = {{r(rng), r(rng)}, {r(rng), r(rng)}, {r(rng), r(rng)}};
    Face f(O, b, c, off);
    const double want = brute_quality(f);
    EXPECT_NEAR(f.quality(), want, 1e-12 * want) << trial;
    f.metric(7.5, 0, 7.5);
    EXPECT_NEAR(f.quality(), want, 1e-12 * want) << trial;
  }
}

TEST(P2Quality, EquilateralModesScalingAndInvalidFaces) {
  const double s3 = std::sqrt(3.0) / 2, b[2] = {1, 0}, c[2] = {0.5, s3};
  Face f(O, b, c);
  EXPECT_NEAR(f.quality(), 1, 1e-14);
  EXPECT_NEAR(f.quality(2, 0), 1, 1e-14);
  EXPECT_NEAR(f.quality(2, 1), std::pow(2.0, -0.5), 1e-14);
  EXPECT_NEAR(f.quality(3, 1, 4), std::pow(2.0, -1.0 / 3), 1e-14);
  // A stretched metric rates the same triangle worse; a constant factor does not.
  f.metric(4, 0, 1);
  const double stretched = f.quality(), ratio = f.quality(2, 1);
  EXPECT_GT(stretched, 1.1);
  f.metric(40, 0, 10);
  EXPECT_NEAR(f.quality(), stretched, 1e-12);
  EXPECT_NEAR(f.quality(2, 1), ratio, 1e-12);

  const double qbad = 1e30 * 0.28867513459481287;
  // The node of edge (2,3) pulled far across vertex 1: a negative coefficient.
  const double off[3][2] = {{0, 0}, {-1.5, -1.0}, {0, 0}};
  Face bad(O, b, c, off);
  EXPECT_DOUBLE_EQ(bad.quality(), qbad);
  double j[6];
  bad.jacobian(j);
  const double uv[3][2] = {{1, 0}, {0, 1}, {0, 0}};
  for (int k = 0; k < 3; ++k) {
    double du[3], dv[3];
    bad.tangents(uv[k][0], uv[k][1], du, dv);
    EXPECT_NEAR(j[k], du[0] * dv[1] - du[1] * dv[0], 1e-13);
  }
  Face out(O, b, c);
  out.iface = 2;
  EXPECT_DOUBLE_EQ(out.quality(), qbad);
  out.iface = 1, out.bface[0] = 0;
  EXPECT_DOUBLE_EQ(out.quality(), qbad);
}

}  // namespace
