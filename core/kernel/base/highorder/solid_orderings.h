// Node orders of the curved quadrilateral, hexahedron, pyramid and prism, degrees 1 to 10,
// built at compile time by the rule every high-order table shares: vertices, then the inner
// nodes of each edge from its first vertex, then faces, then the interior, the inner nodes of a
// face or of the interior being the same order of a smaller element with every lattice
// coordinate raised by one. Rows are lattice positions: quadrilateral (x, y), hexahedron and
// pyramid (x, y, z), prism (three triangle weights, height).
#pragma once

#include <array>

#include "core/kernel/base/highorder/simplex_orderings.h"

namespace dravik::highorder {

template <int D, int N>
struct LatticeOrdering {
  int degree = 0, nodes = 0;
  std::array<std::array<int, D>, N> index{};
  constexpr void add(const std::array<int, D>& p) { index[nodes++] = p; }
};

constexpr int quadrilateral_nodes(int k) { return (k + 1) * (k + 1); }
constexpr int hexahedron_nodes(int k) { return (k + 1) * (k + 1) * (k + 1); }
constexpr int pyramid_nodes(int k) { return (k + 1) * (k + 2) * (2 * k + 3) / 6; }
constexpr int prism_nodes(int k) { return (k + 1) * (k + 1) * (k + 2) / 2; }

using QuadrilateralOrdering = LatticeOrdering<2, quadrilateral_nodes(kMaxTriangleDegree)>;
using HexahedronOrdering = LatticeOrdering<3, hexahedron_nodes(kMaxTriangleDegree)>;
using PyramidOrdering = LatticeOrdering<3, pyramid_nodes(kMaxTriangleDegree)>;
using PrismOrdering = LatticeOrdering<4, prism_nodes(kMaxTriangleDegree)>;

namespace ordering_detail {

// Calls fn(x, y) for the degree-m quadrilateral, every position raised by o: each level is the
// frame of the square of degree m - 2l raised by l.
template <class Fn>
constexpr void for_quadrilateral(int m, int o, Fn&& fn) {
  for (; m >= 0; m -= 2, ++o) {
    if (m == 0) {
      fn(o, o);
      return;
    }
    fn(o, o), fn(m + o, o), fn(m + o, m + o), fn(o, m + o);
    for (int s = 1; s < m; ++s) fn(s + o, o);
    for (int s = 1; s < m; ++s) fn(m + o, s + o);
    for (int s = 1; s < m; ++s) fn(m - s + o, m + o);
    for (int s = 1; s < m; ++s) fn(o, m - s + o);
  }
}

// Calls fn(a, b, c) for the degree-m triangle, every weight raised by o.
template <class Fn>
constexpr void for_triangle(int m, int o, Fn&& fn) {
  for (; m >= 0; m -= 3, ++o) {
    if (m == 0) {
      fn(o, o, o);
      return;
    }
    fn(m + o, o, o), fn(o, m + o, o), fn(o, o, m + o);
    for (int s = 1; s < m; ++s) fn(m - s + o, s + o, o);
    for (int s = 1; s < m; ++s) fn(o, m - s + o, s + o);
    for (int s = 1; s < m; ++s) fn(s + o, o, m - s + o);
  }
}

}  // namespace ordering_detail

constexpr QuadrilateralOrdering make_quadrilateral_ordering(int k) {
  QuadrilateralOrdering t;
  t.degree = k;
  ordering_detail::for_quadrilateral(k, 0, [&t](int x, int y) { t.add({x, y}); });
  return t;
}

constexpr HexahedronOrdering make_hexahedron_ordering(int k) {
  HexahedronOrdering t;
  t.degree = k;
  for (int m = k, o = 0; m >= 0; m -= 2, ++o) {
    auto put = [&t, o](int x, int y, int z) { t.add({x + o, y + o, z + o}); };
    if (m == 0) {
      put(0, 0, 0);
      break;
    }
    const int v[8][3] = {{0, 0, 0}, {m, 0, 0}, {m, m, 0}, {0, m, 0},
                         {0, 0, m}, {m, 0, m}, {m, m, m}, {0, m, m}};
    for (const auto& p : v) put(p[0], p[1], p[2]);
    constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                   {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : kEdges)
      for (int s = 1; s < m; ++s) {
        const int* a = v[e[0]];
        const int* b = v[e[1]];
        put((a[0] * (m - s) + b[0] * s) / m, (a[1] * (m - s) + b[1] * s) / m,
            (a[2] * (m - s) + b[2] * s) / m);
      }
    // Faces: bottom, top, front, right, back, left over the inner square of degree m - 2.
    for (int f = 0; f < 6; ++f)
      ordering_detail::for_quadrilateral(m - 2, 1, [&](int a, int b) {
        switch (f) {
          case 0:
            put(a, b, 0);
            break;
          case 1:
            put(a, b, m);
            break;
          case 2:
            put(a, 0, b);
            break;
          case 3:
            put(m, a, b);
            break;
          case 4:
            put(m - a, m, b);
            break;
          default:
            put(0, m - a, b);
            break;
        }
      });
  }
  return t;
}

constexpr PyramidOrdering make_pyramid_ordering(int k) {
  PyramidOrdering t;
  t.degree = k;
  for (int m = k, o = 0; m >= 0; m -= 3, ++o) {
    auto put = [&t, o](int x, int y, int z) { t.add({x + o, y + o, z + o}); };
    if (m == 0) {
      put(0, 0, 0);
      break;
    }
    put(0, 0, 0), put(m, 0, 0), put(m, m, 0), put(0, m, 0), put(0, 0, m);
    for (int s = 1; s < m; ++s) put(s, 0, 0);
    for (int s = 1; s < m; ++s) put(m, s, 0);
    for (int s = 1; s < m; ++s) put(m - s, m, 0);
    for (int s = 1; s < m; ++s) put(0, m - s, 0);
    for (int s = 1; s < m; ++s) put(0, 0, s);
    for (int s = 1; s < m; ++s) put(m - s, 0, s);
    for (int s = 1; s < m; ++s) put(m - s, m - s, s);
    for (int s = 1; s < m; ++s) put(0, m - s, s);
    ordering_detail::for_quadrilateral(m - 2, 1, [&](int a, int b) { put(a, b, 0); });
    for (int f = 0; f < 4; ++f)
      ordering_detail::for_triangle(m - 3, 1, [&](int w1, int w2, int w3) {
        switch (f) {
          case 0:
            put(w2, 0, w3);
            break;
          case 1:
            put(w1 + w2, w2, w3);
            break;
          case 2:
            put(w1, w1 + w2, w3);
            break;
          default:
            put(0, w1, w3);
            break;
        }
      });
  }
  return t;
}

constexpr PrismOrdering make_prism_ordering(int k) {
  PrismOrdering t;
  t.degree = k;
  auto put = [&t](int a, int b, int c, int h) { t.add({a, b, c, h}); };
  for (int h : {0, k}) put(k, 0, 0, h), put(0, k, 0, h), put(0, 0, k, h);
  for (int h : {0, k}) {
    for (int s = 1; s < k; ++s) put(k - s, s, 0, h);
    for (int s = 1; s < k; ++s) put(0, k - s, s, h);
    for (int s = 1; s < k; ++s) put(s, 0, k - s, h);
  }
  for (int v = 0; v < 3; ++v)
    for (int s = 1; s < k; ++s) put(v == 0 ? k : 0, v == 1 ? k : 0, v == 2 ? k : 0, s);
  for (int h : {0, k})
    ordering_detail::for_triangle(k - 3, 1, [&](int a, int b, int c) { put(a, b, c, h); });
  // Quadrilateral sides over the triangle edges (1,2), (2,3), (3,1).
  for (int e = 0; e < 3; ++e)
    ordering_detail::for_quadrilateral(k - 2, 1, [&](int a, int h) {
      int w[3] = {0, 0, 0};
      w[e] = k - a, w[(e + 1) % 3] = a;
      put(w[0], w[1], w[2], h);
    });
  // Interior layers from both ends inwards.
  for (int i = 1; i <= k - 1 - (i - 1); ++i)
    for (int h : {i, k - i}) {
      ordering_detail::for_triangle(k - 3, 1, [&](int a, int b, int c) { put(a, b, c, h); });
      if (h == k - h) break;
    }
  return t;
}

template <class T, T (*Make)(int)>
constexpr std::array<T, kMaxTriangleDegree + 1> all_degrees() {
  std::array<T, kMaxTriangleDegree + 1> all{};
  for (int k = 1; k <= kMaxTriangleDegree; ++k) all[k] = Make(k);
  return all;
}

// Entry k is the degree-k element; entry 0 is empty.
inline constexpr auto kQuadrilateralOrderings =
    all_degrees<QuadrilateralOrdering, make_quadrilateral_ordering>();
inline constexpr auto kHexahedronOrderings =
    all_degrees<HexahedronOrdering, make_hexahedron_ordering>();
inline constexpr auto kPyramidOrderings = all_degrees<PyramidOrdering, make_pyramid_ordering>();
inline constexpr auto kPrismOrderings = all_degrees<PrismOrdering, make_prism_ordering>();
inline constexpr auto kEdgeOrderings = [] {
  std::array<std::array<int, kMaxEdgeNodes>, kMaxTriangleDegree + 1> all{};
  for (int k = 1; k <= kMaxTriangleDegree; ++k) all[k] = make_edge_ordering(k);
  return all;
}();

}  // namespace dravik::highorder
