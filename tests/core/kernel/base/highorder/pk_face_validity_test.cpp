// Folds of curved surface triangles of degree k. Oracles: a triangle whose nodes sit at their
// own barycentrics is its straight self (valid, in any plane); an edge whose inner nodes run
// backwards is not monotone, so its Jacobian changes sign (mean value theorem).
#include "core/kernel/base/highorder/pk_face_validity.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/kernel/base/highorder/triangle_orderings.h"

namespace {

namespace ho = dravik::highorder;

// Two faces of degree k in a tilted plane, sharing edge (2, 3): nodes at their barycentrics.
struct Pair {
  int k, nnodh;
  std::vector<double> coord;
  std::vector<int> bface, bfaho;
  explicit Pair(int k) : k(k), nnodh(ho::triangle_nodes(k) - 3) {
    const double corner[4][3] = {{0, 0, 0}, {1, 0, 0.5}, {0, 1, 0.25}, {1, 1, 0.75}};
    const int faces[2][3] = {{1, 2, 3}, {4, 3, 2}};
    for (const auto& c : corner) coord.insert(coord.end(), c, c + 3);
    const ho::TriangleOrdering& t = ho::kTriangleOrderings[k];
    for (const auto& f : faces) {
      bface.insert(bface.end(), {f[0], f[1], f[2], 1});
      for (int n = 3; n < t.nodes; ++n) {
        for (int c = 0; c < 3; ++c) {
          double x = 0;
          for (int v = 0; v < 3; ++v) x += t.index[n][v] * corner[f[v] - 1][c] / k;
          coord.push_back(x);
        }
        bfaho.push_back(static_cast<int>(coord.size() / 3));
      }
    }
  }
  int folded(double* ratio) {
    return dravik::detail::first_folded_face(k, 2, 4, nnodh, coord.data(), bface.data(),
                                             bfaho.data(), ratio);
  }
};

TEST(PkFaceValidity, NodesAtTheirBarycentricsAreValidAndReversedEdgeNodesFold) {
  for (int k = 2; k <= 4; ++k) {
    Pair p(k);
    double ratio = 7;
    EXPECT_EQ(p.folded(&ratio), 0) << k;
    EXPECT_EQ(ratio, 7) << k;
    if (k == 2) continue;
    // The inner nodes of edge (1, 2) of the second face ((4, 3)) in reverse order.
    std::swap(p.bfaho[p.nnodh], p.bfaho[p.nnodh + k - 2]);
    EXPECT_EQ(p.folded(&ratio), 2) << k;
    EXPECT_LT(ratio, 0) << k;
  }
  // Degree 2: the node of edge (2, 3) of the first face pulled beyond vertex 1.
  Pair p(2);
  double* node = &p.coord[3 * (p.bfaho[1] - 1)];
  node[0] -= 1.0, node[1] -= 1.0, node[2] -= 0.75;
  double ratio = 7;
  EXPECT_EQ(p.folded(&ratio), 1);
  EXPECT_LT(ratio, 0);
}

}  // namespace
