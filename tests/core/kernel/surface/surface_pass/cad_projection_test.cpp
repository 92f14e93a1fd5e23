// Projection of the boundary points onto their geometry: cube.mesh with its boundary points
// pushed off their faces and edges comes back onto them with a valid volume mesh; a second call
// finds nothing to move; the switches; a full point table leaves the point where it is.
#include "core/kernel/surface/surface_pass/cad_projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "core/kernel/base/options/option_slots.h"
#include "surface_fixture.h"
#include "surface_pass_calls.h"

namespace dravik::test {
namespace {

// Pushes every boundary point of the unit cube that is not a corner 1e-3 out of the box across
// each of its faces.
void push_off(SurfacePassMesh& s) {
  KernelMesh& k = s.m();
  for (int ip = 1; ip <= k.npoin; ++ip) {
    if (s.kind(ip) < 1) continue;
    for (int c = 0; c < 3; ++c) {
      double& x = k.coord[3 * (ip - 1) + c];
      if (std::abs(x) < 1e-9) x -= 1e-3;
      if (std::abs(x - 1) < 1e-9) x += 1e-3;
    }
  }
  s.measure();
}

// The counts of the pass lines "<pass> step <projected> projected <rejected> rejected ".
std::vector<std::array<int, 3>> pass_lines(const std::string& out) {
  std::vector<std::array<int, 3>> lines;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) {
    if (l.find(" step ") == std::string::npos || l.find(" projected ") == std::string::npos)
      continue;
    std::istringstream w(l);
    std::array<int, 3> v{};
    std::string word;
    w >> v[0] >> word >> v[1] >> word >> v[2];
    lines.push_back(v);
  }
  return lines;
}

TEST(Projcad, PointsPushedOffTheCubeComeBackAndTheMeshStaysValid) {
  SurfacePassMesh s("cube.mesh", 0.2, 400);
  push_off(s);
  ASSERT_GT(s.worst_off_geometry(), 5e-4);
  std::string out;
  ASSERT_EQ(run_projcad(s, &out), 0) << out;
  EXPECT_EQ(s.imem, 0);
  int worst = 0;
  EXPECT_LT(s.worst_off_geometry(&worst), 1e-12) << worst << "\n" << out;
  EXPECT_NEAR(s.c.volume(), 1.0, 1e-12);
  EXPECT_EQ(s.c.check(), "");
  // The corners never move.
  for (int ip = 1; ip <= s.m().npoin; ++ip) {
    if (s.kind(ip) != 0) continue;
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(s.m().coord[3 * (ip - 1) + c], s.coord0[3 * (ip - 1) + c]);
  }
  // Nothing left to move: one pass, nothing projected, nothing rejected.
  ASSERT_EQ(run_projcad(s, &out), 0);
  const auto lines = pass_lines(out);
  ASSERT_EQ(lines.size(), 1u) << out;
  EXPECT_EQ(lines[0], (std::array<int, 3>{1, 0, 0}));
}

TEST(Projcad, WithoutSurrogateTheBackgroundTrianglesStand) {
  SurfacePassMesh s("cube.mesh", 0.2, 400);
  s.bak.nnodh = 0;
  push_off(s);
  std::string out;
  ASSERT_EQ(run_projcad(s, &out), 0) << out;
  EXPECT_LT(s.worst_off_geometry(), 1e-12);
  EXPECT_EQ(s.c.check(), "");
}

TEST(Projcad, SwitchedOffOrSkippedChangesNothing) {
  SurfacePassMesh s("cube.mesh", 0.2, 50);
  push_off(s);
  const MeshSnapshot before(s.c);
  std::string out;
  s.io(DRAVIK_IOPT_VERBOSITY) = 1;
  s.io(DRAVIK_IOPT_SRF_PRE_CAD_PROJECTION) = 0;
  ASSERT_EQ(run_projcad(s, &out), 0);
  EXPECT_NE(out.find(" projcad: ignored  "), std::string::npos);
  EXPECT_TRUE(MeshSnapshot(s.c) == before);
  s.io(DRAVIK_IOPT_SRF_PRE_CAD_PROJECTION) = 1;
  s.io(DRAVIK_IOPT_ADAPT_SURFACE) = 0;
  ASSERT_EQ(run_projcad(s, &out), 0);
  EXPECT_NE(out.find("  CAD projection  skipped "), std::string::npos);
  EXPECT_NE(out.find(" perform cad projection "), std::string::npos);
  EXPECT_TRUE(MeshSnapshot(s.c) == before);
}

// The face a projection finds is a face of the background surface; the germ a boundary point
// keeps in the background volume (the sixth entry of its record) is a face of that volume's
// boundary holding the point, in another numbering: a moved point keeps it. One taken from the
// surface's numbering sent the walks of later insertions off the volume's faces, past its last
// one when the background surface has more faces.
TEST(Projcad, MovedPointsKeepTheirGermsInTheBackgroundVolume) {
  SurfacePassMesh s("cube.mesh", 0.2, 400);
  auto face = [&](int f) { return &s.bfabk[4 * static_cast<size_t>(f - 1)]; };
  // Germs as the kernel sets them: the last face of the volume's boundary holding the point.
  for (int f = 1; f <= s.nfabk; ++f)
    for (int k = 0; k < 3; ++k) s.con(6, face(f)[k]) = f;
  push_off(s);
  std::string out;
  ASSERT_EQ(run_projcad(s, &out), 0) << out;
  ASSERT_LT(s.worst_off_geometry(), 1e-12);
  int checked = 0;
  for (int ip = 1; ip <= s.npobk; ++ip) {
    if (s.kind(ip) != 2) continue;
    const int g = s.con(6, ip);
    ASSERT_TRUE(g >= 1 && g <= s.nfabk) << ip << " " << g;
    EXPECT_TRUE(face(g)[0] == ip || face(g)[1] == ip || face(g)[2] == ip) << ip << " " << g;
    ++checked;
  }
  EXPECT_GT(checked, 50);
}

TEST(Projcad, AFullPointTableLeavesThePointInPlace) {
  SurfacePassMesh s("cube.mesh", 0.2, 0);
  push_off(s);
  ASSERT_EQ(s.m().npoin, s.c.mpoin);
  const MeshSnapshot before(s.c);
  std::string out;
  ASSERT_EQ(run_projcad(s, &out), 0);
  EXPECT_EQ(s.imem, 1);
  EXPECT_NE(out.find("  ## ERROR: NOT ENOUGH MEMORY TO PERFORM CAD PROJECTION"), std::string::npos);
  // Nothing moved: every tetrahedron stays positive.
  EXPECT_TRUE(MeshSnapshot(s.c) == before);
  EXPECT_EQ(s.c.check(), "");
}

}  // namespace
}  // namespace dravik::test
