// The node tables of the curved elements, checked by brute force against the lattice of each
// kind: orderings are permutations of it with the vertices first, the Bezier index tables invert
// the Bezier order (enumerated here), and the edge and face tables list the lattice points of
// their edge or face in the stated order. The vertex coordinates of each kind are written here.
#include "core/kernel/base/highorder/bezier_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

namespace {

using namespace dravik::highorder;

enum class Shape { kEdge, kTriangle, kQuadrilateral, kTetrahedron, kPyramid, kPrism, kHexahedron };

struct Kind {
  Shape shape;
  int dim;                                // integers per row
  const std::array<const int*, 11>* ptr;  // ordering of each degree
};

const Kind kKinds[] = {{Shape::kEdge, 1, &EdgesOrderingPtr},
                       {Shape::kTriangle, 3, &TrianglesOrderingPtr},
                       {Shape::kQuadrilateral, 2, &QuadrilateralsOrderingPtr},
                       {Shape::kTetrahedron, 4, &TetrahedraOrderingPtr},
                       {Shape::kPyramid, 3, &PyramidsOrderingPtr},
                       {Shape::kPrism, 4, &PrismsOrderingPtr},
                       {Shape::kHexahedron, 3, &HexahedraOrderingPtr}};

using Row = std::vector<int>;

// The lattice of each kind at degree k, and its vertices in order.
std::vector<Row> lattice(Shape s, int k) {
  std::vector<Row> l;
  for (int a = 0; a <= k; ++a)
    for (int b = 0; b <= k; ++b)
      for (int c = 0; c <= k; ++c)
        for (int h = 0; h <= k; ++h) {
          switch (s) {
            case Shape::kEdge:
              if (b + c + h == 0) l.push_back({a});
              break;
            case Shape::kTriangle:
              if (h == 0 && a + b + c == k) l.push_back({a, b, c});
              break;
            case Shape::kQuadrilateral:
              if (c + h == 0) l.push_back({a, b});
              break;
            case Shape::kTetrahedron:
              if (a + b + c + h == k) l.push_back({a, b, c, h});
              break;
            case Shape::kPyramid:
              if (h == 0 && a <= k - c && b <= k - c) l.push_back({a, b, c});
              break;
            case Shape::kPrism:
              if (a + b + c == k) l.push_back({a, b, c, h});
              break;
            case Shape::kHexahedron:
              if (h == 0) l.push_back({a, b, c});
              break;
          }
        }
  return l;
}

std::vector<Row> vertices(Shape s, int k) {
  switch (s) {
    case Shape::kEdge:
      return {{0}, {k}};
    case Shape::kTriangle:
      return {{k, 0, 0}, {0, k, 0}, {0, 0, k}};
    case Shape::kQuadrilateral:
      return {{0, 0}, {k, 0}, {k, k}, {0, k}};
    case Shape::kTetrahedron:
      return {{k, 0, 0, 0}, {0, k, 0, 0}, {0, 0, k, 0}, {0, 0, 0, k}};
    case Shape::kPyramid:
      return {{0, 0, 0}, {k, 0, 0}, {k, k, 0}, {0, k, 0}, {0, 0, k}};
    case Shape::kPrism:
      return {{k, 0, 0, 0}, {0, k, 0, 0}, {0, 0, k, 0}, {k, 0, 0, k}, {0, k, 0, k}, {0, 0, k, k}};
    case Shape::kHexahedron:
      return {{0, 0, 0}, {k, 0, 0}, {k, k, 0}, {0, k, 0},
              {0, 0, k}, {k, 0, k}, {k, k, k}, {0, k, k}};
  }
  return {};
}

const int* ordering_of(Shape s, int k) {
  for (const Kind& kind : kKinds)
    if (kind.shape == s) return (*kind.ptr)[k];
  return nullptr;
}
int dim_of(Shape s) {
  for (const Kind& kind : kKinds)
    if (kind.shape == s) return kind.dim;
  return 0;
}
Row row(Shape s, int k, int node) {
  const int d = dim_of(s);
  const int* p = ordering_of(s, k) + d * node;
  return Row(p, p + d);
}

TEST(NodeTables, OrderingsArePermutationsOfTheLatticeWithTheVerticesFirst) {
  for (const Kind& kind : kKinds) {
    EXPECT_EQ((*kind.ptr)[0], nullptr);
    for (int k = 1; k <= 10; ++k) {
      const auto want = lattice(kind.shape, k);
      std::set<Row> seen;
      for (size_t n = 0; n < want.size(); ++n) seen.insert(row(kind.shape, k, static_cast<int>(n)));
      EXPECT_EQ(seen, std::set<Row>(want.begin(), want.end())) << int(kind.shape) << " " << k;
      const auto v = vertices(kind.shape, k);
      for (size_t n = 0; n < v.size(); ++n) EXPECT_EQ(row(kind.shape, k, int(n)), v[n]);
    }
  }
  // Node counts of degree 10.
  EXPECT_EQ(P10TrianglesOrdering.size(), 66u);
  EXPECT_EQ(Q10QuadrilateralsOrdering.size(), 121u);
  EXPECT_EQ(P10TetrahedraOrdering.size(), 286u);
  EXPECT_EQ(Q10HexahedraOrdering.size(), 1331u);
  EXPECT_EQ(P10PyramidsOrdering.size(), 506u);
  EXPECT_EQ(P10PrismsOrdering.size(), 726u);
  EXPECT_EQ(P1TetrahedraOrdering.size(), 4u);
}

TEST(NodeTables, ListedEntries) {
  EXPECT_EQ(P2TriBez2Lag, (std::array<int, 6>{1, 4, 2, 3, 5, 0}));
  EXPECT_EQ(P2TetBez2Lag, (std::array<int, 10>{1, 8, 5, 3, 9, 2, 4, 7, 6, 0}));
  EXPECT_EQ(P3TrianglesOrdering.back(), (std::array<int, 3>{1, 1, 1}));
  EXPECT_EQ(P2TrianglesOrdering[3], (std::array<int, 3>{1, 1, 0}));
  // The interior of the degree-6 prism: heights 1, 5, 2, 4, 3, one triangle T(3) + 1 each.
  std::vector<int> heights;
  const size_t layer = 10, first = P6PrismsOrdering.size() - 5 * layer;
  for (size_t n = first; n < P6PrismsOrdering.size(); ++n) {
    if ((n - first) % layer == 0) heights.push_back(P6PrismsOrdering[n][3]);
    EXPECT_EQ(P6PrismsOrdering[n][3], heights.back());
  }
  EXPECT_EQ(heights, (std::vector<int>{1, 5, 2, 4, 3}));
  const std::array<std::array<int, 4>, 6> p3tet = {
      {{0, 1, 4, 5}, {1, 2, 6, 7}, {2, 0, 8, 9}, {0, 3, 10, 11}, {1, 3, 12, 13}, {2, 3, 14, 15}}};
  EXPECT_EQ(lnoed_P3tet, p3tet);
  const std::array<int, 3> rising[4] = {{4, 0, 9}, {4, 1, 10}, {4, 2, 11}, {4, 3, 12}};
  for (int e = 0; e < 4; ++e) EXPECT_EQ(lnoed_P2pyr[4 + e], rising[e]);
  // Degree 3: the rising edges' inner nodes from the apex down.
  EXPECT_GT(lnoed_P3pyr[4][2], lnoed_P3pyr[4][3]);
}

TEST(NodeTables, BezierIndexTablesInvertTheBezierOrder) {
  for (int k = 1; k <= 10; ++k) {
    int b = 0;
    for (int m = 0; m <= k; ++m) EXPECT_EQ(row(Shape::kEdge, k, EdgBez2LagPtr[k][m]), Row{m});
    for (int i = 0; i <= k; ++i)
      for (int j = k - i; j >= 0; --j, ++b)
        EXPECT_EQ(row(Shape::kTriangle, k, TriBez2LagPtr[k][b]), (Row{i, j, k - i - j})) << k;
    for (int x = 0; x <= k; ++x)
      for (int y = 0; y <= k; ++y)
        EXPECT_EQ(row(Shape::kQuadrilateral, k, QuaBez2LagPtr[k][(k + 1) * x + y]), (Row{x, y}));
  }
  int b = 0;
  for (int i = 0; i <= 2; ++i)
    for (int j = 2 - i; j >= 0; --j)
      for (int l = 0; l <= 2 - i - j; ++l, ++b)
        EXPECT_EQ(row(Shape::kTetrahedron, 2, P2TetBez2Lag[b]), (Row{i, j, l, 2 - i - j - l}));
}

Row combine(const std::vector<std::pair<int, Row>>& terms, int denominator) {
  Row p(terms[0].second.size(), 0);
  for (const auto& [w, v] : terms)
    for (size_t c = 0; c < p.size(); ++c) p[c] += w * v[c];
  for (int& c : p) {
    EXPECT_EQ(c % denominator, 0);
    c /= denominator;
  }
  return p;
}

template <class Table, size_t E>
void check_edges(const Table& t, int k, Shape s, const int (&base)[E][2]) {
  ASSERT_EQ(t.size(), E);
  const auto v = vertices(s, k);
  for (size_t e = 0; e < E; ++e) {
    const int a = base[e][0], b = base[e][1];
    EXPECT_EQ(t[e][0], a);
    EXPECT_EQ(t[e][1], b);
    for (int m = 1; m < k; ++m)
      EXPECT_EQ(row(s, k, t[e][1 + m]), combine({{k - m, v[a]}, {m, v[b]}}, k)) << k << " " << e;
  }
}

template <class Table, size_t F>
void check_triangle_faces(const Table& t, int k, Shape s, const int (&base)[F][3]) {
  ASSERT_EQ(t.size(), F);
  const auto v = vertices(s, k);
  for (size_t f = 0; f < F; ++f)
    for (size_t n = 0; n < t[f].size(); ++n) {
      const Row w = row(Shape::kTriangle, k, static_cast<int>(n));
      EXPECT_EQ(row(s, k, t[f][n]),
                combine({{w[0], v[base[f][0]]}, {w[1], v[base[f][1]]}, {w[2], v[base[f][2]]}}, k))
          << k << " " << f << " " << n;
    }
}

template <class Table, size_t F>
void check_quadrilateral_faces(const Table& t, int k, Shape s, const int (&base)[F][4]) {
  ASSERT_EQ(t.size(), F);
  const auto v = vertices(s, k);
  for (size_t f = 0; f < F; ++f)
    for (size_t n = 0; n < t[f].size(); ++n) {
      const Row q = row(Shape::kQuadrilateral, k, static_cast<int>(n));
      const int x = q[0], y = q[1];
      EXPECT_EQ(row(s, k, t[f][n]), combine({{(k - x) * (k - y), v[base[f][0]]},
                                             {x * (k - y), v[base[f][1]]},
                                             {x * y, v[base[f][2]]},
                                             {(k - x) * y, v[base[f][3]]}},
                                            k * k))
          << k << " " << f << " " << n;
    }
}

TEST(NodeTables, EdgeAndFaceTablesListTheirLatticePointsInOrder) {
  check_edges(lnoed_P2tri, 2, Shape::kTriangle, lnoed_tri);
  check_edges(lnoed_P3tri, 3, Shape::kTriangle, lnoed_tri);
  check_edges(lnoed_P4tri, 4, Shape::kTriangle, lnoed_tri);
  check_edges(lnoed_P5tri, 5, Shape::kTriangle, lnoed_tri);
  check_edges(lnoed_P6tri, 6, Shape::kTriangle, lnoed_tri);
  check_edges(lnoed_P7tri, 7, Shape::kTriangle, lnoed_tri);
  check_edges(lnoed_P8tri, 8, Shape::kTriangle, lnoed_tri);
  check_edges(lnoed_P9tri, 9, Shape::kTriangle, lnoed_tri);
  check_edges(lnoed_P10tri, 10, Shape::kTriangle, lnoed_tri);
  check_edges(lnoed_P2tet, 2, Shape::kTetrahedron, lnoed_tet);
  check_edges(lnoed_P3tet, 3, Shape::kTetrahedron, lnoed_tet);
  check_edges(lnoed_P4tet, 4, Shape::kTetrahedron, lnoed_tet);
  check_edges(lnoed_P2pyr, 2, Shape::kPyramid, lnoed_pyr);
  check_edges(lnoed_P3pyr, 3, Shape::kPyramid, lnoed_pyr);
  check_edges(lnoed_P4pyr, 4, Shape::kPyramid, lnoed_pyr);
  check_edges(lnoed_P2pri, 2, Shape::kPrism, lnoed_pri);
  check_edges(lnoed_P3pri, 3, Shape::kPrism, lnoed_pri);
  check_edges(lnoed_P4pri, 4, Shape::kPrism, lnoed_pri);
  check_edges(lnoed_Q2hex, 2, Shape::kHexahedron, lnoed_hex);
  check_edges(lnoed_Q3hex, 3, Shape::kHexahedron, lnoed_hex);
  check_edges(lnoed_Q4hex, 4, Shape::kHexahedron, lnoed_hex);
  check_triangle_faces(lnofa_P2tet, 2, Shape::kTetrahedron, lnofa_tet);
  check_triangle_faces(lnofa_P3tet, 3, Shape::kTetrahedron, lnofa_tet);
  check_triangle_faces(lnofa_P4tet, 4, Shape::kTetrahedron, lnofa_tet);
  check_triangle_faces(lnofa_P5tet, 5, Shape::kTetrahedron, lnofa_tet);
  check_triangle_faces(lnofa_P6tet, 6, Shape::kTetrahedron, lnofa_tet);
  check_triangle_faces(lnofa_P7tet, 7, Shape::kTetrahedron, lnofa_tet);
  check_triangle_faces(lnofa_P8tet, 8, Shape::kTetrahedron, lnofa_tet);
  check_triangle_faces(lnofa_P9tet, 9, Shape::kTetrahedron, lnofa_tet);
  check_triangle_faces(lnofa_P10tet, 10, Shape::kTetrahedron, lnofa_tet);
  check_triangle_faces(lnofa_P2pyr, 2, Shape::kPyramid, lnofa_pyr);
  check_triangle_faces(lnofa_P3pyr, 3, Shape::kPyramid, lnofa_pyr);
  check_triangle_faces(lnofa_P4pyr, 4, Shape::kPyramid, lnofa_pyr);
  check_triangle_faces(lnofa_P5pyr, 5, Shape::kPyramid, lnofa_pyr);
  check_triangle_faces(lnofa_P6pyr, 6, Shape::kPyramid, lnofa_pyr);
  check_triangle_faces(lnofa_P7pyr, 7, Shape::kPyramid, lnofa_pyr);
  check_triangle_faces(lnofa_P8pyr, 8, Shape::kPyramid, lnofa_pyr);
  check_triangle_faces(lnofa_P9pyr, 9, Shape::kPyramid, lnofa_pyr);
  check_triangle_faces(lnofa_P10pyr, 10, Shape::kPyramid, lnofa_pyr);
  check_triangle_faces(lnofa_P2pri, 2, Shape::kPrism, lnofa_pri);
  check_triangle_faces(lnofa_P3pri, 3, Shape::kPrism, lnofa_pri);
  check_triangle_faces(lnofa_P4pri, 4, Shape::kPrism, lnofa_pri);
  check_triangle_faces(lnofa_P5pri, 5, Shape::kPrism, lnofa_pri);
  check_triangle_faces(lnofa_P6pri, 6, Shape::kPrism, lnofa_pri);
  check_triangle_faces(lnofa_P7pri, 7, Shape::kPrism, lnofa_pri);
  check_triangle_faces(lnofa_P8pri, 8, Shape::kPrism, lnofa_pri);
  check_triangle_faces(lnofa_P9pri, 9, Shape::kPrism, lnofa_pri);
  check_triangle_faces(lnofa_P10pri, 10, Shape::kPrism, lnofa_pri);
  check_quadrilateral_faces(lnoqa_P2pyr, 2, Shape::kPyramid, lnoqa_pyr);
  check_quadrilateral_faces(lnoqa_P3pyr, 3, Shape::kPyramid, lnoqa_pyr);
  check_quadrilateral_faces(lnoqa_P4pyr, 4, Shape::kPyramid, lnoqa_pyr);
  check_quadrilateral_faces(lnoqa_P5pyr, 5, Shape::kPyramid, lnoqa_pyr);
  check_quadrilateral_faces(lnoqa_P6pyr, 6, Shape::kPyramid, lnoqa_pyr);
  check_quadrilateral_faces(lnoqa_P7pyr, 7, Shape::kPyramid, lnoqa_pyr);
  check_quadrilateral_faces(lnoqa_P8pyr, 8, Shape::kPyramid, lnoqa_pyr);
  check_quadrilateral_faces(lnoqa_P9pyr, 9, Shape::kPyramid, lnoqa_pyr);
  check_quadrilateral_faces(lnoqa_P10pyr, 10, Shape::kPyramid, lnoqa_pyr);
  check_quadrilateral_faces(lnoqa_P2pri, 2, Shape::kPrism, lnoqa_pri);
  check_quadrilateral_faces(lnoqa_P3pri, 3, Shape::kPrism, lnoqa_pri);
  check_quadrilateral_faces(lnoqa_P4pri, 4, Shape::kPrism, lnoqa_pri);
  check_quadrilateral_faces(lnoqa_P5pri, 5, Shape::kPrism, lnoqa_pri);
  check_quadrilateral_faces(lnoqa_P6pri, 6, Shape::kPrism, lnoqa_pri);
  check_quadrilateral_faces(lnoqa_P7pri, 7, Shape::kPrism, lnoqa_pri);
  check_quadrilateral_faces(lnoqa_P8pri, 8, Shape::kPrism, lnoqa_pri);
  check_quadrilateral_faces(lnoqa_P9pri, 9, Shape::kPrism, lnoqa_pri);
  check_quadrilateral_faces(lnoqa_P10pri, 10, Shape::kPrism, lnoqa_pri);
  check_quadrilateral_faces(lnoqa_Q2hex, 2, Shape::kHexahedron, lnoqa_hex);
  check_quadrilateral_faces(lnoqa_Q3hex, 3, Shape::kHexahedron, lnoqa_hex);
  check_quadrilateral_faces(lnoqa_Q4hex, 4, Shape::kHexahedron, lnoqa_hex);
  check_quadrilateral_faces(lnoqa_Q5hex, 5, Shape::kHexahedron, lnoqa_hex);
  check_quadrilateral_faces(lnoqa_Q6hex, 6, Shape::kHexahedron, lnoqa_hex);
  check_quadrilateral_faces(lnoqa_Q7hex, 7, Shape::kHexahedron, lnoqa_hex);
  check_quadrilateral_faces(lnoqa_Q8hex, 8, Shape::kHexahedron, lnoqa_hex);
  check_quadrilateral_faces(lnoqa_Q9hex, 9, Shape::kHexahedron, lnoqa_hex);
  check_quadrilateral_faces(lnoqa_Q10hex, 10, Shape::kHexahedron, lnoqa_hex);
}

}  // namespace
