// Segment, parabola, polyline and Bezier fits, the packed-list dispatcher, Bezier evaluation
// against de Casteljau, the Bezier search and the resampling into spline points.
#include "core/kernel/surface/lines/line_fits.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "lines_test_support.h"

namespace {

using namespace dravik::test::lines;

std::vector<double> columns(const std::vector<P3>& pts) {
  std::vector<double> s(static_cast<size_t>(kNp) * pts.size(), 0.0);
  for (size_t k = 0; k < pts.size(); ++k)
    for (int c = 0; c < 3; ++c) s[kNp * k + 10 + c] = pts[k][c];
  return s;
}

// de Casteljau: an oracle independent of the binomial form.
P3 casteljau(std::vector<P3> q, double u) {
  for (size_t r = q.size() - 1; r > 0; --r)
    for (size_t i = 0; i < r; ++i)
      for (int c = 0; c < 3; ++c) q[i][c] = (1 - u) * q[i][c] + u * q[i + 1][c];
  return q[0];
}

TEST(Strlin, SegmentOfThreeFourFive) {
  auto s = columns({{0, 0, 0}, {3, 4, 0}});
  const int n = 2;
  strlin(&kNd, &kNp, &n, s.data());
  EXPECT_EQ(s[0], 0.0);
  EXPECT_NEAR(s[kNp], 5.0, 1e-15);
  EXPECT_NEAR(s[3], 0.6, 1e-15);
  EXPECT_NEAR(s[7], 0.8, 1e-15);
  EXPECT_EQ(s[11], 0.0);
  for (int j = 1; j < kNp; ++j) EXPECT_EQ(s[kNp + j], 0.0);
}

TEST(Parabo, CollinearAndArc) {
  struct Case {
    std::vector<P3> pts;
    double L;
  };
  const Case cases[] = {{{{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}, std::sqrt(8.0)},
                        {{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, 2.0}};
  for (const auto& c : cases) {
    auto s = columns(c.pts);
    const int n = 3;
    parabo(&kNd, &kNp, &n, s.data());
    // The parabola through the three points is y = 2x - x^2 (or the line): nine chords of the
    // exact curve give S, evaluated here independently.
    const double S = s[kNp];
    double ref = 0;
    for (int k = 1; k <= 9; ++k) {
      auto curve = [&](double f) -> P3 {
        // Quadratic Lagrange through the points at 0, 1/2, 1.
        P3 x{};
        for (int cc = 0; cc < 3; ++cc)
          x[cc] = c.pts[0][cc] * 2 * (f - 0.5) * (f - 1) - c.pts[1][cc] * 4 * f * (f - 1) +
                  c.pts[2][cc] * 2 * f * (f - 0.5);
        return x;
      };
      ref += dist(curve(k / 9.0), curve((k - 1) / 9.0));
    }
    EXPECT_NEAR(S, ref, 1e-12);
    if (c.L > 2.5) {
      EXPECT_NEAR(S, c.L, 1e-12);
      for (int cc = 0; cc < 3; ++cc) EXPECT_NEAR(s[4 * cc + 2], 0.0, 1e-14);
    }
    // At the arc-length parameter S the curve reaches the last point.
    for (int cc = 0; cc < 3; ++cc) {
      const double a2 = s[4 * cc + 2], a1 = s[4 * cc + 3], a0 = s[4 * cc + 4];
      EXPECT_NEAR((a2 * S + a1) * S + a0, c.pts[2][cc], 1e-12);
    }
    EXPECT_EQ(s[2 * kNp], 0.0);
  }
}

TEST(Bsplin, BinomialsAndEvaluation) {
  const std::vector<P3> ctl = {{0, 0, 0}, {1, 2, 0}, {3, 1, 1}, {4, 0, 2}, {5, 3, 0}};
  for (int n : {3, 5}) {
    std::vector<P3> q(ctl.begin(), ctl.begin() + n);
    auto s = columns(q);
    bsplin(&kNd, &kNp, &n, s.data());
    if (n == 3) {
      EXPECT_EQ(s[1], 1.0);
      EXPECT_EQ(s[kNp + 1], 2.0);
      EXPECT_EQ(s[2 * kNp + 1], 1.0);
    }
    for (double u : {0.0, 0.25, 0.5, 0.8, 1.0}) {
      P3 x{};
      bsplinep(&kNd, &kNp, &n, s.data(), &u, x.data());
      EXPECT_LT(dist(x, casteljau(q, u)), 1e-13) << n << " " << u;
    }
    // The search finds the parameter of a curve point.
    for (double u : {0.1, 0.45, 0.9}) {
      const P3 p = casteljau(q, u);
      double t = -1;
      fitparab(&kNd, &kNp, &n, s.data(), p.data(), &t);
      P3 x{};
      bsplinep(&kNd, &kNp, &n, s.data(), &t, x.data());
      EXPECT_LT(dist(x, p), 1e-5) << u;
    }
  }
  // Evenly spaced collinear control points: the middle at 1/2.
  auto s = columns({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
  const int n = 4;
  bsplin(&kNd, &kNp, &n, s.data());
  const double h = 0.5;
  P3 x{};
  bsplinep(&kNd, &kNp, &n, s.data(), &h, x.data());
  EXPECT_LT(dist(x, {1.5, 1.5, 1.5}), 1e-14);
}

TEST(Linseg, DispatchesByTypeAndSkipsType6) {
  // Points 1..5 of a coordinate array; three lines: segment (1,2), skipped (3,4), Bezier (3,4,5).
  const std::vector<double> coord = {0, 0, 0, 3, 4, 0, 1, 1, 1, 2, 2, 2, 3, 3, 4};
  const std::vector<int> llin1 = {1, 2, 1, 2, 6, 2, 3, 4, 8, 3, 3, 4, 5};
  const std::vector<int> llin2 = {5, 9, 14};
  std::vector<double> s(static_cast<size_t>(kNp) * 14, -1.0);
  const int nline = 3, npoin = 5, nstol = 14;
  linseg(&kNd, &kNp, &npoin, &nline, &nstol, llin1.data(), llin2.data(), coord.data(), s.data());
  auto col = [&](int k) { return &s[static_cast<size_t>(kNp) * (k - 1)]; };
  EXPECT_NEAR(col(4)[0], 5.0, 1e-15);  // segment length in column f+2 + 1
  EXPECT_NEAR(col(3)[3], 0.6, 1e-15);
  for (int k = 7; k <= 8; ++k)
    for (int j = 0; j < kNp; ++j) EXPECT_EQ(col(k)[j], -1.0);  // type 6 untouched
  EXPECT_EQ(col(11)[1], 1.0);
  EXPECT_EQ(col(12)[1], 2.0);
  EXPECT_EQ(col(13)[12], 4.0);  // control point 5 kept as a0 of z
}

TEST(Bs2cspline, SamplesTheCurveAndRefusesASmallStore) {
  const std::vector<P3> q = {{0, 0, 0}, {1, 2, 0}, {3, 1, 1}, {4, 0, 2}};
  auto b = columns(q);
  const int n = 4;
  bsplin(&kNd, &kNp, &n, b.data());
  std::vector<double> c(static_cast<size_t>(kNp) * 9, 5.0);
  int npoli = n, mstol = 9;
  dravik::test::capture_stdout(
      [&] { bs2cspline(&kNd, &kNp, &mstol, &n, &npoli, b.data(), c.data()); });
  EXPECT_EQ(npoli, 9);
  auto pt = [&](int k) {
    return P3{c[kNp * (k - 1) + 10], c[kNp * (k - 1) + 11], c[kNp * (k - 1) + 12]};
  };
  EXPECT_EQ(pt(1), q[0]);
  EXPECT_EQ(pt(9), q[3]);
  // Control-polygon parameters in entry 1; samples on the curve at t/T.
  double T = 0;
  std::vector<double> t = {0};
  for (int k = 1; k < 4; ++k) t.push_back(T += dist(q[k], q[k - 1]));
  EXPECT_NEAR(b[kNp * 3], T, 1e-14);
  const double at[9] = {0,
                        0.05 * t[1],
                        0.5 * t[1],
                        t[1],
                        0.5 * (t[1] + t[2]),
                        t[2],
                        0.5 * (t[2] + t[3]),
                        0.05 * t[2] + 0.95 * t[3],
                        T};
  for (int k = 2; k <= 8; ++k) EXPECT_LT(dist(pt(k), casteljau(q, at[k - 1] / T)), 1e-13) << k;
  for (int j = 0; j < 10; ++j) EXPECT_EQ(c[kNp * 4 + j], 0.0);

  int small = 8, code = 0;
  const std::string out = dravik::test::capture_stdout([&] {
    code =
        dravik::catch_exit([&] { bs2cspline(&kNd, &kNp, &small, &n, &npoli, b.data(), c.data()); });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_BUFFER);
  EXPECT_NE(out.find(" please increase mstol, needed: "), std::string::npos);
}

}  // namespace
