// Where a point projects on a segment: inside, beyond either end, and a segment of no length;
// on a triangle: inside, beyond an edge, beyond a vertex, with a bad or reversed normal; the
// closest-vertex helpers.
#include "core/kernel/services/mesh_walks/point_location.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "host_jump.h"

namespace {

TEST(IsInEdge2Loc, CasesAlongTheSegment) {
  const std::vector<double> coord = {0, 0, 0, 2, 0, 0};
  const int edge[2] = {1, 2}, ndimn = 3, npoin = 2;
  struct Case {
    double p[3];
    int ans, icase;
    double dist, b1, b2, cx;
  };
  const Case cases[] = {
      {{0, 1, 0}, 1, 0, 1, 1, 0, 0},                 // above A: within, not beyond
      {{-1e-8, 1, 0}, 1, 0, 1, 1 + 5e-9, -5e-9, 0},  // within 1e-8 of A in t
      {{0.5, -3, 0}, 1, 0, 3, 0.75, 0.25, 0.5},
      {{2, 0, 4}, 1, 0, 4, 0, 1, 2},
      {{3, 0, 0}, 0, 2, 1, 0, 1, 2},                // beyond B
      {{-1, 1, 0}, 0, 1, std::sqrt(2.0), 1, 0, 0},  // beyond A
  };
  for (const Case& c : cases) {
    double dist = -1, bary[2] = {-1, -1}, coon[3] = {-1, -1, -1};
    int ans = -1, icase = -1;
    isinedge2loc(&ndimn, &npoin, coord.data(), edge, c.p, &dist, bary, coon, &ans, &icase);
    EXPECT_EQ(ans, c.ans) << c.p[0];
    EXPECT_EQ(icase, c.icase) << c.p[0];
    EXPECT_NEAR(dist, c.dist, 1e-12) << c.p[0];
    EXPECT_NEAR(bary[0], c.b1, 1e-15) << c.p[0];
    EXPECT_NEAR(bary[1], c.b2, 1e-15) << c.p[0];
    EXPECT_EQ(coon[0], c.cx) << c.p[0];
    EXPECT_EQ(coon[1], 0);
  }
}

TEST(IsInEdge2Loc, ZeroLengthSegmentLeavesBaryAndProjectionAlone) {
  const std::vector<double> coord = {1, 1, 1, 1, 1, 1};
  const int edge[2] = {1, 2}, ndimn = 3, npoin = 2;
  const double p[3] = {0, 0, 0};
  double dist = -1, bary[2] = {7, 7}, coon[3] = {7, 7, 7};
  int ans = -1, icase = -1;
  isinedge2loc(&ndimn, &npoin, coord.data(), edge, p, &dist, bary, coon, &ans, &icase);
  EXPECT_EQ(ans, 0);
  EXPECT_EQ(icase, 0);
  EXPECT_EQ(dist, 1e15);
  EXPECT_EQ(bary[0], 7);
  EXPECT_EQ(coon[2], 7);
}

// The right triangle (0,0,0), (2,0,0), (0,2,0) with normal +z.
const std::vector<double> kTri = {0, 0, 0, 2, 0, 0, 0, 2, 0};
const int kFace[3] = {1, 2, 3}, kThree = 3, kNpoin = 3;
const double kUp[3] = {0, 0, 1};

struct FaceResult {
  double dist = -1, bary[3] = {-1, -1, -1}, coon[3] = {-1, -1, -1};
  int ans = -1, icase = -7;
};

FaceResult on_face(const double* p, const double* normal = kUp) {
  FaceResult r;
  isinface2loc(&kThree, &kNpoin, kTri.data(), kFace, normal, p, &r.dist, r.bary, r.coon, &r.ans,
               &r.icase);
  return r;
}

TEST(IsInFace2Loc, CasesAroundTheTriangle) {
  struct Case {
    const char* what;
    double p[3];
    int icase, ans;
    double dist, b[3], c[3];
  };
  const double r2 = std::sqrt(2.0);
  const Case cases[] = {
      // Inside: the weights are twice the sub-areas and sum to twice the area (4).
      {"inside", {0.5, 0.5, 3}, 0, 1, 3, {2, 1, 1}, {0.5, 0.5, 0}},
      {"below, inside", {1, 0.5, -2}, 0, 1, 2, {1, 2, 1}, {1, 0.5, 0}},
      {"beyond edge 1", {1.5, 1.5, 1}, 11, 1, std::sqrt(1.5), {0, 0.5, 0.5}, {1, 1, 0}},
      {"beyond edge 2", {-1, 1, 0}, 12, 1, 1, {0.5, 0, 0.5}, {0, 1, 0}},
      {"beyond edge 3", {0.5, -2, 0}, 13, 1, 2, {0.75, 0.25, 0}, {0.5, 0, 0}},
      {"beyond vertex 1", {-1, -1, 0}, 1, 0, r2, {1, 0, 0}, {0, 0, 0}},
      {"beyond vertex 2", {3, -1, 0}, 2, 0, r2, {0, 1, 0}, {2, 0, 0}},
      {"beyond vertex 3", {-1, 3, 0}, 3, 0, r2, {0, 0, 1}, {0, 2, 0}},
  };
  for (const Case& c : cases) {
    const FaceResult r = on_face(c.p);
    EXPECT_EQ(r.icase, c.icase) << c.what;
    EXPECT_EQ(r.ans, c.ans) << c.what;
    EXPECT_NEAR(r.dist, c.dist, 1e-14) << c.what;
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(r.bary[k], c.b[k], 1e-14) << c.what << " bary " << k;
      EXPECT_NEAR(r.coon[k], c.c[k], 1e-14) << c.what << " coon " << k;
    }
  }
}

TEST(IsInFace2Loc, NormalLengthToleranceIsOnTheSquaredLength) {
  const double p[3] = {0.5, 0.5, 1};
  const double too_long[3] = {0, 0, 1.01}, close_enough[3] = {0, 0, 1.0004};
  FaceResult r = on_face(p, too_long);
  EXPECT_EQ(r.dist, 1e25);
  EXPECT_EQ(r.ans, 0);
  EXPECT_EQ(r.icase, -7);
  EXPECT_EQ(r.coon[0], -1);
  r = on_face(p, close_enough);
  EXPECT_EQ(r.ans, 1);
  EXPECT_EQ(r.icase, 0);
  EXPECT_NEAR(r.dist, 1.0004, 1e-15);
}

TEST(IsInFace2Loc, ReversedNormalReportsAndKeepsTheProjection) {
  const double p[3] = {0.5, 0.5, 2}, down[3] = {0, 0, -1};
  FaceResult r;
  const std::string out = dravik::test::capture_stdout([&] { r = on_face(p, down); });
  EXPECT_NE(out.find("  ## ERROR : INTERNAL NNEG = "), std::string::npos) << out;
  EXPECT_NE(out.find(" face bary "), std::string::npos) << out;
  EXPECT_EQ(r.ans, 0);
  EXPECT_EQ(r.icase, -7);
  EXPECT_EQ(r.dist, 2);
  EXPECT_EQ(r.coon[2], 0);
  EXPECT_NEAR(r.bary[0] + r.bary[1] + r.bary[2], -4, 1e-14);
}

TEST(IsInFEdge2Loc, DegenerateEdgeGivesItsEndAndAFarDistance) {
  const std::vector<double> coord = {0, 0, 0, 1, 1, 1, 1, 1, 1};
  const int face[3] = {1, 2, 3}, edge = 1;
  const double p[3] = {0, 0, 0};
  double dist, bary[3] = {9, 9, 9}, coon[3] = {9, 9, 9};
  int ans = -1, icase = -1;
  isinfedge2loc(&kThree, &kNpoin, coord.data(), &edge, face, p, &dist, bary, coon, &ans, &icase);
  EXPECT_EQ(dist, 1e15);
  EXPECT_EQ(ans, 0);
  EXPECT_EQ(icase, 11);
  EXPECT_EQ(bary[0], 0);
  EXPECT_EQ(bary[1], 1);
  EXPECT_EQ(bary[2], 0);
  EXPECT_EQ(coon[0], 1);
}

TEST(IsInFEdge2Loc, EdgeNumberOutOfRangeEndsTheRunWithCode8) {
  const int edge = 4;
  const double p[3] = {0, 0, 0};
  double dist, bary[3], coon[3];
  int ans, icase;
  int code = 0;
  const std::string out = dravik::test::capture_stdout([&] {
    code = dravik::test::host_jump([&] {
      isinfedge2loc(&kThree, &kNpoin, kTri.data(), &edge, kFace, p, &dist, bary, coon, &ans,
                    &icase);
    });
  });
  EXPECT_EQ(code, 8);
  EXPECT_NE(out.find("  ## ERROR: INVALID EDGE "), std::string::npos) << out;
}

TEST(ClosestVertex, TiesGoToTheLowerIndex) {
  // Vertices 2 and 3 at the same distance from p, vertex 1 farther.
  const std::vector<double> coord = {5, 5, 5, 1, 0, 0, 0, 1, 0};
  const int face[3] = {1, 2, 3}, nnode = 4;
  const double p[3] = {0, 0, 0};
  int ieclo = 0, ipclo = 0;
  kr_ipclo(&kThree, &nnode, p, &kNpoin, coord.data(), face, &ieclo, &ipclo);
  EXPECT_EQ(ieclo, 2);
  EXPECT_EQ(ipclo, 2);
  int order[3] = {0, 0, 0};
  kr_ieclo(&kThree, &nnode, p, &kNpoin, coord.data(), face, order);
  EXPECT_EQ(order[0], 2);
  EXPECT_EQ(order[1], 3);
  EXPECT_EQ(order[2], 1);
  const double far[3] = {0, 0, -100};
  kr_ieclo(&kThree, &nnode, far, &kNpoin, coord.data(), face, order);
  EXPECT_EQ(order[0], 2);
  EXPECT_EQ(order[1], 3);
  EXPECT_EQ(order[2], 1);
  EXPECT_EQ(hreftri(&coord[0], &coord[3], &coord[6]), 2.0);
}

}  // namespace
