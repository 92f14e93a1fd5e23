#include "core/kernel/layers/layer_prisms/prism_building.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "host_jump.h"

namespace {

using Six = std::array<int, 6>;

// Wall face (1, 3, 2) of z = 0 (out of the domain) with layer points 4, 5, 6 over 1, 2, 3.
struct Stand {
  int ndimn = 3, nnode = 4, npoin = 6, nface = 1, nplay = 3, mldat = 9, nlcob = 6, nlnor = 3;
  int iopt = 0, ifa = 1;
  std::vector<double> coord;
  std::vector<int> bface = {1, 3, 2, 0};
  int inbl[3] = {4, 4, 4}, inor[3] = {1, 2, 3}, ibpt[3] = {4, 5, 6};
  Six prism{1, 2, 3, 4, 5, 6};
  explicit Stand(std::array<std::array<double, 3>, 3> tops) {
    coord = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    for (const auto& t : tops) coord.insert(coord.end(), t.begin(), t.end());
  }
  int check(std::array<int, 3> free) {
    int ierro = -1;
    std::vector<int> none(32, 0);
    std::vector<double> reals(16, 0.0);
    chkprism3(&iopt, &ndimn, &nnode, &npoin, &nface, &nplay, &mldat, &nlcob, &nlnor,
              coord.data(), bface.data(), &ifa, none.data(), reals.data(), reals.data(),
              none.data(), inbl, inor, ibpt, free.data(), prism.data(), &ierro);
    return ierro;
  }
};

TEST(PrismRepair, ValidPrismIsKeptWithoutTrial) {
  Stand s({{{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}});
  EXPECT_EQ(s.check({1, 1, 1}), 0);
  EXPECT_EQ(s.prism, (Six{1, 2, 3, 4, 5, 6}));
}

TEST(PrismRepair, MergeBestByBothMeasuresIsTaken) {
  // Only the top over slot 1 is free; merging it onto the top over slot 3 beats merging it
  // onto the one over slot 2 in planarity and in area balance.
  Stand s({{{0, -0.5, 1}, {-0.8, 0.6, 0.6}, {-0.8, 0.5, 0.2}}});
  EXPECT_EQ(s.check({1, 0, 0}), 0);
  EXPECT_EQ(s.prism, (Six{2, 5, 6, 3, 1, 0}));
  EXPECT_EQ(s.ibpt[0], 6);
  EXPECT_EQ(s.inor[0], 1);  // the normal stays as it was
}

TEST(PrismRepair, MeasuresThatDisagreeRefuseTheRepair) {
  Stand s({{{0.1, -0.3, 0.4}, {-0.4, -0.4, 1}, {1.7, 1.5, 0.8}}});
  EXPECT_EQ(s.check({1, 0, 0}), 1);
}

TEST(PrismRepair, PlanarConvexQuadrilateralIsFlatBothWays) {
  const std::vector<double> coord = {0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0};
  const int quad[4] = {1, 2, 3, 4}, ndimn = 3, npoin = 4;
  double dev[2], air[2];
  qualquad(&ndimn, &npoin, coord.data(), quad, dev, air);
  EXPECT_EQ(dev[0], 0.0);
  EXPECT_EQ(dev[1], 0.0);
  EXPECT_DOUBLE_EQ(air[0], 2.0);
  EXPECT_DOUBLE_EQ(air[1], 2.0);
}

// Wall point 1 at the origin of a face whose normal is +z, with its normals 1..n.
struct Choice {
  int npoin = 4, mldat = 9, nlcob = 6, nlnor = 3, ip = 1, iopt = 1;
  std::vector<double> coord = {0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0};
  std::vector<int> bldat = std::vector<int>(9, 0);
  std::vector<int> blcob = std::vector<int>(18, 0);
  std::vector<double> blnor;
  std::vector<double> blsiz = {1, 1, 1};
  double rface[3] = {0, 0, 1};
  int inbl = -1, inor = -1, ibpt = -1;
  explicit Choice(std::vector<double> normals) : blnor(std::move(normals)) {
    const int n = static_cast<int>(blnor.size() / 3);
    bldat[0] = 1;
    bldat[2] = n;
    for (int i = 0; i < n; ++i) bldat[3 + i] = i + 1;
  }
  void run() {
    selecnorm(&iopt, &npoin, &mldat, &nlcob, &nlnor, &ip, bldat.data(), blcob.data(),
              blnor.data(), blsiz.data(), coord.data(), rface, &inbl, &inor, &ibpt);
  }
};

TEST(NormalChoice, EqualAnglesKeepTheFirstAndAPointTwiceTooHighIsPassedOver) {
  const double c = std::sqrt(0.5);
  Choice tie({c, 0, c, 0, c, c});
  tie.run();
  EXPECT_EQ(tie.inor, 1);
  EXPECT_EQ(tie.inbl, 1);
  EXPECT_EQ(tie.ibpt, 0);

  // Normal 1 already made point 2 at twice its height: normal 2 (tilted) is taken instead.
  Choice high({0, 0, 1, c, 0, c});
  high.blcob[1] = 2;
  high.run();
  EXPECT_EQ(high.inor, 2);
  EXPECT_EQ(high.inbl, 2);
}

TEST(NormalChoice, NoNormalIntoTheLayerEndsTheRun) {
  Choice away({0, 0, -1, 1, 0, 0});
  int code = 0;
  const std::string out = dravik::test::capture_stdout(
      [&] { code = dravik::test::host_jump([&] { away.run(); }); });
  EXPECT_EQ(code, 4);
  EXPECT_NE(out.find("## ERROR: SELECNORM: CANNOT FIND A NORMAL"), std::string::npos);
}

// getfaprism on the face of Stand with one record per wall point.
struct Existing {
  Stand s{{{{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}}};
  std::vector<int> bldat = std::vector<int>(27, 0), blcob = std::vector<int>(18, 0);
  std::vector<int> blprv = {1, 2, 3, 0, 0, 0}, lpoin = {1, 2, 3, 4, 5, 6};
  std::vector<double> blnor = std::vector<double>(9, 0.0), blsiz = {1, 1, 1};
  std::vector<double> rface = {0, 0, 1};
  Existing() {
    for (int iv = 1; iv <= 3; ++iv) {
      bldat[9 * (iv - 1)] = iv;
      bldat[9 * (iv - 1) + 2] = 1;
      bldat[9 * (iv - 1) + 3] = iv;
      blcob[6 * (iv - 1) + 1] = iv + 3;
      blnor[3 * (iv - 1) + 2] = 1;
    }
  }
  std::string run(int* ierro) {
    std::vector<int> none(16, 0);
    std::vector<double> reals(8, 0.0);
    int nedge = 0;
    return dravik::test::capture_stdout([&] {
      getfaprism(&s.ndimn, &s.nnode, &s.npoin, &s.nface, &nedge, s.coord.data(), s.bface.data(),
                 none.data(), none.data(), none.data(), rface.data(), none.data(), none.data(),
                 reals.data(), none.data(), lpoin.data(), &s.iopt, &s.ifa, &s.mldat, &s.nlcob,
                 &s.nplay, &s.nlnor, bldat.data(), blprv.data(), none.data(), blnor.data(),
                 blsiz.data(), blcob.data(), s.inbl, s.inor, s.ibpt, s.prism.data(), ierro);
    });
  }
};

TEST(FacePrism, ExistingPointsFormThePrismAndAPointWithoutNormalIsQuietlyRefused) {
  Existing e;
  int ierro = 7;
  e.s.prism = {};
  EXPECT_EQ(e.run(&ierro), "");
  EXPECT_EQ(ierro, 7);  // success leaves it alone
  // The face's vertices in the order 1, 3, 2 of the face (1, 3, 2), then their tops.
  EXPECT_EQ(e.s.prism, (Six{1, 2, 3, 4, 5, 6}));

  Existing none;
  none.bldat[9 + 2] = 0;  // wall point 2 has no normal
  ierro = 0;
  EXPECT_EQ(none.run(&ierro), "");
  EXPECT_EQ(ierro, 1);
}

TEST(FacePrism, StepDriverSkipsFacesTheMeshDoesNotHave) {
  Existing e;
  int mpoin = 9, npoin = 6, nelem = 0, nedge = 0, nsurf = 1, mpris = 4, npris = 0;
  std::vector<int> ints(64, 0), blpris(24, 0), blref = {1}, lfasu = {1}, lpoib(9, 0);
  std::vector<double> reals(16, 0.0), coord = e.s.coord;
  coord.resize(27, 0.0);
  std::vector<int> lpoin = {1, 2, 3, 4, 5, 6, 0, 0, 0};
  buildprism(&e.s.ndimn, &e.s.nnode, &mpoin, &npoin, &e.s.nface, &nelem, &nedge, coord.data(),
             ints.data(), ints.data(), e.s.bface.data(), ints.data(), ints.data(), lfasu.data(),
             ints.data(), ints.data(), reals.data(), &nsurf, blref.data(), reals.data(),
             lpoib.data(), lpoin.data(), ints.data(), ints.data(), ints.data(), ints.data(),
             ints.data(), ints.data(), &e.s.mldat, &e.s.nlcob, &e.s.nplay, &e.s.nlnor,
             e.bldat.data(), e.blprv.data(), ints.data(), e.blnor.data(), e.blsiz.data(),
             e.blcob.data(), e.rface.data(), &mpris, &npris, blpris.data());
  EXPECT_EQ(npris, 0);
  EXPECT_EQ(npoin, 6);
}

}  // namespace
