// Line, face and tetrahedron tests against hand values on the unit corner tetrahedron.
#include "core/kernel/services/search/line_tests.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

// (0,0,0), (1,0,0), (0,1,0), (0,0,1): six times its volume is 1.
const std::vector<double> kCorner = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
const std::vector<int> kTet = {1, 2, 3, 4};

struct PointCase {
  const char* name;
  std::array<double, 3> p;
  std::array<double, 4> bary;  // hand values: 6 x volume with vertex i replaced
  std::vector<int> neg;
};

class PointInTet : public ::testing::TestWithParam<PointCase> {};

TEST_P(PointInTet, GivesSubVolumesAndTheNegativeOnes) {
  const PointCase c = GetParam();
  int ndimn = 3, npoin = 4, nelem = 1, ielem = 1, ans = -1, neg[4] = {0, 0, 0, 0};
  double bary[4];
  isintet2loc(&ndimn, &npoin, &nelem, kCorner.data(), c.p.data(), kTet.data(), &ielem, bary, &ans,
              neg);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(bary[i], c.bary[i], 1e-15) << i;
  ASSERT_EQ(ans, static_cast<int>(c.neg.size()));
  for (int i = 0; i < ans; ++i) EXPECT_EQ(neg[i], c.neg[i]);
}

INSTANTIATE_TEST_SUITE_P(
    Points, PointInTet,
    ::testing::Values(PointCase{"centroid", {0.25, 0.25, 0.25}, {0.25, 0.25, 0.25, 0.25}, {}},
                      PointCase{"vertex_one", {0, 0, 0}, {1, 0, 0, 0}, {}},
                      PointCase{"outside_x", {-0.5, 0.2, 0.2}, {1.1, -0.5, 0.2, 0.2}, {2}},
                      PointCase{"far_corner", {1, 1, 1}, {-2, 1, 1, 1}, {1}},
                      // Outside by less than 1e-8 of the sum of |bary|: still inside.
                      PointCase{
                          "just_outside", {-1e-9, 0.3, 0.3}, {0.4 + 1e-9, -1e-9, 0.3, 0.3}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineAgainstTet, CrossesTheFacesAndEdgesItMeets) {
  int ndimn = 3, nnode = 4, npoin = 4;
  double inted[6], baedg[6], dised[6], intfa[4], bafac[12];
  int onedg[6], erred[6], infac[4], errfa[4];
  // The line x = y = 0.2 along z: it enters through face 4 (z = 0) at t = 0 and leaves through
  // face 1 (x + y + z = 1) at t = 0.6; it misses faces 2 and 3 (their planes are parallel).
  const double po[3] = {0.2, 0.2, 0}, u[3] = {0, 0, 1};
  intertet(&ndimn, &nnode, &npoin, kCorner.data(), kTet.data(), po, u, inted, onedg, baedg, dised,
           erred, intfa, infac, bafac, errfa);
  EXPECT_EQ(errfa[1], 1);
  EXPECT_EQ(errfa[2], 1);
  EXPECT_EQ(infac[1], 0);
  EXPECT_EQ(errfa[3], 0);
  EXPECT_EQ(infac[3], 1);
  EXPECT_NEAR(intfa[3], 0.0, 1e-15);
  EXPECT_EQ(errfa[0], 0);
  EXPECT_EQ(infac[0], 1);
  EXPECT_NEAR(intfa[0], 0.6, 1e-15);
  // Edge (1, 4) is the z axis, parallel to the line.
  EXPECT_EQ(erred[2], 1);
  // Edge (2, 3) from (1,0,0) to (0,1,0): closest at its middle, 0.2 * sqrt(2) * ... away.
  EXPECT_EQ(erred[3], 0);
  EXPECT_NEAR(baedg[3], 0.5, 1e-15);
  EXPECT_EQ(onedg[3], 1);
  EXPECT_NEAR(inted[3], 0.0, 1e-15);
  EXPECT_NEAR(dised[3], 0.18, 1e-15);  // |(0.5,0.5,0) - (0.2,0.2,0)|^2
  // A line through the middle of edge (1, 2) meets it at distance 0.
  const double po2[3] = {0.5, -1, 0}, u2[3] = {0, 1, 0};
  intertet(&ndimn, &nnode, &npoin, kCorner.data(), kTet.data(), po2, u2, inted, onedg, baedg, dised,
           erred, intfa, infac, bafac, errfa);
  EXPECT_EQ(erred[0], 0);
  EXPECT_EQ(onedg[0], 1);
  EXPECT_NEAR(baedg[0], 0.5, 1e-15);
  EXPECT_NEAR(inted[0], 1.0, 1e-15);
  EXPECT_NEAR(dised[0], 0.0, 1e-30);
}

TEST(LineAgainstTet, FlatFaceIsReported) {
  // The fourth vertex in the plane of face 4 flattens every face through it but face 4 too.
  const std::vector<double> flat = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  const std::vector<int> tet = {1, 2, 3, 3};
  int ndimn = 3, nnode = 4, npoin = 4;
  double inted[6], baedg[6], dised[6], intfa[4], bafac[12];
  int onedg[6], erred[6], infac[4], errfa[4];
  const double po[3] = {0.2, 0.2, -1}, u[3] = {0, 0, 1};
  intertet(&ndimn, &nnode, &npoin, flat.data(), tet.data(), po, u, inted, onedg, baedg, dised,
           erred, intfa, infac, bafac, errfa);
  EXPECT_EQ(errfa[0], 2);  // (3, 2, 3): two equal vertices
  EXPECT_EQ(infac[0], 0);
  EXPECT_EQ(intfa[0], 0.0);
}

TEST(LineAgainstPlane, NearlyParallelBelowTheThreshold) {
  const double po[3] = {0, 0, 0}, qo[3] = {0, 0, 1}, n[3] = {0, 0, 1};
  for (const auto& [uz, code] : {std::pair{0.99e-6, 1}, std::pair{1e-6, 0}, std::pair{0.5, 0}}) {
    const double u[3] = {1, 0, uz};
    double t = -7;
    int ierro = -1;
    lineface(po, u, qo, n, &t, &ierro);
    EXPECT_EQ(ierro, code) << uz;
    EXPECT_NEAR(t, code == 1 ? 0.0 : 1.0 / uz, 1e-9 / uz) << uz;
  }
}

TEST(LineAgainstLine, ParallelLinesLeaveTheParametersAlone) {
  const double po[3] = {0, 0, 0}, u[3] = {1, 0, 0}, qo[3] = {0, 1, 0};
  double s = 3, t = 4;
  int ierro = -1;
  lineline(po, u, qo, u, &s, &t, &ierro);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(s, 3);
  EXPECT_EQ(t, 4);
  // Skew lines: x axis and the line (2, t, 1): closest at s = 2, t = 0.
  const double q2[3] = {2, -3, 1}, v[3] = {0, 1, 0};
  lineline(po, u, q2, v, &s, &t, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_NEAR(s, 2, 1e-14);
  EXPECT_NEAR(t, 3, 1e-14);
}

}  // namespace
