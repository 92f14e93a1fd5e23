// The surface metric driver on whole meshes: flat and curved boundaries, the listing of the
// flagged surfaces, recovery with a growth factor, the isotropic switch and a short edge list.
#include "core/kernel/metric/surface_metric/surface_metric_driver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/kernel/base/options/option_slots.h"
#include "memory_limit.h"
#include "surface_run.h"

namespace dravik::test {
namespace {

KernelMesh file_mesh(const std::string& name) {
  KernelMesh m;
  EXPECT_EQ(read_mesh(data_path(name), m), "");
  return m;
}

bool contains(const std::string& s, const std::string& what) {
  return s.find(what) != std::string::npos;
}

// Flat faces bound no size: they take no part, and the run is the one of untagged faces.
TEST(SurfaceMetricDriver, FlatFacesKeepTheMaximalSize) {
  SurfaceRun r(file_mesh("cube.mesh"));
  r.approximate_all();
  ASSERT_EQ(r.run(), 0);
  EXPECT_EQ(r.ntagsrf, 0);
  EXPECT_EQ(r.io(DRAVIK_IOPT_PROPAGATE_SURFACE_METRIC), 0);
  const double lb = 1 / (r.dp(DRAVIK_DOPT_HMAX) * r.dp(DRAVIK_DOPT_HMAX));
  for (int ip = 1; ip <= r.m.npoin; ++ip) {
    const double* m = r.met(ip);
    for (int s : {0, 3, 5}) EXPECT_NEAR(m[s], lb, 1e-12) << ip;
    for (int s : {1, 2, 4}) EXPECT_NEAR(m[s], 0, 1e-12) << ip;
  }
  EXPECT_TRUE(contains(r.text, "  kr_surf: end of module "));
}

TEST(SurfaceMetricDriver, SphereSizesFollowTheTolerance) {
  SurfaceRun r(file_mesh("sphere.mesh"));
  r.approximate_all();
  r.dp(DRAVIK_DOPT_SURFACE_TOLERANCE) = 0.01;
  r.dp(DRAVIK_DOPT_SURFACE_DEVIATION) = 0;
  // Asked (-propagate-surf-metric), the wall's sizes reach into the volume, grown with the
  // distance: never below them. A run's sizes reach it through their composition otherwise.
  r.io(DRAVIK_IOPT_PROPAGATE_SURFACE_METRIC) = 1;
  ASSERT_EQ(r.run(), 0);
  const double h = 2 * std::sqrt(0.01 * 1.99), hmax = r.dp(DRAVIK_DOPT_HMAX);
  std::vector<double> all;
  int close = 0, nb = 0;
  int grown = 0;
  for (int ip = 1; ip <= r.m.npoin; ++ip) {
    if (!r.boundary(ip)) {
      for (double s : r.sizes(ip)) EXPECT_GT(s, 0.9 * h) << ip;
      grown += r.sizes(ip)[0] < hmax;
      continue;
    }
    ++nb;
    const auto s = r.sizes(ip);
    all.insert(all.end(), s.begin(), s.end());
    if (std::all_of(s.begin(), s.end(), [&](double x) { return std::fabs(x - h) <= 0.15 * h; }))
      ++close;
  }
  std::nth_element(all.begin(), all.begin() + all.size() / 2, all.end());
  EXPECT_NEAR(all[all.size() / 2], h, 0.05 * h);
  EXPECT_GE(close, 0.85 * nb);
  EXPECT_GT(grown, 0);
}

// The tolerance is the sagitta of a chord relative to the radius, as -geotol gives it: 0.001
// (not its square) on the unit sphere asks for chords near 0.09.
TEST(SurfaceMetricDriver, ToleranceFromDistanceAndAngle) {
  EXPECT_DOUBLE_EQ(detail::surface_tolerance(0.01, 0), 0.01);
  EXPECT_DOUBLE_EQ(detail::surface_tolerance(0.001, 0), 0.001);
  EXPECT_NEAR(detail::surface_tolerance(0.5, 10), (1 - std::cos(3.14 * 10 / 180)) / 4, 1e-15);
  EXPECT_NEAR(detail::surface_tolerance(0.5, 10), 0.00379, 1e-5);
  EXPECT_EQ(detail::surface_tolerance(-1, 0), 1.0);
  EXPECT_EQ(detail::surface_tolerance(3, 0), 1.0);
}

// A field of w columns holding `what` at its right.
std::string right(const std::string& what, int w) {
  return std::string(w - what.size(), ' ') + what;
}

TEST(SurfaceMetricDriver, ListsRunsOfFlaggedSurfaces) {
  SurfaceRun r(make_cube(1), 7);
  r.approximate({1, 2, 3, 7});
  ASSERT_EQ(r.run(), 0);
  const std::string tail = " surface-approximation \n";
  EXPECT_TRUE(contains(r.text, "\n  surfaces " + right("1", 10) + right("-", 10) + right("3", 10) +
                                   std::string(10, ' ') + tail));
  EXPECT_TRUE(contains(r.text, "\n  surface  " + right("7", 10) + std::string(30, ' ') + tail));
  EXPECT_TRUE(contains(r.text, "  no surface flagged for surface metric recovery  \n"));
  EXPECT_EQ(r.ntagsrf, 0);  // flat: no size bounded
}

TEST(SurfaceMetricDriver, NoSurfaceLeavesTheFallbackEverywhere) {
  SurfaceRun r(make_cube(2));
  r.nsurf = 0;
  r.approximate_all();
  ASSERT_EQ(r.run(), 0);
  EXPECT_EQ(r.ntagsrf, 0);
  EXPECT_TRUE(contains(r.text, "  no surface flagged for surface approximation \n"));
  EXPECT_TRUE(contains(r.text, "  no surface flagged for surface metric recovery  \n"));
  EXPECT_FALSE(contains(r.text, "gradation of surface metric"));
  const double lb = 1 / (r.dp(DRAVIK_DOPT_HMAX) * r.dp(DRAVIK_DOPT_HMAX));
  for (int ip = 1; ip <= r.m.npoin; ++ip)
    for (int s = 0; s < 6; ++s) EXPECT_EQ(r.met(ip)[s], (s == 0 || s == 3 || s == 5) ? lb : 0);
}

TEST(SurfaceMetricDriver, UnsetMaximalSizeFallsBackToTheBoundaryExtent) {
  SurfaceRun r(make_cube(2, 2, 1, 1));
  r.dp(DRAVIK_DOPT_HMAX) = 0;
  ASSERT_EQ(r.run(), 0);
  for (int s : {0, 3, 5}) EXPECT_DOUBLE_EQ(r.met(1)[s], 0.25);
}

// The regular tetrahedron of side 1: each face is equilateral, so with the normal size 1 (the
// default, the extent of the boundary) every face metric and every recovered metric is I.
KernelMesh regular_tetrahedron() {
  KernelMesh m;
  m.add_point(0, 0, 0);
  m.add_point(1, 0, 0);
  m.add_point(0.5, std::sqrt(3) / 2, 0);
  m.add_point(0.5, std::sqrt(3) / 6, std::sqrt(2.0 / 3));
  m.add_tet(1, 2, 3, 4);
  add_boundary_faces(m, 1);
  return m;
}

TEST(SurfaceMetricDriver, GrowthFactorDividesRecoveryMetricsOnce) {
  for (double cfac : {1.0, 2.0}) {
    SurfaceRun r(regular_tetrahedron());
    r.recover_all();
    r.dp(DRAVIK_DOPT_SIZE_FACTOR) = cfac;
    ASSERT_EQ(r.run(), 0);
    EXPECT_TRUE(contains(
        r.text, "\n  surface  " + right("1", 10) + std::string(30, ' ') + " recovered \n"));
    EXPECT_EQ(r.dp(DRAVIK_DOPT_SIZE_FACTOR), 1.0);
    const double l = 1 / (cfac * cfac);
    for (int ip = 1; ip <= 4; ++ip)
      for (int s = 0; s < 6; ++s)
        EXPECT_NEAR(r.met(ip)[s], (s == 0 || s == 3 || s == 5) ? l : 0, 1e-12) << cfac << " " << ip;
  }
}

TEST(SurfaceMetricDriver, IsotropicSwitchMakesEveryMetricIsotropic) {
  SurfaceRun r(file_mesh("sphere.mesh"));
  r.approximate_all();
  r.recover({1});
  r.io(DRAVIK_IOPT_ANISOTROPIC) = 0;
  ASSERT_EQ(r.run(), 0);
  for (int ip = 1; ip <= r.m.npoin; ++ip) {
    const double* m = r.met(ip);
    EXPECT_EQ(m[1], 0);
    EXPECT_EQ(m[2], 0);
    EXPECT_EQ(m[4], 0);
    EXPECT_EQ(m[0], m[3]);
    EXPECT_EQ(m[0], m[5]);
  }
}

TEST(SurfaceMetricDriver, ShortEdgeListIsGradedAsFarAsItGoes) {
  SurfaceRun r(file_mesh("sphere.mesh"));
  r.approximate_all();
  r.medge = 10;
  // The list's own room and a guard band behind it that nothing may touch.
  r.inpoed.assign(2 * 10 + 64, -7);
  ASSERT_EQ(r.run(), 0);
  EXPECT_TRUE(contains(r.text, "  ## ERROR: GETEDGFR_FA: INCREASE MEDGE "));
  EXPECT_TRUE(contains(r.text, "  kr_surf: gradation of surface metric            10\n"));
  for (size_t k = 20; k < r.inpoed.size(); ++k) EXPECT_EQ(r.inpoed[k], -7) << k;
}

TEST(SurfaceMetricDriver, BodySurfacesFromTheSideFile) {
  const std::string dir = temp_dir();
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  for (bool listed : {false, true}) {
    if (listed) {
      FILE* f = std::fopen("body.surf", "w");
      ASSERT_NE(f, nullptr);
      std::fputs("1 1\n", f);
      std::fclose(f);
    }
    SurfaceRun r(regular_tetrahedron());
    r.dp(DRAVIK_DOPT_SURFACE_HMAX) = 0.5;
    std::vector<int> bsurf(4 * r.nsurf, 0);
    std::vector<double> metfa(6 * r.m.nface);
    const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, nnmet = 6;
    int nopt = DRAVIK_NOPT;
    capture_stdout([&] {
      kr_psurf(&nopt, r.iopt.data(), r.dopt.data(), &ndimn, &nnode, &nconi, &nconr, &nnmet,
               &r.m.npoin, &r.m.nface, &r.lm.nboun, &r.nsurf, r.m.coord.data(), r.m.bface.data(),
               r.m.lfasu.data(), r.m.fsufa.data(), r.lm.bconi.data(), r.bconr.data(), bsurf.data(),
               r.lm.lpoib.data(), r.base.data(), metfa.data(), r.metsurf.data(), &r.medge,
               r.vedge.data());
    });
    // Listed: the mean of the unit-triangle metrics (normal size the tangential one), I.
    // Not listed: the isotropic metric of dopt(81).
    const double l = listed ? 1.0 : 4.0;
    for (int ip = 1; ip <= 4; ++ip)
      for (int s = 0; s < 6; ++s)
        EXPECT_NEAR(r.met(ip)[s], (s == 0 || s == 3 || s == 5) ? l : 0, 1e-12) << listed;
  }
  unlink("body.surf");
  ASSERT_EQ(chdir(here), 0);
}

TEST(SurfaceMetricDriverDeathTest, NoMemoryForTheWorkArraysEndsTheRunWithCode5) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory leaves no address-space limit to test with";
#endif
  SurfaceRun r(make_cube(15));  // 4096 points: the accumulator takes its own mapping
  r.approximate_all();
  EXPECT_EXIT(
      {
        limit_memory_to_current();
        std::_Exit(r.run(false));
      },
      testing::ExitedWithCode(5), "");
}

}  // namespace
}  // namespace dravik::test
