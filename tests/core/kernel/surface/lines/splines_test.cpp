// The natural cubic spline of a line: interpolation, continuity and natural ends checked on
// the curve itself, curvature against circles, evaluation and nearest-parameter searches.
#include "core/kernel/surface/lines/splines.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "lines_test_support.h"

namespace {

using namespace dravik::test::lines;

// Columns of 13 reals with the points in entries 11 to 13, fitted.
std::vector<double> fit(const std::vector<std::array<double, 3>>& pts) {
  const int n = static_cast<int>(pts.size());
  std::vector<double> s(static_cast<size_t>(kNp) * n, -7.0);
  for (int k = 0; k < n; ++k)
    for (int c = 0; c < 3; ++c) s[kNp * k + 10 + c] = pts[k][c];
  csplin(&kNd, &kNp, &n, s.data());
  return s;
}

std::array<double, 3> at(const std::vector<double>& s, double t) {
  const int n = static_cast<int>(s.size() / kNp);
  std::array<double, 3> x{};
  cotpara(&kNd, &kNp, &n, s.data(), x.data(), &t);
  return x;
}

// A wavy open curve with uneven spacing.
std::vector<std::array<double, 3>> wavy(int n) {
  std::vector<std::array<double, 3>> p;
  double u = 0;
  for (int k = 0; k < n; ++k) {
    u += 0.3 + 0.2 * ((k * 7) % 3);
    p.push_back({u, std::sin(u), 0.5 * std::cos(2 * u)});
  }
  return p;
}

TEST(Csplin, StraightCasesAreExact) {
  // Three collinear evenly spaced points, and two points: the straight segment.
  struct Case {
    std::vector<std::array<double, 3>> pts;
  };
  const Case cases[] = {{{{0, 0, 0}, {1, 2, 2}, {2, 4, 4}}}, {{{1, 1, 1}, {4, 5, 1}}}};
  for (const auto& c : cases) {
    const auto s = fit(c.pts);
    const int n = static_cast<int>(c.pts.size());
    const double L = dist(c.pts.back(), c.pts.front());
    EXPECT_NEAR(s[kNp * (n - 1)], L, 1e-14);
    for (int k = 0; k < n - 1; ++k)
      for (int cc = 0; cc < 3; ++cc) {
        EXPECT_NEAR(s[kNp * k + 4 * cc + 1], 0.0, 1e-14);  // a3
        EXPECT_NEAR(s[kNp * k + 4 * cc + 2], 0.0, 1e-14);  // a2
        EXPECT_NEAR(s[kNp * k + 4 * cc + 3], (c.pts.back()[cc] - c.pts.front()[cc]) / L, 1e-14);
        EXPECT_EQ(s[kNp * k + 4 * cc + 4], c.pts[k][cc]);
      }
    std::vector<double> cv(n, 0.0);
    cvpcubic(&kNd, &kNp, &n, s.data(), cv.data(), nullptr);
    for (double r : cv) EXPECT_EQ(r, 1e13);
  }
}

TEST(Csplin, InterpolatesWithContinuousDerivativesAndNaturalEnds) {
  const auto pts = wavy(9);
  const auto s = fit(pts);
  const int n = 9;
  double prev = -1;
  for (int k = 0; k < n; ++k) {
    const double t = s[kNp * k];
    EXPECT_GT(t, prev);
    prev = t;
    EXPECT_LT(dist(at(s, t), pts[k]), 1e-12);
  }
  // Derivatives of piece k-1 at its end against piece k at its start.
  for (int k = 2; k <= n - 1; ++k) {
    const double h = s[kNp * (k - 1)] - s[kNp * (k - 2)];
    const auto a = dravik::detail::spline_piece_at(s.data(), kNp, k - 1, h);
    const auto b = dravik::detail::spline_piece_at(s.data(), kNp, k, 0.0);
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(a.x[c], b.x[c], 1e-12);
      EXPECT_NEAR(a.d1[c], b.d1[c], 1e-10);
      EXPECT_NEAR(a.d2[c], b.d2[c], 1e-9);
    }
  }
  const auto first = dravik::detail::spline_piece_at(s.data(), kNp, 1, 0.0);
  const double hl = s[kNp * (n - 1)] - s[kNp * (n - 2)];
  const auto last = dravik::detail::spline_piece_at(s.data(), kNp, n - 1, hl);
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(first.d2[c], 0.0, 1e-12);
    EXPECT_NEAR(last.d2[c], 0.0, 1e-9);
  }
}

TEST(Cvpcubic, RadiiOfACircleApproachItsRadius) {
  std::vector<std::array<double, 3>> pts;
  for (int k = 0; k < 64; ++k) {
    const double a = 2 * M_PI * k / 64;
    pts.push_back({std::cos(a), std::sin(a), 0.0});
  }
  const auto s = fit(pts);
  const int n = 64;
  std::vector<double> cv(n, 0.0);
  cvpcubic(&kNd, &kNp, &n, s.data(), cv.data(), nullptr);
  for (int k = 6; k <= 59; ++k) EXPECT_NEAR(cv[k - 1], 1.0, 0.01) << k;
  // cvtpara agrees at an interior knot.
  double x[3], r = 0;
  const double t = s[kNp * 30];
  cvtpara(&kNd, &kNp, &n, s.data(), x, &r, &t);
  EXPECT_NEAR(r, cv[30], 1e-9);
  EXPECT_NEAR(std::hypot(x[0], x[1]), 1.0, 1e-12);
}

TEST(Cotpara, EndsAndParametersBeyondTheCurve) {
  const auto pts = wavy(6);
  const auto s = fit(pts);
  const int n = 6;
  const double tn = s[kNp * (n - 1)];
  EXPECT_LT(dist(at(s, 0.0), pts.front()), 1e-14);
  EXPECT_LT(dist(at(s, tn), pts.back()), 1e-12);
  for (double bad : {tn * 1.01, -0.1 * tn}) {
    int code = 0;
    const std::string out =
        dravik::test::capture_stdout([&] { code = dravik::catch_exit([&] { at(s, bad); }); });
    EXPECT_EQ(code, DRAVIK_EXIT_ERROR) << bad;
    EXPECT_NE(out.find("  ## ERROR: INVALID"), std::string::npos);
  }
}

TEST(Fitpara, FindsPointsOnTheCurveAndSurvivesPointsBeyondIt) {
  const auto pts = wavy(12);
  const auto s = fit(pts);
  const int n = 12;
  const double T = s[kNp * (n - 1)];
  for (double f : {0.0, 0.13, 0.5, 0.77, 0.999, 1.0}) {
    const auto p = at(s, f * T);
    double tp = -1;
    fitpara(&kNd, &kNp, &n, s.data(), p.data(), &tp);
    EXPECT_LE(dist(at(s, std::min(tp, T)), p), 1e-5 * T) << f;
    // From a guess nearby.
    double t2 = std::max(0.0, f * T - 0.02 * T);
    fitpara2(&kNd, &kNp, &n, s.data(), p.data(), &t2);
    EXPECT_LE(dist(at(s, std::min(t2, T)), p), 1e-5 * T) << f;
  }
  // Beyond the last point along the end tangent: the search stays on the curve, ends near T.
  const auto end = dravik::detail::spline_piece_at(s.data(), kNp, n - 1, T - s[kNp * (n - 2)]);
  const std::array<double, 3> far{end.x[0] + end.d1[0], end.x[1] + end.d1[1], end.x[2] + end.d1[2]};
  double tp = 0;
  int code = dravik::catch_exit([&] { fitpara(&kNd, &kNp, &n, s.data(), far.data(), &tp); });
  EXPECT_EQ(code, 0);
  EXPECT_LE(tp, T);
  EXPECT_GT(tp, 0.95 * T);
}

}  // namespace
