// Length of a curved P2 edge in a metric. Oracles: straight edges in constant metrics, and the
// metric length of a finely sampled polyline of the curve.
#include "core/kernel/base/highorder/p2_edge_length.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/kernel/base/highorder/small_matrices.h"

namespace {

// Three points (ends, then middle) with one metric each, for the dispatching entry.
double dispatched(const double p[3][2], const double m[3], int ilag, int ilog, int nquad) {
  const int ndimn = 2, npoin = 3, i20 = 1, i11 = 3, i02 = 2;
  double coord[6], met[18];
  double stored[3] = {m[0], m[1], m[2]};
  if (ilog >= 1) logmet2d(m, stored);
  for (int k = 0; k < 3; ++k) {
    coord[2 * k] = p[k][0], coord[2 * k + 1] = p[k][1];
    const double full[6] = {stored[0], stored[1], 0, stored[2], 0, 1};
    for (int c = 0; c < 6; ++c) met[6 * k + c] = full[c];
  }
  return quadra_lenp2(&ndimn, &npoin, coord, met, &i20, &i11, &i02, &ilag, &ilog, &nquad);
}

TEST(P2EdgeLength, StraightEdgeInConstantMetricsForEveryVariant) {
  const double p[3][2] = {{0, 0}, {1, 0}, {0.5, 0}};
  struct Case {
    double m[3], length;
  };
  const Case cases[] = {{{1, 0, 1}, 1}, {{4, 0, 4}, 2}, {{9, 0, 1}, 3}};
  for (const Case& c : cases)
    for (int nquad : {1, 2, 7, 100})
      for (int ilag : {0, 1})
        for (int ilog : {0, 1})
          EXPECT_NEAR(dispatched(p, c.m, ilag, ilog, nquad), c.length, 1e-13)
              << c.m[0] << " " << nquad << " " << ilag << " " << ilog;
  const double id[3] = {1, 0, 1};
  for (int nquad : {0, -3}) EXPECT_EQ(dispatched(p, id, 1, 0, nquad), 0);
}

TEST(P2EdgeLength, CurvedEdgeConvergesToThePolylineLength) {
  // Lagrange node off the chord, constant anisotropic metric.
  const double a[2] = {0, 0}, q[2] = {0.6, 0.4}, b[2] = {1.5, 0.2}, m[3] = {2, 0.5, 1};
  double bm[2];
  for (int c = 0; c < 2; ++c) bm[c] = (4 * q[c] - a[c] - b[c]) / 2;
  auto point = [&](double t, double* x) {
    for (int c = 0; c < 2; ++c)
      x[c] = (1 - t) * (1 - t) * a[c] + 2 * t * (1 - t) * bm[c] + t * t * b[c];
  };
  double want = 0, prev[2], cur[2];
  point(0, prev);
  for (int k = 1; k <= 20000; ++k) {
    point(k / 20000.0, cur);
    const double d[2] = {cur[0] - prev[0], cur[1] - prev[1]};
    want += std::sqrt(m[0] * d[0] * d[0] + 2 * m[1] * d[0] * d[1] + m[2] * d[1] * d[1]);
    prev[0] = cur[0], prev[1] = cur[1];
  }
  const int nquad = 2000;
  EXPECT_NEAR(quadra_lenp2_loglag(a, q, b, m, m, m, &nquad), want, 1e-6);
  double lm[3];
  logmet2d(m, lm);
  EXPECT_NEAR(quadra_lenp2_lag(a, q, b, lm, lm, lm, &nquad),
              quadra_lenp2_0(a, bm, b, lm, lm, lm, &nquad), 1e-14);
  EXPECT_NEAR(quadra_lenp2_log(a, bm, b, m, m, m, &nquad), want, 1e-6);
  // One interval: the mean of the end integrands.
  const int one = 1;
  const double t0[2] = {2 * (bm[0] - a[0]), 2 * (bm[1] - a[1])},
               t1[2] = {2 * (b[0] - bm[0]), 2 * (b[1] - bm[1])};
  auto norm = [&](const double* t) {
    return std::sqrt(m[0] * t[0] * t[0] + 2 * m[1] * t[0] * t[1] + m[2] * t[1] * t[1]);
  };
  EXPECT_NEAR(quadra_lenp2_0(a, bm, b, lm, lm, lm, &one), (norm(t0) + norm(t1)) / 2, 1e-13);
}

TEST(P2EdgeLength, LogInterpolatedMetricAlongTheEdge) {
  // A straight edge along x with isotropic metrics h^-2 at the ends and the middle node: the
  // log-metric is quadratic in t, so the length is the integral of exp(l(t)/2).
  const double a[2] = {0, 0}, q[2] = {0.5, 0}, b[2] = {1, 0};
  const double m20[3] = {1, 0, 1}, m11[3] = {4, 0, 4}, m02[3] = {16, 0, 16};
  // Nodal logs 0, ln 4, ln 16 at t = 0, 1/2, 1 are linear in t: l(t) = t ln 16, length
  // = integral of 4^t = 3 / ln 4.
  const int nquad = 4000;
  EXPECT_NEAR(quadra_lenp2_loglag(a, q, b, m20, m11, m02, &nquad), 3 / std::log(4.0), 1e-6);
}

}  // namespace
