#include "core/kernel/layers/layer_prisms/prism_checks.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "capture.h"
#include "host_jump.h"

namespace {

using Six = std::array<int, 6>;

// Wall face (1, 3, 2) of z = 0, oriented out of the domain; layer points 4, 5, 6 over 1, 2, 3.
struct FacePrism {
  int ndimn = 3, nnode = 4, npoin = 6, nface = 1, nplay = 3, mldat = 9, nlcob = 6, nlnor = 3;
  int iopt = 0, ifa = 1;
  std::vector<double> coord;
  std::vector<int> bface = {1, 3, 2, 0};
  std::vector<int> bldat = std::vector<int>(27, 0), blcob = std::vector<int>(18, 0);
  std::vector<double> blnor = std::vector<double>(9, 0.0), blsiz = std::vector<double>(3, 1.0);
  int inbl[3] = {1, 1, 1}, inor[3] = {11, 12, 13}, ibpt[3] = {4, 5, 6};
  Six prism{};

  explicit FacePrism(std::array<std::array<double, 3>, 3> tops) {
    coord = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    for (const auto& t : tops) coord.insert(coord.end(), t.begin(), t.end());
  }
  int check1() {
    int ierro = -1;
    chkprism1(&iopt, &ndimn, &nnode, &npoin, &nface, &nplay, &mldat, &nlcob, &nlnor,
              coord.data(), bface.data(), &ifa, bldat.data(), blnor.data(), blsiz.data(),
              blcob.data(), inbl, inor, ibpt, prism.data(), &ierro);
    return ierro;
  }
  int merge(int i1, int i2) {
    int ierro = -1;
    pmergedg(&ndimn, &nnode, &npoin, &nface, &nplay, &mldat, &nlcob, &nlnor, coord.data(),
             bface.data(), &ifa, bldat.data(), blnor.data(), blsiz.data(), blcob.data(), inbl,
             inor, ibpt, prism.data(), &i1, &i2, &ierro);
    return ierro;
  }
};

TEST(PrismChecks, ParallelUpperEdgesNeedNoMerge) {
  FacePrism f({{{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}});
  EXPECT_EQ(f.check1(), 0);
  EXPECT_EQ(f.prism, (Six{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(f.ibpt[0], 4);
}

TEST(PrismChecks, ReversedUpperEdgeIsMergedIntoAValidPyramid) {
  // The tops over 1 and 2 have crossed: the upper edge 4-5 points against the lower 1-2.
  FacePrism f({{{0.7, 0, 1}, {0.3, 0, 1}, {0, 1, 1}}});
  EXPECT_EQ(f.check1(), 0);
  EXPECT_EQ(f.prism[5], 0);  // a pyramid: apex in slot 5, slot 6 empty
  EXPECT_TRUE(f.ibpt[0] == f.ibpt[1]);
  EXPECT_EQ(f.inor[0], f.inor[1]);
}

TEST(PrismChecks, ShrunkUpperEdgeIsRefusedWithEverythingRestored) {
  FacePrism f({{{0.45, 0, 1}, {0.55, 0, 1}, {0, 1, 1}}});
  const int inor0[3] = {11, 12, 13};
  EXPECT_EQ(f.check1(), 1);
  EXPECT_EQ(f.prism, (Six{1, 2, 3, 4, 5, 6}));
  for (int k = 0; k < 3; ++k) EXPECT_EQ(f.inor[k], inor0[k]);
}

TEST(PrismChecks, FlattestSideIsFoundAndAMergeTieKeepsTheFirstSlotsPoint) {
  // Tops over 1 and 2 straight up and the top over 3 moved into the plane y = 0: every
  // candidate pyramid base of a merge of 5 and 6 is planar.
  FacePrism f({{{0, 0, 1}, {1, 0, 1}, {0.5, 0, 1}}});
  f.prism = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(f.merge(5, 6), 0);
  EXPECT_EQ(f.prism, (Six{1, 2, 3, 4, 5, 5}));
  EXPECT_EQ(f.ibpt[2], 5);
  EXPECT_EQ(f.inor[2], 12);

  // Only the side through 1 and 2 (in y = 0) stays flat when the top over 3 leans.
  FacePrism lean({{{0, 0, 1}, {1, 0, 1}, {0.2, 1, 1.1}}});
  const Six p = {1, 2, 3, 4, 5, 6};
  double q[3];
  int imin = 0;
  deviaface(&lean.ndimn, &lean.npoin, lean.coord.data(), p.data(), q, &imin);
  EXPECT_EQ(q[2], 0.0);
  EXPECT_GT(q[0], 0.0);
  EXPECT_GT(q[1], 0.0);
  EXPECT_EQ(imin, 3);
}

TEST(PrismChecks, InvalidPrismIsRepairedAtItsFlattestSideOrRefused) {
  // The top over 3 pushed out past the side through 2 and 3: the middle tetrahedron of the
  // split is inverted, and a merge at the flat side through 1 and 2 mends it.
  FacePrism f({{{0, 0, 1}, {1, 0, 1}, {1.2, -0.5, 1}}});
  f.prism = {1, 2, 3, 4, 5, 6};
  int ierro = -1;
  chkprism2(&f.iopt, &f.ndimn, &f.nnode, &f.npoin, &f.nface, &f.nplay, &f.mldat, &f.nlcob,
            &f.nlnor, f.coord.data(), f.bface.data(), &f.ifa, f.bldat.data(), f.blnor.data(),
            f.blsiz.data(), f.blcob.data(), f.inbl, f.inor, f.ibpt, f.prism.data(), &ierro);
  ASSERT_EQ(ierro, 0);
  EXPECT_EQ(f.prism[5], 0);
  // Oracle: both tetrahedra of the pyramid's split are positive.
  auto x = [&](int p) { return &f.coord[3 * (p - 1)]; };
  auto vol = [&](int a, int b, int c, int d) {
    double u[3], v[3], w[3];
    for (int k = 0; k < 3; ++k) u[k] = x(b)[k] - x(a)[k], v[k] = x(c)[k] - x(a)[k], w[k] = x(d)[k] - x(a)[k];
    return (u[1] * v[2] - u[2] * v[1]) * w[0] + (u[2] * v[0] - u[0] * v[2]) * w[1] +
           (u[0] * v[1] - u[1] * v[0]) * w[2];
  };
  const Six& p = f.prism;
  EXPECT_GT(vol(p[0], p[1], p[2], p[4]), 0.0);
  EXPECT_GT(vol(p[0], p[2], p[3], p[4]), 0.0);

  FacePrism merged({{{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}});
  merged.prism = {1, 2, 3, 4, 4, 6};
  int code = 0;
  const std::string out = dravik::test::capture_stdout([&] {
    code = dravik::test::host_jump([&] {
      chkprism2(&merged.iopt, &merged.ndimn, &merged.nnode, &merged.npoin, &merged.nface,
                &merged.nplay, &merged.mldat, &merged.nlcob, &merged.nlnor, merged.coord.data(),
                merged.bface.data(), &merged.ifa, merged.bldat.data(), merged.blnor.data(),
                merged.blsiz.data(), merged.blcob.data(), merged.inbl, merged.inor, merged.ibpt,
                merged.prism.data(), &ierro);
    });
  });
  EXPECT_EQ(code, 4);
  EXPECT_NE(out.find("## ERROR: CHKPRISM2: NOT A PRISM"), std::string::npos);
}

}  // namespace
