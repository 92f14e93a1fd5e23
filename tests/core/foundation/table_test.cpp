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

// A view given its extent reads the same entries; in the sanitizer build it also checks every
// index against the rows and that extent, and aborts on one outside them.
TEST(ArrayViews, AnExtentChangesNothingInRange) {
  int raw[12];
  for (int k = 0; k < 12; ++k) raw[k] = k;
  const auto t = dravik::table<4>(raw, 3);
  const auto d = dravik::table(raw, 3, 4);
  const auto v = dravik::vec(raw, 12);
  EXPECT_EQ(t(4, 3), 11);
  EXPECT_EQ(t.col(2), raw + 4);
  EXPECT_EQ(d(3, 4), 11);
  EXPECT_EQ(d.col(4), raw + 9);
  EXPECT_EQ(v(12), 11);
  EXPECT_EQ(v.at(1), raw);
#ifndef DRAVIK_CHECKED_VIEWS
  // Outside the checked build a view is its pointer (and leading dimension), nothing more.
  static_assert(sizeof(t) == sizeof(int*));
  static_assert(sizeof(d) == sizeof(int*) + sizeof(std::ptrdiff_t));
  static_assert(sizeof(v) == sizeof(int*));
#endif
}

TEST(ArrayViewsDeathTest, ACheckedViewAbortsOnAnIndexOutsideItsBounds) {
#ifndef DRAVIK_CHECKED_VIEWS
  GTEST_SKIP() << "indices are checked in the sanitizer build only";
#else
  int raw[12] = {};
  const auto t = dravik::table<4>(raw, 3);
  const auto d = dravik::table(raw, 3, 4);
  const auto v = dravik::vec(raw, 12);
  const auto open = dravik::table<4>(raw);  // no extent: columns from 1 up, rows checked
  EXPECT_DEATH(t(1, 4), "VIEW INDEX \\(1, 4\\) OUTSIDE \\(1\\.\\.4, 1\\.\\.3\\)");
  EXPECT_DEATH(t(5, 1), "VIEW INDEX \\(5, 1\\) OUTSIDE");
  EXPECT_DEATH(t(0, 2), "VIEW INDEX \\(0, 2\\) OUTSIDE");
  EXPECT_DEATH(t.col(0), "VIEW INDEX \\(1, 0\\) OUTSIDE");
  EXPECT_DEATH(d(4, 1), "VIEW INDEX \\(4, 1\\) OUTSIDE \\(1\\.\\.3, 1\\.\\.4\\)");
  EXPECT_DEATH(d.col(5), "VIEW INDEX \\(1, 5\\) OUTSIDE");
  EXPECT_DEATH(v(13), "VIEW INDEX \\(1, 13\\) OUTSIDE \\(1\\.\\.1, 1\\.\\.12\\)");
  EXPECT_DEATH(open(1, 0), "VIEW INDEX \\(1, 0\\) OUTSIDE");
  EXPECT_DEATH(open(6, 1), "VIEW INDEX \\(6, 1\\) OUTSIDE");
  EXPECT_EQ(open(4, 3), 0);  // no extent given: any column from 1 up
#endif
}

}  // namespace
