// Where a point projects on a segment: inside, beyond either end, and a segment of no length.
#include "core/kernel/background/point_location.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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

}  // namespace
