// The volume pass on cube.mesh under h = 0.1: a sound mesh of the same volume and boundary
// whose interior edges are near unit length, created vertices spaced by the filter; and its
// switches, which print and change only what they should and leave the swap options as found.
#include "core/kernel/volume/volume_pass/volume_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/options/option_slots.h"
#include "mesh_fixtures.h"
#include "pass_cube.h"
#include "remesh_fixture.h"
#include "tests/core/io/work_dir.h"

namespace {

using dravik::test::KernelMesh;
using dravik::test::RemeshCube;
using dravik::test::volume_pass::Cube;

using Point = std::array<double, 3>;

Point xyz(const KernelMesh& k, int ip) { return {k.xyz(ip)[0], k.xyz(ip)[1], k.xyz(ip)[2]}; }

// The boundary triangles by their vertex coordinates (vertices may be renumbered).
std::set<std::array<double, 10>> boundary_by_position(const KernelMesh& k) {
  std::set<std::array<double, 10>> s;
  for (int f = 1; f <= k.nface; ++f) {
    if (k.face(1, f) <= 0) continue;
    std::array<Point, 3> v = {xyz(k, k.face(1, f)), xyz(k, k.face(2, f)), xyz(k, k.face(3, f))};
    std::sort(v.begin(), v.end());
    std::array<double, 10> t{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) t[3 * i + j] = v[i][j];
    t[9] = k.lfasu[f - 1];
    s.insert(t);
  }
  return s;
}

// The vertices of live tetrahedra.
std::vector<int> used_vertices(const KernelMesh& k) {
  std::vector<char> used(k.npoin + 1, 0);
  for (int e = 1; e <= k.nelem; ++e)
    if (k.tet(1, e) > 0)
      for (int j = 1; j <= 4; ++j) used[k.tet(j, e)] = 1;
  std::vector<int> out;
  for (int ip = 1; ip <= k.npoin; ++ip)
    if (used[ip]) out.push_back(ip);
  return out;
}

TEST(AdapVolGlo, RemeshesTheCubeToUnitEdges) {
  Cube r;
  KernelMesh& k = r.m();
  const auto faces = boundary_by_position(k);
  std::set<Point> initial;
  for (int ip = 1; ip <= k.npoin; ++ip) initial.insert(xyz(k, ip));
  std::string out;
  {
    dravik::test::WorkDir dir;
    out = dravik::test::run_volume_pass(r);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "a verbosity-0 run writes no file";
  }
  EXPECT_EQ(out.find(" points inserted "), std::string::npos) << "progress at verbosity 0: " << out;
  EXPECT_EQ(r.nunit, 0);
  EXPECT_EQ(r.faults(), "");
  EXPECT_NEAR(r.c.volume(), 1.0, 1e-12);
  EXPECT_EQ(boundary_by_position(k), faces);

  const std::vector<int> used = used_vertices(k);
  std::vector<int> created, fixed;
  for (int ip : used) {
    if (r.c.d.lpoib[ip - 1] != 0)
      fixed.push_back(ip);
    else if (!initial.count(xyz(k, ip)))
      created.push_back(ip);
  }
  ASSERT_GT(created.size(), 500u);
  for (size_t i = 0; i < created.size(); ++i) {
    for (size_t j = i + 1; j < created.size(); ++j)
      ASSERT_GT(r.length(created[i], created[j]), 0.71) << created[i] << " " << created[j];
    for (int b : fixed) ASSERT_GT(r.length(created[i], b), 0.71) << created[i] << " " << b;
  }

  std::size_t total = 0;
  const int unit = r.unit_interior_edges(total);
  const double share = static_cast<double>(unit) / total;
  std::printf("unit edges: %d of %zu interior edges, share %.3f\n", unit, total, share);
  EXPECT_GE(share, 0.80);
}

// Smallest height of tetrahedron e over its longest edge, from its vertices alone.
double relative_height(const KernelMesh& k, int e) {
  Point x[4];
  for (int j = 0; j < 4; ++j) x[j] = xyz(k, k.tet(j + 1, e));
  auto sub = [](const Point& a, const Point& b) {
    return Point{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  };
  auto cross = [](const Point& a, const Point& b) {
    return Point{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  };
  auto dot = [](const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  const double six_v = std::fabs(dot(sub(x[1], x[0]), cross(sub(x[2], x[0]), sub(x[3], x[0]))));
  double hmin = 1e300, lmax = 0;
  for (int i = 0; i < 4; ++i) {
    const Point& a = x[(i + 1) % 4];
    const Point n = cross(sub(x[(i + 2) % 4], a), sub(x[(i + 3) % 4], a));
    hmin = std::min(hmin, six_v / std::sqrt(dot(n, n)));
    for (int j = i + 1; j < 4; ++j)
      lmax = std::max(lmax, std::sqrt(dot(sub(x[i], x[j]), sub(x[i], x[j]))));
  }
  return hmin / lmax;
}

// Frontal steps along a wall land on it, and frontal points lie on common planes: with or
// without the long-edge loop after the frontal generation, no interior point is left on a wall
// and no tetrahedron is flat (smallest height below a millionth of its longest edge).
TEST(AdapVolGlo, FrontalPointsStayOffTheWalls) {
  for (int mode : {1, 2}) {
    Cube r;
    KernelMesh& k = r.m();
    r.iopt[DRAVIK_IOPT_CARTESIAN - 1] = mode;
    dravik::test::run_volume_pass(r);
    EXPECT_EQ(r.faults(), "") << mode;
    EXPECT_NEAR(r.c.volume(), 1.0, 1e-12) << mode;
    int flat = 0, on_wall = 0;
    double worst = 1;
    for (int e = 1; e <= k.nelem; ++e) {
      if (k.tet(1, e) <= 0) continue;
      const double h = relative_height(k, e);
      worst = std::min(worst, h);
      flat += h < 1e-6;
    }
    for (int ip : used_vertices(k)) {
      if (r.c.d.lpoib[ip - 1] != 0) continue;
      const Point x = xyz(k, ip);
      double wall = 1;
      for (double c : x) wall = std::min({wall, c, 1 - c});
      on_wall += wall < 1e-6;
    }
    std::printf(
        "mode %d: %d flat tetrahedra (worst relative height %.3g), %d interior points on the "
        "walls\n",
        mode, flat, worst, on_wall);
    EXPECT_EQ(flat, 0) << mode;
    EXPECT_EQ(on_wall, 0) << mode;
  }
}

// Snapshot of what the switches may not change.
struct State {
  int npoin, nelem, nface, iopt201;
  double dopt200;
  std::vector<double> coord;
  std::vector<int> intmat;
  explicit State(RemeshCube& r)
      : npoin(r.m().npoin),
        nelem(r.m().nelem),
        nface(r.m().nface),
        iopt201(r.iopt[DRAVIK_IOPT_VOL_SWAP_STRATEGY - 1]),
        dopt200(r.dopt[DRAVIK_DOPT_VOL_SWAP_QUALITY - 1]),
        coord(r.m().coord.begin(), r.m().coord.begin() + 3 * r.m().npoin),
        intmat(r.m().intmat.begin(), r.m().intmat.begin() + 4 * r.m().nelem) {}
};

TEST(AdapVolGlo, Switches) {
  {
    // No tetrahedron: nothing printed.
    Cube r(10);
    const int nelem = r.m().nelem;
    r.m().nelem = 0;
    EXPECT_EQ(dravik::test::run_volume_pass(r), "");
    r.m().nelem = nelem;
  }
  {
    // Volume phase off: one line, nothing changed.
    Cube r(10);
    r.iopt[DRAVIK_IOPT_ADAPT_VOLUME - 1] = 0;
    const State before(r);
    EXPECT_EQ(dravik::test::run_volume_pass(r), "  Volume Mesh adaptation skipped \n");
    const State after(r);
    EXPECT_EQ(after.coord, before.coord);
    EXPECT_EQ(after.intmat, before.intmat);
  }
  for (int mode : {97, 96}) {
    // No point created, or frontal points only: no long-edge loop and no insertion report;
    // the swap options are the caller's again.
    Cube r;
    KernelMesh& k = r.m();
    r.iopt[mode - 1] = 1;
    r.iopt[DRAVIK_IOPT_VOL_SWAP_STRATEGY - 1] = 3;
    r.dopt[DRAVIK_DOPT_VOL_SWAP_QUALITY - 1] = 0.37;
    std::set<Point> initial;
    for (int ip = 1; ip <= k.npoin; ++ip) initial.insert(xyz(k, ip));
    const std::string out = dravik::test::run_volume_pass(r);
    EXPECT_EQ(out.find(" points inserted "), std::string::npos) << mode;
    EXPECT_EQ(out.find(" number of long edges "), std::string::npos) << mode;
    EXPECT_EQ(r.iopt[DRAVIK_IOPT_VOL_SWAP_STRATEGY - 1], 3);
    EXPECT_EQ(r.dopt[DRAVIK_DOPT_VOL_SWAP_QUALITY - 1], 0.37);
    EXPECT_EQ(r.faults(), "");
    EXPECT_NEAR(r.c.volume(), 1.0, 1e-12);
    int created = 0;
    for (int ip : used_vertices(k)) created += !initial.count(xyz(k, ip));
    if (mode == 97) {
      EXPECT_EQ(created, 0);
      EXPECT_EQ(out.find(" icart = "), std::string::npos);
    } else {
      EXPECT_GT(created, 300);
      EXPECT_EQ(out.find(" icart = "), std::string::npos);
    }
  }
}

TEST(AdapVolGlo, DiagnosticFilesFromVerbosityTwo) {
  Cube r;
  r.iopt[DRAVIK_IOPT_VERBOSITY - 1] = 2;
  dravik::test::WorkDir dir;
  const std::string out = dravik::test::run_volume_pass(r);
  if (std::getenv("DRAVIK_SHOW")) std::printf("%s", out.c_str());
  for (const char* name : {"collapse.meshb", "collapse.solb", "volume.out.meshb"})
    EXPECT_TRUE(std::filesystem::exists(name)) << name;
}

// ---- work-memory form ------------------------------------------------------------------------

// Bytes of address space the process holds (the work memory is mapped, not taken from the heap).
long address_space() {
  long pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return pages * sysconf(_SC_PAGESIZE);
}

const char kStart[] = "  -- Start volume mesh adaptation \n";

TEST(AdapVolGloLocwk, RemeshesTheCubeSoundly) {
  Cube r;
  KernelMesh& k = r.m();
  const auto faces = boundary_by_position(k);
  std::set<Point> initial;
  for (int ip = 1; ip <= k.npoin; ++ip) initial.insert(xyz(k, ip));
  const std::string out = dravik::test::run_volume_pass(r, true);
  EXPECT_EQ(out.find(kStart), std::string::npos) << out;
  EXPECT_EQ(out.find("MESH ADAPTATION"), std::string::npos) << out;
  EXPECT_EQ(r.faults(), "");
  EXPECT_NEAR(r.c.volume(), 1.0, 1e-12);
  EXPECT_EQ(boundary_by_position(k), faces);
  int live = 0;
  double smallest = 1;
  for (int e = 1; e <= k.nelem; ++e) {
    if (k.tet(1, e) <= 0) continue;
    ++live;
    smallest = std::min(smallest, dravik::test::tet_volume6(k, e));
  }
  EXPECT_GT(smallest, 0) << "an inverted or flat tetrahedron";
  int created = 0;
  for (int ip : used_vertices(k)) created += !initial.count(xyz(k, ip));
  std::printf("work-memory form: %d tetrahedra, %d vertices created, smallest 6V %.3g\n", live,
              created, smallest);
  EXPECT_GT(created, 500) << "the long-edge loop ran";
}

// The swap phase takes the caller's strategy and gives back its own threshold; from verbosity 1
// the start line comes first, then the banner.
TEST(AdapVolGloLocwk, KeepsTheCallersSwapStrategyAndReportsFromVerbosityOne) {
  for (int verbosity : {0, 1}) {
    Cube r;
    r.iopt[DRAVIK_IOPT_VERBOSITY - 1] = verbosity;
    r.iopt[DRAVIK_IOPT_VOL_SWAP_STRATEGY - 1] = 1;
    r.dopt[DRAVIK_DOPT_VOL_SWAP_QUALITY - 1] = 0.37;
    r.iopt[DRAVIK_IOPT_EMPTY_MESH - 1] = 1;
    const std::string out = dravik::test::run_volume_pass(r, true);
    if (std::getenv("DRAVIK_SHOW")) std::printf("%s", out.c_str());
    EXPECT_EQ(r.iopt[DRAVIK_IOPT_VOL_SWAP_STRATEGY - 1], 1) << verbosity;
    EXPECT_EQ(r.dopt[DRAVIK_DOPT_VOL_SWAP_QUALITY - 1], 0.37) << verbosity;
    EXPECT_EQ(r.faults(), "") << verbosity;
    EXPECT_NEAR(r.c.volume(), 1.0, 1e-12) << verbosity;
    const size_t start = out.find(kStart), banner = out.find(
                                               "   -----------------   MESH ADAPTATION "
                                               "----------------------------\n   STEP ");
    if (verbosity == 0) {
      EXPECT_EQ(start, std::string::npos) << out;
      EXPECT_EQ(banner, std::string::npos) << out;
    } else {
      ASSERT_EQ(start, 0u) << out;
      ASSERT_NE(banner, std::string::npos) << out;
      EXPECT_NE(out.find("   OPTIONS : icart3d ", banner), std::string::npos) << out;
      EXPECT_NE(out.find("             upsiz   ", banner), std::string::npos) << out;
    }
  }
}

// Skipped, the pass still takes its work memory first (it runs out under a small limit where the
// main form does not) and gives it back.
TEST(AdapVolGloLocwk, SkippedRunTakesAndGivesBackItsMemory) {
  Cube r(10);
  r.iopt[DRAVIK_IOPT_ADAPT_VOLUME - 1] = 0;
  r.iopt[DRAVIK_IOPT_VERBOSITY - 1] = 1;
  const long before = address_space();
  EXPECT_EQ(dravik::test::run_volume_pass(r, true), "  Volume Mesh adaptation skipped \n");
  EXPECT_LT(address_space() - before, 1L << 20);
}

}  // namespace
