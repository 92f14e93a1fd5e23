// Surface repairs on the mesh record: close vertices merged at a tolerance relative to the box,
// degenerate and repeated triangles removed, each with its one-line report.
#include "core/run/surface_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "capture.h"
#include "core/mesh/surface_topology.h"
#include "core/run/startup.h"
#include "host_jump.h"
#include "mesh_readback.h"
#include "tests/core/io/work_dir.h"

namespace {

using dravik::test::capture_stdout;

// A surface in the record over caller-held arrays.
struct Surface {
  DravikMesh m;
  std::vector<double> xyz;
  std::vector<int> tri, lpoin;
  Surface(std::vector<double> p, std::vector<int> t) : xyz(std::move(p)), tri(std::move(t)) {
    dravik_NullifyMesh(&m);
    m.npoin = m.mpoin = static_cast<int>(xyz.size() / 3);
    m.nface = m.mface = static_cast<int>(tri.size() / 4);
    lpoin.assign(m.npoin, -1);
    m.coord = reinterpret_cast<kro_double3*>(xyz.data());
    m.bface = reinterpret_cast<kro_int4*>(tri.data());
    m.lpoin = lpoin.data();
  }
};

// sphere.mesh's surface as a soup: each triangle on three vertices of its own.
Surface sphere_soup(std::vector<std::array<int, 3>>* original = nullptr,
                    std::vector<std::array<double, 3>>* ver = nullptr) {
  const auto s = dravik::test::read_mesh_file(dravik::test::data_path("sphere.mesh"));
  EXPECT_TRUE(s.ok);
  std::vector<double> p;
  std::vector<int> t;
  for (const auto& f : s.tri) {
    for (int v : f) {
      p.insert(p.end(), s.ver[v - 1].begin(), s.ver[v - 1].end());
      t.push_back(static_cast<int>(p.size() / 3));
    }
    t.push_back(1);
  }
  if (original) *original = s.tri;
  if (ver) *ver = s.ver;
  return Surface(p, t);
}

TEST(SelfCloser, TheSoupOfTheSphereClosesOnItsVertices) {
  std::vector<std::array<int, 3>> tri;
  std::vector<std::array<double, 3>> ver;
  Surface s = sphere_soup(&tri, &ver);
  ASSERT_EQ(tri.size(), 380u);
  double bb[6];
  dravik_GetBoundingBox(&s.m, bb);
  const std::string out =
      capture_stdout([&] { EXPECT_EQ(dravik_selfcloser(bb, 1e-9, nullptr, &s.m), 1); });
  EXPECT_NE(out.find("        948 points filtered        192 kept eps = 1e-09 absolute eps "),
            std::string::npos)
      << out;
  // Every triangle now on kept vertices at the places of the original's corners.
  for (int f = 0; f < 380; ++f)
    for (int k = 0; k < 3; ++k) {
      const int v = s.tri[4 * f + k];
      ASSERT_TRUE(v >= 1 && v <= s.m.npoin);
      EXPECT_EQ(s.lpoin[v - 1], v);
      for (int a = 0; a < 3; ++a) EXPECT_EQ(s.xyz[3 * (v - 1) + a], ver[tri[f][k] - 1][a]);
    }
  // Two corners of one original vertex become one vertex.
  std::vector<int> image(ver.size() + 1, 0);
  for (int f = 0; f < 380; ++f)
    for (int k = 0; k < 3; ++k) {
      int& seen = image[tri[f][k]];
      if (seen == 0) seen = s.tri[4 * f + k];
      EXPECT_EQ(seen, s.tri[4 * f + k]);
    }
}

TEST(SelfCloser, TheToleranceIsADistance) {
  const struct {
    const char* what;
    double x2, eps, bb_extent;
    bool merged;
  } cases[] = {
      // Squared 1e-8 is below 1e-6, but the points are 1e-4 apart.
      {"1e-4 apart at 1e-6", 1e-4, 1e-6, 1.0, false},
      {"1e-7 apart at 1e-6", 1e-7, 1e-6, 1.0, true},
      // A flat box counts as extent 1: eps is absolute, and the test includes equality.
      {"exactly at the tolerance", 0.5, 0.5, 0.0, true},
      {"relative to an extent of 2", 0.5, 0.25, 2.0, true},
      {"relative to an extent of 1", 0.5, 0.25, 1.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Surface s({0, 0, 0, c.x2, 0, 0, 0, 1, 0}, {1, 2, 3, 1, 2, 3, 1, 4});
    double bb[6] = {0, c.bb_extent, 0, 0, 0, 0};
    capture_stdout([&] { dravik_selfcloser(bb, c.eps, nullptr, &s.m); });
    EXPECT_EQ(s.lpoin[1], c.merged ? 1 : 2);
    EXPECT_EQ(s.tri[1], c.merged ? 1 : 2);
    EXPECT_EQ(s.tri[4], c.merged ? 1 : 2);
  }
  double bb[6] = {};
  EXPECT_EQ(dravik_selfcloser(bb, 1e-6, nullptr, nullptr), 0);
}

TEST(SelfDuplicated, RepeatsAndDegenerateTrianglesGo) {
  Surface s = sphere_soup();
  double bb[6];
  dravik_GetBoundingBox(&s.m, bb);
  capture_stdout([&] { dravik_selfcloser(bb, 1e-9, nullptr, &s.m); });
  // The surface again, each triangle rotated, then one reflected and one with a vertex twice.
  std::vector<int> t(s.tri.begin(), s.tri.end());
  for (int f = 0; f < 380; ++f)
    t.insert(t.end(), {s.tri[4 * f + 1], s.tri[4 * f + 2], s.tri[4 * f], 2});
  t.insert(t.end(), {s.tri[2], s.tri[1], s.tri[0], 3});
  t.insert(t.end(), {s.tri[0], s.tri[1], s.tri[0], 4});
  Surface twice(s.xyz, t);
  const std::string out =
      capture_stdout([&] { EXPECT_EQ(dravik_selfduplicated(nullptr, &twice.m), 1); });
  EXPECT_EQ(out, "        382 faces  filtered        380 kept \n");
  for (int f = 0; f < twice.m.nface; ++f) EXPECT_EQ(twice.tri[4 * f] != 0, f < 380) << f;
  EXPECT_EQ(dravik_selfduplicated(nullptr, nullptr), 0);
  EXPECT_EQ(dravik_selfremesh(nullptr, &twice.m), 1);
}

// A surface with its face links and stamps, room for `spare` more points and triangles.
struct LinkedSurface {
  DravikMesh m;
  std::vector<double> xyz;
  std::vector<int> tri, fsufa, lfasu, fmark, pmark;
  LinkedSurface(const std::vector<std::array<double, 3>>& ver,
                const std::vector<std::array<int, 3>>& t, int spare) {
    dravik_NullifyMesh(&m);
    m.ndimn = 3;
    m.nnode = 4;
    m.npoin = static_cast<int>(ver.size());
    m.nface = static_cast<int>(t.size());
    m.mpoin = m.npoin + spare;
    m.mface = m.nface + 4 * spare;
    xyz.assign(3 * m.mpoin, 0.0);
    tri.assign(4 * m.mface, 0);
    fsufa.assign(4 * m.mface, 0);
    lfasu.assign(m.mface, 1);
    fmark.assign(m.mface, 0);
    pmark.assign(m.mpoin, 0);
    for (int i = 0; i < m.npoin; ++i)
      for (int a = 0; a < 3; ++a) xyz[3 * i + a] = ver[i][a];
    for (int f = 0; f < m.nface; ++f)
      for (int k = 0; k < 3; ++k) tri[4 * f + k] = t[f][k];
    int nridg = 0, nmulc = 0, *lridg = nullptr, *lmedg = nullptr;
    dravik_TopoSurf2(m.npoin, m.nface, tri.data(), fsufa.data(), &nridg, &lridg, &nmulc, &lmedg, 0,
                     nullptr, nullptr, nullptr);
    std::free(lridg);
    std::free(lmedg);
    m.coord = reinterpret_cast<kro_double3*>(xyz.data());
    m.bface = reinterpret_cast<kro_int4*>(tri.data());
    m.fsufa = reinterpret_cast<kro_int4*>(fsufa.data());
    m.lfasu = lfasu.data();
    m.fmark = fmark.data();
    m.pmark = pmark.data();
  }
};

TEST(SelfIntersect, TheCleanSphereTakesOnePassAndWritesNothing) {
  const auto s = dravik::test::read_mesh_file(dravik::test::data_path("sphere.mesh"));
  ASSERT_TRUE(s.ok);
  LinkedSurface surf(s.ver, s.tri, 10);
  dravik::test::WorkDir wd;
  DravikParser par{};
  par.Verbose = 3;
  const std::string out =
      capture_stdout([&] { EXPECT_EQ(dravik_selfintersect(nullptr, 1e-9, &par, &surf.m), 1); });
  EXPECT_EQ(out, "          0 self intersections corrected\n");
  EXPECT_EQ(surf.m.npoin, static_cast<int>(s.ver.size()));
  EXPECT_TRUE(std::filesystem::is_empty(wd.path()));
}

// A vertical triangle through a flat one: the crossings are repaired with new points, the
// passes end, and a second call finds nothing left to repair.
TEST(SelfIntersect, CrossingTrianglesAreRepairedOnce) {
  const std::vector<std::array<double, 3>> ver = {{0, 0, 0},      {2, 0, 0},     {0, 2, 0},
                                                  {0.5, 0.5, -1}, {0.6, 0.5, 1}, {0.5, 0.6, 1}};
  LinkedSurface surf(ver, {{1, 2, 3}, {4, 5, 6}}, 20);
  dravik::test::WorkDir wd;
  const std::string out =
      capture_stdout([&] { EXPECT_EQ(dravik_selfintersect(nullptr, 1e-9, nullptr, &surf.m), 1); });
  EXPECT_NE(out.find("  1 self-intersection detected  \n"), std::string::npos) << out;
  EXPECT_GT(surf.m.npoin, 6);
  EXPECT_TRUE(std::filesystem::is_empty(wd.path()));
  const int npoin = surf.m.npoin;
  const std::string again =
      capture_stdout([&] { EXPECT_EQ(dravik_selfintersect(nullptr, 1e-9, nullptr, &surf.m), 1); });
  EXPECT_EQ(again.find("self-intersection detected"), std::string::npos) << again;
  EXPECT_EQ(surf.m.npoin, npoin);
}

}  // namespace

namespace {

// The crossing-face check prints its header and clears the count, then the retired search ends
// the run with the usage code; without a record nothing happens.
TEST(SurfaceCheck, TheRetiredSearchEndsTheRunAfterItsHeader) {
  Surface s = sphere_soup();
  int nfacr = 7, lfacr[4] = {};
  int code = -1;
  const std::string out = capture_stdout(
      [&] { code = dravik::test::host_jump([&] { dravik_checkSurface(&s.m, &nfacr, lfacr); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_USAGE);
  EXPECT_EQ(nfacr, 0);
  EXPECT_EQ(out.rfind("\n  Checking surface mesh auto-intersection \n  call of getcrossfaces", 0),
            0u)
      << out;
  EXPECT_NE(out.find(" This routine is deprecated \n"), std::string::npos) << out;
  nfacr = 7;
  EXPECT_EQ(capture_stdout([&] { dravik_checkSurface(nullptr, &nfacr, lfacr); }), "");
  EXPECT_EQ(nfacr, 7);
}

}  // namespace
