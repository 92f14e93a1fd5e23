#include "core/kernel/metric/element_metric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/mesh_record.h"

namespace {

const double kS3 = std::sqrt(3.0);
// A regular tetrahedron with unit edges.
const double kRegular[12] = {0, 0, 0, 1, 0, 0, 0.5, kS3 / 2, 0, 0.5, kS3 / 6, std::sqrt(2.0 / 3.0)};

void expect_isotropic(const double* m, double l, const char* what) {
  EXPECT_NEAR(m[0], l, 1e-12 * l) << what;
  EXPECT_NEAR(m[3], l, 1e-12 * l) << what;
  EXPECT_NEAR(m[5], l, 1e-12 * l) << what;
  EXPECT_NEAR(m[1], 0.0, 1e-12 * l) << what;
  EXPECT_NEAR(m[2], 0.0, 1e-12 * l) << what;
  EXPECT_NEAR(m[4], 0.0, 1e-12 * l) << what;
}

TEST(ElementMetric, RegularTetrahedronHasTheUnitMetric) {
  int ndimn = 3, nnode = 4, nnmet = 6, npoin = 4, ierro = -1;
  double lbd = 0.0, tm[6];
  int tet[4] = {1, 2, 3, 4};
  std::vector<double> crd(kRegular, kRegular + 12);
  btetmet(&ndimn, &nnode, &nnmet, &npoin, crd.data(), tet, nullptr, tm, &lbd, &ierro);
  EXPECT_EQ(ierro, 0);
  expect_isotropic(tm, 1.0, "unit");
  for (double& x : crd) x *= 2.0;
  btetmet(&ndimn, &nnode, &nnmet, &npoin, crd.data(), tet, nullptr, tm, &lbd, &ierro);
  expect_isotropic(tm, 0.25, "scaled by 2");

  int dead[4] = {0, 2, 3, 4};
  btetmet(&ndimn, &nnode, &nnmet, &npoin, crd.data(), dead, nullptr, tm, &lbd, &ierro);
  EXPECT_EQ(ierro, 1);

  double flat[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  const std::string out = dravik::test::capture_stdout(
      [&] { btetmet(&ndimn, &nnode, &nnmet, &npoin, flat, tet, nullptr, tm, &lbd, &ierro); });
  EXPECT_EQ(ierro, 1);
  EXPECT_NE(out.find("  ## ERROR: GAUSS: SINGULAR MATRIX "), std::string::npos);
}

TEST(ElementMetric, FaceMetricsAndTheirNormalSize) {
  int ndimn = 3, nnode = 4, nnmet = 6, npoin = 6, nfabo = 1, ierro = -1;
  // In-plane sizes 1 along x and 2 along y: an equilateral unit triangle stretched twice in y.
  double crd[18] = {0, 0, 0, 1, 0, 0, 0.5, kS3, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0};
  int face[4] = {1, 2, 3, 0};
  const double rules[][2] = {{-1.0, 1.0}, {-2.5, 2.0}, {-3.0, 1.5}, {0.7, 0.7}};
  for (const auto& r : rules) {
    double m[6], hnor = r[0];
    bfacemet(&ndimn, &nnode, &nnmet, &npoin, &nfabo, crd, face, m, &hnor, &ierro);
    EXPECT_EQ(ierro, 0);
    EXPECT_NEAR(m[0], 1.0, 1e-12);
    EXPECT_NEAR(m[3], 0.25, 1e-12);
    EXPECT_NEAR(m[1], 0.0, 1e-12);
    EXPECT_NEAR(m[5], 1.0 / (r[1] * r[1]), 1e-12) << hnor;
  }

  // A face whose first vertex is 0 gets the identity; a flat one is counted and left alone.
  int faces[8] = {0, 2, 3, 0, 4, 5, 6, 0};
  double m[12] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}, hnor = -1.0;
  nfabo = 2;
  const std::string out = dravik::test::capture_stdout(
      [&] { bfacemet(&ndimn, &nnode, &nnmet, &npoin, &nfabo, crd, faces, m, &hnor, &ierro); });
  expect_isotropic(m, 1.0, "identity");
  EXPECT_EQ(m[6], 9.0);
  EXPECT_EQ(ierro, 1);
  EXPECT_NE(out.find("  ## WARNING"), std::string::npos);
  EXPECT_NE(out.find(" INVALID/SLIVER FACES IN SURFACE METRIC"), std::string::npos);
}

TEST(ElementMetric, VertexFieldFromTetrahedra) {
  // Two disjoint regular tetrahedra of edge 0.5 (one reversed: skipped), and a lone vertex.
  std::vector<double> crd;
  for (int copy = 0; copy < 2; ++copy)
    for (int k = 0; k < 12; ++k) crd.push_back(0.5 * kRegular[k] + (k % 3 == 0 ? 5.0 * copy : 0.0));
  crd.insert(crd.end(), {9, 9, 9});
  int intmat[12] = {1, 2, 3, 4, 5, 7, 6, 8, 0, 0, 0, 0};
  int ndimn = 3, nnode = 4, nnmet = 6, npoin = 9, nelem = 3, nface = 0, ierro = 0;
  double lbdmin = 0.01;
  std::vector<double> met(6 * 9, -1.0), vpoin(9);
  kr_tetmet0(&ndimn, &nnode, &nnmet, &npoin, &nelem, &nface, crd.data(), intmat, met.data(),
             &lbdmin, vpoin.data(), &ierro);
  for (int ip = 0; ip < 4; ++ip) expect_isotropic(&met[6 * ip], 4.0, "first tetrahedron");
  for (int ip = 4; ip < 9; ++ip) expect_isotropic(&met[6 * ip], 0.01, "no valid tetrahedron");
}

TEST(ElementMetric, VertexFieldFromTriangles) {
  double crd[12] = {0, 0, 0, 2, 0, 0, 1, kS3, 0, 7, 7, 7};  // equilateral, edge 2
  int bface[4] = {1, 2, 3, 0};
  int ndimn = 3, nnode = 4, nnmet = 6, npoin = 4, nface = 1, ierro = 0;
  double lbdmin = 0.5, met[24], vpoin[4];
  kr_facmet0(&ndimn, &nnode, &nnmet, &npoin, &nface, crd, bface, met, &lbdmin, vpoin, &ierro);
  for (int ip = 0; ip < 3; ++ip) expect_isotropic(&met[6 * ip], 0.25, "face vertex");
  expect_isotropic(&met[18], 0.5, "lone vertex");
  int ndim = 3;
  EXPECT_DOUBLE_EQ(airtri3(&ndim, &nnode, &npoin, crd, bface), 0.5 * 12.0);
}

TEST(ElementMetric, VertexFieldFromLineEdges) {
  DravikMesh msh;
  dravik_NullifyMesh(&msh);
  double coord[12] = {0, 0, 0, 1, 0, 0, -3, 0, 0, 5, 5, 5};
  msh.npoin = 4;
  int size = 16, nbobj = 16, ierro = 0;
  gloinihashefr(&msh.imsh, &size, &nbobj);
  int p1 = 1, p2 = 2, p3 = 3, typ = 1;
  gloaddhashefr(&msh.imsh, &p1, &p2, &typ, &ierro);
  gloaddhashefr(&msh.imsh, &p1, &p3, &typ, &ierro);
  ASSERT_EQ(ierro, 0);
  int ndimn = 3, nnmet = 6, npoin = 4, medge = 8, nedge = 0;
  int inpoed[32], ledge[8];
  double lbdmin = 0.125, met[24], vpoin[4];
  kr_edgmet0(&msh.imsh, &ndimn, &nnmet, &npoin, &medge, &nedge, coord, inpoed, met, &lbdmin, vpoin,
             ledge, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(nedge, 2);
  expect_isotropic(&met[0], 0.25, "edges of lengths 1 and 3: mean size 2");
  expect_isotropic(&met[6], 1.0, "one edge of length 1");
  expect_isotropic(&met[12], 1.0 / 9.0, "one edge of length 3");
  expect_isotropic(&met[18], 0.125, "on no line");
  dravik_FreeMesh(&msh);
}

}  // namespace
