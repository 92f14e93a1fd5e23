#include "core/mesh/line_topology.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Columns (V1, V2, N1, N2); the connection slots start as garbage to show they are cleared.
std::vector<int> edges(std::initializer_list<std::pair<int, int>> ends) {
  std::vector<int> v;
  for (auto [a, b] : ends) v.insert(v.end(), {a, b, 77, 77});
  return v;
}

TEST(LineTopology, ChainOfThreeEdges) {
  auto e = edges({{1, 2}, {2, 3}, {3, 4}});
  EXPECT_EQ(dravik_TopoLine(4, 3, e.data()), 1);
  EXPECT_EQ(e, (std::vector<int>{1, 2, 0, 2, 2, 3, 1, 3, 3, 4, 2, 0}));
}

TEST(LineTopology, ThreeEdgesAtOneVertexFormARing) {
  auto e = edges({{5, 1}, {5, 2}, {3, 5}});
  int npoin = 5, nedge = 3;
  kr_topoline(&npoin, &nedge, e.data());
  EXPECT_EQ(e, (std::vector<int>{5, 1, -2, 0, 5, 2, -3, 0, 3, 5, 0, -1}));
}

TEST(LineTopology, LongRingVisitsEveryEdgeOnce) {
  std::vector<int> e;
  const int n = 1500;  // more edges at one vertex than one list node holds
  for (int i = 1; i <= n; ++i) e.insert(e.end(), {1, i + 1, 0, 0});
  dravik_TopoLine(n + 1, n, e.data());
  std::vector<bool> seen(n + 1, false);
  int cur = 1;
  for (int k = 0; k < n; ++k) {
    ASSERT_FALSE(seen[cur]);
    seen[cur] = true;
    ASSERT_LT(e[4 * (cur - 1) + 2], 0);
    cur = -e[4 * (cur - 1) + 2];
  }
  EXPECT_EQ(cur, 1);
}

TEST(LineTopology, NoEdgeDoesNothing) { EXPECT_EQ(dravik_TopoLine(0, 0, nullptr), 1); }

}  // namespace
