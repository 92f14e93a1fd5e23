#include "core/kernel/services/local/predicates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

const int kThree = 3, kFour = 4;

TEST(Normvec3, UnitVectorAndZeroInPlace) {
  double v[3] = {3, 0, 4}, n = 0;
  normvec3(v, v, &n);
  EXPECT_DOUBLE_EQ(n, 5.0);
  EXPECT_DOUBLE_EQ(v[0], 0.6);
  EXPECT_DOUBLE_EQ(v[2], 0.8);
  double z[3] = {0, 0, 0}, u[3] = {7, 7, 7};
  normvec3(z, u, &n);
  EXPECT_EQ(n, 0.0);
  EXPECT_EQ(u[0], 0.0);
  EXPECT_EQ(u[1], 0.0);
  EXPECT_EQ(u[2], 0.0);
}

TEST(Getmeannrm, LargerFaceWeighsMoreAndOppositeFacesCancel) {
  // Face 1 in z = 0 (area 2, normal +z), face 2 in x = 0 (area 1/2, normal +x), face 3 is face
  // 1 reversed.
  const double crd[] = {0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 1, 0, 0, 0, 1};
  const int bf[] = {1, 2, 3, 0, 1, 4, 5, 0, 1, 3, 2, 0};
  const int n = 5, nf = 3, f1 = 1, f2 = 2, f3 = 3;
  double nrm[3];
  getmeannrm(&kThree, &kFour, &n, &nf, &f1, &f2, crd, bf, nrm);
  // Raw normals (0, 0, 4) and (1, 0, 0).
  const double l = std::sqrt(17.0);
  EXPECT_NEAR(nrm[0], 1 / l, 1e-15);
  EXPECT_NEAR(nrm[1], 0, 1e-15);
  EXPECT_NEAR(nrm[2], 4 / l, 1e-15);
  getmeannrm(&kThree, &kFour, &n, &nf, &f1, &f3, crd, bf, nrm);
  EXPECT_EQ(nrm[0], 0.0);
  EXPECT_EQ(nrm[1], 0.0);
  EXPECT_EQ(nrm[2], 0.0);
}

// The triangle (0,0,0) (1,0,0) (0,1,0) and probe points stored after it.
struct PointInTriangle : ::testing::Test {
  std::vector<double> crd = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const int tri[4] = {1, 2, 3, 0};
  int add(double x, double y, double z) {
    crd.insert(crd.end(), {x, y, z});
    return static_cast<int>(crd.size() / 3);
  }
};

TEST_F(PointInTriangle, ProjectionDistanceAndAreas) {
  const int ip = add(0.25, 0.25, -2);
  int ans = -1, iface = 1, np = ip, nf = 1;
  double dist = -1, bary[3] = {-1, -1, -1}, coon[3];
  isinface(&kThree, &np, &nf, crd.data(), tri, &ip, &iface, &ans, &dist, bary, coon);
  EXPECT_EQ(ans, 1);
  EXPECT_DOUBLE_EQ(dist, 2.0);
  EXPECT_DOUBLE_EQ(coon[0], 0.25);
  EXPECT_DOUBLE_EQ(coon[1], 0.25);
  EXPECT_DOUBLE_EQ(coon[2], 0.0);
  // Areas opposite each vertex: the barycentric weights times the area 1/2.
  EXPECT_DOUBLE_EQ(bary[0], 0.25);
  EXPECT_DOUBLE_EQ(bary[1], 0.125);
  EXPECT_DOUBLE_EQ(bary[2], 0.125);
  // In the plane: distance 0 and the point itself.
  const double p[3] = {0.1, 0.2, 0};
  isinface2(&kThree, &np, crd.data(), tri, p, &ans, &dist, bary, coon);
  EXPECT_EQ(ans, 1);
  EXPECT_EQ(dist, 0.0);
  EXPECT_DOUBLE_EQ(coon[0], 0.1);
  EXPECT_DOUBLE_EQ(coon[1], 0.2);
}

TEST_F(PointInTriangle, BorderCountsAndOutsideStopsEarly) {
  int np = 3, ans = -1;
  double dist, coon[3];
  // On edge (2,3): inside, with the area opposite vertex 1 zero.
  const double onedge[3] = {0.5, 0.5, 1};
  double bary[3] = {-1, -1, -1};
  isinface2(&kThree, &np, crd.data(), tri, onedge, &ans, &dist, bary, coon);
  EXPECT_EQ(ans, 1);
  EXPECT_NEAR(bary[0], 0.0, 1e-16);
  // Beyond edge 1 (x + y > 1): refused before any area is stored.
  const double out1[3] = {0.7, 0.7, 0};
  double b1[3] = {-1, -1, -1};
  isinface2(&kThree, &np, crd.data(), tri, out1, &ans, &dist, b1, coon);
  EXPECT_EQ(ans, 0);
  EXPECT_EQ(b1[0], -1.0);
  EXPECT_EQ(b1[1], -1.0);
  EXPECT_EQ(b1[2], -1.0);
  // Beyond edge 3 (y < 0): the two areas tested before are stored, not the failing one.
  const double out3[3] = {0.5, -0.1, 0};
  double b3[3] = {-1, -1, -1};
  isinface2(&kThree, &np, crd.data(), tri, out3, &ans, &dist, b3, coon);
  EXPECT_EQ(ans, 0);
  EXPECT_GT(b3[0], 0.0);
  EXPECT_GT(b3[1], 0.0);
  EXPECT_EQ(b3[2], -1.0);
}

TEST_F(PointInTriangle, Isinface3ToleratesATinyOvershoot) {
  int np = 3, ans = -1;
  double dist, bary[3], coon[3];
  const double just_out[3] = {0.5, -1e-14, 0};
  isinface2(&kThree, &np, crd.data(), tri, just_out, &ans, &dist, bary, coon);
  EXPECT_EQ(ans, 0);
  isinface3(&kThree, &np, crd.data(), tri, just_out, &ans, &dist, bary, coon);
  EXPECT_EQ(ans, 1);
  EXPECT_GT(bary[2], 0.0);  // every area set
  const double far_out[3] = {0.5, -1e-6, 0};
  isinface3(&kThree, &np, crd.data(), tri, far_out, &ans, &dist, bary, coon);
  EXPECT_EQ(ans, 0);
}

TEST_F(PointInTriangle, DegenerateTriangleSetsNothing) {
  crd = {0, 0, 0, 1, 0, 0, 2, 0, 0};
  int np = 3, ans = -1;
  double dist = -7, bary[3] = {-7, -7, -7}, coon[3] = {-7, -7, -7};
  const double p[3] = {0.5, 0, 0};
  isinface2(&kThree, &np, crd.data(), tri, p, &ans, &dist, bary, coon);
  EXPECT_EQ(ans, 0);
  EXPECT_EQ(dist, -7.0);
  EXPECT_EQ(bary[0], -7.0);
  EXPECT_EQ(coon[0], -7.0);
}

TEST(Isintet, SubVolumesInsideOnVertexAndOutside) {
  // Unit corner tetrahedron, D = 1; probes stored as vertices 5, 6, 7.
  const double crd[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0.1, 0.2, 0.3, 1, 0, 0, -0.1, 0.2, 0.2};
  const int tet[4] = {1, 2, 3, 4};
  int np = 7, ne = 1, ie = 1, ans = -1;
  double bary[4] = {-1, -1, -1, -1};
  int ip = 5;
  isintet(&kThree, &np, &ne, crd, tet, &ip, &ie, &ans, bary);
  EXPECT_EQ(ans, 1);
  EXPECT_NEAR(bary[0], 0.4, 1e-15);
  EXPECT_NEAR(bary[1], 0.1, 1e-15);
  EXPECT_NEAR(bary[2], 0.2, 1e-15);
  EXPECT_NEAR(bary[3], 0.3, 1e-15);
  ip = 6;  // vertex 2 itself: inside, three values 0
  isintet(&kThree, &np, &ne, crd, tet, &ip, &ie, &ans, bary);
  EXPECT_EQ(ans, 1);
  EXPECT_EQ(bary[0], 0.0);
  EXPECT_EQ(bary[1], 1.0);
  EXPECT_EQ(bary[2], 0.0);
  EXPECT_EQ(bary[3], 0.0);
  ip = 7;  // x < 0: beyond face 2, the negative value is the last one stored
  double b[4] = {-9, -9, -9, -9};
  isintet(&kThree, &np, &ne, crd, tet, &ip, &ie, &ans, b);
  EXPECT_EQ(ans, 0);
  EXPECT_NEAR(b[0], 0.7, 1e-15);
  EXPECT_NEAR(b[1], -0.1, 1e-15);
  EXPECT_EQ(b[2], -9.0);
}

TEST(Qvol, SignedVolumeAndRoundingFlag) {
  const double s = std::sqrt(2.0);
  const double reg[] = {1, 0, -1 / s, -1, 0, -1 / s, 0, 1, 1 / s, 0, -1, 1 / s};
  int t[4] = {1, 2, 3, 4}, np = 4, iroff = -1;
  double v = 0;
  qvol(&kThree, &np, t, reg, &v);
  if (v < 0) std::swap(t[2], t[3]);
  qvol(&kThree, &np, t, reg, &v);
  EXPECT_NEAR(v, 8.0 / (6.0 * s), 1e-14);  // edge 2: V = 2 sqrt(2) / 3
  qvol2(&kThree, &np, t, reg, &v, &iroff);
  EXPECT_NEAR(v, 8.0 / s, 1e-14);
  EXPECT_EQ(iroff, 0);
  std::swap(t[2], t[3]);
  qvol2(&kThree, &np, t, reg, &v, &iroff);
  EXPECT_LT(v, 0.0);
  EXPECT_EQ(iroff, 1);
  // Flat: D = 0 with a positive bound; all four points equal: D = 0 = bound.
  const double flat[] = {0, 0, 0, 1, -1, 0, 0, 1, -1, 1, 0, -1};  // V4 - V1 = a + b
  qvol2(&kThree, &np, t, flat, &v, &iroff);
  EXPECT_EQ(v, 0.0);
  EXPECT_EQ(iroff, 1);
  const double same[] = {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3};
  qvol2(&kThree, &np, t, same, &v, &iroff);
  EXPECT_EQ(v, 0.0);
  EXPECT_EQ(iroff, 0);
}

}  // namespace
