// Metrics from the derivatives of a surface or a curve at one point: spheres, cylinders and
// planes, the order of the principal curvatures, degenerate tangents, the (u, v) metric.
#include "core/kernel/metric/surface_metric/curvature_metric.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <string>

#include "capture.h"
#include "core/kernel/services/metric_algebra/spectral.h"

namespace {

using V = std::array<double, 3>;
using M6 = std::array<double, 6>;

// The derivative record of z(x, y) = -(cxx x^2 + 2 cxy xy + cyy y^2)/2 at the origin, with
// X_u = xu and X_v = xv in the plane z = 0 (X(u, v) linear in u, v before the height).
std::array<double, 18> height_record(double cxx, double cxy, double cyy, V xu = {1, 0, 0},
                                     V xv = {0, 1, 0}) {
  // Second derivatives of z along the parameters: d2z/du dv = -(xu . C . xv).
  auto form = [&](const V& a, const V& b) {
    return -(cxx * a[0] * b[0] + cxy * (a[0] * b[1] + a[1] * b[0]) + cyy * a[1] * b[1]);
  };
  std::array<double, 18> e{};
  for (int i = 0; i < 3; ++i) {
    e[3 + i] = xu[i];
    e[6 + i] = xv[i];
  }
  e[11] = form(xu, xu);
  e[14] = form(xu, xv);
  e[17] = form(xv, xv);
  return e;
}

struct Curv {
  std::array<double, 8> c{};
  V n{};
  int ierro = -1;
};

Curv principal(const std::array<double, 18>& e) {
  Curv r;
  kr_surfq1curv(e.data(), r.n.data(), r.c.data(), &r.ierro);
  return r;
}

struct Met {
  M6 m{};
  V n{};
  int ierro = -1;
};

Met surface_metric(const std::array<double, 18>& e, const std::array<double, 8>& c, double eps,
                   double hmin, double hmax, int aniso, double rmax) {
  Met r;
  const int ip = 7;
  kr_surfmetcurv(&ip, &eps, &hmin, &hmax, &aniso, &rmax, e.data(), c.data(), r.m.data(), r.n.data(),
                 &r.ierro);
  return r;
}

double size_along(const M6& m, V d) { return 1.0 / std::sqrt(tumu3(d.data(), m.data())); }

double chord(double r, double eps) { return 2.0 * r * std::sqrt(eps * (2.0 - eps)); }

TEST(CurvatureMetric, SphereGivesTheChordSizeInEveryDirection) {
  for (double r : {1.0, 3.0}) {
    const auto e = height_record(1 / r, 0, 1 / r);
    const Curv c = principal(e);
    ASSERT_EQ(c.ierro, 0);
    EXPECT_NEAR(std::fabs(c.c[0]), 1 / r, 1e-12);
    EXPECT_NEAR(std::fabs(c.c[4]), 1 / r, 1e-12);
    const Met m = surface_metric(e, c.c, 0.01, 0, 100, 1, 0);
    ASSERT_EQ(m.ierro, 0);
    const double h = chord(r, 0.01);
    EXPECT_NEAR(h, 0.28213471959331774 * r, 1e-12);
    for (V d : {V{1, 0, 0}, V{0, 1, 0}, V{0, 0, 1}, V{0.6, 0.8, 0}})
      EXPECT_NEAR(size_along(m.m, d), h, 1e-12 * r);
  }
}

TEST(CurvatureMetric, CylinderSizesAcrossAlongAndWithRatioBound) {
  const double r = 1.0, hmax = 10.0, h = chord(r, 0.01);
  const auto e = height_record(0, 0, 1 / r);  // the axis along x
  const Curv c = principal(e);
  ASSERT_EQ(c.ierro, 0);
  EXPECT_EQ(c.c[0], 0.0);
  struct Case {
    int aniso;
    double rmax, across, along, normal;
  };
  for (const Case& k : {Case{1, 0, h, hmax, h}, Case{0, 0, hmax, hmax, hmax},
                        Case{1, 10, h, 10 * h, h}, Case{1, 0.5, h, hmax, h}}) {
    const Met m = surface_metric(e, c.c, 0.01, 0, hmax, k.aniso, k.rmax);
    ASSERT_EQ(m.ierro, 0);
    EXPECT_NEAR(size_along(m.m, {0, 1, 0}), k.across, 1e-12) << k.aniso << " " << k.rmax;
    EXPECT_NEAR(size_along(m.m, {1, 0, 0}), k.along, 1e-11) << k.aniso << " " << k.rmax;
    EXPECT_NEAR(size_along(m.m, {0, 0, 1}), k.normal, 1e-12) << k.aniso << " " << k.rmax;
  }
}

TEST(CurvatureMetric, SizeBoundsHminRaisesOnlyWhenPositive) {
  const auto e = height_record(1, 0, 1);
  const Curv c = principal(e);
  const double h = chord(1, 0.01);
  EXPECT_NEAR(size_along(surface_metric(e, c.c, 0.01, 0.5, 100, 1, 0).m, {1, 0, 0}), 0.5, 1e-12);
  EXPECT_NEAR(size_along(surface_metric(e, c.c, 0.01, 0, 100, 1, 0).m, {1, 0, 0}), h, 1e-12);
  EXPECT_NEAR(size_along(surface_metric(e, c.c, 0.01, -1, 100, 1, 0).m, {1, 0, 0}), h, 1e-12);
  EXPECT_NEAR(size_along(surface_metric(e, c.c, 0.01, 0, 0.1, 1, 0).m, {1, 0, 0}), 0.1, 1e-12);
}

TEST(CurvatureMetric, PlaneGivesHmaxFromEverySurfaceRoutine) {
  const auto e = height_record(0, 0, 0);
  const Curv c = principal(e);
  ASSERT_EQ(c.ierro, 0);
  const double hmax = 2.0, lb = 0.25, eps = 0.01, dev = 10, hmin = 0;
  const M6 iso{lb, 0, 0, lb, 0, lb};
  const Met a = surface_metric(e, c.c, eps, hmin, hmax, 1, 0);
  EXPECT_EQ(a.ierro, 0);
  Met b, d;
  const int ip = 3;
  kr_surfmet(&ip, &eps, &hmin, &hmax, e.data(), b.m.data(), b.n.data(), &b.ierro);
  kr_surfmetcurvold(&ip, &eps, &dev, &hmin, &hmax, e.data(), c.c.data(), d.m.data(), d.n.data(),
                    &d.ierro);
  EXPECT_EQ(b.ierro, 0);
  EXPECT_EQ(d.ierro, 0);
  for (const M6& m : {a.m, b.m, d.m})
    for (int s = 0; s < 6; ++s) EXPECT_NEAR(m[s], iso[s], 1e-15) << s;
}

TEST(CurvatureMetric, SmallerMagnitudeFirstWithItsDirection) {
  // z = x^2 / 4 - y^2: curvature 0.5 along x and -2 along y.
  const auto e = height_record(-0.5, 0, 2);
  const Curv c = principal(e);
  ASSERT_EQ(c.ierro, 0);
  EXPECT_NEAR(c.c[0], 0.5, 1e-12);
  EXPECT_NEAR(c.c[4], -2.0, 1e-12);
  EXPECT_NEAR(std::fabs(c.c[1]), 1.0, 1e-12);  // along x
  EXPECT_NEAR(std::fabs(c.c[6]), 1.0, 1e-12);  // along y
  EXPECT_NEAR(c.n[2], 1.0, 1e-15);
}

TEST(CurvatureMetric, UmbilicDirectionsAreOrthogonalOnSkewParameters) {
  const double s = std::sqrt(0.5);
  const auto e = height_record(2, 0, 2, {1, 0, 0}, {s, s, 0});
  const Curv c = principal(e);
  ASSERT_EQ(c.ierro, 0);
  EXPECT_NEAR(std::fabs(c.c[0]), 2.0, 1e-12);
  EXPECT_NEAR(std::fabs(c.c[4]), 2.0, 1e-12);
  const double dot = c.c[1] * c.c[5] + c.c[2] * c.c[6] + c.c[3] * c.c[7];
  EXPECT_NEAR(dot, 0.0, 1e-12);
  EXPECT_NEAR(c.c[5] * c.c[5] + c.c[6] * c.c[6] + c.c[7] * c.c[7], 1.0, 1e-12);
}

TEST(CurvatureMetric, ParallelTangentsFailWithoutWaitingForAKey) {
  auto e = height_record(1, 0, 1, {1, 0, 0}, {2, 0, 0});
  Curv c;
  const std::string warned = dravik::test::capture_stdout([&] { c = principal(e); });
  EXPECT_EQ(c.ierro, 1);
  EXPECT_NE(warned.find("  ## WARNING : KR_SURFQ1CURV: DEGENERATED SURFACE "), std::string::npos);
  // Standard input holds a key; the routine must leave it there.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "k", 1), 1);
  close(fds[1]);
  const int saved = dup(0);
  dup2(fds[0], 0);
  close(fds[0]);
  Met m;
  const std::array<double, 8> curv{1, 1, 0, 0, 1, 0, 1, 0};
  const std::string out =
      dravik::test::capture_stdout([&] { m = surface_metric(e, curv, 0.01, 0, 2, 1, 0); });
  char key = 0;
  const ssize_t got = read(0, &key, 1);
  dup2(saved, 0);
  close(saved);
  EXPECT_EQ(got, 1);
  EXPECT_EQ(key, 'k');
  EXPECT_EQ(m.ierro, 1);
  EXPECT_NE(out.find("  ## WARNING : KR_SURFMETCURV: DEGENERATED SURFACE AT POINT "),
            std::string::npos);
  EXPECT_NE(out.find(" t2 - norm "), std::string::npos);
  EXPECT_EQ(out.find("Press"), std::string::npos);
  for (int s : {0, 3, 5}) EXPECT_EQ(m.m[s], 0.25);
}

TEST(CurvatureMetric, NullTangentNamesWhichOne) {
  const auto e = height_record(1, 0, 1, {1, 0, 0}, {0, 0, 0});
  const std::array<double, 8> curv{1, 1, 0, 0, 1, 0, 1, 0};
  Met m;
  const std::string out =
      dravik::test::capture_stdout([&] { m = surface_metric(e, curv, 0.01, 0, 1, 1, 0); });
  EXPECT_EQ(m.ierro, 1);
  EXPECT_NE(out.find("DEGENERATED (TANGENT2) SURFACE AT POINT"), std::string::npos);
}

TEST(CurvatureMetric, ParameterPlaneMetric) {
  const M6 id{1, 0, 0, 1, 0, 1};
  std::array<double, 3> uv{};
  const double s = std::sqrt(0.5);
  const V su{s, s, 0}, sv{-s, s, 0};
  kr_surfmet2uvmet(su.data(), sv.data(), id.data(), uv.data());
  EXPECT_NEAR(uv[0], 1, 1e-15);
  EXPECT_NEAR(uv[1], 0, 1e-15);
  EXPECT_NEAR(uv[2], 1, 1e-15);
  const M6 diag{1, 0, 0, 4, 0, 9};
  const V a{2, 0, 0}, b{0, 3, 1};
  kr_surfmet2uvmet(a.data(), b.data(), diag.data(), uv.data());
  EXPECT_EQ(uv, (std::array<double, 3>{4, 0, 45}));
}

TEST(CurvatureMetric, CurveSizeAlongItsDirectionOnly) {
  // A circle of radius 2 in the plane z = 0, at (2, 0, 0) going along y.
  const double r = 2, eps = 0.01, hmin = 0, hmax = 5;
  std::array<double, 18> e{};
  e[4] = 1;       // X'
  e[6] = -1 / r;  // X''
  std::array<double, 8> c{1 / r, 0, 1, 0};
  M6 m{};
  int ierro = -1;
  const int ip = 1;
  kr_linmetcurv(&ip, &eps, &hmin, &hmax, e.data(), c.data(), m.data(), &ierro);
  ASSERT_EQ(ierro, 0);
  EXPECT_NEAR(size_along(m, {0, 1, 0}), chord(r, eps), 1e-12);
  EXPECT_NEAR(size_along(m, {1, 0, 0}), hmax, 1e-12);
  EXPECT_NEAR(size_along(m, {0, 0, 1}), hmax, 1e-12);
  e[6] = 0;  // a straight curve has no binormal
  e[7] = -1;
  kr_linmetcurv(&ip, &eps, &hmin, &hmax, e.data(), c.data(), m.data(), &ierro);
  EXPECT_EQ(ierro, 1);
  EXPECT_NEAR(m[0], 1 / (hmax * hmax), 1e-15);
  // The earlier scalar size: a straight line keeps hmax.
  const double dev = 10;
  c[0] = 0;
  kr_linmetcurvold(&ip, &eps, &dev, &hmin, &hmax, e.data(), c.data(), m.data(), &ierro);
  EXPECT_NEAR(m[0], 1 / (hmax * hmax), 1e-15);
}

}  // namespace
