// The edge in the way of a layer normal, on rings of tetrahedra around the axis (1, 2)
// (tests/support/ring_mesh.h), the normal starting at ring vertex 3 towards the axis: the one
// valid triangulation swapped in, no valid one split, and the ends of the run. Results are
// checked by determinants and by the faces and vertices each new tetrahedron must hold.
#include "core/kernel/layers/forced_layer_closing/edge_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "host_jump.h"
#include "in_folder.h"
#include "mesh_fixtures.h"
#include "ring_mesh.h"

namespace {

using dravik::test::KernelMesh;

struct EdgeCase {
  KernelMesh m;
  int melem, mpoin, exit_typ = -1, imem = -1, ierro = -1, code = 0;
  std::vector<int> lpoin, leswp;
  std::vector<double> velem, qelem, met;
  std::string out;

  EdgeCase(int n, int room, double za = 1, double zb = -1)
      : m(dravik::test::ring_mesh(n, room, za, zb)) {
    melem = m.nelem + room;
    mpoin = m.npoin + room;
    lpoin.resize(mpoin);
    for (int p = 1; p <= m.npoin; ++p) lpoin[p - 1] = p;
    leswp.assign(melem, 1);
    velem.assign(melem, 0);
    for (int e = 1; e <= m.nelem; ++e) velem[e - 1] = dravik::test::tet_volume6(m, e);
    qelem.assign(melem, 1);
    met.resize(6 * mpoin);
    for (int p = 0; p < mpoin; ++p)
      std::copy_n(std::vector<double>{1, 0, 0, 1, 0, 1}.begin(), 6, met.begin() + 6 * p);
  }
  // The normal from ring vertex 3 along -x, leaving tetrahedron 1 through `edge`.
  void run(std::vector<int> edge, int ielem = 1) {
    const int three = 3, four = 4, ipoi1 = 3, ipoi2 = 4, unused = 0;
    const double edg[3] = {-1, 0, 0}, q[3] = {0, 0, 0}, t = 1, bary[3] = {0, 0, 0};
    out = dravik::test::capture_stdout([&] {
      code = dravik::test::host_jump([&] {
        edcase(&unused, &three, &four, &mpoin, &melem, &m.npoin, &m.nelem, &m.nface, m.coord.data(),
               m.im(), m.ev(), m.bf(), m.fs(), m.lfasu.data(), m.lpoib.data(), m.base.data(),
               lpoin.data(), m.pmark.data(), m.tmark.data(), &m.mark, velem.data(), qelem.data(),
               leswp.data(), met.data(), &ipoi1, &ipoi2, edg, &exit_typ, &ielem, &unused,
               edge.data(), &unused, bary, q, &t, &imem, &ierro);
      });
    });
  }
  // Every live tetrahedron positive; every boundary face owned by a live tetrahedron holding
  // it; every base a live tetrahedron holding its vertex.
  void expect_sound(double volume6) {
    const auto [sum, least] = dravik::test::volumes6(m);
    EXPECT_GT(least, 0) << out;
    EXPECT_NEAR(sum, volume6, 1e-12 * volume6);
    auto holds = [&](int e, std::set<int> v) {
      if (e < 1 || e > m.nelem || m.tet(1, e) <= 0) return false;
      for (int j = 1; j <= 4; ++j) v.erase(m.tet(j, e));
      return v.empty();
    };
    for (int f = 1; f <= m.nface; ++f)
      EXPECT_TRUE(holds(m.face(4, f), {m.face(1, f), m.face(2, f), m.face(3, f)})) << f;
    for (int p = 1; p <= m.npoin; ++p) {
      if (m.base[p - 1] != 0) {
        EXPECT_TRUE(holds(m.base[p - 1], {p})) << p;
      }
    }
  }
};

TEST(EdgeCases, TheOneValidTriangulationIsSwappedIn) {
  EdgeCase c(3, 20);
  const double volume6 = dravik::test::volumes6(c.m).first;
  const std::string dir = dravik::test::temp_dir();
  {
    dravik::test::InFolder in(dir);
    c.run({1, 2});
  }
  ASSERT_EQ(c.code, 0) << c.out;
  // The diagnostic meshes are written only when asked for.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  EXPECT_EQ(c.exit_typ, 10);
  EXPECT_EQ(c.ierro, 0);
  EXPECT_EQ(c.imem, 0);
  EXPECT_NE(c.out.find("  Number of valid config            1"), std::string::npos) << c.out;
  // Three around the edge become two across the ring triangle: no live tetrahedron holds both
  // ends of the edge any more, and the new ones hold the ring triangle and one end each.
  ASSERT_EQ(c.m.nelem, 5);
  int live = 0;
  for (int e = 1; e <= c.m.nelem; ++e) {
    if (c.m.tet(1, e) <= 0) continue;
    ++live;
    std::set<int> v;
    for (int j = 1; j <= 4; ++j) v.insert(c.m.tet(j, e));
    EXPECT_TRUE(v.count(3) && v.count(4) && v.count(5)) << e;
    EXPECT_NE(v.count(1), v.count(2)) << e;
    EXPECT_GT(e, 3);
  }
  EXPECT_EQ(live, 2);
  c.expect_sound(volume6);
}

TEST(EdgeCases, NoValidTriangulationSplitsTheEdge) {
  // Both ends above the ring: the ring triangle separates neither, no triangulation is valid.
  EdgeCase c(3, 20, 2, 0.5);
  const double volume6 = dravik::test::volumes6(c.m).first;
  c.run({2, 1});
  ASSERT_EQ(c.code, 0) << c.out;
  EXPECT_NE(c.out.find("  Number of valid config            0"), std::string::npos) << c.out;
  EXPECT_EQ(c.exit_typ, 10);
  EXPECT_EQ(c.ierro, 0) << c.out;
  ASSERT_EQ(c.m.npoin, 6);
  EXPECT_EQ(c.m.nelem, 6);
  // One fifth of the way from the edge's middle (0, 0, 1.25) towards the ring vertex that
  // follows 3 around the edge from 1 to 2 (right-hand rule about -z: vertex 5, at 240 degrees).
  const double* x5 = c.m.xyz(5);
  const double* x6 = c.m.xyz(6);
  EXPECT_NEAR(x6[0], 0.2 * x5[0], 1e-15);
  EXPECT_NEAR(x6[1], 0.2 * x5[1], 1e-15);
  EXPECT_NEAR(x6[2], 1.0, 1e-15);
  EXPECT_EQ(dravik::test::check_database(c.m), "");
  c.expect_sound(volume6);
  for (int e = 1; e <= 6; ++e) EXPECT_EQ(c.qelem[e - 1], 1);

  // Ends too close for the split point to halve every tetrahedron: still 10, the failure in
  // ierro, the mesh as it was.
  EdgeCase refused(3, 20, 2, 1);
  const KernelMesh kept = refused.m;
  refused.run({2, 1});
  EXPECT_EQ(refused.code, 0);
  EXPECT_EQ(refused.exit_typ, 10);
  EXPECT_EQ(refused.ierro, 4);
  EXPECT_EQ(refused.m.npoin, kept.npoin);
  EXPECT_EQ(refused.m.intmat, kept.intmat);
  EXPECT_EQ(refused.m.esuel, kept.esuel);
}

TEST(EdgeCases, RefusalsAndEndsOfTheRun) {
  // An edge on the boundary: refused, nothing changed.
  EdgeCase open(3, 20);
  open.run({1, 3});
  EXPECT_EQ(open.code, 0);
  EXPECT_EQ(open.ierro, 1);
  EXPECT_EQ(open.exit_typ, 0);
  EXPECT_NE(open.out.find("  ## ERROR: EDCASE: BOUNDARY EDGE FOR SWAP "), std::string::npos);

  // Room for the two new tetrahedra of the swap, taken from what is left, not from melem.
  EdgeCase tight(3, 1);
  const KernelMesh kept = tight.m;
  tight.run({1, 2});
  EXPECT_EQ(tight.code, 0);
  EXPECT_EQ(tight.imem, 1);
  EXPECT_EQ(tight.ierro, 1);
  EXPECT_EQ(tight.exit_typ, -1);
  EXPECT_EQ(tight.m.intmat, kept.intmat);
  EXPECT_EQ(tight.m.nelem, kept.nelem);

  const struct {
    const char* what;
    int n;
    std::vector<int> edge;
    int code;
    const char* message;
  } ends[] = {
      {"edge not in the tetrahedron",
       3,
       {3, 5},
       DRAVIK_EXIT_TOPOLOGY,
       " edcase: internal error : edge not found => stop"},
      {"a ring of 8", 8, {1, 2}, DRAVIK_EXIT_ERROR, "  SHELL MUST BE REDUCED  "},
      {"two valid triangulations",
       4,
       {1, 2},
       DRAVIK_EXIT_ERROR,
       "  ###### NVALI > 1 IN EDCASE => LOOK ! "},
  };
  for (const auto& e : ends) {
    EdgeCase c(e.n, 40);
    c.run(e.edge);
    EXPECT_EQ(c.code, e.code) << e.what;
    EXPECT_NE(c.out.find(e.message), std::string::npos) << e.what << c.out;
  }
}

}  // namespace
