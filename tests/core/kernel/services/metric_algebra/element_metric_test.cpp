#include "core/kernel/services/metric_algebra/element_metric.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// x^T M y for a packed metric.
double form(const double* m, const double* x, const double* y) {
  const double mx[3] = {m[0] * x[0] + m[1] * x[1] + m[2] * x[2],
                        m[1] * x[0] + m[3] * x[1] + m[4] * x[2],
                        m[2] * x[0] + m[4] * x[1] + m[5] * x[2]};
  return mx[0] * y[0] + mx[1] * y[1] + mx[2] * y[2];
}

TEST(ElementMetric, TrialFaceMetricGivesUnitEdgesAndPrintsItsSystem) {
  int ndimn = 3, nnode = 4, nnmet = 6, npoin = 9, nfabo = 3, ierro = -1;
  // Three faces in general position: a right triangle in x-y, a long thin triangle, and a
  // skewed triangle on a tilted plane.
  double crd[27] = {0,    0,   0,    1,   0,   0,   0,    1,   0,   0.2,  -0.1, 0.3, 3.2, 0.4,
                    -0.2, 1.0, 0.45, 0.5, 1.0, 2.0, -1.0, 1.7, 2.6, -0.4, 0.9,  3.1, 0.2};
  int faces[12] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0};
  for (double hnor : {-1.0, 0.3}) {
    SCOPED_TRACE(hnor);
    double m[18];
    const std::string out = dravik::test::capture_stdout([&] {
      bfacemetcart(&ndimn, &nnode, &nnmet, &npoin, &nfabo, crd, faces, m, &hnor, &ierro);
    });
    EXPECT_EQ(ierro, 0);
    // Three rows and the right-hand side per face.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 4 * nfabo) << out;
    for (int f = 0; f < nfabo; ++f) {
      const double* mf = m + 6 * f;
      const double* x[3];
      for (int j = 0; j < 3; ++j) x[j] = crd + 3 * (faces[4 * f + j] - 1);
      double e[3][3];
      for (int c = 0; c < 3; ++c) {
        e[0][c] = x[1][c] - x[0][c];
        e[1][c] = x[2][c] - x[0][c];
        e[2][c] = x[2][c] - x[1][c];
      }
      for (const auto& ed : e) EXPECT_NEAR(form(mf, ed, ed), 1.0, 1e-11) << "face " << f;
      // Across the face: hnor, or the larger in-plane size, i.e. the smaller in-plane
      // eigenvalue (of the restriction to an orthonormal in-plane basis u, v).
      double n[3] = {e[0][1] * e[1][2] - e[0][2] * e[1][1], e[0][2] * e[1][0] - e[0][0] * e[1][2],
                     e[0][0] * e[1][1] - e[0][1] * e[1][0]};
      const double ln = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      for (double& c : n) c /= ln;
      const double l0 = std::sqrt(e[0][0] * e[0][0] + e[0][1] * e[0][1] + e[0][2] * e[0][2]);
      const double u[3] = {e[0][0] / l0, e[0][1] / l0, e[0][2] / l0};
      const double v[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2],
                           n[0] * u[1] - n[1] * u[0]};
      const double a = form(mf, u, u), b = form(mf, u, v), d = form(mf, v, v);
      const double smallest = 0.5 * (a + d) - std::sqrt(0.25 * (a - d) * (a - d) + b * b);
      // The smallest in-plane eigenvalues of the three faces' unit-edge metrics, from numpy.
      const double numpy_smallest[3] = {0.5, 0.09813904963640503, 0.37590032649501315};
      EXPECT_NEAR(smallest, numpy_smallest[f], 1e-11) << "face " << f;
      const double across = hnor > 0 ? 1.0 / (hnor * hnor) : smallest;
      EXPECT_NEAR(form(mf, n, n), across, 1e-11 * across) << "face " << f;
      EXPECT_NEAR(form(mf, n, u), 0.0, 1e-11) << "face " << f;
      EXPECT_NEAR(form(mf, n, v), 0.0, 1e-11) << "face " << f;
    }
  }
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
