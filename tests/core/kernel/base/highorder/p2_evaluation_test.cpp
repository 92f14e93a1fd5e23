// The P2 triangle and edge map: control points from Lagrange nodes, points and derivatives,
// Bernstein polynomials, sample points and the in-place column gather. Oracles: the Lagrange
// form against the Bezier form, central differences, a copy-based gather.
#include "core/kernel/base/highorder/p2_evaluation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

namespace {

// One curved triangle in a mesh of 6 points: vertices 1..3, edge nodes 4..6.
struct CurvedFace {
  int ndimn = 3, nnode = 3, nnodh = 3, npoin = 6, nface = 1, iface = 1;
  std::vector<double> coord = {0,   0,    0.1,  2,   0.2, 0,   0.3, 1.5, -0.2,
                               1.1, -0.2, 0.05, 1.3, 0.9, 0.0, 0.1, 0.8, 0.1};
  int bface[3] = {1, 2, 3}, bfaho[3] = {4, 5, 6};
  const double* p(int k) const { return coord.data() + 3 * (k - 1); }
};

double dist(const double* a, const double* b, int n) {
  double g = 0;
  for (int i = 0; i < n; ++i) g = std::max(g, std::fabs(a[i] - b[i]));
  return g;
}

TEST(P2Evaluation, LagrangeFormInterpolatesItsNodesAndEqualsTheBezierForm) {
  CurvedFace f;
  double bez[18];
  const int ndimw = 3;
  tritobez(&f.ndimn, &f.nnode, &f.nnodh, &f.npoin, &f.nface, f.bface, f.bfaho, f.coord.data(),
           &ndimw, &f.iface, bez);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(dist(bez + 3 * k, f.p(k + 1), 3), 0);
  // Nodes at the vertices and the edge midpoints of the reference triangle.
  const double at[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {.5, .5, 0}, {0, .5, .5}, {.5, 0, .5}};
  const int lag = 1, ctl = 0;
  for (int k = 0; k < 6; ++k) {
    double x[3];
    evalp2topo(&f.ndimn, &ndimw, &f.nnode, &f.nnodh, &f.nface, &f.npoin, f.coord.data(), f.bface,
               f.bfaho, &f.iface, &lag, at[k], x);
    EXPECT_LE(dist(x, f.p(k + 1), 3), 1e-15) << k;
  }
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> r(0, 1);
  for (int t = 0; t < 20; ++t) {
    double u = r(rng), v = r(rng) * (1 - u);
    const double b[3] = {u, v, 1 - u - v};
    double xl[3], xb[3], xc[3], nor[3] = {7, 7, 7};
    evalp2nortopo(&f.ndimn, &ndimw, &f.nnode, &f.nnodh, &f.nface, &f.npoin, f.coord.data(), f.bface,
                  f.bfaho, &f.iface, &lag, b, xl, nor);
    EXPECT_EQ(nor[0], 7);  // three coordinates: the normal is the caller's
    evalp2geo(&ndimw, bez, bez + 3, bez + 6, bez + 9, bez + 12, bez + 15, b, xb);
    EXPECT_LE(dist(xl, xb, 3), 1e-14);
    // The control-point reading of the same nodes is another surface.
    evalp2topo(&f.ndimn, &ndimw, &f.nnode, &f.nnodh, &f.nface, &f.npoin, f.coord.data(), f.bface,
               f.bfaho, &f.iface, &ctl, b, xc);
    double xg[3];
    evalp2geo(&ndimw, f.p(1), f.p(2), f.p(3), f.p(4), f.p(5), f.p(6), b, xg);
    EXPECT_LE(dist(xc, xg, 3), 1e-15);
  }
  const int two = 2;
  double x2[2], nor[3] = {7, 7, 7};
  evalp2nortopo(&f.ndimn, &two, &f.nnode, &f.nnodh, &f.nface, &f.npoin, f.coord.data(), f.bface,
                f.bfaho, &f.iface, &lag, at[3], x2, nor);
  EXPECT_EQ(nor[0], 0);
  EXPECT_EQ(nor[2], 1);
  // A deleted face is not converted.
  f.bface[0] = 0;
  double untouched[18];
  std::fill(untouched, untouched + 18, 5.0);
  tritobez(&f.ndimn, &f.nnode, &f.nnodh, &f.npoin, &f.nface, f.bface, f.bfaho, f.coord.data(),
           &ndimw, &f.iface, untouched);
  EXPECT_EQ(untouched[0], 5.0);
}

TEST(P2Evaluation, DerivativesMatchCentralDifferences) {
  CurvedFace f;
  const int n = 3;
  const double* p[6] = {f.p(1), f.p(2), f.p(3), f.p(4), f.p(5), f.p(6)};
  auto point = [&](double u, double v, double* x) {
    const double b[3] = {u, v, 1 - u - v};
    evalp2geo(&n, p[0], p[1], p[2], p[3], p[4], p[5], b, x);
  };
  const double u = 0.3, v = 0.45, h = 1e-6, b[3] = {u, v, 1 - u - v};
  double x[3], du[3], dv[3], duu[3], duv[3], dvv[3];
  evalp2deriv(&n, p[0], p[1], p[2], p[3], p[4], p[5], b, x, du, dv, duu, duv, dvv);
  double xp[3], xm[3], yp[3], ym[3];
  point(u + h, v, xp), point(u - h, v, xm), point(u, v + h, yp), point(u, v - h, ym);
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(du[c], (xp[c] - xm[c]) / (2 * h), 1e-8);
    EXPECT_NEAR(dv[c], (yp[c] - ym[c]) / (2 * h), 1e-8);
    // A quadratic map: second differences with a coarse step are exact up to rounding.
    const double H = 0.1;
    double a[3], bb[3], cc[3], d[3];
    point(u + H, v, a), point(u - H, v, bb);
    EXPECT_NEAR(duu[c], (a[c] - 2 * x[c] + bb[c]) / (H * H), 1e-10);
    point(u, v + H, a), point(u, v - H, bb);
    EXPECT_NEAR(dvv[c], (a[c] - 2 * x[c] + bb[c]) / (H * H), 1e-10);
    point(u + H, v + H, a), point(u + H, v - H, bb), point(u - H, v + H, cc),
        point(u - H, v - H, d);
    EXPECT_NEAR(duv[c], (a[c] - bb[c] - cc[c] + d[c]) / (4 * H * H), 1e-10);
  }
  // A flat triangle with midpoint controls: constant tangents P1 - P3 and P2 - P3.
  const double f1[3] = {0, 0, 0}, f2[3] = {2, 0, 0}, f3[3] = {0, 1, 0};
  double m12[3], m23[3], m31[3];
  for (int c = 0; c < 3; ++c)
    m12[c] = (f1[c] + f2[c]) / 2, m23[c] = (f2[c] + f3[c]) / 2, m31[c] = (f3[c] + f1[c]) / 2;
  evalp2deriv(&n, f1, f2, f3, m12, m23, m31, b, x, du, dv, duu, duv, dvv);
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(du[c], f1[c] - f3[c], 1e-15);
    EXPECT_NEAR(dv[c], f2[c] - f3[c], 1e-15);
    EXPECT_EQ(duu[c] * duu[c] + duv[c] * duv[c] + dvv[c] * dvv[c], 0);
  }
  // The edge: point and derivatives in u with v = 1 - u.
  auto edge = [&](double s, double* y) {
    double d1[3], d2[3];
    const double be[2] = {s, 1 - s};
    evalp2derivedge(&n, p[0], p[3], p[1], be, y, d1, d2);
  };
  const double be[2] = {0.35, 0.65};
  double y[3], d1[3], d2[3], ep[3], em[3];
  evalp2derivedge(&n, p[0], p[3], p[1], be, y, d1, d2);
  edge(0.35 + h, ep), edge(0.35 - h, em);
  double e1[3], e2[3];
  edge(0.35 + 0.1, e1), edge(0.35 - 0.1, e2);
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(d1[c], (ep[c] - em[c]) / (2 * h), 1e-8);
    EXPECT_NEAR(d2[c], (e1[c] - 2 * y[c] + e2[c]) / 0.01, 1e-10);
  }
}

TEST(P2Evaluation, BernsteinPolynomialInBothCoefficientOrders) {
  // Coefficients by multi-index; value = sum c_a 2!/(a!) u^a1 v^a2 w^a3.
  const double c200 = 1.5, c020 = -2, c002 = 0.25, c110 = 3, c011 = -1, c101 = 0.5;
  const double control[6] = {c200, c020, c002, c110, c011, c101};
  const double other[6] = {c002, c011, c020, c110, c101, c200};
  const int pos = 1, neg = 0;
  const double pts[][3] = {{0.2, 0.3, 0.5}, {1, 0, 0}, {0, 0, 1}, {0.6, 0.1, 0.3}};
  for (const auto& b : pts) {
    const double u = b[0], v = b[1], w = b[2];
    const double want = c200 * u * u + c020 * v * v + c002 * w * w +
                        2 * (c110 * u * v + c011 * v * w + c101 * u * w);
    EXPECT_NEAR(eval_polyp2(control, &u, &v, &w, &pos), want, 1e-15);
    EXPECT_NEAR(eval_polyp2(other, &u, &v, &w, &neg), want, 1e-15);
  }
  const double all[6] = {4, 4, 4, 4, 4, 4};
  const double u = 0.1, v = 0.7, w = 0.2;
  EXPECT_NEAR(eval_polyp2(all, &u, &v, &w, &neg), 4, 1e-15);
}

TEST(P2Evaluation, SamplePointsLatticeThenRandom) {
  double b[3 * 8];
  std::fill(b, b + 24, -1.0);
  const int zero = 0, six = 6, seven = 7;
  genbarysample(&zero, b);
  EXPECT_EQ(b[0], -1.0);
  genbarysample(&six, b);
  const double want[6][3] = {{0, 0, 1},   {0, .5, .5}, {0, 1, 0},
                             {.5, 0, .5}, {.5, .5, 0}, {1, 0, 0}};
  for (int k = 0; k < 6; ++k) EXPECT_LE(dist(b + 3 * k, want[k], 3), 1e-15) << k;
  EXPECT_EQ(b[18], -1.0);
  genbarysample(&seven, b);
  EXPECT_NEAR(b[18] + b[19] + b[20], 1, 1e-15);
  for (int c = 18; c < 21; ++c) EXPECT_GE(b[c], 0);
  EXPECT_EQ(b[21], -1.0);
  const int one = 1;
  genbarysample(&one, b);
  EXPECT_NEAR(b[0] + b[1] + b[2], 1, 1e-15);
}

TEST(ColumnGather, MatchesACopyBasedGatherForShortAndLongColumns) {
  std::mt19937 rng(11);
  for (int rows : {3, 30}) {
    const int ncol = 12, offs = 3, n = 8;  // columns 3..10 are permuted among themselves
    std::vector<int> arr(rows * ncol);
    std::iota(arr.begin(), arr.end(), 100);
    std::vector<int> perm(n);
    std::iota(perm.begin(), perm.end(), 0);
    std::shuffle(perm.begin(), perm.end(), rng);
    std::vector<int> ord(ncol, -99);
    for (int i = 0; i < n; ++i) ord[offs + i - 1] = perm[i];  // ord(c) + offs is a column
    std::vector<int> want = arr;
    for (int c = offs; c < offs + n; ++c)
      for (int r = 0; r < rows; ++r)
        want[(c - 1) * rows + r] = arr[(ord[c - 1] + offs - 1) * rows + r];
    std::vector<int> lmrk(ncol, 0);
    int mark = 4;
    aux_permute_lowmem(&n, &rows, arr.data(), &offs, ord.data(), &mark, lmrk.data());
    EXPECT_EQ(arr, want) << rows;
    EXPECT_EQ(mark, 5);
    EXPECT_EQ(std::count(lmrk.begin(), lmrk.end(), 5), n);
    // The identity leaves the table as it is.
    for (int i = 0; i < n; ++i) ord[offs + i - 1] = i;
    aux_permute_lowmem(&n, &rows, arr.data(), &offs, ord.data(), &mark, lmrk.data());
    EXPECT_EQ(arr, want);
  }
}

}  // namespace
