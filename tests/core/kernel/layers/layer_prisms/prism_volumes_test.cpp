#include "core/kernel/layers/layer_prisms/prism_volumes.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Six = std::array<int, 6>;

TEST(PrismClassification, EachCoincidenceOfTopsGivesItsRecord) {
  struct Case {
    Six in;
    int typ;
    Six out;
  };
  // Base 1, 2, 3; tops 4, 5, 6 or merged ones.
  const Case cases[] = {
      {{1, 2, 3, 4, 5, 6}, 1, {1, 2, 3, 4, 5, 6}},
      {{1, 2, 3, 4, 4, 4}, 3, {1, 2, 3, 4, 0, 0}},
      {{1, 2, 3, 4, 4, 6}, 2, {1, 3, 6, 4, 2, 0}},
      {{1, 2, 3, 4, 5, 4}, 2, {2, 5, 4, 3, 1, 0}},
      {{1, 2, 3, 4, 5, 5}, 2, {1, 4, 5, 2, 3, 0}},
  };
  for (const Case& c : cases) {
    Six p = c.in;
    int typ = 0;
    cmpprism(p.data(), &typ);
    EXPECT_EQ(typ, c.typ);
    EXPECT_EQ(p, c.out);
  }
}

// A wall face at z = 0 oriented out of the domain z > 0 (normal -z): b1 (0,0,0), b2 (0,1,0),
// b3 (1,0,0); tops at the given heights, points 4, 5, 6 over 1, 2, 3.
struct WallPrism {
  std::vector<double> coord;
  WallPrism(double h1, double h2, double h3) {
    coord = {0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, h1, 0, 1, h2, 1, 0, h3};
  }
  // The caller's build over an outward face: base reversed, tops in the same order.
  Six record() const { return {1, 3, 2, 4, 6, 5}; }
};

TEST(PrismValidity, RightPrismIsValidAndItsSplitSumsToItsVolume) {
  const double h = 0.3;
  WallPrism w(h, h, h);
  Six p = w.record();
  int typ = 0, iroff = -1;
  double vol[3];
  const int ndimn = 3, npoin = 6;
  genvol(&ndimn, &npoin, w.coord.data(), p.data(), &typ, vol, &iroff);
  EXPECT_EQ(typ, 1);
  EXPECT_EQ(iroff, 0);
  for (double v : vol) EXPECT_GT(v, 0.0);
  // Six times the prism's volume: base area 1/2 times h.
  EXPECT_NEAR(vol[0] + vol[1] + vol[2], 6 * 0.5 * h, 1e-14);
}

TEST(PrismValidity, TopsThroughOrOnTheBaseAreInvalid) {
  const int ndimn = 3, npoin = 6;
  const double tops[][3] = {{0.3, -0.2, 0.3}, {0.3, 0.3, 0.0}, {0.0, 0.0, 0.0}};
  for (const auto& t : tops) {
    WallPrism w(t[0], t[1], t[2]);
    Six p = w.record();
    int typ = 0, iroff = 0;
    double vol[3];
    genvol(&ndimn, &npoin, w.coord.data(), p.data(), &typ, vol, &iroff);
    EXPECT_EQ(iroff, 1) << t[0] << " " << t[1] << " " << t[2];
  }
}

TEST(PrismValidity, MergedTopsAreMeasuredAsPyramidOrTetrahedron) {
  const int ndimn = 3, npoin = 6;
  WallPrism w(0.5, 0.5, 0.5);
  // Tops over b3 and b2 merged (slots 5 and 6 name one point): pyramid (p1, p4, p5, p2; p3).
  Six p = {1, 3, 2, 4, 6, 6};
  int typ = 0, iroff = -1;
  double vol[3] = {-1, -1, -1};
  genvol(&ndimn, &npoin, w.coord.data(), p.data(), &typ, vol, &iroff);
  EXPECT_EQ(typ, 2);
  EXPECT_EQ(p, (Six{1, 4, 6, 3, 2, 0}));
  EXPECT_EQ(vol[2], 0.0);
  EXPECT_EQ(iroff, 0);
  // The pyramid of apex b2 (0,1,0) over the rectangle b1, t1, t3, b3 of y = 0 (1 x 0.5): its
  // volume by the cone formula, area 0.5 times height 1 over 3.
  EXPECT_NEAR(vol[0] + vol[1], 6 * (0.5 * 1.0 / 3.0), 1e-14);

  Six t = {1, 3, 2, 4, 4, 4};
  genvol(&ndimn, &npoin, w.coord.data(), t.data(), &typ, vol, &iroff);
  EXPECT_EQ(typ, 3);
  EXPECT_EQ(iroff, 0);
  EXPECT_NEAR(vol[0], 0.5, 1e-14);  // base area 1/2, height 0.5: 6 V = 0.5
  EXPECT_EQ(vol[1], 0.0);
  EXPECT_EQ(vol[2], 0.0);
}

TEST(PrismValidity, TwoEqualBaseVerticesStayAPrismWithAFlatSplit) {
  const int ndimn = 3, npoin = 6;
  WallPrism w(0.5, 0.5, 0.5);
  Six p = {1, 1, 2, 4, 6, 5};
  int typ = 0, iroff = 0;
  double vol[3];
  genvol(&ndimn, &npoin, w.coord.data(), p.data(), &typ, vol, &iroff);
  EXPECT_EQ(typ, 1);
  EXPECT_EQ(iroff, 1);
}

}  // namespace
