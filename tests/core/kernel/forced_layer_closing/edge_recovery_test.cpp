// Recovery of a boundary edge on a square pyramid whose base is cut along the other diagonal:
// the wanted diagonal comes by one boundary-edge swap, into a valid mesh.
#include "core/kernel/forced_layer_closing/edge_recovery.h"

#include <gtest/gtest.h>

#include <vector>

#include "capture.h"
#include "core/kernel/meshdb/meshdb.h"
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

  Pyramid() {
    m.add_point(0, 0, 0);
    m.add_point(1, 0, 0);
    m.add_point(1, 1, 0);
    m.add_point(0, 1, 0);
    m.add_point(0.5, 0.5, 1);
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

}  // namespace
