// Which end of a short interface edge goes, and when a diagonal swap is tried.
#include "core/kernel/layers/layer_adaptation/adaptation_rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace dravik::test {
namespace {

TEST(CollapseChoice, KindsTestsAndAltitudes) {
  struct Case {
    const char* name;
    int kind1, kind2, err1, err2;
    double h1, h2;
    int remove;
    bool retry;
  };
  const std::vector<Case> cases = {
      {"line to line", 1, 1, 0, 0, 1, 2, 0, false},
      {"end to line", 0, 1, 0, 0, 1, 2, 0, false},
      {"line to end", 1, 0, 0, 0, 2, 1, 0, false},
      {"both tests fail", 3, 3, 1, 2, 1, 1, 0, false},
      {"surface to volume: the volume point", 2, 3, 0, 0, 5, 1, 2, false},
      {"volume to surface: the volume point", 3, 2, 0, 0, 1, 5, 1, false},
      {"the volume point's test fails: none", 2, 3, 0, 1, 5, 1, 0, false},
      {"line to surface: the surface point", 1, 2, 0, 0, 9, 1, 2, false},
      {"equal kinds, one test passes", 3, 3, 1, 0, 9, 1, 2, false},
      {"equal kinds, higher altitude first", 3, 3, 0, 0, 2, 1, 1, true},
      {"equal kinds, equal altitudes: the second", 2, 2, 0, 0, 1, 1, 2, true},
  };
  for (const Case& c : cases) {
    const auto got = detail::collapse_choice(c.kind1, c.kind2, c.err1, c.err2, c.h1, c.h2);
    EXPECT_EQ(got.remove, c.remove) << c.name;
    EXPECT_EQ(got.retry, c.retry) << c.name;
  }
}

TEST(SwapRule, MoreThanTwoPercentBetter) {
  struct Case {
    double now, swapped;
    bool tried;
  };
  for (const Case c : {Case{10.0, 9.9, false}, Case{10.0, 9.79, true}, Case{4.0, 5.0, false}}) {
    EXPECT_EQ(detail::swap_worth_trying(c.now, c.swapped), c.tried) << c.now << " " << c.swapped;
  }
}

}  // namespace
}  // namespace dravik::test
