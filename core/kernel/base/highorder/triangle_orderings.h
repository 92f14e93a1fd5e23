// Node order of the curved (degree k) triangle, k = 1 to 10, built at compile time: the three
// vertices, then the k-1 inner nodes of edges 1->2, 2->3 and 3->1, each from its first vertex,
// then the interior nodes, which are the same order one level inside. A node is named by its
// 0-based position in that order and carries its barycentric multi-index (a, b, c), a+b+c = k.
// The coefficient index of (a, b, c) orders the multi-indices by a ascending, then b
// descending; bez2lag maps it back to the node.
#pragma once

#include <array>

namespace dravik::highorder {

inline constexpr int kMaxTriangleDegree = 10;
inline constexpr int kMaxTriangleNodes = (kMaxTriangleDegree + 1) * (kMaxTriangleDegree + 2) / 2;

constexpr int triangle_nodes(int k) { return (k + 1) * (k + 2) / 2; }

// Coefficient index of multi-index (a, b, k - a - b).
constexpr int triangle_position(int k, int a, int b) { return k * a + k - a * (a - 1) / 2 - b; }

struct TriangleOrdering {
  int degree = 0, nodes = 0;
  std::array<std::array<int, 3>, kMaxTriangleNodes> index{};  // node -> (a, b, c)
  std::array<int, kMaxTriangleNodes> bez2lag{};               // coefficient index -> node
};

constexpr TriangleOrdering make_triangle_ordering(int k) {
  TriangleOrdering t;
  t.degree = k;
  auto add = [&t](int a, int b, int c) { t.index[t.nodes++] = {a, b, c}; };
  // Each level is the triangle of degree m with every multi-index raised by `o`.
  for (int m = k, o = 0; m >= 0; m -= 3, ++o) {
    if (m == 0) {
      add(o, o, o);
      break;
    }
    add(m + o, o, o);
    add(o, m + o, o);
    add(o, o, m + o);
    for (int s = 1; s < m; ++s) add(m - s + o, s + o, o);
    for (int s = 1; s < m; ++s) add(o, m - s + o, s + o);
    for (int s = 1; s < m; ++s) add(s + o, o, m - s + o);
  }
  for (int n = 0; n < t.nodes; ++n)
    t.bez2lag[triangle_position(k, t.index[n][0], t.index[n][1])] = n;
  return t;
}

constexpr std::array<TriangleOrdering, kMaxTriangleDegree + 1> make_triangle_orderings() {
  std::array<TriangleOrdering, kMaxTriangleDegree + 1> all{};
  for (int k = 1; k <= kMaxTriangleDegree; ++k) all[k] = make_triangle_ordering(k);
  return all;
}

// Entry k is the degree-k triangle; entry 0 is empty.
inline constexpr std::array<TriangleOrdering, kMaxTriangleDegree + 1> kTriangleOrderings =
    make_triangle_orderings();

}  // namespace dravik::highorder
