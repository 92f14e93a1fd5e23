#include "core/kernel/volume/point_filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "capture.h"

namespace {

using dravik::test::capture_stdout;

// A filter over a box, with the arrays of every caller (npoci 11, npocr 6).
struct Filter {
  int ndimn = 3, npoci = 11, npocr = 6, mocta, nocta = -1;
  std::vector<int> locta;
  std::vector<double> rocta;
  std::vector<double> coord;  // the points the filter may store
  Filter(int cap, std::vector<double> bb) : mocta(cap), locta(11 * cap, -3), rocta(6 * cap, -3) {
    int ierro = -1;
    emptypoifilter(&ndimn, &npoci, &npocr, &mocta, &nocta, locta.data(), rocta.data(), bb.data(),
                   &ierro);
    EXPECT_EQ(ierro, 0);
  }
  int li(int j, int c) const { return locta[11 * (c - 1) + j - 1]; }
  int add(double x, double y, double z) {
    coord.insert(coord.end(), {x, y, z});
    int ip = static_cast<int>(coord.size() / 3), npoin = ip, ierro = -1;
    inspoifilter(&ndimn, &npoci, &npocr, &mocta, &nocta, &npoin, &ip, coord.data(), locta.data(),
                 rocta.data(), &ierro);
    return ierro;
  }
  int leaf(const double* p) const {
    return ioctapoi(&npoci, &npocr, &nocta, p, locta.data(), rocta.data());
  }
  int keep(const double* p) const {
    int npoin = static_cast<int>(coord.size() / 3), ikeep = 0, ierro = -1;
    keeppointgeo(&ndimn, &npoci, &npocr, &mocta, &nocta, &npoin, coord.data(), p, locta.data(),
                 rocta.data(), &ikeep, &ierro);
    EXPECT_EQ(ierro, 0);
    return ikeep;
  }
  std::pair<int, double> closer(const double* p) const {
    int npoin = static_cast<int>(coord.size() / 3), iclos = -1, ierro = -1;
    double dmin = -1;
    keepcloser(&ndimn, &npoci, &npocr, &mocta, &nocta, &npoin, coord.data(), p, locta.data(),
               rocta.data(), &iclos, &dmin, &ierro);
    EXPECT_EQ(ierro, 0);
    return {iclos, dmin};
  }
};

const std::vector<double> kCube{-1, 2, -1, 2, -1, 2};

TEST(PointFilter, AFreshFilterIsOneEmptyRoot) {
  Filter f(50, kCube);
  EXPECT_EQ(f.nocta, 1);
  for (int j = 1; j <= 11; ++j) EXPECT_EQ(f.li(j, 1), 0);
  for (int j = 1; j <= 6; ++j) EXPECT_EQ(f.rocta[j - 1], kCube[j - 1]);
  const double p[3] = {0.3, 5.0, -7.0};
  EXPECT_EQ(f.leaf(p), 1);
  EXPECT_EQ(f.keep(p), 1);
  EXPECT_EQ(f.closer(p), (std::pair<int, double>{0, 1e30}));
}

TEST(PointFilter, TheNinthPointSplitsAndAMidPlanePointGoesUp) {
  Filter f(50, kCube);
  for (int i = 0; i < 8; ++i) ASSERT_EQ(f.add(-0.5 + 0.1 * i, -0.5, -0.5), 0);
  EXPECT_EQ(f.nocta, 1);
  ASSERT_EQ(f.add(0.5, 0.5, -0.9), 0);  // on the x and y mid-planes
  EXPECT_EQ(f.nocta, 9);
  EXPECT_EQ(f.li(11, 1), -1);
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(f.li(k, 1), 1 + k);
  EXPECT_EQ(f.li(11, 2), 8);  // the first eight below every mid-plane
  EXPECT_EQ(f.li(11, 5), 1);  // child 4: upper in x and y
  EXPECT_EQ(f.li(1, 5), 9);
  const double p[3] = {0.5, 0.5, -0.9};
  EXPECT_EQ(f.leaf(p), 5);
  EXPECT_EQ(f.keep(p), -9);
  EXPECT_EQ(f.closer(p), (std::pair<int, double>{9, 0.0}));
}

TEST(PointFilter, CoincidentPointsFailWithoutSpendingTheOctants) {
  Filter f(100000, kCube);
  for (int i = 0; i < 8; ++i) ASSERT_EQ(f.add(0.25, 0.25, 0.25), 0);
  int ierro = 0;
  const std::string out = capture_stdout([&] { ierro = f.add(0.25, 0.25, 0.25); });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(f.nocta, 1);
  EXPECT_EQ(f.li(11, 1), 8);
  EXPECT_EQ(out.rfind("  ## ERROR: INSPOIFILTER: INCREASE MOCTA ", 0), 0u) << out;
  EXPECT_NE(out.find("100000"), std::string::npos) << out;
  // Another point still goes in.
  EXPECT_EQ(f.add(1.5, 1.5, 1.5), 0);
}

// Points outside a root box of no size can never be parted: the insertion fails at once.
TEST(PointFilter, ADegenerateRootBoxNeverSplitsForEver) {
  Filter f(100000, {0, 0, 0, 0, 0, 0});
  for (int i = 0; i < 8; ++i) ASSERT_EQ(f.add(1.0 + i, 2.0, 3.0), 0);
  int ierro = 0;
  capture_stdout([&] { ierro = f.add(20.0, 2.0, 3.0); });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(f.nocta, 1);
}

TEST(PointFilter, AFullOctantArrayFailsWithTheMoctaMessage) {
  Filter f(12, kCube);
  int failed = 0;
  std::string out;
  std::uint64_t s = 3;
  for (int i = 0; i < 4000 && failed == 0; ++i) {
    double c[3];
    for (double& x : c)
      x = -1 + 3 * static_cast<double>((s = s * 6364136223846793005ull + 1) >> 11) * 0x1.0p-53;
    out = capture_stdout([&] { failed = f.add(c[0], c[1], c[2]); });
  }
  EXPECT_EQ(failed, 1);
  EXPECT_LE(f.nocta, 12);
  EXPECT_EQ(out, "  ## ERROR: INSPOIFILTER: INCREASE MOCTA           12\n");
}

TEST(PointFilter, AWideLeafIsRefusedBeforeAnythingChanges) {
  Filter f(20, kCube);
  f.coord = {0, 0, 0};
  int npoci = 105, ip = 1, ierro = 0;
  const auto before = f.locta;
  const std::string out = capture_stdout([&] {
    inspoifilter(&f.ndimn, &npoci, &f.npocr, &f.mocta, &f.nocta, &ip, &ip, f.coord.data(),
                 f.locta.data(), f.rocta.data(), &ierro);
  });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(f.locta, before);
  EXPECT_EQ(out, "  ## ERROR: INSPOIFILTER: INCREASE MPOLO          101\n");
}

TEST(PointFilter, LeafQueriesSeeTheirOwnLeafOnly) {
  Filter f(200, {0, 1, 0, 1, 0, 1});
  // Nine points split the root; a tenth and an eleventh, equally far from a query, share a leaf.
  for (int i = 0; i < 9; ++i) ASSERT_EQ(f.add(0.1 + 0.01 * i, 0.1, 0.1), 0);
  ASSERT_EQ(f.add(0.625, 0.625, 0.625), 0);  // 10
  ASSERT_EQ(f.add(0.875, 0.625, 0.625), 0);  // 11
  const double mid[3] = {0.75, 0.625, 0.625};
  const auto [iclos, dmin] = f.closer(mid);
  EXPECT_EQ(iclos, 10);  // the first stored of two at the same distance
  EXPECT_EQ(dmin, 0.015625);
  EXPECT_EQ(f.keep(mid), 1);
  // Point 9 lies near, across the x mid-plane, in another leaf: not seen.
  const double near9[3] = {0.5, 0.1, 0.1};
  EXPECT_EQ(f.closer(near9).first, 0);
  // Coincidence is a squared distance strictly below 1e-30.
  const double off[3] = {0.625 + 2e-15, 0.625, 0.625};
  EXPECT_EQ(f.keep(off), 1);
  const double close[3] = {0.625 + 5e-16, 0.625, 0.625};
  EXPECT_EQ(f.keep(close), -10);
}

TEST(PointFilter, KeepCloserMatchesABruteForceSearchOfTheLeaf) {
  Filter f(20000, kCube);
  std::uint64_t s = 17;
  auto next = [&] {
    return -1 + 3 *
                    static_cast<double>((s = s * 6364136223846793005ull + 1442695040888963407ull) >>
                                        11) *
                    0x1.0p-53;
  };
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(f.add(next(), next(), next()), 0);
  // The leaf of every stored point, from a walk of all leaves.
  std::vector<int> leaf_of(2001, 0);
  for (int c = 1; c <= f.nocta; ++c)
    for (int k = 1; k <= f.li(11, c); ++k) leaf_of[f.li(k, c)] = c;
  for (int ip = 1; ip <= 2000; ++ip) ASSERT_EQ(f.leaf(&f.coord[3 * (ip - 1)]), leaf_of[ip]);
  for (int q = 0; q < 500; ++q) {
    const double p[3] = {next(), next(), next()};
    const int leaf = f.leaf(p);
    int best = 0;
    double d = 1e30;
    for (int ip = 1; ip <= 2000; ++ip) {
      if (leaf_of[ip] != leaf) continue;
      const double* c = &f.coord[3 * (ip - 1)];
      const double d2 = (c[0] - p[0]) * (c[0] - p[0]) + (c[1] - p[1]) * (c[1] - p[1]) +
                        (c[2] - p[2]) * (c[2] - p[2]);
      if (d2 < d) {
        d = d2;
        best = ip;
      }
    }
    const auto got = f.closer(p);
    EXPECT_EQ(got.first, best);
    EXPECT_EQ(got.second, d);
  }
}

}  // namespace
