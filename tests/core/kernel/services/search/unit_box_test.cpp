#include "core/kernel/services/search/unit_box.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kHuge = 1.7976931348623157e308;

TEST(RowMinMax, ScansColumnsAndStartsAtTheLargestDouble) {
  const std::vector<double> rma = {3,  -1, 7,  //
                                   -2, 5,  7,  //
                                   4,  0,  -9};
  int m = 3, n = 3;
  double lo[3], hi[3];
  rmimxv1(&m, &n, lo, hi, rma.data());
  EXPECT_EQ(lo[0], -2);
  EXPECT_EQ(lo[1], -1);
  EXPECT_EQ(lo[2], -9);
  EXPECT_EQ(hi[0], 4);
  EXPECT_EQ(hi[1], 5);
  EXPECT_EQ(hi[2], 7);
  n = 0;
  rmimxv1(&m, &n, lo, hi, rma.data());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(lo[i], kHuge);
    EXPECT_EQ(hi[i], -kHuge);
  }
}

TEST(UnitBox, WidestAxisGetsAOneTwentySecondMargin) {
  // Extents 4 (x), 2 (y), 1 (z): delta = 4.4, xmin = min - 0.2.
  std::vector<double> co = {-1, 0, 5, 3, 2, 6, 1, 1, 5.5};
  int nd = 3, np = 3;
  double xmin[3], delta;
  scacof(&nd, &np, co.data(), xmin, &delta);
  EXPECT_DOUBLE_EQ(delta, 4.4);
  EXPECT_DOUBLE_EQ(xmin[0], -1.2);
  EXPECT_DOUBLE_EQ(xmin[1], -0.2);
  EXPECT_DOUBLE_EQ(xmin[2], 4.8);
  EXPECT_DOUBLE_EQ(co[0], 0.05 / 1.1);
  EXPECT_DOUBLE_EQ(co[3], 1.05 / 1.1);
  EXPECT_DOUBLE_EQ(co[1], 0.05 / 1.1);
  EXPECT_DOUBLE_EQ(co[4], 2.2 / 4.4);
  EXPECT_DOUBLE_EQ(co[8], 0.7 / 4.4);
}

TEST(UnitBox, EqualPointsMapToTheMargin) {
  std::vector<double> co = {2, 3, 4, 2, 3, 4};
  int nd = 3, np = 2;
  double xmin[3], delta;
  scacof(&nd, &np, co.data(), xmin, &delta);
  EXPECT_DOUBLE_EQ(delta, 1.1);
  EXPECT_DOUBLE_EQ(xmin[0], 1.95);
  EXPECT_DOUBLE_EQ(xmin[2], 3.95);
  for (double c : co) EXPECT_NEAR(c, 0.05 / 1.1, 1e-14);
}

TEST(UnitBox, NoPointsChangeNothing) {
  double co[3] = {7, 8, 9};
  int nd = 3, np = 0;
  double xmin[3], delta = 0;
  scacof(&nd, &np, co, xmin, &delta);
  EXPECT_EQ(delta, 1.1);
  EXPECT_EQ(xmin[0], kHuge);
  EXPECT_EQ(co[0], 7);
  EXPECT_EQ(co[2], 9);
}

TEST(UnitBox, TwoDimensionsLeaveTheThirdRowAlone) {
  // A (2, n) array followed by a sentinel: nothing past it is written.
  std::vector<double> co = {0, 0, 2, 1, 1, 4, 99};
  int nd = 2, np = 3;
  double xmin[3] = {-7, -7, -7}, delta;
  scacof(&nd, &np, co.data(), xmin, &delta);
  EXPECT_DOUBLE_EQ(delta, 4.4);
  EXPECT_DOUBLE_EQ(xmin[0], -0.2);
  EXPECT_DOUBLE_EQ(xmin[1], -0.2);
  EXPECT_EQ(xmin[2], -7);
  EXPECT_EQ(co[6], 99);
  EXPECT_DOUBLE_EQ(co[5], 4.2 / 4.4);
}

TEST(UnitBox, ForwardThenBackRestoresToRounding) {
  std::vector<double> co;
  for (int i = 0; i < 60; ++i) co.push_back(std::sin(1.7 * i) * (i % 7 + 1) * 1e3 + 12345.0);
  const std::vector<double> orig = co;
  int nd = 3, np = 20;
  double xmin[3], delta;
  scacof(&nd, &np, co.data(), xmin, &delta);
  for (double c : co) {
    EXPECT_GE(c, 0.0);
    EXPECT_LE(c, 1.0);
  }
  std::vector<double> again = orig;
  trafco(&nd, &np, again.data(), xmin, &delta);
  EXPECT_EQ(again, co);
  trabco(&nd, &np, co.data(), xmin, &delta);
  for (int i = 0; i < 60; ++i) EXPECT_NEAR(co[i], orig[i], 1e-11 * std::fabs(orig[i]));
}

TEST(ElementBoxes, FacesWidenedByTheirOwnLargestSide) {
  const std::vector<double> co = {0, 0, 0, 2, 0, 0, 0, 1, 0, 5, 5, 5, 5, 5, 5};
  // Leading dimension 4: the fourth entry is never read.
  const std::vector<int> bface = {1, 2, 3, -1, 4, 4, 5, -1};
  int nd = 3, nnofa = 4, nd2 = 6, np = 5, nf = 2;
  double cf = 0.1;
  std::vector<double> box(12, -1);
  bounbxfa(&nd, &nnofa, &nd2, &np, &nf, bface.data(), co.data(), &cf, box.data());
  const double want[12] = {-0.2, 2.2, -0.2, 1.2, -0.2, 0.2, 5, 5, 5, 5, 5, 5};
  for (int i = 0; i < 12; ++i) EXPECT_DOUBLE_EQ(box[i], want[i]) << i;
}

TEST(ElementBoxes, SegmentsInTwoAndThreeDimensions) {
  const std::vector<double> c2 = {0, 0, 1, 3};
  const std::vector<int> seg = {1, 2, 2, 1};
  int nd = 2, nn = 2, nd2 = 4, np = 2, ne = 2;
  double cf = 0.5;
  std::vector<double> box(8);
  bounbxed(&nd, &nn, &nd2, &np, &ne, seg.data(), c2.data(), &cf, box.data());
  const double want2[8] = {-1.5, 2.5, -1.5, 4.5, -1.5, 2.5, -1.5, 4.5};
  for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(box[i], want2[i]) << i;
  // A 2D face is a segment too.
  bounbxfa(&nd, &nn, &nd2, &np, &ne, seg.data(), c2.data(), &cf, box.data());
  for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(box[i], want2[i]) << i;

  const std::vector<double> c3 = {1, 1, 1, 1, 2, 1.5};
  nd = 3, nd2 = 6, ne = 1, cf = 1e-4;
  bounbxed(&nd, &nn, &nd2, &np, &ne, seg.data(), c3.data(), &cf, box.data());
  const double want3[6] = {1 - 1e-4, 1 + 1e-4, 1 - 1e-4, 2 + 1e-4, 1 - 1e-4, 1.5 + 1e-4};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(box[i], want3[i]) << i;
}

}  // namespace
