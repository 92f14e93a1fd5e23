// The surface metric of a curved boundary: what it keeps where nothing is flagged, the size it
// falls back to, the recovery on a flat patch of equilateral triangles (growth factor consumed
// once, recovery winning over the approximation), the refusal of sliver faces, and the boundary
// dump written only when asked.
#include "core/kernel/metric/surface_metric/curved_surface_metric.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>

#include "core/foundation/exit.h"
#include "core/kernel/base/options/option_slots.h"
#include "in_folder.h"
#include "surface_run.h"

namespace dravik::test {
namespace {

bool says(const std::string& s, const std::string& what) {
  return s.find(what) != std::string::npos;
}

constexpr const char* kNoGradation =
    " *********************** GRADATION REMOVED ***************** ";

// A flat hexagon of six equilateral triangles of side h on z = 0 (surface 1) under an apex
// (the six side faces, surface 2). With sliver, the centre sits on the edge between the first
// two ring points: that face has no area.
KernelMesh hexagon_pyramid(double h, bool sliver = false) {
  KernelMesh m;
  const int c = sliver ? m.add_point(0.75 * h, std::sqrt(3.0) / 4 * h, 0) : m.add_point(0, 0, 0);
  for (int k = 0; k < 6; ++k) {
    const double a = k * std::numbers::pi / 3;
    m.add_point(h * std::cos(a), h * std::sin(a), 0);
  }
  const int apex = m.add_point(0, 0, h);
  for (int k = 0; k < 6; ++k) m.add_tet(c, 2 + k, 2 + (k + 1) % 6, apex);
  add_boundary_faces(m, [](const double* g) { return std::fabs(g[2]) < 1e-12 ? 1 : 2; });
  return m;
}

// The vertices of surface 1 (the flat hexagon).
bool on_hexagon(const SurfaceRun& r, int ip) { return ip <= 7 && r.boundary(ip); }

TEST(CurvedSurfaceMetric, NothingFlaggedKeepsTheLargestSizeAndReportsNoGradation) {
  SurfaceRun r(hexagon_pyramid(0.1));
  r.io(DRAVIK_IOPT_VERBOSITY) = 0;  // the curved road reports whatever the verbosity
  ASSERT_EQ(r.run(true, true), 0);
  EXPECT_EQ(r.ntagsrf, 0);
  EXPECT_FALSE(says(r.text, kNoGradation));
  EXPECT_TRUE(says(r.text, "  no surface flagged for surface approximation \n"));
  EXPECT_TRUE(says(r.text, "  kr_surf: end of module "));
  const double hmax = r.dp(DRAVIK_DOPT_HMAX), lb = 1 / (hmax * hmax);
  for (int ip = 1; ip <= r.m.npoin; ++ip)
    for (int s = 0; s < 6; ++s) EXPECT_EQ(r.met(ip)[s], (s == 0 || s == 3 || s == 5) ? lb : 0);
}

// The box of vertex 1 and the boundary vertices of make_cube(2, 2, 1, 1) is 2 wide.
TEST(CurvedSurfaceMetric, UnsetLargestSizeTakesTheBoundaryExtent) {
  SurfaceRun r(make_cube(2, 2, 1, 1));
  r.dp(DRAVIK_DOPT_HMAX) = 0;
  ASSERT_EQ(r.run(true, true), 0);
  for (int ip : {1, r.m.npoin})
    for (int s : {0, 3, 5}) EXPECT_DOUBLE_EQ(r.met(ip)[s], 0.25);
}

struct Recovery {
  const char* what;
  double cfac;
  bool also_approximated;
  double lambda;  // in-plane eigenvalue times h^2
  int ntagsrf;
};

// Equilateral triangles of side h are unit for 1/h^2 in their plane: so is the area-weighted
// log mean of their metrics, divided by the growth factor squared.
TEST(CurvedSurfaceMetric, RecoveryOnEquilateralTrianglesGivesTheirSide) {
  const double h = 0.1;
  const Recovery cases[] = {
      {"factor 1", 1.0, false, 1.0, 1},
      {"factor 2 doubles the sizes", 2.0, false, 0.25, 1},
      {"flagged 3: the recovery wins (the flat hexagon bounds no size)", 1.0, true, 1.0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SurfaceRun r(hexagon_pyramid(h));
    r.recover({1});
    if (c.also_approximated) r.approximate({1});
    r.dp(DRAVIK_DOPT_SIZE_FACTOR) = c.cfac;
    ASSERT_EQ(r.run(true, true), 0) << r.text;
    EXPECT_EQ(r.ntagsrf, c.ntagsrf);
    EXPECT_TRUE(says(r.text, kNoGradation));
    EXPECT_EQ(r.dp(DRAVIK_DOPT_SIZE_FACTOR), 1.0);
    for (int ip = 1; ip <= r.m.npoin; ++ip) {
      if (!on_hexagon(r, ip)) continue;
      const double* m = r.met(ip);
      EXPECT_NEAR(m[0] * h * h, c.lambda, 1e-9) << ip;
      EXPECT_NEAR(m[3] * h * h, c.lambda, 1e-9) << ip;
      EXPECT_NEAR(m[1] * h * h, 0.0, 1e-9) << ip;
    }
  }
}

TEST(CurvedSurfaceMetric, SliverOnARecoveredSurfaceEndsWithCode11) {
  SurfaceRun r(hexagon_pyramid(0.1, true));
  r.recover({1});
  EXPECT_EQ(r.run(true, true), DRAVIK_EXIT_METRIC);
  EXPECT_TRUE(says(r.text, " BFACEMET IERRO > 0 ")) << r.text;
}

TEST(CurvedSurfaceMetric, BoundaryDumpOnlyWhenAsked) {
  char tmpl[] = "/tmp/surfmp2XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  InFolder at(dir);
  for (int verb : {1, 3}) {
    SCOPED_TRACE(verb);
    SurfaceRun r(hexagon_pyramid(0.1));
    r.io(DRAVIK_IOPT_VERBOSITY) = verb;
    ASSERT_EQ(r.run(true, true), 0);
    EXPECT_EQ(access("bkdbg.meshb", F_OK) == 0, verb == 3);
  }
  std::remove("bkdbg.meshb");
  rmdir(dir.c_str());
}

}  // namespace
}  // namespace dravik::test
