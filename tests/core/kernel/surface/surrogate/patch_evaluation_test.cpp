// Evaluation of the cubic patch, the cubic curve and the quadratic patch.
#include "core/kernel/surface/surrogate/patch_evaluation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "surrogate_fixture.h"

namespace dravik::test {
namespace {

// A curved net: V1 V2 V3 b1 ... b7 as points 1..10, bumped off the plane z = 0.
struct Net {
  std::vector<double> coord;
  int bface[3] = {1, 2, 3};
  int bfaho[7] = {4, 5, 6, 7, 8, 9, 10};
  int npoin = 10;
  Net() {
    const double v[3][3] = {{0, 0, 0}, {3, 0.2, 0.1}, {0.4, 2.7, -0.2}};
    for (const auto& p : v) coord.insert(coord.end(), {p[0], p[1], p[2]});
    const double bump[7] = {0.3, -0.2, 0.25, 0.1, -0.15, 0.2, 0.4};
    for (int k = 0; k < 3; ++k) {
      const double* a = v[k];
      const double* b = v[(k + 1) % 3];
      for (int s = 1; s <= 2; ++s) {
        const double t = s / 3.0;
        coord.insert(coord.end(),
                     {a[0] + t * (b[0] - a[0]) + 0.05 * s, a[1] + t * (b[1] - a[1]) - 0.03 * k,
                      a[2] + t * (b[2] - a[2]) + bump[2 * k + s - 1]});
      }
    }
    coord.insert(coord.end(), {1.1, 0.9, bump[6]});
  }
  void eval(double u, double v, double w, double* p, double* n) const {
    kr_p3eval(&npoin, &u, &v, &w, coord.data(), bface, bfaho, p, n);
  }
  const double* x(int ip) const { return &coord[3 * (ip - 1)]; }
};

TEST(PatchEvaluation, VerticesExactlyAtAnyMultiple) {
  const Net net;
  const double w[][3] = {{1, 0, 0}, {3, 0, 0}, {0, 0.25, 0}, {0, 0, 7}};
  const int vertex[] = {1, 1, 2, 3};
  for (int k = 0; k < 4; ++k) {
    double p[3], n[3];
    net.eval(w[k][0], w[k][1], w[k][2], p, n);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i], net.x(vertex[k])[i]);
    EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0, 1e-15);
  }
  // Unnormalised weights are divided by their sum.
  double p[3], n[3], q[3], m[3];
  net.eval(2, 1, 0.5, p, n);
  net.eval(2 / 3.5, 1 / 3.5, 0.5 / 3.5, q, m);
  EXPECT_LE(distance(p, q), 1e-15);
}

// The normal is the cross product of the derivatives along V3->V1 and V3->V2, and the second
// derivatives that the projection's Newton steps use are those of the same cubic.
TEST(PatchEvaluation, DerivativesMatchDifferences) {
  const Net net;
  const auto cubic = detail::cubic_net(net.coord.data(), net.bface, net.bfaho);
  const double h = 1e-5;
  for (const auto& w : {std::vector<double>{0.2, 0.3, 0.5}, {0.7, 0.1, 0.2}, {0.05, 0.9, 0.05}}) {
    detail::PatchJet jet, up, dn, vp, vm;
    detail::patch_jet(cubic, w[0], w[1], w[2], true, jet);
    detail::patch_jet(cubic, w[0] + h, w[1], w[2] - h, true, up);
    detail::patch_jet(cubic, w[0] - h, w[1], w[2] + h, true, dn);
    detail::patch_jet(cubic, w[0], w[1] + h, w[2] - h, true, vp);
    detail::patch_jet(cubic, w[0], w[1] - h, w[2] + h, true, vm);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(jet.d1[i], (up.p[i] - dn.p[i]) / (2 * h), 1e-8);
      EXPECT_NEAR(jet.d2[i], (vp.p[i] - vm.p[i]) / (2 * h), 1e-8);
      EXPECT_NEAR(jet.d11[i], (up.d1[i] - dn.d1[i]) / (2 * h), 1e-7);
      EXPECT_NEAR(jet.d22[i], (vp.d2[i] - vm.d2[i]) / (2 * h), 1e-7);
      EXPECT_NEAR(jet.d12[i], (vp.d1[i] - vm.d1[i]) / (2 * h), 1e-7);
    }
    double p[3], n[3];
    net.eval(w[0], w[1], w[2], p, n);
    const double c[3] = {jet.d1[1] * jet.d2[2] - jet.d1[2] * jet.d2[1],
                         jet.d1[2] * jet.d2[0] - jet.d1[0] * jet.d2[2],
                         jet.d1[0] * jet.d2[1] - jet.d1[1] * jet.d2[0]};
    const double len = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(n[i], c[i] / len, 1e-14);
    EXPECT_LE(distance(p, jet.p), 0.0);
  }
}

// On edge V1-V2 the patch is the curve of V1, b1, b2, V2, whatever the rest of the net.
TEST(PatchEvaluation, EdgeIsTheLineCurve) {
  Net net, moved;
  for (int ip : {3, 6, 7, 8, 9, 10}) moved.coord[3 * (ip - 1) + 2] += 1.5;
  const int bline[2] = {1, 2}, bliho[2] = {4, 5};
  for (double u : {0.0, 0.1, 0.5, 0.8, 1.0}) {
    double p[3], n[3], q[3], m[3], c[3], t[3];
    net.eval(u, 1 - u, 0, p, n);
    moved.eval(u, 1 - u, 0, q, m);
    const double us = u, vs = 1 - u;
    kr_p3evallin(&net.npoin, &us, &vs, net.coord.data(), bline, bliho, c, t);
    EXPECT_LE(distance(p, q), 1e-15);
    EXPECT_LE(distance(p, c), 1e-15);
  }
}

TEST(PatchEvaluation, DegenerateFaceHasAZeroNormal) {
  Net net;
  for (int ip = 1; ip <= 10; ++ip)  // everything at one point: no derivative at all
    for (int i = 0; i < 3; ++i) net.coord[3 * (ip - 1) + i] = 0.5 * (i + 1);
  for (const auto& w : {std::vector<double>{1, 0, 0}, {1, 1, 1}, {0.2, 0.5, 0.3}}) {
    double p[3], n[3];
    net.eval(w[0], w[1], w[2], p, n);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(n[i], 0.0);
  }
}

TEST(PatchEvaluation, TangentPointsFromTheSecondPointToTheFirst) {
  const std::vector<double> coord = {0, 0, 0, 3, 0, 0, 1, 0.5, 0, 2, 0.5, 0};
  const int npoin = 4, bline[2] = {1, 2}, bliho[2] = {3, 4};
  for (double u : {1.0, 0.7, 0.5, 0.0}) {
    const double us = 2 * u, vs = 2 * (1 - u);  // unnormalised
    double p[3], t[3];
    kr_p3evallin(&npoin, &us, &vs, coord.data(), bline, bliho, p, t);
    EXPECT_LT(t[0], 0) << u;
    EXPECT_NEAR(t[0] * t[0] + t[1] * t[1] + t[2] * t[2], 1.0, 1e-15);
  }
  double p[3], t[3];
  const double one = 1, zero = 0;
  kr_p3evallin(&npoin, &one, &zero, coord.data(), bline, bliho, p, t);
  EXPECT_EQ(distance(p, &coord[0]), 0.0);
  // The chord direction at the ends: from C1 back to A.
  EXPECT_NEAR(t[0], -1 / std::sqrt(1.25), 1e-15);
  EXPECT_NEAR(t[1], -0.5 / std::sqrt(1.25), 1e-15);
}

// The quadratic net of a cubic face passes through the cubic edge midpoints.
TEST(PatchEvaluation, QuadraticNetThroughEdgeMidpoints) {
  const Net net;
  std::vector<double> q(18);
  kr_p3top2(&net.npoin, net.coord.data(), net.bface, net.bfaho, q.data());
  for (int k = 0; k < 3; ++k) EXPECT_EQ(distance(&q[3 * k], net.x(k + 1)), 0.0);
  const int face[3] = {1, 2, 3}, mids[3] = {4, 5, 6};
  const int npoin = 6;
  const double w[3][3] = {{0.5, 0.5, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}};
  for (const auto& wk : w) {
    double p[3], n[3], c[3], m[3];
    kr_p2eval(&npoin, &wk[0], &wk[1], &wk[2], q.data(), face, mids, p, n);
    net.eval(wk[0], wk[1], wk[2], c, m);
    EXPECT_LE(distance(p, c), 1e-14);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(n[i], 0.0);
  }
  double p[3], n[3];
  const double two = 2, zero = 0;
  kr_p2eval(&npoin, &zero, &two, &zero, q.data(), face, mids, p, n);
  EXPECT_EQ(distance(p, net.x(2)), 0.0);
}

}  // namespace
}  // namespace dravik::test
