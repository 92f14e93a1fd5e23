// The brute-force fixture builder must itself satisfy the database invariants before the
// queries are checked against it.
#include <gtest/gtest.h>

#include "capture.h"
#include "topology_fixture.h"

namespace dravik::test::topo {
namespace {

void expect_invariants(const KernelMesh& m) {
  for (int ie = 1; ie <= m.nelem; ++ie)
    for (int i = 1; i <= 4; ++i) {
      const int je = m.nb(i, ie);
      if (je > 0) {
        int back = 0;
        for (int k = 1; k <= 4; ++k) back += m.nb(k, je) == ie;
        EXPECT_EQ(back, 1) << ie << " " << je;
      } else {
        ASSERT_LT(je, 0) << "unlisted hull face of " << ie;
        const int f = -je;
        EXPECT_TRUE(m.face(4, f) == ie || m.link(4, f) == ie);
      }
    }
  for (int f = 1; f <= m.nface; ++f)
    for (int j = 1; j <= 3; ++j) {
      EXPECT_GT(m.lpoib[m.face(j, f) - 1], 0);
      const int g = m.link(j, f);
      if (g > 0) {
        int back = 0;
        for (int k = 1; k <= 3; ++k) back += m.link(k, g) == f;
        EXPECT_EQ(back, 1);
      }
    }
}

TEST(Fixture, CubeIsConsistentAndClosed) {
  KernelMesh m = cube_mesh(3);
  EXPECT_EQ(m.npoin, 64);
  EXPECT_EQ(m.nelem, 6 * 27);
  EXPECT_EQ(m.nface, 12 * 9);
  expect_invariants(m);
  for (int f = 1; f <= m.nface; ++f)
    for (int j = 1; j <= 3; ++j) EXPECT_GT(m.link(j, f), 0);
}

TEST(Fixture, WalledBoxHasInternalWallAndThreeFaceEdges) {
  KernelMesh m = walled_box_mesh(2);
  expect_invariants(m);
  int internal = 0, nonmanifold = 0;
  for (int f = 1; f <= m.nface; ++f) {
    internal += m.link(4, f) > 0;
    for (int j = 1; j <= 3; ++j) nonmanifold += m.link(j, f) < 0;
  }
  EXPECT_EQ(internal, 2 * 2 * 2);  // the wall: 2x2 squares, two triangles each
  // Each of the 8 rim segments carries three faces.
  EXPECT_EQ(nonmanifold, 8 * 3);
}

TEST(Fixture, ReadsPartMesh) {
  KernelMesh m;
  ASSERT_TRUE(read_mesh(data_path("part.mesh").c_str(), m));
  EXPECT_EQ(m.npoin, 850);
  EXPECT_EQ(m.nelem, 2969);
  EXPECT_EQ(m.nface, 1354);
  expect_invariants(m);
}

}  // namespace
}  // namespace dravik::test::topo
