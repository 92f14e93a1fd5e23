// Sliver flags from the face normals: the two kinds, the threshold, deleted elements, ranges.
#include "core/kernel/volume/volume_services/sliver_flags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/kernel/volume/cavity/cavity_options.h"

namespace {

struct Flags {
  std::vector<int> lslvr;
  int nsl33 = -1, nsl42 = -1;
};

// Elements iele0..iele1 of intmat over coord, with the sliver value epsang.
Flags flag(const std::vector<double>& coord, std::vector<int> intmat, double epsang, int iele0,
           int iele1) {
  const int niopt = 500;
  std::vector<int> iopt(500);
  std::vector<double> dopt(500);
  inssetopt(&niopt, iopt.data(), dopt.data());
  inssetangsliver(&niopt, iopt.data(), dopt.data(), &epsang);
  const int ndimn = 3, nnode = 4, npoin = static_cast<int>(coord.size() / 3);
  const int nelem = static_cast<int>(intmat.size() / 4);
  Flags f;
  f.lslvr.assign(nelem, 7);
  kr_flagsliver(&niopt, iopt.data(), dopt.data(), &ndimn, &nnode, &npoin, &nelem, coord.data(),
                intmat.data(), f.lslvr.data(), &f.nsl33, &f.nsl42, &iele0, &iele1);
  return f;
}

const double kR3 = std::sqrt(3.0);
// 1-4: regular tetrahedron; 5-8: a square lifted by a hair at one corner (4-2); 9-12: a
// triangle and a point just above its centroid (3-3).
const std::vector<double> kCoord = {
    0, 0, 0, 1, 0, 0, 0.5, kR3 / 2, 0, 0.5, kR3 / 6, std::sqrt(2.0 / 3),
    0, 0, 0, 1, 0, 0, 1,   1,       0, 0,   1,       1e-4,
    0, 0, 0, 1, 0, 0, 0.5, kR3 / 2, 0, 0.5, kR3 / 6, 1e-4};
const std::vector<int> kTets = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

TEST(SliverFlags, TheTwoKinds) {
  const Flags f = flag(kCoord, kTets, 0.98, 1, 3);
  EXPECT_EQ(f.lslvr, (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(f.nsl33, 1);
  EXPECT_EQ(f.nsl42, 1);
}

TEST(SliverFlags, Thresholds) {
  // The default 180: no cosine qualifies.
  Flags f = flag(kCoord, kTets, 180.0, 1, 3);
  EXPECT_EQ(f.lslvr, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(f.nsl33 + f.nsl42, 0);
  // -1: only exactly flat elements can split 3-3 or 4-2.
  f = flag(kCoord, kTets, -1.0, 1, 3);
  EXPECT_EQ(f.lslvr, (std::vector<int>{0, 0, 0}));
}

TEST(SliverFlags, MinusOneFlagsOnlyExactlyFlatElements) {
  // The square and the triangle of kCoord pressed into their plane, beside a regular element.
  std::vector<double> coord = kCoord;
  coord[3 * 7 + 2] = 0.0;
  coord[3 * 11 + 2] = 0.0;
  const Flags f = flag(coord, kTets, -1.0, 1, 3);
  EXPECT_EQ(f.lslvr, (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(f.nsl42, 1);
  EXPECT_EQ(f.nsl33, 1);
}

TEST(SliverFlags, RangesAndDeletedElements) {
  std::vector<int> tets = kTets;
  tets[4] = 0;  // element 2 deleted
  Flags f = flag(kCoord, tets, 0.98, 1, 3);
  EXPECT_EQ(f.lslvr, (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(f.nsl42, 0);
  EXPECT_EQ(f.nsl33, 1);
  f = flag(kCoord, kTets, 0.98, 3, 2);
  EXPECT_EQ(f.nsl33, 0);
  EXPECT_EQ(f.nsl42, 0);
  EXPECT_EQ(f.lslvr, (std::vector<int>{7, 7, 7}));
}

}  // namespace
