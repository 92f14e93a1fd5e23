// When a height target refuses a collapse: only where the new tetrahedra would be lower than the
// target, than the lowest of those they replace, and than the target scaled to the collapsed
// edge.
#include "core/kernel/common/height_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TEST(CollapseHeight, RefusedOnlyBelowEveryBound) {
  struct Case {
    const char* name;
    double target, lowest, length;  // heights, not squared
    double height;                  // of the lowest new tetrahedron
    bool refused;
  };
  const std::vector<Case> cases = {
      {"coarse enough: the target", 0.1, 0.5, 1.2, 0.09, true},
      {"coarse enough: reaching the target", 0.1, 0.5, 1.2, 0.11, false},
      {"lower than the target, not than the lowest replaced", 0.1, 0.05, 1.0, 0.06, false},
      {"lower than both, at the full target", 0.1, 0.05, 1.0, 0.04, true},
      {"a mesh five times finer holds a fifth of the target", 0.1, 0.05, 0.2, 0.021, false},
      {"below that fifth too", 0.1, 0.05, 0.2, 0.019, true},
      {"the lowest replaced is lower still", 0.1, 0.01, 0.2, 0.015, false},
  };
  for (const Case& c : cases) {
    const double floor2 = std::min(c.target, c.lowest) * std::min(c.target, c.lowest);
    const double h2 = dravik::detail::collapse_height2(floor2, c.target * c.target, c.length);
    EXPECT_EQ(c.height * c.height < h2, c.refused) << c.name;
  }
  // The refusal set only shrinks as the size asked grows: the target and the edge's metric
  // length scale inversely.
  for (double size : {0.3, 0.5, 0.7, 1.4}) {
    const double target = 0.163 * size, euclid = 0.14;
    const double floor2 = std::min(target * target, 0.04 * 0.04);
    const double h2 = dravik::detail::collapse_height2(floor2, target * target, euclid / size);
    EXPECT_LE(h2, 0.163 * 0.163 * euclid * euclid * (1 + 1e-12)) << size;
  }
  // Without a target nothing is lowered: the caller's floor (or none) stands.
  EXPECT_EQ(dravik::detail::collapse_height2(-1.0, 0.01, 0.3), -1.0);
  EXPECT_EQ(dravik::detail::collapse_height2(1e-8, -1.0, 0.3), 1e-8);
}

}  // namespace
