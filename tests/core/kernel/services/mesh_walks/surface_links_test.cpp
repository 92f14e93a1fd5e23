// Side links of background triangles: a manifold edge, free edges and an edge of three.
#include "core/kernel/services/mesh_walks/surface_links.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SurfaceLinks, EdgeOfThreeTrianglesFormsARingAndFreeEdgesAreCounted) {
  // Three triangles on the edge 1-2 (local edge 3 of each), a fourth on the free edge 2-3 of
  // the first, and a deleted one that takes no part.
  std::vector<int> bface = {1, 2, 3, 0, 2, 1, 4, 0, 1, 2, 5, 0, 3, 2, 6, 0, 0, 2, 3, 0};
  std::vector<int> fsufa(bface.size(), 9);
  int nridg = -1, nmulc = -1;
  EXPECT_EQ(dravik_TopoSurf(6, 5, bface.data(), fsufa.data(), &nridg, &nmulc), 1);
  EXPECT_EQ(nmulc, 1);
  EXPECT_EQ(nridg, 7);
  auto link = [&](int j, int t) { return fsufa[4 * (t - 1) + j - 1]; };
  EXPECT_EQ(link(3, 1), -3);
  EXPECT_EQ(link(3, 3), -2);
  EXPECT_EQ(link(3, 2), -1);
  EXPECT_EQ(link(1, 1), 4);
  EXPECT_EQ(link(3, 4), 1);
}

TEST(SurfaceLinks, NoTriangleNoLink) {
  int nridg = -1, nmulc = -1;
  EXPECT_EQ(dravik_TopoSurf(0, 0, nullptr, nullptr, &nridg, &nmulc), 1);
  EXPECT_EQ(nridg, 0);
  EXPECT_EQ(nmulc, 0);
}

}  // namespace
