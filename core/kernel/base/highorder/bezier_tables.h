// Every node table of the curved elements, degrees 1 to 10, under the names the high-order code
// reads: the node orderings of each kind (a row of lattice coordinates per node), the Bezier
// index tables (entry b: the node that carries Bezier coefficient b), and the local edges and
// faces of each kind with the nodes that lie on them. The per-degree tables are built at compile
// time from the ordering rules (simplex_orderings.h, triangle_orderings.h, solid_orderings.h) in
// one unit, bezier_tables.cpp, so that the units reading them do not evaluate them again.
#pragma once

#include <array>
#include <cstddef>

#include "core/kernel/base/highorder/solid_orderings.h"

namespace dravik::highorder {
// Local edges and faces of each kind. Edges as vertex pairs (the apex first on the rising edges
// of the pyramid); tetrahedron face m opposite vertex m; quadrilateral faces from local (0,0)
// round to (0,k).
inline constexpr int lnoed_tri[3][2] = {{0, 1}, {1, 2}, {2, 0}};
inline constexpr int lnoed_tet[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
inline constexpr int lnoed_pyr[8][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0},
                                        {4, 0}, {4, 1}, {4, 2}, {4, 3}};
inline constexpr int lnoed_pri[9][2] = {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5},
                                        {5, 3}, {0, 3}, {1, 4}, {2, 5}};
inline constexpr int lnoed_hex[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                         {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
inline constexpr int lnofa_tet[4][3] = {{1, 2, 3}, {3, 2, 0}, {3, 0, 1}, {1, 0, 2}};
inline constexpr int lnofa_pyr[4][3] = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {0, 4, 3}};
inline constexpr int lnofa_pri[2][3] = {{0, 2, 1}, {3, 4, 5}};
inline constexpr int lnoqa_pyr[1][4] = {{0, 3, 2, 1}};
inline constexpr int lnoqa_pri[3][4] = {{0, 1, 4, 3}, {1, 2, 5, 4}, {0, 3, 5, 2}};
inline constexpr int lnoqa_hex[6][4] = {{0, 3, 2, 1}, {0, 1, 5, 4}, {0, 4, 7, 3},
                                        {6, 2, 3, 7}, {6, 5, 1, 2}, {6, 7, 4, 5}};

// Node orderings, one table per kind and degree; entry k of a ...Ptr array is the table of
// degree k (entry 0 is empty).
extern const std::array<int, 2> P1EdgesOrdering;
extern const std::array<int, 3> P2EdgesOrdering;
extern const std::array<int, 4> P3EdgesOrdering;
extern const std::array<int, 5> P4EdgesOrdering;
extern const std::array<int, 6> P5EdgesOrdering;
extern const std::array<int, 7> P6EdgesOrdering;
extern const std::array<int, 8> P7EdgesOrdering;
extern const std::array<int, 9> P8EdgesOrdering;
extern const std::array<int, 10> P9EdgesOrdering;
extern const std::array<int, 11> P10EdgesOrdering;
extern const std::array<std::array<int, 3>, triangle_nodes(1)> P1TrianglesOrdering;
extern const std::array<std::array<int, 3>, triangle_nodes(2)> P2TrianglesOrdering;
extern const std::array<std::array<int, 3>, triangle_nodes(3)> P3TrianglesOrdering;
extern const std::array<std::array<int, 3>, triangle_nodes(4)> P4TrianglesOrdering;
extern const std::array<std::array<int, 3>, triangle_nodes(5)> P5TrianglesOrdering;
extern const std::array<std::array<int, 3>, triangle_nodes(6)> P6TrianglesOrdering;
extern const std::array<std::array<int, 3>, triangle_nodes(7)> P7TrianglesOrdering;
extern const std::array<std::array<int, 3>, triangle_nodes(8)> P8TrianglesOrdering;
extern const std::array<std::array<int, 3>, triangle_nodes(9)> P9TrianglesOrdering;
extern const std::array<std::array<int, 3>, triangle_nodes(10)> P10TrianglesOrdering;
extern const std::array<std::array<int, 2>, quadrilateral_nodes(1)> Q1QuadrilateralsOrdering;
extern const std::array<std::array<int, 2>, quadrilateral_nodes(2)> Q2QuadrilateralsOrdering;
extern const std::array<std::array<int, 2>, quadrilateral_nodes(3)> Q3QuadrilateralsOrdering;
extern const std::array<std::array<int, 2>, quadrilateral_nodes(4)> Q4QuadrilateralsOrdering;
extern const std::array<std::array<int, 2>, quadrilateral_nodes(5)> Q5QuadrilateralsOrdering;
extern const std::array<std::array<int, 2>, quadrilateral_nodes(6)> Q6QuadrilateralsOrdering;
extern const std::array<std::array<int, 2>, quadrilateral_nodes(7)> Q7QuadrilateralsOrdering;
extern const std::array<std::array<int, 2>, quadrilateral_nodes(8)> Q8QuadrilateralsOrdering;
extern const std::array<std::array<int, 2>, quadrilateral_nodes(9)> Q9QuadrilateralsOrdering;
extern const std::array<std::array<int, 2>, quadrilateral_nodes(10)> Q10QuadrilateralsOrdering;
extern const std::array<std::array<int, 4>, tetrahedron_nodes(1)> P1TetrahedraOrdering;
extern const std::array<std::array<int, 4>, tetrahedron_nodes(2)> P2TetrahedraOrdering;
extern const std::array<std::array<int, 4>, tetrahedron_nodes(3)> P3TetrahedraOrdering;
extern const std::array<std::array<int, 4>, tetrahedron_nodes(4)> P4TetrahedraOrdering;
extern const std::array<std::array<int, 4>, tetrahedron_nodes(5)> P5TetrahedraOrdering;
extern const std::array<std::array<int, 4>, tetrahedron_nodes(6)> P6TetrahedraOrdering;
extern const std::array<std::array<int, 4>, tetrahedron_nodes(7)> P7TetrahedraOrdering;
extern const std::array<std::array<int, 4>, tetrahedron_nodes(8)> P8TetrahedraOrdering;
extern const std::array<std::array<int, 4>, tetrahedron_nodes(9)> P9TetrahedraOrdering;
extern const std::array<std::array<int, 4>, tetrahedron_nodes(10)> P10TetrahedraOrdering;
extern const std::array<std::array<int, 3>, hexahedron_nodes(1)> Q1HexahedraOrdering;
extern const std::array<std::array<int, 3>, hexahedron_nodes(2)> Q2HexahedraOrdering;
extern const std::array<std::array<int, 3>, hexahedron_nodes(3)> Q3HexahedraOrdering;
extern const std::array<std::array<int, 3>, hexahedron_nodes(4)> Q4HexahedraOrdering;
extern const std::array<std::array<int, 3>, hexahedron_nodes(5)> Q5HexahedraOrdering;
extern const std::array<std::array<int, 3>, hexahedron_nodes(6)> Q6HexahedraOrdering;
extern const std::array<std::array<int, 3>, hexahedron_nodes(7)> Q7HexahedraOrdering;
extern const std::array<std::array<int, 3>, hexahedron_nodes(8)> Q8HexahedraOrdering;
extern const std::array<std::array<int, 3>, hexahedron_nodes(9)> Q9HexahedraOrdering;
extern const std::array<std::array<int, 3>, hexahedron_nodes(10)> Q10HexahedraOrdering;
extern const std::array<std::array<int, 3>, pyramid_nodes(1)> P1PyramidsOrdering;
extern const std::array<std::array<int, 3>, pyramid_nodes(2)> P2PyramidsOrdering;
extern const std::array<std::array<int, 3>, pyramid_nodes(3)> P3PyramidsOrdering;
extern const std::array<std::array<int, 3>, pyramid_nodes(4)> P4PyramidsOrdering;
extern const std::array<std::array<int, 3>, pyramid_nodes(5)> P5PyramidsOrdering;
extern const std::array<std::array<int, 3>, pyramid_nodes(6)> P6PyramidsOrdering;
extern const std::array<std::array<int, 3>, pyramid_nodes(7)> P7PyramidsOrdering;
extern const std::array<std::array<int, 3>, pyramid_nodes(8)> P8PyramidsOrdering;
extern const std::array<std::array<int, 3>, pyramid_nodes(9)> P9PyramidsOrdering;
extern const std::array<std::array<int, 3>, pyramid_nodes(10)> P10PyramidsOrdering;
extern const std::array<std::array<int, 4>, prism_nodes(1)> P1PrismsOrdering;
extern const std::array<std::array<int, 4>, prism_nodes(2)> P2PrismsOrdering;
extern const std::array<std::array<int, 4>, prism_nodes(3)> P3PrismsOrdering;
extern const std::array<std::array<int, 4>, prism_nodes(4)> P4PrismsOrdering;
extern const std::array<std::array<int, 4>, prism_nodes(5)> P5PrismsOrdering;
extern const std::array<std::array<int, 4>, prism_nodes(6)> P6PrismsOrdering;
extern const std::array<std::array<int, 4>, prism_nodes(7)> P7PrismsOrdering;
extern const std::array<std::array<int, 4>, prism_nodes(8)> P8PrismsOrdering;
extern const std::array<std::array<int, 4>, prism_nodes(9)> P9PrismsOrdering;
extern const std::array<std::array<int, 4>, prism_nodes(10)> P10PrismsOrdering;
extern const std::array<const int*, 11> EdgesOrderingPtr;
extern const std::array<const int*, 11> TrianglesOrderingPtr;
extern const std::array<const int*, 11> QuadrilateralsOrderingPtr;
extern const std::array<const int*, 11> TetrahedraOrderingPtr;
extern const std::array<const int*, 11> PyramidsOrderingPtr;
extern const std::array<const int*, 11> PrismsOrderingPtr;
extern const std::array<const int*, 11> HexahedraOrderingPtr;

// Bezier index tables: entry b is the node that carries coefficient b (edges: position b;
// triangles: first weight ascending, second descending; quadrilaterals: (k+1)x + y; quadratic
// tetrahedra: first ascending, second descending, third ascending).
extern const std::array<int, 2> P1EdgBez2Lag;
extern const std::array<int, 3> P2EdgBez2Lag;
extern const std::array<int, 4> P3EdgBez2Lag;
extern const std::array<int, 5> P4EdgBez2Lag;
extern const std::array<int, 6> P5EdgBez2Lag;
extern const std::array<int, 7> P6EdgBez2Lag;
extern const std::array<int, 8> P7EdgBez2Lag;
extern const std::array<int, 9> P8EdgBez2Lag;
extern const std::array<int, 10> P9EdgBez2Lag;
extern const std::array<int, 11> P10EdgBez2Lag;
extern const std::array<int, triangle_nodes(1)> P1TriBez2Lag;
extern const std::array<int, triangle_nodes(2)> P2TriBez2Lag;
extern const std::array<int, triangle_nodes(3)> P3TriBez2Lag;
extern const std::array<int, triangle_nodes(4)> P4TriBez2Lag;
extern const std::array<int, triangle_nodes(5)> P5TriBez2Lag;
extern const std::array<int, triangle_nodes(6)> P6TriBez2Lag;
extern const std::array<int, triangle_nodes(7)> P7TriBez2Lag;
extern const std::array<int, triangle_nodes(8)> P8TriBez2Lag;
extern const std::array<int, triangle_nodes(9)> P9TriBez2Lag;
extern const std::array<int, triangle_nodes(10)> P10TriBez2Lag;
extern const std::array<int, quadrilateral_nodes(1)> Q1QuaBez2Lag;
extern const std::array<int, quadrilateral_nodes(2)> Q2QuaBez2Lag;
extern const std::array<int, quadrilateral_nodes(3)> Q3QuaBez2Lag;
extern const std::array<int, quadrilateral_nodes(4)> Q4QuaBez2Lag;
extern const std::array<int, quadrilateral_nodes(5)> Q5QuaBez2Lag;
extern const std::array<int, quadrilateral_nodes(6)> Q6QuaBez2Lag;
extern const std::array<int, quadrilateral_nodes(7)> Q7QuaBez2Lag;
extern const std::array<int, quadrilateral_nodes(8)> Q8QuaBez2Lag;
extern const std::array<int, quadrilateral_nodes(9)> Q9QuaBez2Lag;
extern const std::array<int, quadrilateral_nodes(10)> Q10QuaBez2Lag;
extern const std::array<const int*, 11> EdgBez2LagPtr;
extern const std::array<const int*, 11> TriBez2LagPtr;
extern const std::array<const int*, 11> QuaBez2LagPtr;
extern const std::array<int, 10> P2TetBez2Lag;

// Nodes on the edges of each kind: per edge of the base table, its two vertices and then its
// inner nodes from the first towards the second.
extern const std::array<std::array<int, 3>, 3> lnoed_P2tri;
extern const std::array<std::array<int, 4>, 3> lnoed_P3tri;
extern const std::array<std::array<int, 5>, 3> lnoed_P4tri;
extern const std::array<std::array<int, 6>, 3> lnoed_P5tri;
extern const std::array<std::array<int, 7>, 3> lnoed_P6tri;
extern const std::array<std::array<int, 8>, 3> lnoed_P7tri;
extern const std::array<std::array<int, 9>, 3> lnoed_P8tri;
extern const std::array<std::array<int, 10>, 3> lnoed_P9tri;
extern const std::array<std::array<int, 11>, 3> lnoed_P10tri;
extern const std::array<std::array<int, 3>, 6> lnoed_P2tet;
extern const std::array<std::array<int, 4>, 6> lnoed_P3tet;
extern const std::array<std::array<int, 5>, 6> lnoed_P4tet;
extern const std::array<std::array<int, 3>, 8> lnoed_P2pyr;
extern const std::array<std::array<int, 4>, 8> lnoed_P3pyr;
extern const std::array<std::array<int, 5>, 8> lnoed_P4pyr;
extern const std::array<std::array<int, 3>, 9> lnoed_P2pri;
extern const std::array<std::array<int, 4>, 9> lnoed_P3pri;
extern const std::array<std::array<int, 5>, 9> lnoed_P4pri;
extern const std::array<std::array<int, 3>, 12> lnoed_Q2hex;
extern const std::array<std::array<int, 4>, 12> lnoed_Q3hex;
extern const std::array<std::array<int, 5>, 12> lnoed_Q4hex;

// Nodes on the faces of each kind: per face of the base table, all its nodes in the order of
// the triangle or quadrilateral of the same degree over the listed vertices.
extern const std::array<std::array<int, triangle_nodes(2)>, 4> lnofa_P2tet;
extern const std::array<std::array<int, triangle_nodes(3)>, 4> lnofa_P3tet;
extern const std::array<std::array<int, triangle_nodes(4)>, 4> lnofa_P4tet;
extern const std::array<std::array<int, triangle_nodes(5)>, 4> lnofa_P5tet;
extern const std::array<std::array<int, triangle_nodes(6)>, 4> lnofa_P6tet;
extern const std::array<std::array<int, triangle_nodes(7)>, 4> lnofa_P7tet;
extern const std::array<std::array<int, triangle_nodes(8)>, 4> lnofa_P8tet;
extern const std::array<std::array<int, triangle_nodes(9)>, 4> lnofa_P9tet;
extern const std::array<std::array<int, triangle_nodes(10)>, 4> lnofa_P10tet;
extern const std::array<std::array<int, triangle_nodes(2)>, 4> lnofa_P2pyr;
extern const std::array<std::array<int, triangle_nodes(3)>, 4> lnofa_P3pyr;
extern const std::array<std::array<int, triangle_nodes(4)>, 4> lnofa_P4pyr;
extern const std::array<std::array<int, triangle_nodes(5)>, 4> lnofa_P5pyr;
extern const std::array<std::array<int, triangle_nodes(6)>, 4> lnofa_P6pyr;
extern const std::array<std::array<int, triangle_nodes(7)>, 4> lnofa_P7pyr;
extern const std::array<std::array<int, triangle_nodes(8)>, 4> lnofa_P8pyr;
extern const std::array<std::array<int, triangle_nodes(9)>, 4> lnofa_P9pyr;
extern const std::array<std::array<int, triangle_nodes(10)>, 4> lnofa_P10pyr;
extern const std::array<std::array<int, triangle_nodes(2)>, 2> lnofa_P2pri;
extern const std::array<std::array<int, triangle_nodes(3)>, 2> lnofa_P3pri;
extern const std::array<std::array<int, triangle_nodes(4)>, 2> lnofa_P4pri;
extern const std::array<std::array<int, triangle_nodes(5)>, 2> lnofa_P5pri;
extern const std::array<std::array<int, triangle_nodes(6)>, 2> lnofa_P6pri;
extern const std::array<std::array<int, triangle_nodes(7)>, 2> lnofa_P7pri;
extern const std::array<std::array<int, triangle_nodes(8)>, 2> lnofa_P8pri;
extern const std::array<std::array<int, triangle_nodes(9)>, 2> lnofa_P9pri;
extern const std::array<std::array<int, triangle_nodes(10)>, 2> lnofa_P10pri;
extern const std::array<std::array<int, quadrilateral_nodes(2)>, 1> lnoqa_P2pyr;
extern const std::array<std::array<int, quadrilateral_nodes(3)>, 1> lnoqa_P3pyr;
extern const std::array<std::array<int, quadrilateral_nodes(4)>, 1> lnoqa_P4pyr;
extern const std::array<std::array<int, quadrilateral_nodes(5)>, 1> lnoqa_P5pyr;
extern const std::array<std::array<int, quadrilateral_nodes(6)>, 1> lnoqa_P6pyr;
extern const std::array<std::array<int, quadrilateral_nodes(7)>, 1> lnoqa_P7pyr;
extern const std::array<std::array<int, quadrilateral_nodes(8)>, 1> lnoqa_P8pyr;
extern const std::array<std::array<int, quadrilateral_nodes(9)>, 1> lnoqa_P9pyr;
extern const std::array<std::array<int, quadrilateral_nodes(10)>, 1> lnoqa_P10pyr;
extern const std::array<std::array<int, quadrilateral_nodes(2)>, 3> lnoqa_P2pri;
extern const std::array<std::array<int, quadrilateral_nodes(3)>, 3> lnoqa_P3pri;
extern const std::array<std::array<int, quadrilateral_nodes(4)>, 3> lnoqa_P4pri;
extern const std::array<std::array<int, quadrilateral_nodes(5)>, 3> lnoqa_P5pri;
extern const std::array<std::array<int, quadrilateral_nodes(6)>, 3> lnoqa_P6pri;
extern const std::array<std::array<int, quadrilateral_nodes(7)>, 3> lnoqa_P7pri;
extern const std::array<std::array<int, quadrilateral_nodes(8)>, 3> lnoqa_P8pri;
extern const std::array<std::array<int, quadrilateral_nodes(9)>, 3> lnoqa_P9pri;
extern const std::array<std::array<int, quadrilateral_nodes(10)>, 3> lnoqa_P10pri;
extern const std::array<std::array<int, quadrilateral_nodes(2)>, 6> lnoqa_Q2hex;
extern const std::array<std::array<int, quadrilateral_nodes(3)>, 6> lnoqa_Q3hex;
extern const std::array<std::array<int, quadrilateral_nodes(4)>, 6> lnoqa_Q4hex;
extern const std::array<std::array<int, quadrilateral_nodes(5)>, 6> lnoqa_Q5hex;
extern const std::array<std::array<int, quadrilateral_nodes(6)>, 6> lnoqa_Q6hex;
extern const std::array<std::array<int, quadrilateral_nodes(7)>, 6> lnoqa_Q7hex;
extern const std::array<std::array<int, quadrilateral_nodes(8)>, 6> lnoqa_Q8hex;
extern const std::array<std::array<int, quadrilateral_nodes(9)>, 6> lnoqa_Q9hex;
extern const std::array<std::array<int, quadrilateral_nodes(10)>, 6> lnoqa_Q10hex;

}  // namespace dravik::highorder
