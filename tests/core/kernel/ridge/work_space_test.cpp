// The compactions' side of the work-space counters.
#include "core/kernel/ridge/work_space.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(WorkSpace, RstmemtetLowersTheFreedTetrahedraNeverBelowZero) {
  struct Case {
    int freed, nedel, want;
  } cases[] = {{10, 3, 7}, {10, 10, 0}, {10, 12, 0}, {0, 0, 0}, {4, -2, 6}};
  for (const Case& c : cases) {
    std::vector<int> memspa{1, 2, 3, 4, c.freed, 6, 7, 8};
    rstmemtet(memspa.data(), &c.nedel);
    EXPECT_EQ(memspa, (std::vector<int>{1, 2, 3, 4, c.want, 6, 7, 8})) << c.freed << " " << c.nedel;
  }
}

TEST(WorkSpace, RstmemspaceClearsTheFreedCountsAndKeepsTheLimits) {
  std::vector<int> memspa{11, 12, 13, 14, 15, 16, 17, 18};
  rstmemspace(memspa.data());
  EXPECT_EQ(memspa, (std::vector<int>{0, 12, 0, 14, 0, 16, 0, 18}));
}

}  // namespace
