// When a height target refuses a collapse: only where the new tetrahedra would be lower than the
// target, than the lowest of those they replace, and than the target scaled to the collapsed
// edge.
#include "core/kernel/base/common/height_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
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

TEST(RefinementHeight, RefusedOnlyBelowTheTargetAndTheScaledLowest) {
  struct Case {
    const char* name;
    double target, lowest, ratio;  // heights, not squared
    double height;                 // of the lowest new tetrahedron
    bool refused;
  };
  const std::vector<Case> cases = {
      {"replaced tetrahedra above the target: the target", 0.1, 0.5, 0.5, 0.09, true},
      {"reaching the target", 0.1, 0.5, 0.5, 0.11, false},
      {"a split halves the lowest replaced", 0.1, 0.05, 0.5, 0.026, false},
      {"below half of it", 0.1, 0.05, 0.5, 0.024, true},
      {"no refinement: the lowest replaced itself", 0.1, 0.05, 1.0, 0.049, true},
      {"a ratio above one counts as one", 0.1, 0.05, 3.0, 0.049, true},
  };
  for (const Case& c : cases) {
    const double h2 =
        dravik::detail::refinement_height2(c.target * c.target, c.lowest * c.lowest, c.ratio);
    EXPECT_EQ(c.height * c.height < h2, c.refused) << c.name;
  }
  EXPECT_EQ(dravik::detail::refinement_height2(-1.0, 0.01, 0.5), -1.0);
}

using Point = std::array<double, 3>;

double distance(const Point& a, const Point& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// The smallest height of the tetrahedron p, from its volume and face areas.
double lowest_height(const std::array<Point, 4>& p) {
  auto sub = [](const Point& a, const Point& b) {
    return Point{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  };
  auto cross = [](const Point& a, const Point& b) {
    return Point{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  };
  const Point n = cross(sub(p[1], p[0]), sub(p[2], p[0]));
  const Point d = sub(p[3], p[0]);
  const double six_volume = std::abs(n[0] * d[0] + n[1] * d[1] + n[2] * d[2]);
  double h = 1e300;
  for (int k = 0; k < 4; ++k) {
    const Point& a = p[(k + 1) % 4];
    const Point& b = p[(k + 2) % 4];
    const Point& c = p[(k + 3) % 4];
    const Point f = cross(sub(b, a), sub(c, a));
    h = std::min(h, six_volume / std::hypot(f[0], f[1], f[2]));
  }
  return h;
}

// Splitting the longest edge of a tetrahedron at its middle never makes it worse shaped, and the
// rule takes every such split; the lowest replaced alone as a floor refuses many of them.
TEST(RefinementHeight, TakesEveryMidpointSplitOfTheLongestEdge) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const double target = 10.0;  // above every height here: the rule rests on the lowest alone
  int refused_by_lowest = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    std::array<Point, 4> p;
    for (auto& q : p) q = {u(gen), u(gen), 0.3 * u(gen)};
    const double lowest = lowest_height(p);
    if (lowest < 1e-3) continue;
    int a = 0, b = 1;
    double longest = 0;
    for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j)
        if (distance(p[i], p[j]) > longest) longest = distance(p[i], p[j]), a = i, b = j;
    const Point mid = {(p[a][0] + p[b][0]) / 2, (p[a][1] + p[b][1]) / 2, (p[a][2] + p[b][2]) / 2};
    double shortest = 1e300;
    for (const Point& q : p) shortest = std::min(shortest, distance(mid, q));
    std::array<Point, 4> left = p, right = p;
    left[b] = mid;
    right[a] = mid;
    const double lowest_new = std::min(lowest_height(left), lowest_height(right));
    const double h2 =
        dravik::detail::refinement_height2(target * target, lowest * lowest, shortest / longest);
    EXPECT_GE(lowest_new * lowest_new, h2 * (1 - 1e-12)) << trial;
    if (lowest_new < lowest) ++refused_by_lowest;
  }
  EXPECT_GT(refused_by_lowest, 100);
}

}  // namespace
