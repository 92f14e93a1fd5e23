#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "core/kernel/base/common/array_operations.h"

namespace {

TEST(IntegerVectors, ClampDifferenceAndExtrema) {
  int n = 4, c = 2;
  const std::vector<int> b{5, -3, 2, 0};
  std::vector<int> a(5, 99);
  imincv(&n, a.data(), b.data(), &c);
  EXPECT_EQ(a, (std::vector<int>{2, -3, 2, 0, 99}));
  // In place: the output may be the input.
  std::vector<int> inplace = b;
  imincv(&n, inplace.data(), inplace.data(), &c);
  EXPECT_EQ(inplace, (std::vector<int>{2, -3, 2, 0}));

  const std::vector<int> d{1, 1, -4, 7};
  isuvv(&n, a.data(), b.data(), d.data());
  EXPECT_EQ(a, (std::vector<int>{4, -4, 6, -7, 99}));

  int lo = 0, hi = 0, top = 0;
  imimav(&n, &lo, &hi, b.data());
  imaxv(&n, &top, b.data());
  EXPECT_EQ(lo, -3);
  EXPECT_EQ(hi, 5);
  EXPECT_EQ(top, 5);
  const std::vector<int> extremes{INT_MIN, INT_MAX};
  int two = 2;
  imimav(&two, &lo, &hi, extremes.data());
  EXPECT_EQ(lo, INT_MIN);
  EXPECT_EQ(hi, INT_MAX);
}

TEST(IntegerVectors, EmptyVectorsGiveTheSentinelsAndWriteNothing) {
  for (int n : {0, -2}) {
    int lo = 0, hi = 0, top = 0;
    std::vector<int> a{8}, b{1}, c{3};
    imimav(&n, &lo, &hi, b.data());
    imaxv(&n, &top, b.data());
    EXPECT_EQ(lo, 2147483647);
    EXPECT_EQ(hi, -2147483647);
    EXPECT_EQ(top, -2147483647);
    isuvv(&n, a.data(), b.data(), c.data());
    imincv(&n, a.data(), b.data(), &lo);
    EXPECT_EQ(a[0], 8);
  }
}

}  // namespace
