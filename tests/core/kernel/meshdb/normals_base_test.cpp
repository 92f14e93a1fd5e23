// Triangle normals and base elements.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/kernel/meshdb/meshdb.h"
#include "mesh_fixtures.h"

namespace {

using V3 = std::vector<double>;

TEST(TriangleNormals, EveryVariantOnARightTriangle) {
  const std::vector<double> coord{0, 0, 0, 1, 0, 0, 0, 1, 0};
  const int face[3] = {1, 2, 3};
  int np = 3, ierro = -1;
  double r[3], g[3], norm = -1;
  gnorfa(&np, coord.data(), face, r);
  EXPECT_EQ(V3(r, r + 3), (V3{0, 0, 1}));
  gnorfa_out(&np, coord.data(), face, r);
  EXPECT_EQ(V3(r, r + 3), (V3{0, 0, -1}));
  gnorfa_un(&np, coord.data(), face, r);
  EXPECT_EQ(V3(r, r + 3), (V3{0, 0, 1}));
  gnorfa2(&np, coord.data(), face, r, g, &norm);
  EXPECT_EQ(V3(r, r + 3), (V3{0, 0, 1}));
  EXPECT_DOUBLE_EQ(g[0], 1.0 / 3);
  EXPECT_DOUBLE_EQ(g[1], 1.0 / 3);
  EXPECT_EQ(g[2], 0);
  EXPECT_EQ(norm, 1);
  gnorfaeps(&np, coord.data(), face, r, &ierro);
  EXPECT_EQ(ierro, 0);
  gnorfapeps(&coord[0], &coord[3], &coord[6], r, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(V3(r, r + 3), (V3{0, 0, 1}));
}

TEST(TriangleNormals, CollinearPointsAreDegenerate) {
  const std::vector<double> coord{0, 0, 0, 1, 1, 1, 2, 2, 2};
  const int face[3] = {1, 2, 3};
  int np = 3, ierro = 0;
  double r[3] = {7, 7, 7}, g[3], norm = -1;
  for (auto fn : {gnorfa, gnorfa_out}) {
    r[0] = r[1] = r[2] = 7;
    fn(&np, coord.data(), face, r);
    EXPECT_EQ(V3(r, r + 3), (V3{0, 0, 0}));
  }
  r[0] = 7;
  gnorfa2(&np, coord.data(), face, r, g, &norm);
  EXPECT_EQ(V3(r, r + 3), (V3{0, 0, 0}));
  EXPECT_EQ(norm, 0);
  EXPECT_EQ(V3(g, g + 3), (V3{1, 1, 1}));
  gnorfaeps(&np, coord.data(), face, r, &ierro);
  EXPECT_EQ(ierro, 1);
  r[0] = r[1] = r[2] = 7;
  gnorfapeps(&coord[0], &coord[3], &coord[6], r, &ierro);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(V3(r, r + 3), (V3{7, 7, 7}));  // left as it was
}

TEST(TriangleNormals, OutwardFacesPointAwayFromTheFourthVertex) {
  auto m = dravik::test::make_cube(2);
  for (int f = 1; f <= m.nface; ++f) {
    double r[3];
    gnorfa(&m.npoin, m.coord.data(), &m.face(1, f), r);
    // The box centre lies behind every outward face.
    const double* p = m.xyz(m.face(1, f));
    EXPECT_LT(r[0] * (0.5 - p[0]) + r[1] * (0.5 - p[1]) + r[2] * (0.5 - p[2]), 0) << f;
    EXPECT_NEAR(r[0] * r[0] + r[1] * r[1] + r[2] * r[2], 1, 1e-15);
  }
}

TEST(BaseElements, LastLiveElementWinsAndFaceVariantsClear) {
  auto m = dravik::test::make_cube(1);
  int nnode = 4;
  std::vector<int> base(m.npoin, -3);
  m.tet(1, m.nelem) = 0;  // the last tetrahedron is deleted
  setbase(&nnode, &m.npoin, &m.nelem, m.intmat.data(), base.data());
  for (int ip = 1; ip <= m.npoin; ++ip) {
    int want = -3;
    for (int ie = 1; ie <= m.nelem; ++ie)
      if (m.tet(1, ie) > 0)
        for (int j = 1; j <= 4; ++j)
          if (m.tet(j, ie) == ip) want = ie;
    EXPECT_EQ(base[ip - 1], want) << ip;
  }
  // A list variant: only the listed tetrahedra, the deleted one skipped.
  std::vector<int> list{2, m.nelem};
  int nlist = 2;
  std::fill(base.begin(), base.end(), -3);
  setbaseesup(&nnode, &m.npoin, &m.nelem, m.intmat.data(), &nlist, list.data(), base.data());
  for (int j = 1; j <= 4; ++j) EXPECT_EQ(base[m.tet(j, 2) - 1], 2);

  // Faces: an interior vertex (the centre of a 2-cube) ends with 0.
  auto c = dravik::test::make_cube(2);
  std::vector<int> fb(c.npoin, -3);
  setbasefr(&nnode, &c.npoin, &c.nface, c.bface.data(), fb.data());
  EXPECT_EQ(fb[14 - 1], 0);  // vertex (1,1,1)
  for (int f = 1; f <= c.nface; ++f)
    for (int s = 1; s <= 3; ++s) EXPECT_GE(fb[c.face(s, f) - 1], 1);
  int nnod2 = 3;
  std::vector<int> sb(c.npoin, -3);
  setbasesurf(&nnode, &nnod2, &c.npoin, &c.nface, c.bface.data(), sb.data());
  EXPECT_EQ(sb, fb);
}

TEST(BaseElements, BoundaryLayerVariantSkipsDomainsTaggedTwo) {
  auto m = dravik::test::make_cube(1);
  dravik::test::build_with_hash(m);
  std::vector<int> lpoib(m.npoin), coltet(m.nelem, 1), tagvol{0, 2};
  for (int ip = 0; ip < m.npoin; ++ip) lpoib[ip] = ip + 1;
  coltet[0] = 2;  // tetrahedron 1 in the domain tagged 2
  std::vector<int> base(m.npoin, -1), fbase(m.npoin, -1);
  int nnode = 4, ndomn = 2;
  blsetbase(&nnode, &ndomn, tagvol.data(), &m.npoin, &m.npoin, &m.nelem, &m.nface, m.intmat.data(),
            m.esuel.data(), coltet.data(), m.bface.data(), lpoib.data(), base.data(), fbase.data());
  for (int ip = 1; ip <= m.npoin; ++ip) EXPECT_NE(base[ip - 1], 1);
  // Vertices of tetrahedron 1 only: none in a 1-cube (each vertex is in others), so all set.
  for (int ip = 1; ip <= m.npoin; ++ip) EXPECT_GE(base[ip - 1], 2);
  std::vector<int> fb2(m.npoin, -1);
  setfbase(&nnode, &m.npoin, &m.npoin, &m.nface, lpoib.data(), m.bface.data(), fb2.data());
  for (int ip = 1; ip <= m.npoin; ++ip) EXPECT_GE(fb2[ip - 1], 1);
}

}  // namespace
