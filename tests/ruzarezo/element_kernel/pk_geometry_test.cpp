// Reference node sets of Lagrange elements: the ordering tables for degrees 2 to 10 (edges,
// triangles, tetrahedra) and the lattice of other degrees; the degree-10 Bezier index tables.
#include "ruzarezo/element_kernel/pk_geometry.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/kernel/base/highorder/bezier_tables.h"

namespace {

namespace ho = dravik::highorder;

std::vector<double> geometry(int dim, int ord, int rows) {
  std::vector<double> g(static_cast<size_t>(rows) * (dim + 1), -1.0);
  EXPECT_EQ(gpk_CreatePkGeometry(dim, ord, g.data()), 1);
  return g;
}

TEST(PkGeometry, TableDegrees) {
  const std::vector<double> p2 = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5, 0.5, 0, 0, 0.5, 0.5, 0.5, 0, 0.5};
  EXPECT_EQ(geometry(2, 2, 6), p2);
  // Products with the double nearest 1/3, not quotients.
  const double third = 1.0 / 3;
  const std::vector<double> e3 = {1, 0, 0, 1, 2 * third, 1 * third, 1 * third, 2 * third};
  EXPECT_EQ(geometry(1, 3, 4), e3);
  const std::vector<double> e10 = geometry(1, 10, 11);
  EXPECT_EQ(e10[2 * 6], 1 - 5 * 0.1 + 0.0);  // node 6 at the middle
  EXPECT_EQ(e10[2 * 6 + 1], 5 * 0.1);
  const std::vector<double> t2 = geometry(3, 2, 10);
  const std::vector<double> want = {1,  0, 0,  0,  0, 1,  0, 0,  0,  0, 1,  0, 0,  0,
                                    0,  1, .5, .5, 0, 0,  0, .5, .5, 0, .5, 0, .5, 0,
                                    .5, 0, 0,  .5, 0, .5, 0, .5, 0,  0, .5, .5};
  EXPECT_EQ(t2, want);
}

TEST(PkGeometry, LatticeDegrees) {
  EXPECT_EQ(geometry(2, 1, 3), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  // Degree 0 writes the vertex rows.
  EXPECT_EQ(geometry(1, 0, 2), (std::vector<double>{1, 0, 0, 1}));
  const std::vector<double> t11 = geometry(2, 11, 78);
  EXPECT_DOUBLE_EQ(t11[9], 0);
  EXPECT_DOUBLE_EQ(t11[10], 1.0 / 11);
  EXPECT_DOUBLE_EQ(t11[11], 10.0 / 11);
  EXPECT_DOUBLE_EQ(t11[3 * 13 + 0], 1.0 / 11);  // (1/11, 0, 10/11) after the i = 0 row
  EXPECT_DOUBLE_EQ(t11[3 * 77 + 0], 10.0 / 11);
  EXPECT_DOUBLE_EQ(t11[3 * 77 + 1], 1.0 / 11);
  const std::vector<double> k11 = geometry(3, 11, 364);
  std::set<std::vector<double>> seen;
  for (int n = 0; n < 364; ++n) {
    const std::vector<double> row(k11.begin() + 4 * n, k11.begin() + 4 * n + 4);
    EXPECT_NEAR(row[0] + row[1] + row[2] + row[3], 1.0, 1e-14);
    seen.insert(row);
  }
  EXPECT_EQ(seen.size(), 364u);
  double g[4];
  EXPECT_EQ(gpk_CreatePkGeometry(4, 2, g), 0);
  EXPECT_EQ(gpk_CreatePkGeometry(1, -1, g), 0);
}

TEST(NodeOrderings, TetrahedraFollowTheRule) {
  using Row = std::array<int, 4>;
  const auto& p4 = ho::kTetrahedronOrderings[4];
  ASSERT_EQ(p4.nodes, 35);
  const Row rows[] = {{2, 1, 1, 0}, {1, 2, 1, 0}, {1, 1, 2, 0}, {2, 1, 0, 1}, {1, 2, 0, 1},
                      {1, 1, 0, 2}, {0, 2, 1, 1}, {0, 1, 2, 1}, {0, 1, 1, 2}, {1, 0, 2, 1},
                      {2, 0, 1, 1}, {1, 0, 1, 2}, {1, 1, 1, 1}};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(p4.index[22 + i], rows[i]) << i;
  for (int k = 1; k <= 10; ++k) {
    const auto& t = ho::kTetrahedronOrderings[k];
    ASSERT_EQ(t.nodes, ho::tetrahedron_nodes(k));
    std::set<Row> seen;
    for (int n = 0; n < t.nodes; ++n) {
      EXPECT_EQ(t.index[n][0] + t.index[n][1] + t.index[n][2] + t.index[n][3], k);
      seen.insert(t.index[n]);
    }
    EXPECT_EQ(static_cast<int>(seen.size()), t.nodes) << k;
  }
}

TEST(NodeOrderings, DegreeTenBezierTables) {
  EXPECT_EQ(ho::P10EdgBez2Lag, (std::array<int, 11>{0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1}));
  const auto& t = ho::kTriangleOrderings[10];
  for (int b = 0; b < 66; ++b) {
    const auto& m = t.index[ho::P10TriBez2Lag[b]];
    EXPECT_EQ(ho::triangle_position(10, m[0], m[1]), b);
  }
  EXPECT_EQ((std::array<int, 6>{1, 4, 2, 3, 5, 0}),
            (std::array<int, 6>{
                ho::kTriangleOrderings[2].bez2lag[0], ho::kTriangleOrderings[2].bez2lag[1],
                ho::kTriangleOrderings[2].bez2lag[2], ho::kTriangleOrderings[2].bez2lag[3],
                ho::kTriangleOrderings[2].bez2lag[4], ho::kTriangleOrderings[2].bez2lag[5]}));
}

}  // namespace
