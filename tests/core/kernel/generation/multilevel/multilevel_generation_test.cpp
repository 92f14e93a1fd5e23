// The multilevel frontal generation on cube.mesh under h = 0.1: a sound mesh of the same volume
// and boundary after at most nine levels, the candidates it inserted spaced by the filter; and
// what it refuses or leaves alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/kernel/base/options/option_slots.h"
#include "mesh_fixtures.h"
#include "multilevel_run.h"
#include "remesh_fixture.h"

namespace {

using dravik::test::KernelMesh;
using dravik::test::RemeshCube;

using dravik::test::Multilevel;

int count_lines_starting(const std::string& out, const std::string& head) {
  int n = 0;
  for (size_t at = 0; at < out.size();) {
    const size_t end = out.find('\n', at);
    if (out.compare(at, head.size(), head) == 0) ++n;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return n;
}

TEST(Cart3dMultilev, FillsTheCubeCoarseToFine) {
  Multilevel f(3000, 100);
  KernelMesh& k = f.r.m();
  const auto faces = f.r.boundary();
  const std::string out = f.run(1);
  if (std::getenv("DRAVIK_SHOW")) std::printf("%s", out.c_str());
  EXPECT_NE(out.find("      POST CART3D EDGE LENGTH   (conp)   "), std::string::npos) << out;
  const int levels = count_lines_starting(out, " iteration");
  EXPECT_GE(levels, 1);
  EXPECT_LE(levels, 9);
  EXPECT_EQ(f.r.faults(), "");
  EXPECT_NEAR(f.r.c.volume(), 1.0, 1e-12);
  EXPECT_EQ(f.r.boundary(), faces);
  std::vector<char> used(k.npoin + 1, 0);
  double smallest = 1;
  for (int e = 1; e <= k.nelem; ++e) {
    if (k.tet(1, e) <= 0) continue;
    smallest = std::min(smallest, dravik::test::tet_volume6(k, e));
    for (int j = 1; j <= 4; ++j) used[k.tet(j, e)] = 1;
  }
  EXPECT_GT(smallest, 0) << "an inverted or flat tetrahedron";
  std::vector<int> inserted;
  for (int ip = f.npoi0 + 1; ip <= k.npoin; ++ip)
    if (used[ip]) inserted.push_back(ip);
  std::printf("%d levels, %zu of %d candidates inserted\n", levels, inserted.size(),
              k.npoin - f.npoi0);
  ASSERT_GT(inserted.size(), 300u);
  for (size_t i = 0; i < inserted.size(); ++i)
    for (size_t j = i + 1; j < inserted.size(); ++j)
      ASSERT_GT(f.r.length(inserted[i], inserted[j]), 0.71) << inserted[i] << " " << inserted[j];
}

// Switched off, it prints nothing and changes nothing.
TEST(Cart3dMultilev, NothingWhenSwitchedOff) {
  for (int icart : {0, -1}) {
    Multilevel f(50, 100);
    KernelMesh& k = f.r.m();
    const KernelMesh before = k;
    const std::vector<int> conpo = f.conpo, base = k.base;
    const int mark = f.r.c.mark;
    EXPECT_EQ(f.run(icart), "");
    EXPECT_EQ(k.npoin, before.npoin);
    EXPECT_EQ(k.nelem, before.nelem);
    EXPECT_EQ(k.coord, before.coord);
    EXPECT_EQ(k.intmat, before.intmat);
    EXPECT_EQ(f.conpo, conpo);
    EXPECT_EQ(f.r.c.mark, mark);
  }
}

// Edge lists too small to serve as per-point arrays are refused before any change.
TEST(Cart3dMultilev, RefusesEdgeListsSmallerThanThePoints) {
  Multilevel f(3000, 100, 64);
  KernelMesh& k = f.r.m();
  const KernelMesh before = k;
  const std::string out = f.run(1);
  EXPECT_NE(out.find("  ## ERROR: KR_CART3D_MULTILEV: EDGE LISTS SMALLER THAN THE POINTS"),
            std::string::npos)
      << out;
  EXPECT_EQ(k.npoin, before.npoin);
  EXPECT_EQ(k.coord, before.coord);
  EXPECT_EQ(k.intmat, before.intmat);
}

}  // namespace
