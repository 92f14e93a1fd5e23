#include "core/kernel/layers/layer_prisms/layer_sizes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "capture.h"

namespace {

TEST(LayerLookup, HeightFallsInTheBracketThatStartsAtOrBelowIt) {
  const double sizlay[] = {1, 2, 4, 8};
  const int nlay = 4;
  struct Case {
    double h;
    int ilay, ierro;
  };
  const Case cases[] = {{3, 2, 0},  {5, 3, 0},  {1.5, 1, 0}, {2, 2, 0}, {4, 3, 0},
                        {8, 4, 0},  {20, 4, 0}, {1, 1, 1},   {0.5, 1, 1}};
  for (const Case& c : cases) {
    int ilay = -1, ierro = -1;
    getblsiz(&nlay, sizlay, &c.h, &ilay, &ierro);
    EXPECT_EQ(ilay, c.ilay) << c.h;
    EXPECT_EQ(ierro, c.ierro) << c.h;
  }
}

// A unit square at z = 0 split into two wall triangles oriented out of the domain z > 0, one
// layer record and one normal (0, 0, 1) per corner, the points above them 5..8.
struct WallSquare {
  static constexpr int kMldat = 9;
  int ndimn = 3, nnode = 4, npoin = 8, nface = 2, nedge = 4, nplay = 4, nlnor = 4;
  int mldat = kMldat, nlcob = 6, mlnor = 12;
  std::vector<double> coord;
  std::vector<int> bface = {1, 4, 3, 0, 1, 3, 2, 0};
  std::vector<int> lfasu = {1, 1};
  std::vector<int> blref = {1};
  std::vector<double> rface = {0, 0, 1, 0, 0, 1};
  std::vector<int> inpoed = {1, 2, 2, 3, 3, 4, 4, 1};
  std::vector<int> bldat = std::vector<int>(kMldat * 4, 0);
  std::vector<double> blnor = std::vector<double>(3 * 12, 0.0);
  std::vector<double> blsiz = std::vector<double>(12, 0.0);
  std::vector<int> blprv = {1, 2, 3, 4, 0, 0, 0, 0};
  std::vector<int> blnxt = {5, 6, 7, 8, 0, 0, 0, 0};
  std::vector<int> blcob = std::vector<int>(6 * 12, 0);

  explicit WallSquare(std::array<double, 4> h) {
    const double xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) coord.insert(coord.end(), {xy[k][0], xy[k][1], 0.0});
    for (int k = 0; k < 4; ++k) coord.insert(coord.end(), {xy[k][0], xy[k][1], h[k]});
    for (int iv = 1; iv <= 4; ++iv) {
      bldat[kMldat * (iv - 1)] = iv;
      bldat[kMldat * (iv - 1) + 2] = 1;
      bldat[kMldat * (iv - 1) + 3] = iv;
      blnor[3 * (iv - 1) + 2] = 1.0;
      blsiz[iv - 1] = h[iv - 1];
    }
  }
  std::vector<double> heights() const { return {blsiz.begin(), blsiz.begin() + 4}; }
};

struct Gradation {
  WallSquare& w;
  std::vector<double> sizlay;
  std::string run(double usrgra) {
    int zero = 0, nlay = static_cast<int>(sizlay.size()), ierro = -1, nsurf = 1;
    std::vector<int> intmat(4, 0), none(8, 0);
    std::vector<double> velem(1, 0.0), vedge(4, 0.0);
    return dravik::test::capture_stdout([&] {
      blgra(&usrgra, &w.ndimn, &w.nnode, &w.npoin, &w.nface, &zero, &w.nedge, &w.npoin, &w.nface,
            &zero, w.coord.data(), w.bface.data(), w.lfasu.data(), none.data(), none.data(),
            intmat.data(), none.data(), velem.data(), w.inpoed.data(), none.data(), vedge.data(),
            none.data(), none.data(), &nsurf, none.data(), w.blref.data(), &nlay, sizlay.data(),
            &w.mldat, &w.nlcob, &w.nplay, &w.nlnor, w.bldat.data(), w.blnor.data(),
            w.blcob.data(), w.blnxt.data(), w.blprv.data(), w.blsiz.data(), &ierro);
      EXPECT_EQ(ierro, 0);
    });
  }
};

TEST(LayerGradation, FactorOneIsIgnoredAndChangesNothing) {
  WallSquare w({1, 5, 1, 1});
  const auto before = w.coord;
  const std::string out = Gradation{w, {1, 2}}.run(1.0);
  EXPECT_NE(out.find("Normal size gration ignored"), std::string::npos) << out;
  EXPECT_EQ(w.heights(), (std::vector<double>{1, 5, 1, 1}));
  EXPECT_EQ(w.coord, before);
}

TEST(LayerGradation, NeighboursDifferByAtMostTheFactorAndTopsFollow) {
  WallSquare w({1, 5, 1, 1});
  Gradation{w, {1, 2}}.run(1.2);
  // Corner 2 lies between corners 1 and 3 of height 1: capped at 1.2 in the first pass.
  EXPECT_DOUBLE_EQ(w.blsiz[1], 1.2);
  for (int k = 0; k < 4; ++k) {
    const int up = w.blnxt[k];
    EXPECT_DOUBLE_EQ(w.coord[3 * (up - 1) + 2], w.blsiz[k]) << k;
  }
  // Every edge within the factor.
  for (int e = 0; e < 4; ++e) {
    const double a = w.blsiz[w.inpoed[2 * e] - 1], b = w.blsiz[w.inpoed[2 * e + 1] - 1];
    EXPECT_LE(std::max(a, b), 1.2 * std::min(a, b) + 1e-15);
  }
}

TEST(LayerGradation, NoHeightExceedsTheTopLayerByMoreThanATenthOfAPercent) {
  WallSquare w({1, 1, 1, 1});
  Gradation{w, {0.1, 0.5}}.run(1.5);
  for (double h : w.heights()) EXPECT_DOUBLE_EQ(h, 1.001 * 0.5);
}

struct Smoothing {
  WallSquare& w;
  int run() {
    int zero = 0, nsurf = 1, nlay = 1, big = 1000, ierro = -1;
    double usrgra = 1.2, sizlay = 1.0;
    std::vector<int> ints(64, 0), ledg2(12, 0), base(8, 0), stack(16, 0);
    std::vector<double> vpoin(8, 0.0), reals(16, 0.0);
    blsmoo(&usrgra, &w.ndimn, &w.nnode, &big, &big, &big, &big, &big, &w.npoin, &w.nface, &zero,
           &w.nedge, &w.npoin, &w.nface, &zero, w.coord.data(), ints.data(), ints.data(),
           w.bface.data(), w.lfasu.data(), ints.data(), ints.data(), w.rface.data(), ints.data(),
           ints.data(), reals.data(), w.inpoed.data(), ints.data(), reals.data(), base.data(),
           ints.data(), ints.data(), ints.data(), ints.data(), ints.data(), ints.data(), &nsurf,
           ints.data(), w.blref.data(), ints.data(), &nlay, &sizlay, &w.mldat, &w.nlcob,
           &w.nplay, &w.mlnor, &w.nlnor, w.bldat.data(), w.blnor.data(), w.blcob.data(),
           w.blnxt.data(), w.blprv.data(), w.blsiz.data(), &big, &zero, ints.data(),
           ints.data(), &big, stack.data(), ledg2.data(), vpoin.data(), &ierro);
    return ierro;
  }
};

TEST(LayerSmoothing, HeightsOnlyShrinkWithinTheirBounds) {
  const std::array<double, 4> start = {1, 2, 3, 4};
  WallSquare w(start);
  std::string out = dravik::test::capture_stdout([&] { EXPECT_EQ(Smoothing{w}.run(), 0); });
  EXPECT_NE(out.find("Number of corrections"), std::string::npos);
  const double smallest = *std::min_element(start.begin(), start.end());
  bool moved = false;
  for (int k = 0; k < 4; ++k) {
    EXPECT_LE(w.blsiz[k], start[k]) << k;
    EXPECT_GE(w.blsiz[k], std::max(0.5 * start[k], smallest) - 1e-15) << k;
    moved = moved || w.blsiz[k] < start[k];
  }
  EXPECT_TRUE(moved);
}

TEST(LayerSmoothing, ParallelTopsStayAsTheyAre) {
  WallSquare w({0.5, 0.5, 0.5, 0.5});
  dravik::test::capture_stdout([&] { EXPECT_EQ(Smoothing{w}.run(), 0); });
  EXPECT_EQ(w.heights(), (std::vector<double>{0.5, 0.5, 0.5, 0.5}));
}

TEST(LayerSmoothing, RefusesWithoutRoomForOneAccumulatorPerNormal) {
  WallSquare w({1, 2, 3, 4});
  // Room for nplay + nlnor entries but not for the 2 nlnor the accumulators use.
  w.nlnor = 6;
  w.nplay = 4;
  w.mlnor = 11;
  std::string out;
  int ierro = 0;
  out = dravik::test::capture_stdout([&] { ierro = Smoothing{w}.run(); });
  EXPECT_EQ(ierro, 1);
  EXPECT_NE(out.find("## ERROR: BLSMOO: INCREASE MLNOR"), std::string::npos);
  EXPECT_EQ(w.heights(), (std::vector<double>{1, 2, 3, 4}));
}

struct Reduction {
  WallSquare& w;
  int run() {
    int ihmax = 0, mpoin = w.npoin + 3, ierro = -1, nsurf = 1;
    w.coord.resize(3 * mpoin, 0.0);
    std::vector<int> ints(64, 0);
    std::vector<double> reals(16, 0.0);
    capture = dravik::test::capture_stdout([&] {
      blsizmax2(&ihmax, &w.ndimn, &w.nnode, &mpoin, &w.npoin, &w.nface, &w.nedge,
                w.coord.data(), w.bface.data(), w.lfasu.data(), ints.data(), ints.data(),
                reals.data(), w.inpoed.data(), ints.data(), reals.data(), &nsurf, ints.data(),
                w.blref.data(), &w.mldat, &w.nplay, &w.nlnor, w.bldat.data(), w.blnor.data(),
                w.blcob.data(), w.blnxt.data(), w.blprv.data(), w.blsiz.data(), reals.data(),
                ints.data(), &ierro);
    });
    return ierro;
  }
  std::string capture{};
};

TEST(LayerReduction, CrossingNormalsShrinkUntilEveryWallPrismIsValid) {
  WallSquare w({1, 1, 1, 1});
  // Corners 1 and 3 lean towards each other far enough to cross over the diagonal.
  const double l = 1.0 / std::sqrt(3.0);
  const double lean[4][3] = {{l, l, l}, {0, 0, 1}, {-l, -l, l}, {0, 0, 1}};
  for (int k = 0; k < 4; ++k)
    for (int d = 0; d < 3; ++d) w.blnor[3 * k + d] = lean[k][d];
  EXPECT_EQ(Reduction{w}.run(), 0);
  EXPECT_LT(w.blsiz[0], 1.0);
  // Oracle: the tops at the final heights above the diagonal stay on their sides.
  const double top1x = l * w.blsiz[0], top3x = 1 - l * w.blsiz[2];
  EXPECT_LT(top1x, top3x);
}

TEST(LayerReduction, ANormalLeavingTheDomainEndsTheReductionWithAnError) {
  WallSquare w({1, 1, 1, 1});
  w.blnor[2] = -1.0;  // corner 1 points through the wall
  Reduction r{w};
  EXPECT_EQ(r.run(), 1);
}

}  // namespace
