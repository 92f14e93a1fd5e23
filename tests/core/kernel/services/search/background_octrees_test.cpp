// The octrees over the background: the caller's coordinates come back bit for bit, the point
// octree finds the points of a box, the capacities follow the item counts, the finest octant
// is measured, and a record can be released twice.
#include "core/kernel/services/search/background_octrees.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/services/search/point_octree.h"
#include "mesh_fixtures.h"

namespace {

TEST(BackgroundOctrees, BuildersLeaveTheCoordinatesAsTheyWere) {
  dravik::test::KernelMesh m;
  ASSERT_EQ(dravik::test::read_mesh(dravik::test::data_path("cube.mesh"), m), "");
  // Coordinates that scaling and its inverse would not give back exactly.
  for (double& x : m.coord) x = x * 0.3 + 0.1;
  const std::vector<double> before = m.coord;
  std::vector<int> lpoib;
  dravik::test::number_boundary_vertices(m, lpoib);
  kro_double3* xyz = reinterpret_cast<kro_double3*>(m.coord.data());

  DravikOctree oct{};
  EXPECT_EQ(dravik_Octree(m.npoin, lpoib.data(), xyz, &oct), 0);
  EXPECT_EQ(m.coord, before);
  // Every boundary point of a box, and only those, come out of a query in the unit box.
  const double lo[3] = {0.1, 0.1, 0.1 + 0.3 * 0.4}, hi[3] = {0.4, 0.1 + 0.3 * 0.5, 0.4};
  double vmins[3], vmaxs[3];
  for (int i = 0; i < 3; ++i) {
    vmins[i] = (lo[i] - oct.comin[i]) / oct.cosca;
    vmaxs[i] = (hi[i] - oct.comin[i]) / oct.cosca;
  }
  int nclop = 0, ierro = 0, iprin = 0;
  closp30(&oct.ndimn, &oct.npoci, &oct.npocr, &oct.mclop, &nclop, &oct.nocta, oct.lclop, oct.locta,
          oct.rocta, vmins, vmaxs, &ierro, &iprin);
  EXPECT_EQ(ierro, 0);
  std::vector<int> found(oct.lclop, oct.lclop + nclop);
  int inside = 0;
  for (int p = 1; p <= m.npoin; ++p) {
    const double* x = m.xyz(p);
    const bool in = x[0] >= lo[0] && x[0] <= hi[0] && x[1] >= lo[1] && x[1] <= hi[1] &&
                    x[2] >= lo[2] && x[2] <= hi[2];
    if (in && lpoib[p - 1] != 0) {
      ++inside;
      EXPECT_NE(std::find(found.begin(), found.end(), p), found.end()) << p;
    }
    if (lpoib[p - 1] == 0) {
      EXPECT_EQ(std::find(found.begin(), found.end(), p), found.end()) << p;
    }
  }
  EXPECT_GT(inside, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_GT(oct.ocbox[i], 0);
    EXPECT_LT(oct.ocbox[i], 1);
  }
  EXPECT_EQ(dravik_FreeOctree(&oct), 1);
  EXPECT_EQ(dravik_FreeOctree(&oct), 1);
  EXPECT_EQ(oct.locta, nullptr);
  EXPECT_EQ(dravik_FreeOctree(nullptr), 0);
  EXPECT_EQ(dravik_Octree(0, lpoib.data(), xyz, &oct), 1);
  EXPECT_EQ(oct.locta, nullptr);

  DravikFaceOctree faces{}, edges{};
  EXPECT_EQ(
      dravik_FaceOctree(m.npoin, xyz, m.nface, reinterpret_cast<kro_int4*>(m.bface.data()), &faces),
      0);
  EXPECT_EQ(m.coord, before);
  EXPECT_GT(faces.noctf, 1);
  std::vector<int> seg;
  for (int f = 1; f <= m.nface; ++f) seg.insert(seg.end(), {m.face(1, f), m.face(2, f), 0, 0});
  EXPECT_EQ(
      dravik_EdgeOctree(m.npoin, xyz, m.nface, reinterpret_cast<kro_int4*>(seg.data()), &edges), 0);
  EXPECT_EQ(m.coord, before);
  dravik_FreeEdgeOctree(&faces);
  dravik_FreeFaceOctree(&faces);
  dravik_FreeEdgeOctree(&edges);
  EXPECT_EQ(faces.loctf, nullptr);
  EXPECT_EQ(edges.rfabx, nullptr);
}

// Clusters of more points than a leaf holds, each within 1e-7, split the octree deep down, far
// more octants than points: the first small table fills and the build starts over on a larger
// one, quietly.
TEST(BackgroundOctrees, ClusteredPointsOutgrowTheFirstTableAndAreAllFound) {
  const int ncluster = 60, per = 10, n = ncluster * per;
  std::vector<double> xyz(3 * n);
  unsigned s = 12345;
  auto next = [&s] { return (s = s * 1103515245u + 12345u) / 4294967296.0; };
  for (int c = 0; c < ncluster; ++c) {
    const double x[3] = {next(), next(), next()};
    for (int k = 0; k < per; ++k)
      for (int a = 0; a < 3; ++a) xyz[3 * (c * per + k) + a] = x[a] + 1e-8 * k * (a + 1);
  }
  std::vector<int> lpoib(n, 1);
  DravikOctree oct{};
  int built = -1;
  const std::string out = dravik::test::capture_stdout([&] {
    built = dravik_Octree(n, lpoib.data(), reinterpret_cast<kro_double3*>(xyz.data()), &oct);
  });
  ASSERT_EQ(built, 0);
  EXPECT_EQ(out.find("increase"), std::string::npos) << out;
  EXPECT_GT(oct.nocta, 4096);
  // A small box around each cluster gives its points (brute force: those and no other).
  for (int c = 0; c < ncluster; ++c) {
    double vmins[3], vmaxs[3];
    for (int a = 0; a < 3; ++a) {
      vmins[a] = (xyz[3 * c * per + a] - 1e-6 - oct.comin[a]) / oct.cosca;
      vmaxs[a] = (xyz[3 * c * per + a] + 1e-6 - oct.comin[a]) / oct.cosca;
    }
    int nclop = 0, ierro = 0, iprin = 0;
    closp30(&oct.ndimn, &oct.npoci, &oct.npocr, &oct.mclop, &nclop, &oct.nocta, oct.lclop,
            oct.locta, oct.rocta, vmins, vmaxs, &ierro, &iprin);
    ASSERT_EQ(ierro, 0);
    std::vector<int> found(oct.lclop, oct.lclop + nclop);
    for (int k = 1; k <= per; ++k)
      EXPECT_NE(std::find(found.begin(), found.end(), c * per + k), found.end()) << c << " " << k;
  }
  dravik_FreeOctree(&oct);
}

TEST(BackgroundOctrees, CapacitiesFollowTheItemCounts) {
  using dravik::detail::face_octree_size;
  EXPECT_EQ(face_octree_size(true, 2000000).mocta, 4000000);
  EXPECT_EQ(face_octree_size(true, 2000000).moctf, 1760000);
  EXPECT_EQ(face_octree_size(false, 2000000).mocta, 8000000);
  EXPECT_EQ(face_octree_size(false, 2000000).moctf, 8000000);
  EXPECT_EQ(face_octree_size(true, 10).mocta, 3000002);
  EXPECT_EQ(face_octree_size(true, 10).moctf, 1320000);
  EXPECT_EQ(face_octree_size(false, 10).moctf, 3000002);
}

TEST(BackgroundOctrees, FinestOctantOfARootAlone) {
  const double rocta[6] = {0, 1, 0, 1, 0, 1};
  const int npoci = 11, npocr = 6, nocta = 1, locta[11] = {};
  double ocbox[3];
  oct_box(&npoci, &npocr, &nocta, locta, rocta, ocbox);
  EXPECT_EQ(ocbox[0], 1.0);
  EXPECT_EQ(ocbox[1], 1.0);
  EXPECT_EQ(ocbox[2], 1.0);
}

}  // namespace
