// The geometric split of the axis of a ring of tetrahedra (tests/support/ring_mesh.h): every
// tetrahedron of the shell halved, checked against determinants and a brute-force rebuild of
// the neighbours; the refusals leave the mesh as it was.
#include "core/kernel/volume/edge_operators/geometric_split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "mesh_fixtures.h"
#include "ring_mesh.h"

namespace {

using dravik::test::KernelMesh;

struct Split {
  KernelMesh m;
  int melem, mpoin, mesup = 3000, nesup = -1, iopen = -1, ierro = -1, imem = -1;
  std::vector<int> lpoin, elsup = std::vector<int>(3000), ilsup = elsup;
  std::vector<double> velem, vesup = std::vector<double>(3000);
  std::string out;

  Split(int n, int room) : m(dravik::test::ring_mesh(n, room)) {
    melem = m.nelem + room;
    mpoin = m.npoin + room;
    lpoin.resize(mpoin);
    for (int p = 1; p <= m.npoin; ++p) lpoin[p - 1] = p;
    velem.assign(melem, 0);
  }
  void run(int a, int b, int ielem, std::vector<double> coop) {
    const int three = 3, four = 4, icrit = 0;
    int iface = 0;
    const double htar2 = 0;
    out = dravik::test::capture_stdout([&] {
      newptgeo(&three, &four, &melem, &mpoin, &m.npoin, &m.nelem, &m.nface, m.coord.data(), m.im(),
               m.ev(), m.bf(), m.fs(), m.lfasu.data(), m.lpoib.data(), &a, &b, &ielem, coop.data(),
               lpoin.data(), m.pmark.data(), m.tmark.data(), &m.mark, velem.data(), &icrit, &htar2,
               &mesup, &nesup, elsup.data(), ilsup.data(), vesup.data(), &iopen, &iface, &ierro,
               &imem);
    });
  }
};

TEST(GeometricSplit, HalvesAShellOf500AndKeepsTheDatabase) {
  Split s(500, 600);
  const double before = dravik::test::volumes6(s.m).first;
  s.run(1, 2, 17, {0, 0, 0.2});
  ASSERT_EQ(s.ierro, 0) << s.out;
  EXPECT_EQ(s.m.npoin, 503);
  EXPECT_EQ(s.m.nelem, 1000);
  EXPECT_EQ(s.nesup, 1000);
  EXPECT_EQ(s.lpoin[502], 503);
  EXPECT_DOUBLE_EQ(s.m.coord[3 * 502 + 2], 0.2);
  const auto [after, least] = dravik::test::volumes6(s.m);
  EXPECT_GT(least, 0);
  EXPECT_NEAR(after, before, 1e-12 * before);
  EXPECT_EQ(dravik::test::check_database(s.m), "");
  // Neighbours as a brute-force face match gives them (boundary entries aside).
  const std::vector<int> brute = dravik::test::brute_neighbours(s.m);
  for (int i = 0; i < 4 * s.m.nelem; ++i)
    if (s.m.esuel[i] > 0 || brute[i] > 0) {
      ASSERT_EQ(s.m.esuel[i], brute[i]) << i;
    }
  // The ball: every tetrahedron holding the new point, at the place given, volumes as stored.
  for (int k = 0; k < s.nesup; ++k) {
    const int e = s.elsup[k];
    EXPECT_EQ(s.m.tet(s.ilsup[k], e), 503);
    EXPECT_NEAR(s.velem[e - 1], dravik::test::tet_volume6(s.m, e), 1e-15);
  }
  int holding = 0;
  for (int e = 1; e <= s.m.nelem; ++e)
    for (int j = 1; j <= 4; ++j) holding += s.m.tet(j, e) == 503;
  EXPECT_EQ(holding, 1000);
  // The tetrahedra still holding an end point hold only one of them.
  for (int e = 1; e <= s.m.nelem; ++e) {
    int ends = 0;
    for (int j = 1; j <= 4; ++j) ends += s.m.tet(j, e) <= 2;
    EXPECT_EQ(ends, 1) << e;
  }
}

TEST(GeometricSplit, RefusalsLeaveTheMeshAsItWas) {
  const struct {
    const char* what;
    int n, room, a, b;
    std::vector<double> coop;
    int ierro, imem;
    const char* message;
  } cases[] = {
      {"a shell of 501",
       501,
       600,
       1,
       2,
       {0, 0, 0.2},
       1,
       0,
       "  ## ERROR: NEWPTOVEMET: INCREASE MSHELL"},
      {"no room for the halves", 6, 5, 1, 2, {0, 0, 0.2}, 1, 1, nullptr},
      {"a point beyond the edge", 6, 10, 1, 2, {0, 0, 1.5}, 4, 0, nullptr},
      {"a boundary edge", 6, 10, 1, 3, {0, 0, 0.5}, 2, 0, nullptr},
  };
  for (const auto& c : cases) {
    Split s(c.n, c.room);
    const KernelMesh kept = s.m;
    s.run(c.a, c.b, 1, c.coop);
    EXPECT_EQ(s.ierro, c.ierro) << c.what;
    EXPECT_EQ(s.imem, c.imem) << c.what;
    EXPECT_EQ(s.nesup, 0) << c.what;
    EXPECT_EQ(s.m.npoin, kept.npoin) << c.what;
    EXPECT_EQ(s.m.nelem, kept.nelem) << c.what;
    EXPECT_EQ(s.m.intmat, kept.intmat) << c.what;
    EXPECT_EQ(s.m.esuel, kept.esuel) << c.what;
    EXPECT_EQ(s.m.bface, kept.bface) << c.what;
    if (c.message != nullptr) {
      EXPECT_NE(s.out.find(c.message), std::string::npos) << s.out;
    }
  }
  // No point room.
  Split full(6, 10);
  full.mpoin = full.m.npoin;
  full.run(1, 2, 1, {0, 0, 0.2});
  EXPECT_EQ(full.ierro, 1);
  EXPECT_EQ(full.imem, 1);
}

}  // namespace
