// The metric a mesh implies, from its own elements, measures that mesh's edges as unit; the
// variants weighted by the caller and restricted near a wall.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/metric_algebra/element_metric.h"
#include "mesh_fixtures.h"

namespace {

using dravik::test::KernelMesh;

const double kS3 = std::sqrt(3.0);
const double kRegular[12] = {0, 0, 0, 1, 0, 0, 0.5, kS3 / 2, 0, 0.5, kS3 / 6, std::sqrt(2.0 / 3.0)};

// Share of the mesh edges whose logarithmic length in met lies in (0.71, 1.41].
double unit_share(const KernelMesh& m, const std::vector<double>& met) {
  const auto edges = dravik::test::Brute(m).edges(m);
  int unit = 0;
  const int law = 1;
  for (const auto& e : edges) {
    const double* a = m.xyz(e[0]);
    const double* b = m.xyz(e[1]);
    const double x[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double len = getlenedg(x, &met[6 * (e[0] - 1)], &met[6 * (e[1] - 1)], &law);
    unit += len > 0.71 && len <= 1.41;
  }
  return static_cast<double>(unit) / static_cast<double>(edges.size());
}

class OwnMetric : public ::testing::TestWithParam<const char*> {};

TEST_P(OwnMetric, MeasuresTheMeshEdgesAsUnit) {
  KernelMesh m;
  ASSERT_EQ(dravik::test::read_mesh(dravik::test::data_path(GetParam()), m), "");
  for (int ie = 1; ie <= m.nelem; ++ie) dravik::test::orient_tet(m, ie);
  int ndimn = 3, nnode = 4, nnmet = 6, ierro = 0;
  double lbdmin = 1e-4;
  std::vector<double> met(6 * m.npoin), vpoin(m.npoin);
  kr_tetmet0(&ndimn, &nnode, &nnmet, &m.npoin, &m.nelem, &m.nface, m.coord.data(), m.im(),
             met.data(), &lbdmin, vpoin.data(), &ierro);
  const double share = unit_share(m, met);
  EXPECT_GT(share, 0.9) << GetParam();
  // The isotropic metric of the mean size is the worse measure: the test is not trivial.
  std::vector<double> iso(6 * m.npoin, 0.0);
  double total = 0;
  int n = 0;
  for (const auto& e : dravik::test::Brute(m).edges(m)) {
    const double* a = m.xyz(e[0]);
    const double* b = m.xyz(e[1]);
    total += std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                       (b[2] - a[2]) * (b[2] - a[2]));
    ++n;
  }
  const double h = total / n;
  for (int ip = 0; ip < m.npoin; ++ip)
    iso[6 * ip] = iso[6 * ip + 3] = iso[6 * ip + 5] = 1 / (h * h);
  EXPECT_LT(unit_share(m, iso), share);
}

INSTANTIATE_TEST_SUITE_P(Meshes, OwnMetric, ::testing::Values("sphere.mesh", "part.mesh"));

TEST(ElementField, TetMetricWithVolumeAndShortestEdge) {
  int ndimn = 3, nnode = 4, nnmet = 6, npoin = 4, ierro = -1;
  double crd[12];
  for (int k = 0; k < 12; ++k) crd[k] = 2.0 * kRegular[k];
  int tet[4] = {1, 2, 3, 4};
  double tm[6], vel = 0, lbd = 0;
  kro_tetmetric(&ndimn, &nnode, &nnmet, &npoin, crd, tet, tm, &vel, &lbd, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_NEAR(tm[0], 0.25, 1e-12);
  EXPECT_NEAR(tm[5], 0.25, 1e-12);
  EXPECT_NEAR(vel, 8.0 / std::sqrt(2.0), 1e-12);  // six times the volume, edge 2
  EXPECT_NEAR(lbd, 0.25, 1e-12);
  int dead[4] = {0, 2, 3, 4};
  kro_tetmetric(&ndimn, &nnode, &nnmet, &npoin, crd, dead, tm, &vel, &lbd, &ierro);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(vel, 0.0);
  EXPECT_EQ(lbd, 0.0);
}

TEST(ElementField, CallerWeightsAndTheBoxFallback) {
  // Two regular tetrahedra of edge 1 and 0.5 sharing no vertex, and a vertex far away; the
  // weights select the first tetrahedron's metric at its own vertices.
  std::vector<double> crd(kRegular, kRegular + 12);
  for (int k = 0; k < 12; ++k) crd.push_back(0.5 * kRegular[k] + (k % 3 == 0 ? 3.0 : 0.0));
  crd.insert(crd.end(), {0, 0, 10});
  int intmat[12] = {1, 2, 3, 4, 5, 6, 7, 8, 0, 1, 2, 3};
  const double velem[3] = {1.0, 1.0, 1.0};
  int ndimn = 3, nnode = 4, nnmet = 6, npoin = 9, nelem = 3, nface = 0, ierro = 0;
  std::vector<double> met(6 * 9), vpoin(9);
  kr_tetmet(&ndimn, &nnode, &nnmet, &npoin, &nelem, &nface, crd.data(), intmat, velem, met.data(),
            vpoin.data(), &ierro);
  EXPECT_NEAR(met[0], 1.0, 1e-12);
  EXPECT_NEAR(met[6 * 4], 4.0, 1e-12);
  // Box extent 10 (z): the lone vertex gets 1/100.
  EXPECT_NEAR(met[6 * 8], 0.01, 1e-15);
  EXPECT_NEAR(met[6 * 8 + 5], 0.01, 1e-15);
  EXPECT_EQ(vpoin[8], 0.0);
}

TEST(ElementField, WallMetricKeepsOnlyTetrahedraNearTheWall) {
  std::vector<double> crd(kRegular, kRegular + 12);
  for (int k = 0; k < 12; ++k) crd.push_back(0.5 * kRegular[k] + (k % 3 == 0 ? 3.0 : 0.0));
  int intmat[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const double velem[2] = {1.0, 1.0};
  // Only the second tetrahedron touches the wall region.
  const double dispw[8] = {5, 5, 5, 5, 0.1, 5, 5, 5}, cutoff = 0.5;
  const double methmax[6] = {0.5, 0, 0, 0.5, 0, 0.5};
  int ndimn = 3, nnode = 4, nnmet = 6, npoin = 8, nelem = 2, nface = 0, ierro = 0;
  std::vector<double> met(6 * 8), vpoin(8);
  kr_backmet(&ndimn, &nnode, &nnmet, &npoin, &nelem, &nface, crd.data(), intmat, velem, dispw,
             &cutoff, met.data(), methmax, vpoin.data(), &ierro);
  EXPECT_EQ(met[0], 0.5);
  EXPECT_NEAR(met[6 * 4], 4.0, 1e-12);

  // A flat tetrahedron near the wall fits no metric: skipped, its vertices get methmax.
  double flat[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  int one_tet[4] = {1, 2, 3, 4};
  nelem = 1;
  npoin = 4;
  const double near[4] = {0, 0, 0, 0};
  dravik::test::capture_stdout([&] {
    kr_backmet(&ndimn, &nnode, &nnmet, &npoin, &nelem, &nface, flat, one_tet, velem, near, &cutoff,
               met.data(), methmax, vpoin.data(), &ierro);
  });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(vpoin[0], 0.0);
  EXPECT_EQ(met[5], 0.5);
}

TEST(ElementField, FaceMetricsWithVertexNormalSizes) {
  int ndimn = 3, nnode = 4, nnmet = 6, npoin = 6, nfabo = 2, ierro = -1;
  double crd[18] = {0, 0, 0, 1, 0, 0, 0.5, kS3, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0};
  const double hnor[6] = {0.5, 4.0, 0.25, 9, 9, 9};
  int faces[8] = {1, 2, 3, 0, 0, 9, 9, 0};  // the second face is deleted
  double m[12];
  bfacemetsize(&ndimn, &nnode, &nnmet, &npoin, &nfabo, crd, faces, m, hnor, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_NEAR(m[0], 1.0, 1e-12);
  EXPECT_NEAR(m[3], 0.25, 1e-12);
  EXPECT_NEAR(m[5], 1.0 / 16.0, 1e-12);  // the largest vertex size across the face
  EXPECT_EQ(m[6], 1.0);
  // The status of the last face only: a flat last face reports 1.
  int flat[8] = {1, 2, 3, 0, 4, 5, 6, 0};
  dravik::test::capture_stdout(
      [&] { bfacemetsize(&ndimn, &nnode, &nnmet, &npoin, &nfabo, crd, flat, m, hnor, &ierro); });
  EXPECT_EQ(ierro, 1);
}

}  // namespace
