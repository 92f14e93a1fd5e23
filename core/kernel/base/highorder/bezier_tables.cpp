#include "core/kernel/base/highorder/bezier_tables.h"

namespace dravik::highorder {

namespace {

// Lattice coordinates of the vertices of each kind at degree k.
template <size_t D, size_t V>
using Vertices = std::array<std::array<int, D>, V>;

constexpr Vertices<3, 3> triangle_vertices(int k) { return {{{k, 0, 0}, {0, k, 0}, {0, 0, k}}}; }
constexpr Vertices<4, 4> tetrahedron_vertices(int k) {
  return {{{k, 0, 0, 0}, {0, k, 0, 0}, {0, 0, k, 0}, {0, 0, 0, k}}};
}
constexpr Vertices<3, 5> pyramid_vertices(int k) {
  return {{{0, 0, 0}, {k, 0, 0}, {k, k, 0}, {0, k, 0}, {0, 0, k}}};
}
constexpr Vertices<4, 6> prism_vertices(int k) {
  return {{{k, 0, 0, 0}, {0, k, 0, 0}, {0, 0, k, 0}, {k, 0, 0, k}, {0, k, 0, k}, {0, 0, k, k}}};
}
constexpr Vertices<3, 8> hexahedron_vertices(int k) {
  return {{{0, 0, 0}, {k, 0, 0}, {k, k, 0}, {0, k, 0}, {0, 0, k}, {k, 0, k}, {k, k, k}, {0, k, k}}};
}

// Node of each lattice point of an ordering of degree K (coordinates 0..K each).
template <int K, size_t D>
struct Lookup {
  static constexpr int kSize = [] {
    int n = 1;
    for (size_t c = 0; c < D; ++c) n *= K + 1;
    return n;
  }();
  std::array<int, kSize> node{};
  static constexpr int key(const std::array<int, D>& p) {
    int q = 0;
    for (int c = static_cast<int>(D) - 1; c >= 0; --c) q = q * (K + 1) + p[c];
    return q;
  }
  constexpr int operator()(const std::array<int, D>& p) const { return node[key(p)]; }
};

template <int K, size_t D, class O>
constexpr Lookup<K, D> make_lookup(const O& o) {
  Lookup<K, D> l;
  for (int n = 0; n < o.nodes; ++n) {
    std::array<int, D> p{};
    for (size_t c = 0; c < D; ++c) p[c] = o.index[n][c];
    l.node[Lookup<K, D>::key(p)] = n;
  }
  return l;
}

// The first N rows of an ordering, as a table of its own.
template <int D, int N, class O>
constexpr std::array<std::array<int, D>, N> rows(const O& o) {
  std::array<std::array<int, D>, N> t{};
  for (int n = 0; n < N; ++n)
    for (size_t c = 0; c < D; ++c) t[n][c] = o.index[n][c];
  return t;
}

template <int K>
constexpr std::array<int, K + 1> edge_rows() {
  std::array<int, K + 1> t{};
  for (int n = 0; n <= K; ++n) t[n] = kEdgeOrderings[K][n];
  return t;
}

// Bezier index tables: the node of coefficient b.
template <int K>
constexpr std::array<int, K + 1> edge_bez2lag() {
  std::array<int, K + 1> t{};
  for (int b = 0; b <= K; ++b) t[b] = make_edge_bez2lag(K)[b];
  return t;
}
template <int K>
constexpr std::array<int, triangle_nodes(K)> triangle_bez2lag() {
  std::array<int, triangle_nodes(K)> t{};
  for (int b = 0; b < triangle_nodes(K); ++b) t[b] = kTriangleOrderings[K].bez2lag[b];
  return t;
}
template <int K>
constexpr std::array<int, quadrilateral_nodes(K)> quadrilateral_bez2lag() {
  std::array<int, quadrilateral_nodes(K)> t{};
  const auto& o = kQuadrilateralOrderings[K];
  for (int n = 0; n < o.nodes; ++n) t[(K + 1) * o.index[n][0] + o.index[n][1]] = n;
  return t;
}

// Per edge (a, b): a, b, then the inner nodes from a towards b.
template <int K, size_t D, size_t V, size_t E, class O>
constexpr std::array<std::array<int, K + 1>, E> edge_nodes(const O& o, const Vertices<D, V>& v,
                                                           const int (&edges)[E][2]) {
  const Lookup<K, D> at = make_lookup<K, D>(o);
  std::array<std::array<int, K + 1>, E> t{};
  for (size_t e = 0; e < E; ++e) {
    const auto &a = v[edges[e][0]], &b = v[edges[e][1]];
    t[e][0] = edges[e][0], t[e][1] = edges[e][1];
    for (int s = 1; s < K; ++s) {
      std::array<int, D> p{};
      for (size_t c = 0; c < D; ++c) p[c] = (a[c] * (K - s) + b[c] * s) / K;
      t[e][1 + s] = at(p);
    }
  }
  return t;
}

// Per triangular face (a, b, c): its nodes in the order of the degree-K triangle.
template <int K, size_t D, size_t V, size_t F, class O>
constexpr std::array<std::array<int, triangle_nodes(K)>, F> triangle_face_nodes(
    const O& o, const Vertices<D, V>& v, const int (&faces)[F][3]) {
  const Lookup<K, D> at = make_lookup<K, D>(o);
  std::array<std::array<int, triangle_nodes(K)>, F> t{};
  for (size_t f = 0; f < F; ++f)
    for (int n = 0; n < triangle_nodes(K); ++n) {
      const auto& w = kTriangleOrderings[K].index[n];
      std::array<int, D> p{};
      for (size_t c = 0; c < D; ++c)
        p[c] = (w[0] * v[faces[f][0]][c] + w[1] * v[faces[f][1]][c] + w[2] * v[faces[f][2]][c]) / K;
      t[f][n] = at(p);
    }
  return t;
}

// Per quadrilateral face: its nodes in the order of the degree-K quadrilateral, the four
// listed vertices at local (0,0), (K,0), (K,K), (0,K).
template <int K, size_t D, size_t V, size_t F, class O>
constexpr std::array<std::array<int, quadrilateral_nodes(K)>, F> quadrilateral_face_nodes(
    const O& o, const Vertices<D, V>& v, const int (&faces)[F][4]) {
  const Lookup<K, D> at = make_lookup<K, D>(o);
  std::array<std::array<int, quadrilateral_nodes(K)>, F> t{};
  for (size_t f = 0; f < F; ++f)
    for (int n = 0; n < quadrilateral_nodes(K); ++n) {
      const int x = kQuadrilateralOrderings[K].index[n][0],
                y = kQuadrilateralOrderings[K].index[n][1];
      const auto &v0 = v[faces[f][0]], &v1 = v[faces[f][1]], &v2 = v[faces[f][2]],
                 &v3 = v[faces[f][3]];
      std::array<int, D> p{};
      for (size_t c = 0; c < D; ++c)
        p[c] = ((K - x) * (K - y) * v0[c] + x * (K - y) * v1[c] + x * y * v2[c] +
                (K - x) * y * v3[c]) /
               (K * K);
      t[f][n] = at(p);
    }
  return t;
}

constexpr std::array<int, 10> tetrahedron_bez2lag2() {
  std::array<int, 10> t{};
  const TetrahedronOrdering& o = kTetrahedronOrderings[2];
  for (int n = 0; n < o.nodes; ++n)
    t[tetrahedron_position(2, o.index[n][0], o.index[n][1], o.index[n][2])] = n;
  return t;
}

}  // namespace

constinit const std::array<int, 2> P1EdgesOrdering = edge_rows<1>();
constinit const std::array<int, 3> P2EdgesOrdering = edge_rows<2>();
constinit const std::array<int, 4> P3EdgesOrdering = edge_rows<3>();
constinit const std::array<int, 5> P4EdgesOrdering = edge_rows<4>();
constinit const std::array<int, 6> P5EdgesOrdering = edge_rows<5>();
constinit const std::array<int, 7> P6EdgesOrdering = edge_rows<6>();
constinit const std::array<int, 8> P7EdgesOrdering = edge_rows<7>();
constinit const std::array<int, 9> P8EdgesOrdering = edge_rows<8>();
constinit const std::array<int, 10> P9EdgesOrdering = edge_rows<9>();
constinit const std::array<int, 11> P10EdgesOrdering = edge_rows<10>();
constinit const std::array<std::array<int, 3>, triangle_nodes(1)> P1TrianglesOrdering =
    rows<3, triangle_nodes(1)>(kTriangleOrderings[1]);
constinit const std::array<std::array<int, 3>, triangle_nodes(2)> P2TrianglesOrdering =
    rows<3, triangle_nodes(2)>(kTriangleOrderings[2]);
constinit const std::array<std::array<int, 3>, triangle_nodes(3)> P3TrianglesOrdering =
    rows<3, triangle_nodes(3)>(kTriangleOrderings[3]);
constinit const std::array<std::array<int, 3>, triangle_nodes(4)> P4TrianglesOrdering =
    rows<3, triangle_nodes(4)>(kTriangleOrderings[4]);
constinit const std::array<std::array<int, 3>, triangle_nodes(5)> P5TrianglesOrdering =
    rows<3, triangle_nodes(5)>(kTriangleOrderings[5]);
constinit const std::array<std::array<int, 3>, triangle_nodes(6)> P6TrianglesOrdering =
    rows<3, triangle_nodes(6)>(kTriangleOrderings[6]);
constinit const std::array<std::array<int, 3>, triangle_nodes(7)> P7TrianglesOrdering =
    rows<3, triangle_nodes(7)>(kTriangleOrderings[7]);
constinit const std::array<std::array<int, 3>, triangle_nodes(8)> P8TrianglesOrdering =
    rows<3, triangle_nodes(8)>(kTriangleOrderings[8]);
constinit const std::array<std::array<int, 3>, triangle_nodes(9)> P9TrianglesOrdering =
    rows<3, triangle_nodes(9)>(kTriangleOrderings[9]);
constinit const std::array<std::array<int, 3>, triangle_nodes(10)> P10TrianglesOrdering =
    rows<3, triangle_nodes(10)>(kTriangleOrderings[10]);
constinit const std::array<std::array<int, 2>, quadrilateral_nodes(1)> Q1QuadrilateralsOrdering =
    rows<2, quadrilateral_nodes(1)>(kQuadrilateralOrderings[1]);
constinit const std::array<std::array<int, 2>, quadrilateral_nodes(2)> Q2QuadrilateralsOrdering =
    rows<2, quadrilateral_nodes(2)>(kQuadrilateralOrderings[2]);
constinit const std::array<std::array<int, 2>, quadrilateral_nodes(3)> Q3QuadrilateralsOrdering =
    rows<2, quadrilateral_nodes(3)>(kQuadrilateralOrderings[3]);
constinit const std::array<std::array<int, 2>, quadrilateral_nodes(4)> Q4QuadrilateralsOrdering =
    rows<2, quadrilateral_nodes(4)>(kQuadrilateralOrderings[4]);
constinit const std::array<std::array<int, 2>, quadrilateral_nodes(5)> Q5QuadrilateralsOrdering =
    rows<2, quadrilateral_nodes(5)>(kQuadrilateralOrderings[5]);
constinit const std::array<std::array<int, 2>, quadrilateral_nodes(6)> Q6QuadrilateralsOrdering =
    rows<2, quadrilateral_nodes(6)>(kQuadrilateralOrderings[6]);
constinit const std::array<std::array<int, 2>, quadrilateral_nodes(7)> Q7QuadrilateralsOrdering =
    rows<2, quadrilateral_nodes(7)>(kQuadrilateralOrderings[7]);
constinit const std::array<std::array<int, 2>, quadrilateral_nodes(8)> Q8QuadrilateralsOrdering =
    rows<2, quadrilateral_nodes(8)>(kQuadrilateralOrderings[8]);
constinit const std::array<std::array<int, 2>, quadrilateral_nodes(9)> Q9QuadrilateralsOrdering =
    rows<2, quadrilateral_nodes(9)>(kQuadrilateralOrderings[9]);
constinit const std::array<std::array<int, 2>, quadrilateral_nodes(10)> Q10QuadrilateralsOrdering =
    rows<2, quadrilateral_nodes(10)>(kQuadrilateralOrderings[10]);
constinit const std::array<std::array<int, 4>, tetrahedron_nodes(1)> P1TetrahedraOrdering =
    rows<4, tetrahedron_nodes(1)>(kTetrahedronOrderings[1]);
constinit const std::array<std::array<int, 4>, tetrahedron_nodes(2)> P2TetrahedraOrdering =
    rows<4, tetrahedron_nodes(2)>(kTetrahedronOrderings[2]);
constinit const std::array<std::array<int, 4>, tetrahedron_nodes(3)> P3TetrahedraOrdering =
    rows<4, tetrahedron_nodes(3)>(kTetrahedronOrderings[3]);
constinit const std::array<std::array<int, 4>, tetrahedron_nodes(4)> P4TetrahedraOrdering =
    rows<4, tetrahedron_nodes(4)>(kTetrahedronOrderings[4]);
constinit const std::array<std::array<int, 4>, tetrahedron_nodes(5)> P5TetrahedraOrdering =
    rows<4, tetrahedron_nodes(5)>(kTetrahedronOrderings[5]);
constinit const std::array<std::array<int, 4>, tetrahedron_nodes(6)> P6TetrahedraOrdering =
    rows<4, tetrahedron_nodes(6)>(kTetrahedronOrderings[6]);
constinit const std::array<std::array<int, 4>, tetrahedron_nodes(7)> P7TetrahedraOrdering =
    rows<4, tetrahedron_nodes(7)>(kTetrahedronOrderings[7]);
constinit const std::array<std::array<int, 4>, tetrahedron_nodes(8)> P8TetrahedraOrdering =
    rows<4, tetrahedron_nodes(8)>(kTetrahedronOrderings[8]);
constinit const std::array<std::array<int, 4>, tetrahedron_nodes(9)> P9TetrahedraOrdering =
    rows<4, tetrahedron_nodes(9)>(kTetrahedronOrderings[9]);
constinit const std::array<std::array<int, 4>, tetrahedron_nodes(10)> P10TetrahedraOrdering =
    rows<4, tetrahedron_nodes(10)>(kTetrahedronOrderings[10]);
constinit const std::array<std::array<int, 3>, hexahedron_nodes(1)> Q1HexahedraOrdering =
    rows<3, hexahedron_nodes(1)>(kHexahedronOrderings[1]);
constinit const std::array<std::array<int, 3>, hexahedron_nodes(2)> Q2HexahedraOrdering =
    rows<3, hexahedron_nodes(2)>(kHexahedronOrderings[2]);
constinit const std::array<std::array<int, 3>, hexahedron_nodes(3)> Q3HexahedraOrdering =
    rows<3, hexahedron_nodes(3)>(kHexahedronOrderings[3]);
constinit const std::array<std::array<int, 3>, hexahedron_nodes(4)> Q4HexahedraOrdering =
    rows<3, hexahedron_nodes(4)>(kHexahedronOrderings[4]);
constinit const std::array<std::array<int, 3>, hexahedron_nodes(5)> Q5HexahedraOrdering =
    rows<3, hexahedron_nodes(5)>(kHexahedronOrderings[5]);
constinit const std::array<std::array<int, 3>, hexahedron_nodes(6)> Q6HexahedraOrdering =
    rows<3, hexahedron_nodes(6)>(kHexahedronOrderings[6]);
constinit const std::array<std::array<int, 3>, hexahedron_nodes(7)> Q7HexahedraOrdering =
    rows<3, hexahedron_nodes(7)>(kHexahedronOrderings[7]);
constinit const std::array<std::array<int, 3>, hexahedron_nodes(8)> Q8HexahedraOrdering =
    rows<3, hexahedron_nodes(8)>(kHexahedronOrderings[8]);
constinit const std::array<std::array<int, 3>, hexahedron_nodes(9)> Q9HexahedraOrdering =
    rows<3, hexahedron_nodes(9)>(kHexahedronOrderings[9]);
constinit const std::array<std::array<int, 3>, hexahedron_nodes(10)> Q10HexahedraOrdering =
    rows<3, hexahedron_nodes(10)>(kHexahedronOrderings[10]);
constinit const std::array<std::array<int, 3>, pyramid_nodes(1)> P1PyramidsOrdering =
    rows<3, pyramid_nodes(1)>(kPyramidOrderings[1]);
constinit const std::array<std::array<int, 3>, pyramid_nodes(2)> P2PyramidsOrdering =
    rows<3, pyramid_nodes(2)>(kPyramidOrderings[2]);
constinit const std::array<std::array<int, 3>, pyramid_nodes(3)> P3PyramidsOrdering =
    rows<3, pyramid_nodes(3)>(kPyramidOrderings[3]);
constinit const std::array<std::array<int, 3>, pyramid_nodes(4)> P4PyramidsOrdering =
    rows<3, pyramid_nodes(4)>(kPyramidOrderings[4]);
constinit const std::array<std::array<int, 3>, pyramid_nodes(5)> P5PyramidsOrdering =
    rows<3, pyramid_nodes(5)>(kPyramidOrderings[5]);
constinit const std::array<std::array<int, 3>, pyramid_nodes(6)> P6PyramidsOrdering =
    rows<3, pyramid_nodes(6)>(kPyramidOrderings[6]);
constinit const std::array<std::array<int, 3>, pyramid_nodes(7)> P7PyramidsOrdering =
    rows<3, pyramid_nodes(7)>(kPyramidOrderings[7]);
constinit const std::array<std::array<int, 3>, pyramid_nodes(8)> P8PyramidsOrdering =
    rows<3, pyramid_nodes(8)>(kPyramidOrderings[8]);
constinit const std::array<std::array<int, 3>, pyramid_nodes(9)> P9PyramidsOrdering =
    rows<3, pyramid_nodes(9)>(kPyramidOrderings[9]);
constinit const std::array<std::array<int, 3>, pyramid_nodes(10)> P10PyramidsOrdering =
    rows<3, pyramid_nodes(10)>(kPyramidOrderings[10]);
constinit const std::array<std::array<int, 4>, prism_nodes(1)> P1PrismsOrdering =
    rows<4, prism_nodes(1)>(kPrismOrderings[1]);
constinit const std::array<std::array<int, 4>, prism_nodes(2)> P2PrismsOrdering =
    rows<4, prism_nodes(2)>(kPrismOrderings[2]);
constinit const std::array<std::array<int, 4>, prism_nodes(3)> P3PrismsOrdering =
    rows<4, prism_nodes(3)>(kPrismOrderings[3]);
constinit const std::array<std::array<int, 4>, prism_nodes(4)> P4PrismsOrdering =
    rows<4, prism_nodes(4)>(kPrismOrderings[4]);
constinit const std::array<std::array<int, 4>, prism_nodes(5)> P5PrismsOrdering =
    rows<4, prism_nodes(5)>(kPrismOrderings[5]);
constinit const std::array<std::array<int, 4>, prism_nodes(6)> P6PrismsOrdering =
    rows<4, prism_nodes(6)>(kPrismOrderings[6]);
constinit const std::array<std::array<int, 4>, prism_nodes(7)> P7PrismsOrdering =
    rows<4, prism_nodes(7)>(kPrismOrderings[7]);
constinit const std::array<std::array<int, 4>, prism_nodes(8)> P8PrismsOrdering =
    rows<4, prism_nodes(8)>(kPrismOrderings[8]);
constinit const std::array<std::array<int, 4>, prism_nodes(9)> P9PrismsOrdering =
    rows<4, prism_nodes(9)>(kPrismOrderings[9]);
constinit const std::array<std::array<int, 4>, prism_nodes(10)> P10PrismsOrdering =
    rows<4, prism_nodes(10)>(kPrismOrderings[10]);
constinit const std::array<const int*, 11> EdgesOrderingPtr = {nullptr,
                                                               P1EdgesOrdering.data(),
                                                               P2EdgesOrdering.data(),
                                                               P3EdgesOrdering.data(),
                                                               P4EdgesOrdering.data(),
                                                               P5EdgesOrdering.data(),
                                                               P6EdgesOrdering.data(),
                                                               P7EdgesOrdering.data(),
                                                               P8EdgesOrdering.data(),
                                                               P9EdgesOrdering.data(),
                                                               P10EdgesOrdering.data()};
constinit const std::array<const int*, 11> TrianglesOrderingPtr = {nullptr,
                                                                   P1TrianglesOrdering[0].data(),
                                                                   P2TrianglesOrdering[0].data(),
                                                                   P3TrianglesOrdering[0].data(),
                                                                   P4TrianglesOrdering[0].data(),
                                                                   P5TrianglesOrdering[0].data(),
                                                                   P6TrianglesOrdering[0].data(),
                                                                   P7TrianglesOrdering[0].data(),
                                                                   P8TrianglesOrdering[0].data(),
                                                                   P9TrianglesOrdering[0].data(),
                                                                   P10TrianglesOrdering[0].data()};
constinit const std::array<const int*, 11> QuadrilateralsOrderingPtr = {
    nullptr,
    Q1QuadrilateralsOrdering[0].data(),
    Q2QuadrilateralsOrdering[0].data(),
    Q3QuadrilateralsOrdering[0].data(),
    Q4QuadrilateralsOrdering[0].data(),
    Q5QuadrilateralsOrdering[0].data(),
    Q6QuadrilateralsOrdering[0].data(),
    Q7QuadrilateralsOrdering[0].data(),
    Q8QuadrilateralsOrdering[0].data(),
    Q9QuadrilateralsOrdering[0].data(),
    Q10QuadrilateralsOrdering[0].data()};
constinit const std::array<const int*, 11> TetrahedraOrderingPtr = {
    nullptr,
    P1TetrahedraOrdering[0].data(),
    P2TetrahedraOrdering[0].data(),
    P3TetrahedraOrdering[0].data(),
    P4TetrahedraOrdering[0].data(),
    P5TetrahedraOrdering[0].data(),
    P6TetrahedraOrdering[0].data(),
    P7TetrahedraOrdering[0].data(),
    P8TetrahedraOrdering[0].data(),
    P9TetrahedraOrdering[0].data(),
    P10TetrahedraOrdering[0].data()};
constinit const std::array<const int*, 11> PyramidsOrderingPtr = {nullptr,
                                                                  P1PyramidsOrdering[0].data(),
                                                                  P2PyramidsOrdering[0].data(),
                                                                  P3PyramidsOrdering[0].data(),
                                                                  P4PyramidsOrdering[0].data(),
                                                                  P5PyramidsOrdering[0].data(),
                                                                  P6PyramidsOrdering[0].data(),
                                                                  P7PyramidsOrdering[0].data(),
                                                                  P8PyramidsOrdering[0].data(),
                                                                  P9PyramidsOrdering[0].data(),
                                                                  P10PyramidsOrdering[0].data()};
constinit const std::array<const int*, 11> PrismsOrderingPtr = {nullptr,
                                                                P1PrismsOrdering[0].data(),
                                                                P2PrismsOrdering[0].data(),
                                                                P3PrismsOrdering[0].data(),
                                                                P4PrismsOrdering[0].data(),
                                                                P5PrismsOrdering[0].data(),
                                                                P6PrismsOrdering[0].data(),
                                                                P7PrismsOrdering[0].data(),
                                                                P8PrismsOrdering[0].data(),
                                                                P9PrismsOrdering[0].data(),
                                                                P10PrismsOrdering[0].data()};
constinit const std::array<const int*, 11> HexahedraOrderingPtr = {nullptr,
                                                                   Q1HexahedraOrdering[0].data(),
                                                                   Q2HexahedraOrdering[0].data(),
                                                                   Q3HexahedraOrdering[0].data(),
                                                                   Q4HexahedraOrdering[0].data(),
                                                                   Q5HexahedraOrdering[0].data(),
                                                                   Q6HexahedraOrdering[0].data(),
                                                                   Q7HexahedraOrdering[0].data(),
                                                                   Q8HexahedraOrdering[0].data(),
                                                                   Q9HexahedraOrdering[0].data(),
                                                                   Q10HexahedraOrdering[0].data()};
constinit const std::array<int, 2> P1EdgBez2Lag = edge_bez2lag<1>();
constinit const std::array<int, 3> P2EdgBez2Lag = edge_bez2lag<2>();
constinit const std::array<int, 4> P3EdgBez2Lag = edge_bez2lag<3>();
constinit const std::array<int, 5> P4EdgBez2Lag = edge_bez2lag<4>();
constinit const std::array<int, 6> P5EdgBez2Lag = edge_bez2lag<5>();
constinit const std::array<int, 7> P6EdgBez2Lag = edge_bez2lag<6>();
constinit const std::array<int, 8> P7EdgBez2Lag = edge_bez2lag<7>();
constinit const std::array<int, 9> P8EdgBez2Lag = edge_bez2lag<8>();
constinit const std::array<int, 10> P9EdgBez2Lag = edge_bez2lag<9>();
constinit const std::array<int, 11> P10EdgBez2Lag = edge_bez2lag<10>();
constinit const std::array<int, triangle_nodes(1)> P1TriBez2Lag = triangle_bez2lag<1>();
constinit const std::array<int, triangle_nodes(2)> P2TriBez2Lag = triangle_bez2lag<2>();
constinit const std::array<int, triangle_nodes(3)> P3TriBez2Lag = triangle_bez2lag<3>();
constinit const std::array<int, triangle_nodes(4)> P4TriBez2Lag = triangle_bez2lag<4>();
constinit const std::array<int, triangle_nodes(5)> P5TriBez2Lag = triangle_bez2lag<5>();
constinit const std::array<int, triangle_nodes(6)> P6TriBez2Lag = triangle_bez2lag<6>();
constinit const std::array<int, triangle_nodes(7)> P7TriBez2Lag = triangle_bez2lag<7>();
constinit const std::array<int, triangle_nodes(8)> P8TriBez2Lag = triangle_bez2lag<8>();
constinit const std::array<int, triangle_nodes(9)> P9TriBez2Lag = triangle_bez2lag<9>();
constinit const std::array<int, triangle_nodes(10)> P10TriBez2Lag = triangle_bez2lag<10>();
constinit const std::array<int, quadrilateral_nodes(1)> Q1QuaBez2Lag = quadrilateral_bez2lag<1>();
constinit const std::array<int, quadrilateral_nodes(2)> Q2QuaBez2Lag = quadrilateral_bez2lag<2>();
constinit const std::array<int, quadrilateral_nodes(3)> Q3QuaBez2Lag = quadrilateral_bez2lag<3>();
constinit const std::array<int, quadrilateral_nodes(4)> Q4QuaBez2Lag = quadrilateral_bez2lag<4>();
constinit const std::array<int, quadrilateral_nodes(5)> Q5QuaBez2Lag = quadrilateral_bez2lag<5>();
constinit const std::array<int, quadrilateral_nodes(6)> Q6QuaBez2Lag = quadrilateral_bez2lag<6>();
constinit const std::array<int, quadrilateral_nodes(7)> Q7QuaBez2Lag = quadrilateral_bez2lag<7>();
constinit const std::array<int, quadrilateral_nodes(8)> Q8QuaBez2Lag = quadrilateral_bez2lag<8>();
constinit const std::array<int, quadrilateral_nodes(9)> Q9QuaBez2Lag = quadrilateral_bez2lag<9>();
constinit const std::array<int, quadrilateral_nodes(10)> Q10QuaBez2Lag =
    quadrilateral_bez2lag<10>();
constinit const std::array<const int*, 11> EdgBez2LagPtr = {nullptr,
                                                            P1EdgBez2Lag.data(),
                                                            P2EdgBez2Lag.data(),
                                                            P3EdgBez2Lag.data(),
                                                            P4EdgBez2Lag.data(),
                                                            P5EdgBez2Lag.data(),
                                                            P6EdgBez2Lag.data(),
                                                            P7EdgBez2Lag.data(),
                                                            P8EdgBez2Lag.data(),
                                                            P9EdgBez2Lag.data(),
                                                            P10EdgBez2Lag.data()};
constinit const std::array<const int*, 11> TriBez2LagPtr = {nullptr,
                                                            P1TriBez2Lag.data(),
                                                            P2TriBez2Lag.data(),
                                                            P3TriBez2Lag.data(),
                                                            P4TriBez2Lag.data(),
                                                            P5TriBez2Lag.data(),
                                                            P6TriBez2Lag.data(),
                                                            P7TriBez2Lag.data(),
                                                            P8TriBez2Lag.data(),
                                                            P9TriBez2Lag.data(),
                                                            P10TriBez2Lag.data()};
constinit const std::array<const int*, 11> QuaBez2LagPtr = {nullptr,
                                                            Q1QuaBez2Lag.data(),
                                                            Q2QuaBez2Lag.data(),
                                                            Q3QuaBez2Lag.data(),
                                                            Q4QuaBez2Lag.data(),
                                                            Q5QuaBez2Lag.data(),
                                                            Q6QuaBez2Lag.data(),
                                                            Q7QuaBez2Lag.data(),
                                                            Q8QuaBez2Lag.data(),
                                                            Q9QuaBez2Lag.data(),
                                                            Q10QuaBez2Lag.data()};
constinit const std::array<int, 10> P2TetBez2Lag = tetrahedron_bez2lag2();
constinit const std::array<std::array<int, 3>, 3> lnoed_P2tri =
    edge_nodes<2>(kTriangleOrderings[2], triangle_vertices(2), lnoed_tri);
constinit const std::array<std::array<int, 4>, 3> lnoed_P3tri =
    edge_nodes<3>(kTriangleOrderings[3], triangle_vertices(3), lnoed_tri);
constinit const std::array<std::array<int, 5>, 3> lnoed_P4tri =
    edge_nodes<4>(kTriangleOrderings[4], triangle_vertices(4), lnoed_tri);
constinit const std::array<std::array<int, 6>, 3> lnoed_P5tri =
    edge_nodes<5>(kTriangleOrderings[5], triangle_vertices(5), lnoed_tri);
constinit const std::array<std::array<int, 7>, 3> lnoed_P6tri =
    edge_nodes<6>(kTriangleOrderings[6], triangle_vertices(6), lnoed_tri);
constinit const std::array<std::array<int, 8>, 3> lnoed_P7tri =
    edge_nodes<7>(kTriangleOrderings[7], triangle_vertices(7), lnoed_tri);
constinit const std::array<std::array<int, 9>, 3> lnoed_P8tri =
    edge_nodes<8>(kTriangleOrderings[8], triangle_vertices(8), lnoed_tri);
constinit const std::array<std::array<int, 10>, 3> lnoed_P9tri =
    edge_nodes<9>(kTriangleOrderings[9], triangle_vertices(9), lnoed_tri);
constinit const std::array<std::array<int, 11>, 3> lnoed_P10tri =
    edge_nodes<10>(kTriangleOrderings[10], triangle_vertices(10), lnoed_tri);
constinit const std::array<std::array<int, 3>, 6> lnoed_P2tet =
    edge_nodes<2>(kTetrahedronOrderings[2], tetrahedron_vertices(2), lnoed_tet);
constinit const std::array<std::array<int, 4>, 6> lnoed_P3tet =
    edge_nodes<3>(kTetrahedronOrderings[3], tetrahedron_vertices(3), lnoed_tet);
constinit const std::array<std::array<int, 5>, 6> lnoed_P4tet =
    edge_nodes<4>(kTetrahedronOrderings[4], tetrahedron_vertices(4), lnoed_tet);
constinit const std::array<std::array<int, 3>, 8> lnoed_P2pyr =
    edge_nodes<2>(kPyramidOrderings[2], pyramid_vertices(2), lnoed_pyr);
constinit const std::array<std::array<int, 4>, 8> lnoed_P3pyr =
    edge_nodes<3>(kPyramidOrderings[3], pyramid_vertices(3), lnoed_pyr);
constinit const std::array<std::array<int, 5>, 8> lnoed_P4pyr =
    edge_nodes<4>(kPyramidOrderings[4], pyramid_vertices(4), lnoed_pyr);
constinit const std::array<std::array<int, 3>, 9> lnoed_P2pri =
    edge_nodes<2>(kPrismOrderings[2], prism_vertices(2), lnoed_pri);
constinit const std::array<std::array<int, 4>, 9> lnoed_P3pri =
    edge_nodes<3>(kPrismOrderings[3], prism_vertices(3), lnoed_pri);
constinit const std::array<std::array<int, 5>, 9> lnoed_P4pri =
    edge_nodes<4>(kPrismOrderings[4], prism_vertices(4), lnoed_pri);
constinit const std::array<std::array<int, 3>, 12> lnoed_Q2hex =
    edge_nodes<2>(kHexahedronOrderings[2], hexahedron_vertices(2), lnoed_hex);
constinit const std::array<std::array<int, 4>, 12> lnoed_Q3hex =
    edge_nodes<3>(kHexahedronOrderings[3], hexahedron_vertices(3), lnoed_hex);
constinit const std::array<std::array<int, 5>, 12> lnoed_Q4hex =
    edge_nodes<4>(kHexahedronOrderings[4], hexahedron_vertices(4), lnoed_hex);
constinit const std::array<std::array<int, triangle_nodes(2)>, 4> lnofa_P2tet =
    triangle_face_nodes<2>(kTetrahedronOrderings[2], tetrahedron_vertices(2), lnofa_tet);
constinit const std::array<std::array<int, triangle_nodes(3)>, 4> lnofa_P3tet =
    triangle_face_nodes<3>(kTetrahedronOrderings[3], tetrahedron_vertices(3), lnofa_tet);
constinit const std::array<std::array<int, triangle_nodes(4)>, 4> lnofa_P4tet =
    triangle_face_nodes<4>(kTetrahedronOrderings[4], tetrahedron_vertices(4), lnofa_tet);
constinit const std::array<std::array<int, triangle_nodes(5)>, 4> lnofa_P5tet =
    triangle_face_nodes<5>(kTetrahedronOrderings[5], tetrahedron_vertices(5), lnofa_tet);
constinit const std::array<std::array<int, triangle_nodes(6)>, 4> lnofa_P6tet =
    triangle_face_nodes<6>(kTetrahedronOrderings[6], tetrahedron_vertices(6), lnofa_tet);
constinit const std::array<std::array<int, triangle_nodes(7)>, 4> lnofa_P7tet =
    triangle_face_nodes<7>(kTetrahedronOrderings[7], tetrahedron_vertices(7), lnofa_tet);
constinit const std::array<std::array<int, triangle_nodes(8)>, 4> lnofa_P8tet =
    triangle_face_nodes<8>(kTetrahedronOrderings[8], tetrahedron_vertices(8), lnofa_tet);
constinit const std::array<std::array<int, triangle_nodes(9)>, 4> lnofa_P9tet =
    triangle_face_nodes<9>(kTetrahedronOrderings[9], tetrahedron_vertices(9), lnofa_tet);
constinit const std::array<std::array<int, triangle_nodes(10)>, 4> lnofa_P10tet =
    triangle_face_nodes<10>(kTetrahedronOrderings[10], tetrahedron_vertices(10), lnofa_tet);
constinit const std::array<std::array<int, triangle_nodes(2)>, 4> lnofa_P2pyr =
    triangle_face_nodes<2>(kPyramidOrderings[2], pyramid_vertices(2), lnofa_pyr);
constinit const std::array<std::array<int, triangle_nodes(3)>, 4> lnofa_P3pyr =
    triangle_face_nodes<3>(kPyramidOrderings[3], pyramid_vertices(3), lnofa_pyr);
constinit const std::array<std::array<int, triangle_nodes(4)>, 4> lnofa_P4pyr =
    triangle_face_nodes<4>(kPyramidOrderings[4], pyramid_vertices(4), lnofa_pyr);
constinit const std::array<std::array<int, triangle_nodes(5)>, 4> lnofa_P5pyr =
    triangle_face_nodes<5>(kPyramidOrderings[5], pyramid_vertices(5), lnofa_pyr);
constinit const std::array<std::array<int, triangle_nodes(6)>, 4> lnofa_P6pyr =
    triangle_face_nodes<6>(kPyramidOrderings[6], pyramid_vertices(6), lnofa_pyr);
constinit const std::array<std::array<int, triangle_nodes(7)>, 4> lnofa_P7pyr =
    triangle_face_nodes<7>(kPyramidOrderings[7], pyramid_vertices(7), lnofa_pyr);
constinit const std::array<std::array<int, triangle_nodes(8)>, 4> lnofa_P8pyr =
    triangle_face_nodes<8>(kPyramidOrderings[8], pyramid_vertices(8), lnofa_pyr);
constinit const std::array<std::array<int, triangle_nodes(9)>, 4> lnofa_P9pyr =
    triangle_face_nodes<9>(kPyramidOrderings[9], pyramid_vertices(9), lnofa_pyr);
constinit const std::array<std::array<int, triangle_nodes(10)>, 4> lnofa_P10pyr =
    triangle_face_nodes<10>(kPyramidOrderings[10], pyramid_vertices(10), lnofa_pyr);
constinit const std::array<std::array<int, triangle_nodes(2)>, 2> lnofa_P2pri =
    triangle_face_nodes<2>(kPrismOrderings[2], prism_vertices(2), lnofa_pri);
constinit const std::array<std::array<int, triangle_nodes(3)>, 2> lnofa_P3pri =
    triangle_face_nodes<3>(kPrismOrderings[3], prism_vertices(3), lnofa_pri);
constinit const std::array<std::array<int, triangle_nodes(4)>, 2> lnofa_P4pri =
    triangle_face_nodes<4>(kPrismOrderings[4], prism_vertices(4), lnofa_pri);
constinit const std::array<std::array<int, triangle_nodes(5)>, 2> lnofa_P5pri =
    triangle_face_nodes<5>(kPrismOrderings[5], prism_vertices(5), lnofa_pri);
constinit const std::array<std::array<int, triangle_nodes(6)>, 2> lnofa_P6pri =
    triangle_face_nodes<6>(kPrismOrderings[6], prism_vertices(6), lnofa_pri);
constinit const std::array<std::array<int, triangle_nodes(7)>, 2> lnofa_P7pri =
    triangle_face_nodes<7>(kPrismOrderings[7], prism_vertices(7), lnofa_pri);
constinit const std::array<std::array<int, triangle_nodes(8)>, 2> lnofa_P8pri =
    triangle_face_nodes<8>(kPrismOrderings[8], prism_vertices(8), lnofa_pri);
constinit const std::array<std::array<int, triangle_nodes(9)>, 2> lnofa_P9pri =
    triangle_face_nodes<9>(kPrismOrderings[9], prism_vertices(9), lnofa_pri);
constinit const std::array<std::array<int, triangle_nodes(10)>, 2> lnofa_P10pri =
    triangle_face_nodes<10>(kPrismOrderings[10], prism_vertices(10), lnofa_pri);
constinit const std::array<std::array<int, quadrilateral_nodes(2)>, 1> lnoqa_P2pyr =
    quadrilateral_face_nodes<2>(kPyramidOrderings[2], pyramid_vertices(2), lnoqa_pyr);
constinit const std::array<std::array<int, quadrilateral_nodes(3)>, 1> lnoqa_P3pyr =
    quadrilateral_face_nodes<3>(kPyramidOrderings[3], pyramid_vertices(3), lnoqa_pyr);
constinit const std::array<std::array<int, quadrilateral_nodes(4)>, 1> lnoqa_P4pyr =
    quadrilateral_face_nodes<4>(kPyramidOrderings[4], pyramid_vertices(4), lnoqa_pyr);
constinit const std::array<std::array<int, quadrilateral_nodes(5)>, 1> lnoqa_P5pyr =
    quadrilateral_face_nodes<5>(kPyramidOrderings[5], pyramid_vertices(5), lnoqa_pyr);
constinit const std::array<std::array<int, quadrilateral_nodes(6)>, 1> lnoqa_P6pyr =
    quadrilateral_face_nodes<6>(kPyramidOrderings[6], pyramid_vertices(6), lnoqa_pyr);
constinit const std::array<std::array<int, quadrilateral_nodes(7)>, 1> lnoqa_P7pyr =
    quadrilateral_face_nodes<7>(kPyramidOrderings[7], pyramid_vertices(7), lnoqa_pyr);
constinit const std::array<std::array<int, quadrilateral_nodes(8)>, 1> lnoqa_P8pyr =
    quadrilateral_face_nodes<8>(kPyramidOrderings[8], pyramid_vertices(8), lnoqa_pyr);
constinit const std::array<std::array<int, quadrilateral_nodes(9)>, 1> lnoqa_P9pyr =
    quadrilateral_face_nodes<9>(kPyramidOrderings[9], pyramid_vertices(9), lnoqa_pyr);
constinit const std::array<std::array<int, quadrilateral_nodes(10)>, 1> lnoqa_P10pyr =
    quadrilateral_face_nodes<10>(kPyramidOrderings[10], pyramid_vertices(10), lnoqa_pyr);
constinit const std::array<std::array<int, quadrilateral_nodes(2)>, 3> lnoqa_P2pri =
    quadrilateral_face_nodes<2>(kPrismOrderings[2], prism_vertices(2), lnoqa_pri);
constinit const std::array<std::array<int, quadrilateral_nodes(3)>, 3> lnoqa_P3pri =
    quadrilateral_face_nodes<3>(kPrismOrderings[3], prism_vertices(3), lnoqa_pri);
constinit const std::array<std::array<int, quadrilateral_nodes(4)>, 3> lnoqa_P4pri =
    quadrilateral_face_nodes<4>(kPrismOrderings[4], prism_vertices(4), lnoqa_pri);
constinit const std::array<std::array<int, quadrilateral_nodes(5)>, 3> lnoqa_P5pri =
    quadrilateral_face_nodes<5>(kPrismOrderings[5], prism_vertices(5), lnoqa_pri);
constinit const std::array<std::array<int, quadrilateral_nodes(6)>, 3> lnoqa_P6pri =
    quadrilateral_face_nodes<6>(kPrismOrderings[6], prism_vertices(6), lnoqa_pri);
constinit const std::array<std::array<int, quadrilateral_nodes(7)>, 3> lnoqa_P7pri =
    quadrilateral_face_nodes<7>(kPrismOrderings[7], prism_vertices(7), lnoqa_pri);
constinit const std::array<std::array<int, quadrilateral_nodes(8)>, 3> lnoqa_P8pri =
    quadrilateral_face_nodes<8>(kPrismOrderings[8], prism_vertices(8), lnoqa_pri);
constinit const std::array<std::array<int, quadrilateral_nodes(9)>, 3> lnoqa_P9pri =
    quadrilateral_face_nodes<9>(kPrismOrderings[9], prism_vertices(9), lnoqa_pri);
constinit const std::array<std::array<int, quadrilateral_nodes(10)>, 3> lnoqa_P10pri =
    quadrilateral_face_nodes<10>(kPrismOrderings[10], prism_vertices(10), lnoqa_pri);
constinit const std::array<std::array<int, quadrilateral_nodes(2)>, 6> lnoqa_Q2hex =
    quadrilateral_face_nodes<2>(kHexahedronOrderings[2], hexahedron_vertices(2), lnoqa_hex);
constinit const std::array<std::array<int, quadrilateral_nodes(3)>, 6> lnoqa_Q3hex =
    quadrilateral_face_nodes<3>(kHexahedronOrderings[3], hexahedron_vertices(3), lnoqa_hex);
constinit const std::array<std::array<int, quadrilateral_nodes(4)>, 6> lnoqa_Q4hex =
    quadrilateral_face_nodes<4>(kHexahedronOrderings[4], hexahedron_vertices(4), lnoqa_hex);
constinit const std::array<std::array<int, quadrilateral_nodes(5)>, 6> lnoqa_Q5hex =
    quadrilateral_face_nodes<5>(kHexahedronOrderings[5], hexahedron_vertices(5), lnoqa_hex);
constinit const std::array<std::array<int, quadrilateral_nodes(6)>, 6> lnoqa_Q6hex =
    quadrilateral_face_nodes<6>(kHexahedronOrderings[6], hexahedron_vertices(6), lnoqa_hex);
constinit const std::array<std::array<int, quadrilateral_nodes(7)>, 6> lnoqa_Q7hex =
    quadrilateral_face_nodes<7>(kHexahedronOrderings[7], hexahedron_vertices(7), lnoqa_hex);
constinit const std::array<std::array<int, quadrilateral_nodes(8)>, 6> lnoqa_Q8hex =
    quadrilateral_face_nodes<8>(kHexahedronOrderings[8], hexahedron_vertices(8), lnoqa_hex);
constinit const std::array<std::array<int, quadrilateral_nodes(9)>, 6> lnoqa_Q9hex =
    quadrilateral_face_nodes<9>(kHexahedronOrderings[9], hexahedron_vertices(9), lnoqa_hex);
constinit const std::array<std::array<int, quadrilateral_nodes(10)>, 6> lnoqa_Q10hex =
    quadrilateral_face_nodes<10>(kHexahedronOrderings[10], hexahedron_vertices(10), lnoqa_hex);

}  // namespace dravik::highorder
