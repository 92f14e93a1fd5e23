// The ball of one interior vertex whose hull leaves no good way to re-fill it: the eight
// corners 1 .. 8 of the cube [-1, 1]^3 (x by bit 0 of the number less one, y by bit 1, z by
// bit 2) pushed out by a few millionths each, the centre 17 at the origin, and the twelve
// tetrahedra joining it to the hull triangles. Each square side splits along the diagonal
// whose ends stand further out, so the hull is convex and every corner sees all of it, and no
// corner lies on the three diagonals about it: whichever corner re-fills the ball, one of its
// tetrahedra spans a side folded by a millionth, a sliver. A layer of three tetrahedra per hull
// triangle reaches out to the cube [-2, 2]^3, corners 9 .. 16, whose sides are the boundary,
// referenced as make_cube does. The ball comes last, so that each hull corner's germ is one of
// its tetrahedra, the centre first.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "mesh_fixtures.h"

namespace dravik::test {

inline KernelMesh folded_cube_ball() {
  constexpr double kFold = 1e-6;
  constexpr std::array<int, 8> kPush = {0, 3, 2, 3, 0, 2, 1, 1};
  KernelMesh m;
  for (int i = 0; i < 8; ++i) {
    const double r = 1 + kFold * kPush[i];
    m.add_point(i & 1 ? r : -r, i & 2 ? r : -r, i & 4 ? r : -r);
  }
  for (int i = 0; i < 8; ++i) m.add_point(i & 1 ? 2 : -2, i & 2 ? 2 : -2, i & 4 ? 2 : -2);
  const int centre = m.add_point(0, 0, 0);
  std::vector<std::array<int, 3>> hull;
  for (int axis = 0; axis < 3; ++axis)
    for (int side = 0; side < 2; ++side) {
      // The side's corners in turn around it.
      const int u = 1 << (axis + 1) % 3, v = 1 << (axis + 2) % 3, base = side << axis;
      const int q[4] = {base + 1, base + u + 1, base + u + v + 1, base + v + 1};
      const bool first = kPush[q[0] - 1] + kPush[q[2] - 1] > kPush[q[1] - 1] + kPush[q[3] - 1];
      const int d = first ? 0 : 1;
      hull.push_back({q[d], q[d + 1], q[d + 2]});
      hull.push_back({q[d], q[d + 2], q[(d + 3) % 4]});
    }
  for (std::array<int, 3> t : hull) {
    // The prism over the triangle, cut from its lowest corners so that neighbours agree.
    std::sort(t.begin(), t.end());
    const int a = t[0], b = t[1], c = t[2];
    m.add_tet(a, b, c, c + 8);
    m.add_tet(a, b, b + 8, c + 8);
    m.add_tet(a, a + 8, b + 8, c + 8);
  }
  for (const auto& t : hull) m.add_tet(centre, t[0], t[1], t[2]);
  add_boundary_faces(m, [](const double* g) {
    int axis = 0;
    for (int k = 1; k < 3; ++k)
      if (std::fabs(g[k]) > std::fabs(g[axis])) axis = k;
    return 1 + 2 * axis + (g[axis] > 0);
  });
  return m;
}

// S^(3/2) / v6 of the tetrahedron (a, b, c, d) in the unit metric, S the sum of its squared edge
// lengths and v6 six times its volume: 20.8 for the regular one, infinite unless v6 > 0.
inline double shape_measure(const double* a, const double* b, const double* c, const double* d) {
  const double* x[4] = {a, b, c, d};
  double e[3][3], s = 0;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) e[i][k] = x[i + 1][k] - a[k];
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j)
      for (int k = 0; k < 3; ++k) s += (x[i][k] - x[j][k]) * (x[i][k] - x[j][k]);
  const double v6 = e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
                    e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
                    e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
  return v6 > 0 ? s * std::sqrt(s) / v6 : std::numeric_limits<double>::infinity();
}

// The worst shape measure over the live tetrahedra.
inline double worst_shape(const KernelMesh& m) {
  double worst = 0;
  for (int e = 1; e <= m.nelem; ++e)
    if (m.tet(1, e) > 0)
      worst = std::max(worst, shape_measure(m.xyz(m.tet(1, e)), m.xyz(m.tet(2, e)),
                                            m.xyz(m.tet(3, e)), m.xyz(m.tet(4, e))));
  return worst;
}

// The worst shape measure of the ball of vertex `centre` re-filled from vertex p: each
// tetrahedron around the centre that does not hold p, with p in the centre's place.
inline double refilled_worst_shape(const KernelMesh& m, int centre, int p) {
  double worst = 0;
  for (int e = 1; e <= m.nelem; ++e) {
    if (m.tet(1, e) <= 0) continue;
    const double* x[4];
    bool ball = false, holds = false;
    for (int j = 1; j <= 4; ++j) {
      const int v = m.tet(j, e);
      ball = ball || v == centre;
      holds = holds || v == p;
      x[j - 1] = m.xyz(v == centre ? p : v);
    }
    if (ball && !holds) worst = std::max(worst, shape_measure(x[0], x[1], x[2], x[3]));
  }
  return worst;
}

}  // namespace dravik::test
