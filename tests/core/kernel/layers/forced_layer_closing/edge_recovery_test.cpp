// Recovery of a boundary edge on a square pyramid whose base is cut along the other diagonal:
// the wanted diagonal comes by one boundary-edge swap, into a valid mesh. The closing pass over
// the pyramid whose base plays the layered wall.
#include "core/kernel/layers/forced_layer_closing/edge_recovery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/hash_pool.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "host_jump.h"
#include "mesh_fixtures.h"

namespace {

using dravik::test::KernelMesh;

// Base A B C D = 1 2 3 4 on z = 0, apex 5; tetrahedra (1, 2, 3, 5) and (1, 3, 4, 5), so the
// base holds the diagonal 1-3.
struct Pyramid {
  KernelMesh m;
  int melem = 12, nboun = 0, code = 0, ierro = -1;
  std::vector<int> fbase, ledg1, lpoin;
  std::vector<double> velem, qelem, aface, qface;

  // c: the corner 3, (1, 1) for a square base.
  explicit Pyramid(double c = 1.0) {
    m.add_point(0, 0, 0);
    m.add_point(1, 0, 0);
    m.add_point(c, c, 0);
    m.add_point(0, 1, 0);
    m.add_point(0.5 * c, 0.5 * c, 1);
    m.add_tet(1, 2, 3, 5);
    m.add_tet(1, 3, 4, 5);
    dravik::test::add_boundary_faces(m, 1);
    dravik::test::build_with_hash(m);
    dravik::test::brute_face_links(m);
    nboun = dravik::test::number_boundary_vertices(m, m.lpoib);
    fbase.assign(nboun, 0);
    for (int f = m.nface; f >= 1; --f)
      for (int j = 1; j <= 3; ++j) fbase[m.lpoib[m.face(j, f) - 1] - 1] = f;
    m.intmat.resize(4 * melem, 0);
    m.esuel.resize(4 * melem, 0);
    m.base.assign(m.npoin, 0);
    setbase(&m.nnode, &m.npoin, &m.nelem, m.im(), m.base.data());
    m.pmark.assign(m.npoin, 0);
    m.tmark.assign(melem, 0);
    m.fmark.assign(m.nface, 0);
    lpoin = {1, 2, 3, 4, 5};
    ledg1.assign(melem, 1);
    velem.assign(melem, 0.0);
    qelem.assign(melem, 1.0);
    for (int e = 1; e <= m.nelem; ++e) velem[e - 1] = dravik::test::tet_volume6(m, e);
    aface.assign(m.nface, 1.0);
    qface.assign(m.nface, 1.0);
  }

  void recover(int p1, int p2) {
    const int i3 = 3, z = 0, medge = 10;
    int iz = 0;
    double dz = 0;
    dravik::test::capture_stdout([&] {
      code = dravik::test::host_jump([&] {
        forbdryedg(&i3, &m.nnode, &z, &z, &m.npoin, &nboun, &m.nface, &melem, &medge, &z, &m.npoin,
                   &nboun, &m.nface, &m.nelem, m.coord.data(), &iz, &dz, &z, &iz, m.im(), m.ev(),
                   m.bf(), m.lfasu.data(), m.fs(), m.lpoib.data(), m.base.data(), fbase.data(),
                   lpoin.data(), m.pmark.data(), m.tmark.data(), m.fmark.data(), &m.mark,
                   velem.data(), qelem.data(), aface.data(), qface.data(), &iz, &iz, &p1, &p2, &z,
                   &iz, &iz, ledg1.data(), &ierro);
      });
    });
  }
  bool surface_edge(int a, int b) const {
    for (int f = 1; f <= m.nface; ++f) {
      int hits = 0;
      for (int j = 1; j <= 3; ++j) hits += m.face(j, f) == a || m.face(j, f) == b;
      if (m.face(1, f) > 0 && hits == 2) return true;
    }
    return false;
  }
};

TEST(EdgeRecovery, TheOtherDiagonalOfAFlatQuadrilateralByOneSwap) {
  Pyramid p;
  ASSERT_FALSE(p.surface_edge(2, 4));
  p.recover(2, 4);
  ASSERT_EQ(p.code, 0);
  EXPECT_EQ(p.ierro, 0);
  EXPECT_TRUE(p.surface_edge(2, 4));
  EXPECT_FALSE(p.surface_edge(1, 3));
  // One swap: the two old tetrahedra replaced by two appended ones, both positive, filling the
  // pyramid (volume 1/3, six times 2).
  EXPECT_EQ(p.m.nelem, 4);
  double vol6 = 0.0;
  int live = 0;
  for (int e = 1; e <= p.m.nelem; ++e) {
    if (p.m.tet(1, e) <= 0) continue;
    ++live;
    EXPECT_GT(dravik::test::tet_volume6(p.m, e), 0.0) << e;
    vol6 += dravik::test::tet_volume6(p.m, e);
    for (int j = 1; j <= 4; ++j) EXPECT_GT(p.m.base[p.m.tet(j, e) - 1], 2);
  }
  EXPECT_EQ(live, 2);
  EXPECT_NEAR(vol6, 2.0, 1e-14);
}

TEST(EdgeRecovery, AnEdgeAlreadyThereNeedsNoSwap) {
  Pyramid p;
  p.recover(1, 3);
  EXPECT_EQ(p.code, 0);
  EXPECT_EQ(p.ierro, 0);
  EXPECT_EQ(p.m.nelem, 2);
}

TEST(EdgeRecovery, CoincidingEndsEndTheRun) {
  Pyramid p;
  p.recover(2, 2);
  EXPECT_EQ(p.code, 4);
}

// The base (reference 1) is the layered wall, the sides (reference 2) the rest; the listed
// layer-surface edges are hashed as transblmsh leaves them.
struct Closing : Pyramid {
  std::vector<int> inpoed, ledge, blref = {1, 0}, ledg2, bfabo;
  int ihshe = -1;
  std::string out;

  explicit Closing(const std::vector<int>& edges, double c = 1.0) : Pyramid(c), inpoed(edges) {
    for (int f = 1; f <= m.nface; ++f) {
      bool flat = true;
      for (int j = 1; j <= 3; ++j) flat = flat && m.xyz(m.face(j, f))[2] == 0.0;
      m.lfasu[f - 1] = flat ? 1 : 2;
    }
    const int nedbl = static_cast<int>(inpoed.size()) / 2;
    ledge.assign(nedbl, 1);
    int heads = 1, width = 2, room = nedbl;
    allochash(&ihshe, &heads, &width, &room);
    for (int i = 1; i <= nedbl; ++i) {
      int err = 0;
      addhash(&ihshe, &i, &inpoed[2 * i - 2], &err);
    }
  }
  ~Closing() {
    if (ihshe >= 0) freehash(&ihshe);
  }
  void close() {
    const int i3 = 3, z = 0, medge = 50, nsurf = 2, irefnew = 100, nedbl = ledge.size();
    int iz = 0;
    double dz = 0;
    ledg2.assign(m.nface, -1);
    bfabo.assign(4 * m.nface, 0);
    out = dravik::test::capture_stdout([&] {
      code = dravik::test::host_jump([&] {
        forandexit(&i3, &m.nnode, &z, &z, &m.npoin, &nboun, &m.nface, &melem, &medge, &z, &z,
                   &m.nface, &z, &m.npoin, &nboun, &m.nface, &m.nelem, m.coord.data(), &iz, &dz,
                   &nsurf, &iz, blref.data(), &irefnew, m.im(), m.ev(), m.bf(), m.lfasu.data(),
                   m.fs(), m.lpoib.data(), m.base.data(), fbase.data(), lpoin.data(),
                   m.pmark.data(), m.tmark.data(), m.fmark.data(), &m.mark, velem.data(),
                   qelem.data(), aface.data(), qface.data(), &iz, &iz, &iz, &nedbl, inpoed.data(),
                   ledge.data(), &ihshe, ledg1.data(), ledg2.data(), &iz, bfabo.data(), &dz, &dz,
                   &iz);
      });
    });
  }
};

TEST(EdgeRecovery, ClosingHandsTheRestOfTheBoundaryToTheCrossingCheck) {
  // The base border, already there: four edges recovered, the flood stops at them and the four
  // sides are what remains outside the layer.
  Closing c({1, 2, 2, 3, 3, 4, 4, 1});
  c.close();
  EXPECT_NE(c.out.find(" 4  recovered "), std::string::npos) << c.out;
  EXPECT_NE(c.out.find(" 0  missing"), std::string::npos) << c.out;
  EXPECT_NE(c.out.find(" here"), std::string::npos);
  EXPECT_EQ(c.code, 15);  // the crossing check ends the run
  EXPECT_EQ(c.ihshe, -1);
  std::vector<int> sides, listed;
  for (int f = 1; f <= c.m.nface; ++f)
    if (c.m.lfasu[f - 1] == 2) sides.push_back(f);
  for (int k = 0; k < static_cast<int>(sides.size()); ++k) {
    listed.push_back(c.bfabo[4 * k + 3]);
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(c.bfabo[4 * k + j - 1], c.m.face(j, sides[k]));
  }
  EXPECT_EQ(listed, sides);
  EXPECT_EQ(c.bfabo[4 * sides.size() + 3], 0);
}

TEST(EdgeRecovery, AnEdgeNoSwapRecoversStopsTheClosing) {
  // Corner 3 pulled in to (0.4, 0.4): the base is no longer convex and its diagonal 2-4 runs
  // outside it, so no swap from either end brings it.
  Closing c({1, 2, 2, 4}, 0.4);
  c.close();
  EXPECT_EQ(c.code, 4);
  EXPECT_NE(c.out.find("EDGE RECOVERY FAILS, TEMPORARY STOP"), std::string::npos) << c.out;
  EXPECT_EQ(c.ihshe, -1);
}

}  // namespace
