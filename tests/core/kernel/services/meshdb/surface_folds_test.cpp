// Where a surface folds over itself, against oracles that know the answer by construction: a
// hinge of two triangles opened to a known angle, the square with one vertex moved (its turned
// triangles are those whose signed area changed sign), and the plane test on points placed in
// and off a known plane.
#include "core/kernel/services/meshdb/surface_folds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <utility>
#include <vector>

#include "capture.h"
#include "mesh_readback.h"

namespace {

using dravik::detail::find_surface_folds;
using dravik::detail::points_in_one_plane;
using dravik::detail::SurfaceFolds;
using dravik::detail::SurfaceRows;

struct Soup {
  std::vector<double> xyz;  // three a vertex
  std::vector<int> rows;    // four a triangle
  SurfaceRows view(const int* map = nullptr) const {
    return {.ntri = static_cast<int>(rows.size() / 4),
            .stride = 4,
            .npoin = static_cast<int>(xyz.size() / 3),
            .rows = rows.data(),
            .xyz = xyz.data(),
            .map = map};
  }
};

// The edge (0,0,0)-(1,0,0) with the triangle (0,1,0) on it and a second, half its area, whose
// far vertex lies at `angle` (radians) from the first about the edge: pi is flat, 0 folded onto
// the first.
Soup hinge(double angle, bool second_listed_turned = false) {
  Soup s;
  s.xyz = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0.5, 0.5 * std::cos(angle), 0.5 * std::sin(angle)};
  s.rows = {1, 2, 3, 0};
  if (second_listed_turned)
    s.rows.insert(s.rows.end(), {1, 2, 4, 0});
  else
    s.rows.insert(s.rows.end(), {2, 1, 4, 0});
  return s;
}

TEST(SurfaceFolds, AHingeFoldsOnlyWhenItsTrianglesLieOnOneAnother) {
  const double degree = M_PI / 180;
  const struct {
    const char* what;
    double angle;
    bool turned_listing, folds, plane;
  } cases[] = {
      {"flat", M_PI, false, false, true},
      {"flat, the second listed the other way", M_PI, true, false, true},
      {"a right angle", 90 * degree, false, false, false},
      {"a knife of one degree", 1 * degree, false, false, false},
      {"a hundredth of a degree", 0.01 * degree, false, false, false},
      {"ten millionths of a radian", 1e-5, false, true, false},
      {"folded flat", 0, false, true, true},
      {"folded flat, the second listed the other way", 0, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Soup s = hinge(c.angle, c.turned_listing);
    const SurfaceFolds f = find_surface_folds(s.view());
    EXPECT_EQ(f.nfold, c.folds ? 1 : 0);
    EXPECT_EQ(f.plane, c.plane);
    if (c.folds) {
      EXPECT_EQ(f.tri[0], 1);
      EXPECT_EQ(f.tri[1], 2);
      EXPECT_EQ(std::min(f.edge[0], f.edge[1]), 1);
      EXPECT_EQ(std::max(f.edge[0], f.edge[1]), 2);
    }
    // In a plane, of two folded triangles as many face each way: the smaller is turned over.
    if (c.folds && c.plane) {
      EXPECT_EQ(f.turned, std::vector<int>{2});
    } else {
      EXPECT_TRUE(f.turned.empty());
    }
  }
}

// Rows the other checks refuse (a vertex out of range) and deleted rows are left out: the folded
// hinge with them beside it, one on an edge of its own, folds once, between its own two
// triangles.
TEST(SurfaceFolds, UnusableAndDeletedRowsAreLeftOut) {
  Soup s = hinge(0);
  s.rows.insert(s.rows.begin(), {0, 2, 4, 0});
  s.rows.insert(s.rows.end(), {3, 1, 9, 0, -1, 1, 4, 0});
  const SurfaceFolds f = find_surface_folds(s.view());
  EXPECT_EQ(f.nfold, 1);
  EXPECT_EQ(f.tri[0], 2);
  EXPECT_EQ(f.tri[1], 3);
}

// square-folded.mesh: its corner (0, 0) moved to (0, 6) turns two triangles over. The turned
// triangles are those whose signed area is negative, and the folds the edges whose two far
// vertices lie on one side, both by brute force; the same read through a shuffled numbering.
// The sound square does not fold.
TEST(SurfaceFolds, TheFoldedSquareNamesTheTrianglesItTurned) {
  for (const char* file : {"square.mesh", "square-folded.mesh"}) {
    SCOPED_TRACE(file);
    const auto m = dravik::test::read_mesh_file(dravik::test::data_path(file));
    ASSERT_TRUE(m.ok);
    auto p = [&](int v) { return m.ver[v - 1]; };
    auto side = [&](int a, int b, int c) {
      return (p(b)[0] - p(a)[0]) * (p(c)[1] - p(a)[1]) - (p(b)[1] - p(a)[1]) * (p(c)[0] - p(a)[0]);
    };
    std::vector<int> negative;
    std::map<std::pair<int, int>, std::vector<int>> far;
    for (size_t t = 0; t < m.tri.size(); ++t) {
      const auto& v = m.tri[t];
      if (side(v[0], v[1], v[2]) < 0) negative.push_back(static_cast<int>(t) + 1);
      for (int j = 0; j < 3; ++j) far[std::minmax(v[j], v[(j + 1) % 3])].push_back(v[(j + 2) % 3]);
    }
    int folds = 0;
    for (const auto& [e, c] : far)
      folds += c.size() == 2 && side(e.first, e.second, c[0]) * side(e.first, e.second, c[1]) > 0;
    // Vertex v of the file stored at row map[v - 1]: reversed.
    const int n = static_cast<int>(m.ver.size());
    std::vector<int> map(n);
    std::vector<double> xyz(3 * static_cast<size_t>(n));
    for (int v = 1; v <= n; ++v) {
      map[v - 1] = n + 1 - v;
      for (int c = 0; c < 3; ++c) xyz[3 * (n - v) + c] = m.ver[v - 1][c];
    }
    Soup s;
    for (const auto& t : m.tri) s.rows.insert(s.rows.end(), {t[0], t[1], t[2], 0});
    s.xyz = xyz;
    const SurfaceFolds f = find_surface_folds(s.view(map.data()));
    EXPECT_EQ(f.nfold, folds);
    EXPECT_TRUE(f.plane);
    EXPECT_EQ(f.turned, negative);
  }
}

TEST(SurfaceFolds, PointsLieInOnePlaneWithinRounding) {
  // The plane through (1, 0, 0) spanned by u and v, the points written at 17 digits' rounding.
  const double u[3] = {-1 / std::sqrt(2.0), 1 / std::sqrt(2.0), 0};
  const double v[3] = {-1 / std::sqrt(6.0), -1 / std::sqrt(6.0), 2 / std::sqrt(6.0)};
  std::vector<std::array<double, 3>> p;
  for (int i = 0; i <= 10; ++i)
    for (int j = 0; j <= 10; ++j)
      p.push_back({1 + 0.1 * i * u[0] + 0.1 * j * v[0], 0.1 * i * u[1] + 0.1 * j * v[1],
                   0.1 * i * u[2] + 0.1 * j * v[2]});
  auto at = [&](int i) { return p[i].data(); };
  double n[3];
  ASSERT_TRUE(points_in_one_plane(static_cast<int>(p.size()), at, n));
  // The unit normal (1, 1, 1) / sqrt 3, up to its sign.
  EXPECT_NEAR(std::fabs(n[0] + n[1] + n[2]), std::sqrt(3.0), 1e-12);
  // A point a millionth off the plane, then all on one line.
  p[57][0] += 1e-6;
  EXPECT_FALSE(points_in_one_plane(static_cast<int>(p.size()), at));
  std::vector<std::array<double, 3>> line = {{0, 0, 0}, {1, 2, 3}, {2, 4, 6}, {-1, -2, -3}};
  EXPECT_TRUE(points_in_one_plane(
      4, [&](int i) { return line[i].data(); }, n));
  EXPECT_EQ(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 0.0);
}

}  // namespace
