#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "capture.h"
#include "core/handles/handles.h"
#include "host_jump.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::host_jump;

// Two tetrahedra sharing the face (1, 2, 3), and one triangle of that face.
kroi_int4d kTets[2] = {{1, 2, 3, 4}, {1, 3, 2, 5}};
kroi_int4d kTris[1] = {{1, 2, 3, 0}};

std::set<std::pair<int, int>> edge_set(const kroi_int2d* e, int n) {
  std::set<std::pair<int, int>> s;
  for (int i = 0; i < n; ++i) s.insert({std::min(e[i][0], e[i][1]), std::max(e[i][0], e[i][1])});
  return s;
}

TEST(KrolibGetEdges, ListsEveryEdgeOnce) {
  kroi_int2d edges[20];
  kroi_int nedge = -1;
  ASSERT_EQ(krolib_getedges(5, 1, kTris, 2, kTets, 20, &nedge, edges), 0);
  EXPECT_EQ(nedge, 9);
  const auto s = edge_set(edges, nedge);
  EXPECT_EQ(s.size(), 9u);
  EXPECT_TRUE(s.count({4, 5}) == 0);
  EXPECT_TRUE(s.count({1, 5}) == 1);
  // Triangles alone.
  ASSERT_EQ(krolib_getedges(5, 1, kTris, 2, nullptr, 20, &nedge, edges), 0);
  EXPECT_EQ(nedge, 3);
}

TEST(KrolibGetEdges, BadArgumentsAndShortRoom) {
  kroi_int2d edges[4];
  kroi_int nedge = -1;
  EXPECT_EQ(krolib_getedges(5, 1, nullptr, 2, nullptr, 4, &nedge, edges), 0);
  EXPECT_EQ(nedge, 0);
  EXPECT_EQ(krolib_getedges(5, 1, kTris, 2, kTets, 4, &nedge, nullptr), 1);
  EXPECT_EQ(krolib_getedges(0, 1, kTris, 2, kTets, 4, &nedge, edges), 1);
  std::string out = capture_stdout(
      [&] { EXPECT_EQ(krolib_getedges(5, 1, kTris, 2, kTets, 4, &nedge, edges), 1); });
  EXPECT_NE(out.find("  ## ERROR: GETEDGE3_EL: INCREASE MEDGE "), std::string::npos) << out;
  EXPECT_EQ(nedge, 0);
}

TEST(KroilibMetricIntersection, RowByRow) {
  kroi_double6d a[2] = {{4, 0, 0, 1, 0, 1}, {1, 0, 0, 1, 0, 1}};
  kroi_double6d b[2] = {{1, 0, 0, 9, 0, 1}, {1, 0, 0, 1, 0, 1}};
  kroi_double6d c[2];
  ASSERT_EQ(kroilib_metricintersection(2, a, b, c), 0);
  EXPECT_NEAR(c[0][0], 4, 1e-12);
  EXPECT_NEAR(c[0][3], 9, 1e-12);
  EXPECT_NEAR(c[0][5], 1, 1e-12);
  EXPECT_NEAR(c[1][0], 1, 1e-12);
  EXPECT_EQ(kroilib_metricintersection(0, a, b, c), 1);
  EXPECT_EQ(kroilib_metricintersection(2, a, nullptr, c), 1);
}

TEST(KroilibMetricIntersection, ReportsMetricsNotPositiveDefinite) {
  // The second row's second metric is negative definite: the row keeps the first metric.
  kroi_double6d a[2] = {{4, 0, 0, 1, 0, 1}, {2, 0, 0, 2, 0, 2}};
  kroi_double6d b[2] = {{1, 0, 0, 9, 0, 1}, {-1, 0, 0, -1, 0, -1}};
  kroi_double6d c[2];
  std::string out = capture_stdout([&] { EXPECT_EQ(kroilib_metricintersection(2, a, b, c), 1); });
  EXPECT_NE(out.find("  ## DRAVIK: INTERMET FAILS "), std::string::npos) << out;
  EXPECT_NEAR(c[0][3], 9, 1e-12);
  for (int s = 0; s < 6; ++s) EXPECT_EQ(c[1][s], a[1][s]);
}

class KroilibGradation : public ::testing::Test {
 protected:
  // A line of three vertices 0.1 apart; the middle one asks for a size 100 times smaller.
  kroi_double3d coord_[3] = {{0, 0, 0}, {0.1, 0, 0}, {0.2, 0, 0}};
  kroi_double6d met_[3] = {{1, 0, 0, 1, 0, 1}, {1e4, 0, 0, 1e4, 0, 1e4}, {1, 0, 0, 1, 0, 1}};
  kroi_int2d edges_[2] = {{3, 2}, {2, 1}};

  int grade(const char* options) {
    int rc = -1;
    EXPECT_EQ(host_jump([&] {
                capture_stdout(
                    [&] { rc = kroilib_metricgradation(options, 3, coord_, met_, 2, edges_); });
              }),
              0);
    return rc;
  }
};

TEST_F(KroilibGradation, DefaultFactorGradesAndKeepsTheEdgeList) {
  ASSERT_EQ(grade(nullptr), 0);
  EXPECT_GT(met_[0][0], 1.0);
  EXPECT_GT(met_[2][0], 1.0);
  EXPECT_EQ(met_[1][0], 1e4);
  EXPECT_EQ(edges_[0][0], 3);
  EXPECT_EQ(edges_[1][0], 2);
}

TEST_F(KroilibGradation, OptionsWithoutAFactorChangeNothing) {
  ASSERT_EQ(grade("-v 0"), 0);
  EXPECT_EQ(met_[0][0], 1.0);
  EXPECT_EQ(met_[2][0], 1.0);
}

// The gradation reads no file: a word naming one is refused with the usage code, and nothing
// is graded; an engine exit comes back as the code, never as a jump.
TEST_F(KroilibGradation, FileWordsAreRefused) {
  std::string err;
  int rc = -1;
  err = dravik::test::capture_stderr([&] { rc = grade("-hgrad 1.2 -met metric.sol"); });
  EXPECT_EQ(rc, DRAVIK_EXIT_USAGE);
  EXPECT_NE(err.find("kroilib_metricgradation DOES NOT TAKE -met"), std::string::npos) << err;
  EXPECT_EQ(met_[0][0], 1.0);
}

TEST_F(KroilibGradation, BadArguments) {
  EXPECT_EQ(kroilib_metricgradation(nullptr, 3, nullptr, met_, 2, edges_), 1);
  EXPECT_EQ(kroilib_metricgradation(nullptr, 0, coord_, met_, 2, edges_), 1);
  EXPECT_EQ(kroilib_metricgradation(nullptr, 3, coord_, met_, 0, edges_), 1);
  edges_[1][1] = 4;
  EXPECT_EQ(kroilib_metricgradation(nullptr, 3, coord_, met_, 2, edges_), 1);
  EXPECT_EQ(met_[0][0], 1.0);
}

TEST(KroilibStubs, AnswerOne) {
  EXPECT_EQ(kroilib_readmesh() + kroilib_writemesh() + kroilib_readmetric() +
                kroilib_writemetric() + kroilib_readsolution() + kroilib_writesolution(),
            6);
}

}  // namespace
