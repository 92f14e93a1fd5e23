// The exchange steps of the small sorting networks.
#include "core/foundation/exchange.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Exchange, ValuesSwap) {
  double a = 1.5, b = -2.25;
  swr(&a, &b);
  EXPECT_EQ(a, -2.25);
  EXPECT_EQ(b, 1.5);
  int i = 3, j = -7;
  swi(&i, &j);
  EXPECT_EQ(i, -7);
  EXPECT_EQ(j, 3);
  // The same variable twice stays as it was.
  swi(&i, &i);
  EXPECT_EQ(i, -7);
}

TEST(Exchange, ArraysSwapEntryByEntryUpToN) {
  std::vector<double> r1{1, 2, 3, 4}, r2{5, 6, 7, 8};
  std::vector<int> i1{1, 2, 3}, i2{4, 5, 6};
  for (int n : {0, -1}) {
    swrtab(r1.data(), r2.data(), &n);
    switab(i1.data(), i2.data(), &n);
    EXPECT_EQ(r1, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(r2, (std::vector<double>{5, 6, 7, 8}));
    EXPECT_EQ(i1, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(i2, (std::vector<int>{4, 5, 6}));
  }
  int n = 3;
  swrtab(r1.data(), r2.data(), &n);
  EXPECT_EQ(r1, (std::vector<double>{5, 6, 7, 4}));
  EXPECT_EQ(r2, (std::vector<double>{1, 2, 3, 8}));
  n = 2;
  switab(i1.data(), i2.data(), &n);
  EXPECT_EQ(i1, (std::vector<int>{4, 5, 3}));
  EXPECT_EQ(i2, (std::vector<int>{1, 2, 6}));
}

}  // namespace
