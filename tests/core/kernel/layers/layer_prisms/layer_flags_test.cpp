// Which surfaces carry a layer, from their type and setting.
#include "core/kernel/layers/layer_prisms/layer_flags.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SetBlRef, TypeTenNeverCarriesALayer) {
  struct Case {
    int type, setting, flag;
  };
  const std::vector<Case> cases = {{0, 1, 1},   {3, 2, 1},    {10, 1, 0},  {10, 5, 0}, {0, 0, 0},
                                   {0, -1, -1}, {10, -1, -1}, {7, -1, -1}, {0, -2, 0}};
  const int nsurf = static_cast<int>(cases.size());
  std::vector<int> bsurf(4 * nsurf, 99), blref(nsurf, 42);
  for (int r = 0; r < nsurf; ++r) {
    bsurf[4 * r] = cases[r].type;
    bsurf[4 * r + 2] = cases[r].setting;
  }
  kr_setblref(&nsurf, bsurf.data(), blref.data());
  for (int r = 0; r < nsurf; ++r)
    EXPECT_EQ(blref[r], cases[r].flag) << cases[r].type << " " << cases[r].setting;
}

}  // namespace
