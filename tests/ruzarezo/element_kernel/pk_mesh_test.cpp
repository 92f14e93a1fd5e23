// Meshes of Lagrange elements: vertex balls, the global node array of a degree-k triangle mesh
// (node counts from Euler's relation, node positions recomputed per triangle), degrees of freedom
// against the vertex/edge/face/interior count, and shock flags of an element across x = 0.
#include "ruzarezo/element_kernel/pk_mesh.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "capture.h"
#include "ruzarezo/element_kernel/pk_geometry.h"
#include "ruzarezo/element_kernel/pk_polynomial.h"
#include "utils/nub_interface/nub_interface.h"

namespace {

// A viewer-format object holding the given vertices (three reals each) and triangles or
// tetrahedra (1-based vertex numbers).
NubObject* make_object(int dim, const std::vector<double>& crd, const std::vector<int>& ent,
                       int per) {
  NubObject* obj = nullptr;
  EXPECT_EQ(nub_NewInterface(&obj), 0);
  obj->Dim = dim;
  obj->NbrVer = static_cast<int>(crd.size() / 3);
  obj->Crd = static_cast<double(*)[3]>(std::calloc(obj->NbrVer + 1, sizeof(double[3])));
  for (int v = 0; v < obj->NbrVer; ++v)
    for (int c = 0; c < 3; ++c) obj->Crd[v + 1][c] = crd[3 * v + c];
  const int n = static_cast<int>(ent.size()) / per;
  int* e = static_cast<int*>(std::calloc((n + 1) * per, sizeof(int)));
  int* r = static_cast<int*>(std::calloc(n + 1, sizeof(int)));
  std::copy(ent.begin(), ent.end(), e + per);
  if (per == 3)
    obj->Tri = e, obj->TriRef = r, obj->NbrTri = n;
  else
    obj->Tet = e, obj->TetRef = r, obj->NbrTet = n;
  return obj;
}

TEST(PkMesh, VertexBalls) {
  int tri[3] = {1, 2, 3};
  int ptr[4], bal[3];
  gpk_GetVer2Tri(3, 1, tri, tri, ptr, bal);
  EXPECT_EQ(std::vector<int>(ptr, ptr + 4), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(std::vector<int>(bal, bal + 3), (std::vector<int>{1, 1, 1}));
  // Two tetrahedra sharing face (2, 3, 4): each ball by brute force.
  int tet[12] = {0, 0, 0, 0, 1, 2, 3, 4, 5, 4, 3, 2};
  int ptr5[7], bal8[8];
  GetVer2Tet(5, 2, tet, ptr5, bal8);
  EXPECT_EQ(ptr5[0], 0);
  for (int v = 1; v <= 5; ++v) {
    std::vector<int> want;
    for (int t = 1; t <= 2; ++t)
      for (int i = 0; i < 4; ++i)
        if (tet[4 * t + i] == v) want.push_back(t);
    EXPECT_EQ(std::vector<int>(bal8 + ptr5[v], bal8 + ptr5[v + 1]), want) << v;
  }
}

// Triangles of the nx x ny grid of the unit square cut by the (1, 1) diagonals.
void grid(int nx, int ny, std::vector<double>& crd, std::vector<int>& tri) {
  crd.assign(3, 0.0);  // entry 0 empty
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) crd.insert(crd.end(), {double(i) / nx, double(j) / ny, 0.0});
  tri.assign(3, 0);
  auto v = [&](int i, int j) { return j * (nx + 1) + i + 1; };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      tri.insert(tri.end(), {v(i, j), v(i + 1, j), v(i + 1, j + 1)});
      tri.insert(tri.end(), {v(i, j), v(i + 1, j + 1), v(i, j + 1)});
    }
}

TEST(PkMesh, AssemblyCreatesSharedNodesOnce) {
  const struct { int nx, ny, k; } cases[] = {{1, 1, 3}, {3, 2, 2}, {2, 2, 4}};
  for (const auto& c : cases) {
    std::vector<double> crd;
    std::vector<int> tri;
    grid(c.nx, c.ny, crd, tri);
    const int nv = (c.nx + 1) * (c.ny + 1), nt = 2 * c.nx * c.ny;
    const int ne = nv + nt - 1;  // Euler: V - E + F = 1
    const int nn = gpk_NbrNodePk(2, c.k);
    std::vector<double> geo(3 * nn);
    ASSERT_EQ(gpk_CreatePkGeometry(2, c.k, geo.data()), 1);
    const int want = nv + ne * (c.k - 1) + nt * (c.k - 1) * (c.k - 2) / 2;
    std::vector<double> tot(3 * (want + 2), -1);
    std::vector<int> idx((nt + 1) * nn, -1);
    int total = 0;
    ASSERT_EQ(gpk_WritePkMesh2D(nv, crd.data(), nt, tri.data(), c.k, nn, geo.data(), tot.data(),
                                idx.data(), &total),
              1);
    EXPECT_EQ(total, want);
    std::set<int> used;
    for (int t = 1; t <= nt; ++t)
      for (int m = 0; m < nn; ++m) {
        const int g = idx[t * nn + m];
        ASSERT_GE(g, 1);
        ASSERT_LE(g, total);
        used.insert(g);
        for (int d = 0; d < 2; ++d) {
          double x = 0;
          for (int b = 0; b < 3; ++b) x += geo[3 * m + b] * crd[3 * tri[3 * t + b] + d];
          EXPECT_NEAR(tot[3 * g + d], x, 1e-14) << t << " " << m;
        }
      }
    EXPECT_EQ(static_cast<int>(used.size()), total);
  }
  // The first case written out: the shared diagonal (1, 4)'s two nodes are created by triangle
  // 1 and stand in triangle 2's list.
  std::vector<double> crd;
  std::vector<int> tri;
  grid(1, 1, crd, tri);
  std::vector<double> geo(30), tot(3 * 17);
  std::vector<int> idx(30);
  int total = 0;
  gpk_CreatePkGeometry(2, 3, geo.data());
  gpk_WritePkMesh2D(4, crd.data(), 2, tri.data(), 3, 10, geo.data(), tot.data(), idx.data(),
                    &total);
  std::set<int> shared;
  for (int m = 3; m < 10; ++m)
    for (int q = 3; q < 10; ++q)
      if (idx[10 + m] == idx[20 + q]) shared.insert(idx[10 + m]);
  EXPECT_EQ(shared.size(), 2u);
  for (int s : shared) EXPECT_LE(s, 4 + 1 + 2 * 3);  // among triangle 1's creations
}

TEST(PkMesh, DegreesOfFreedom) {
  // Two triangles sharing an edge.
  NubObject* two = make_object(2, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {1, 2, 3, 1, 3, 4}, 3);
  int none[2] = {0, 0}, second[2] = {0, 1};
  EXPECT_EQ(gpk_Dof2D(two, 2, 0, none), 9);
  EXPECT_EQ(gpk_Dof2D(two, 2, 1, second), 7);
  EXPECT_EQ(gpk_Dof(two, 2, 2, none), 4);
  EXPECT_EQ(gpk_Dof(two, 1, 1, second), 4);
  EXPECT_EQ(gpk_Dof(two, 3, 0, none), 4 + 5 * 2 + 2);
  nub_FreeInterface(&two);
  // One tetrahedron: the degree's node count; two sharing a face: V + 2E + F at degree 3.
  NubObject* one = make_object(3, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 2, 3, 4}, 4);
  int flat[1] = {0};
  std::string out;
  for (int k = 2; k <= 4; ++k)
    out = dravik::test::capture_stdout(
        [&] { EXPECT_EQ(gpk_Dof(one, k, 0, flat), gpk_NbrNodePk(3, k)); });
  EXPECT_EQ(out, "\n  tetra 1\n  doftet 31\n");
  nub_FreeInterface(&one);
  NubObject* pair =
      make_object(3, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1}, {1, 2, 3, 4, 5, 4, 3, 2}, 4);
  int flags[2] = {0, 0}, first[2] = {1, 0};
  dravik::test::capture_stdout([&] {
    EXPECT_EQ(gpk_Dof3D(pair, 3, 0, flags), 5 + 9 * 2 + 7);
    EXPECT_EQ(gpk_Dof3D(pair, 4, 0, flags), 5 + 9 * 3 + 7 * 3 + 2);
    // Without the first: the second alone.
    EXPECT_EQ(gpk_Dof3D(pair, 3, 1, first), 5 + 6 * 2 + 4);
  });
  nub_FreeInterface(&pair);
  NubObject* line = nullptr;
  nub_NewInterface(&line);
  line->Dim = 1;
  EXPECT_EQ(dravik::test::capture_stdout([&] { EXPECT_EQ(gpk_Dof(line, 2, 0, flat), 0); }),
            "  ##ERROR : gpk_Dof : wrong dimension\n");
  nub_FreeInterface(&line);
}

// A strip of eight triangles along x from -0.75 to 1.25: the two in the cell across x = 0 are
// flagged 2, those that share a node with them 1, the others 0.
TEST(PkMesh, ShockFlagsAcrossAPlane) {
  std::vector<double> crd = {0, 0, 0};
  for (int i = 0; i <= 4; ++i) crd.insert(crd.end(), {-0.75 + 0.5 * i, 0, 0});
  for (int i = 0; i <= 4; ++i) crd.insert(crd.end(), {-0.75 + 0.5 * i, 1, 0});
  // Vertices 1..5 below, 6..10 above; triangles (i, i+1, i+6) and (i, i+6, i+5).
  std::vector<int> tri = {0, 0, 0};
  for (int i = 1; i <= 4; ++i) tri.insert(tri.end(), {i, i + 1, i + 6, i, i + 6, i + 5});
  std::vector<double> geo1(9), geo2(18);
  gpk_CreatePkGeometry(2, 1, geo1.data());
  gpk_CreatePkGeometry(2, 2, geo2.data());
  std::vector<int> flg(9, -1);
  ASSERT_EQ(gpk_FlagDiscontinuityMsh(2, 4, 10, geo1.data(), crd.data(), 8, 1, 3, tri.data(), 6,
                                     geo2.data(), flg.data(), 2),
            1);
  // Triangles 3 and 4 hold the cell from x = -0.25 to 0.25.
  EXPECT_EQ(flg, (std::vector<int>{0, 1, 1, 2, 2, 1, 1, 0, 0}));
  // A function without a known discontinuity flags nothing.
  std::vector<int> none(9, -1);
  gpk_FlagDiscontinuityMsh(2, 1, 10, geo1.data(), crd.data(), 8, 1, 3, tri.data(), 6, geo2.data(),
                           none.data(), 2);
  EXPECT_EQ(none, std::vector<int>(9, 0));
  std::vector<int> flg3(9, -1);
  gpk_FlagDiscontinuityMsh(3, 5, 10, geo1.data(), crd.data(), 8, 1, 3, tri.data(), 6, geo2.data(),
                           flg3.data(), 2);
  EXPECT_EQ(flg3, std::vector<int>(9, 0));
}

}  // namespace
