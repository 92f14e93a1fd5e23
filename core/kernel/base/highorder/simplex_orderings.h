// Node orderings of curved edges and tetrahedra, degrees 1 to 10, built at compile time by the
// rule every high-order table shares: vertices first, then edge nodes from each edge's first
// vertex, then faces, then the interior, each one the same order one level inside.
#pragma once

#include <array>

#include "core/kernel/base/highorder/triangle_orderings.h"

namespace dravik::highorder {

inline constexpr int kMaxEdgeNodes = kMaxTriangleDegree + 1;

// Position p along the degree-k edge (0 at its first vertex, k at its second) of each node:
// 0, k, then 1 .. k-1.
constexpr std::array<int, kMaxEdgeNodes> make_edge_ordering(int k) {
  std::array<int, kMaxEdgeNodes> e{};
  e[0] = 0;
  if (k >= 1) e[1] = k;
  for (int p = 1; p < k; ++p) e[p + 1] = p;
  return e;
}

// Entry b is the node at position b of the degree-k edge.
constexpr std::array<int, kMaxEdgeNodes> make_edge_bez2lag(int k) {
  const std::array<int, kMaxEdgeNodes> e = make_edge_ordering(k);
  std::array<int, kMaxEdgeNodes> b{};
  for (int n = 0; n <= k; ++n) b[e[n]] = n;
  return b;
}

constexpr int tetrahedron_nodes(int k) { return (k + 1) * (k + 2) * (k + 3) / 6; }

// Coefficient index of the tetrahedron multi-index (i, j, k, l), i + j + k + l = d: i ascending,
// then j descending, then k ascending.
constexpr int tetrahedron_position(int d, int i, int j, int k) {
  return (i * (3 * d * d + 6 * d + i * i - 3 * i + 6 * j + 8) + 3 * d * (d - i * i) + 3 * d +
          6 * k - 3 * j + j * (3 * j - 6 * d)) /
         6;
}
inline constexpr int kMaxTetrahedronNodes = tetrahedron_nodes(kMaxTriangleDegree);

struct TetrahedronOrdering {
  int degree = 0, nodes = 0;
  std::array<std::array<int, 4>, kMaxTetrahedronNodes> index{};  // node -> weights on 4 vertices
};

namespace ordering_detail {

using Point4 = std::array<int, 4>;

constexpr Point4 lerp(const Point4& s, const Point4& e, int i, int k) {
  Point4 p{};
  for (int c = 0; c < 4; ++c) p[c] = (s[c] * (k - i) + e[c] * i) / k;
  return p;
}

// v moved one lattice step of the degree-k element towards each of `others`.
template <int N>
constexpr Point4 inward(const Point4& v, const std::array<Point4, N>& others, int k) {
  Point4 p = v;
  for (const Point4& o : others)
    for (int c = 0; c < 4; ++c) p[c] += (o[c] - v[c]) / k;
  return p;
}

// The degree-k triangle with lattice vertices a, b, c (points of the tetrahedron's lattice).
constexpr void add_triangle(TetrahedronOrdering& t, Point4 a, Point4 b, Point4 c, int k) {
  while (k >= 0) {
    if (k == 0) {
      t.index[t.nodes++] = a;
      return;
    }
    t.index[t.nodes++] = a;
    t.index[t.nodes++] = b;
    t.index[t.nodes++] = c;
    for (int i = 1; i < k; ++i) t.index[t.nodes++] = lerp(a, b, i, k);
    for (int i = 1; i < k; ++i) t.index[t.nodes++] = lerp(b, c, i, k);
    for (int i = 1; i < k; ++i) t.index[t.nodes++] = lerp(c, a, i, k);
    if (k < 3) return;
    const Point4 a1 = inward<2>(a, {b, c}, k), b1 = inward<2>(b, {c, a}, k),
                 c1 = inward<2>(c, {a, b}, k);
    a = a1, b = b1, c = c1, k -= 3;
  }
}

}  // namespace ordering_detail

constexpr TetrahedronOrdering make_tetrahedron_ordering(int k) {
  using ordering_detail::Point4;
  TetrahedronOrdering t;
  t.degree = k;
  Point4 v[4] = {{k, 0, 0, 0}, {0, k, 0, 0}, {0, 0, k, 0}, {0, 0, 0, k}};
  for (int m = k; m >= 0; m -= 4) {
    if (m == 0) {
      t.index[t.nodes++] = v[0];
      break;
    }
    for (const Point4& p : v) t.index[t.nodes++] = p;
    constexpr int kEdges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
    for (const auto& e : kEdges)
      for (int i = 1; i < m; ++i)
        t.index[t.nodes++] = ordering_detail::lerp(v[e[0]], v[e[1]], i, m);
    if (m >= 3) {
      constexpr int kFaces[4][3] = {{0, 1, 2}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}};
      for (const auto& f : kFaces) {
        const Point4 a = v[f[0]], b = v[f[1]], c = v[f[2]];
        ordering_detail::add_triangle(t, ordering_detail::inward<2>(a, {b, c}, m),
                                      ordering_detail::inward<2>(b, {c, a}, m),
                                      ordering_detail::inward<2>(c, {a, b}, m), m - 3);
      }
    }
    if (m < 4) break;
    Point4 w[4];
    for (int i = 0; i < 4; ++i)
      w[i] = ordering_detail::inward<3>(v[i], {v[(i + 1) % 4], v[(i + 2) % 4], v[(i + 3) % 4]}, m);
    for (int i = 0; i < 4; ++i) v[i] = w[i];
  }
  return t;
}

// Entry k is the degree-k tetrahedron; entry 0 is empty.
inline constexpr std::array<TetrahedronOrdering, kMaxTriangleDegree + 1> kTetrahedronOrderings =
    [] {
      std::array<TetrahedronOrdering, kMaxTriangleDegree + 1> all{};
      for (int k = 1; k <= kMaxTriangleDegree; ++k) all[k] = make_tetrahedron_ordering(k);
      return all;
    }();

}  // namespace dravik::highorder
