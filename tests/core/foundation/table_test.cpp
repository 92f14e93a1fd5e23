#include "core/foundation/table.h"

#include <gtest/gtest.h>

namespace {

TEST(ArrayViews, OneBasedColumnMajor) {
  int raw[12];
  for (int k = 0; k < 12; ++k) raw[k] = k;
  auto intmat = dravik::table<4>(raw);
  EXPECT_EQ(intmat(1, 1), 0);
  EXPECT_EQ(intmat(4, 1), 3);
  EXPECT_EQ(intmat(1, 2), 4);
  EXPECT_EQ(intmat(3, 3), 10);
  EXPECT_EQ(intmat.col(3), raw + 8);
  auto dyn = dravik::table(raw, 3);
  EXPECT_EQ(dyn(2, 4), 10);
  auto v = dravik::vec(raw);
  v(5) = 42;
  EXPECT_EQ(raw[4], 42);
}

}  // namespace
