// Local numbering of tetrahedra and triangles shared by every kernel routine.
// Face i of a tetrahedron is opposite vertex i; taken in this order the face normal of a
// positively oriented tetrahedron points inward, so a stored boundary face is reversed.
#pragma once

namespace dravik::kernel {

// Vertices of the four faces: lnofa[i-1][k-1] is vertex k of face i.
inline constexpr int lnofa[4][3] = {{3, 2, 4}, {1, 3, 4}, {2, 1, 4}, {1, 2, 3}};

// The six edges of a tetrahedron.
inline constexpr int lnoed[6][2] = {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};

// For edge e: the two vertices off it, which are also the two faces holding it.
inline constexpr int fafre[6][2] = {{3, 4}, {2, 4}, {2, 3}, {1, 4}, {1, 3}, {1, 2}};
inline constexpr auto& ed2fa = fafre;

// For vertex v: the other ends of its three edges, increasing.
inline constexpr int il2ed[4][3] = {{2, 3, 4}, {1, 3, 4}, {1, 2, 4}, {1, 2, 3}};
// The two faces holding the edge from v to its k-th partner.
inline constexpr int ed2fa1[4][3] = {{3, 2, 2}, {3, 1, 1}, {2, 1, 1}, {2, 1, 1}};
inline constexpr int ed2fa2[4][3] = {{4, 4, 3}, {4, 4, 3}, {4, 4, 2}, {3, 3, 2}};

// Oriented edges for swaps: (a, b, c, d) with the orientation of (1, 2, 3, 4).
inline constexpr int lnoed_oriented[6][4] = {{1, 2, 3, 4}, {2, 3, 1, 4}, {3, 1, 2, 4},
                                             {1, 4, 2, 3}, {2, 4, 3, 1}, {3, 4, 1, 2}};

// Triangle: edge i is opposite vertex i.
inline constexpr int tri_lnoed[3][2] = {{2, 3}, {3, 1}, {1, 2}};
inline constexpr int tri_il2ed[3][2] = {{2, 3}, {1, 3}, {1, 2}};
// Third vertex of edge (i, j); -1 on the diagonal.
inline constexpr int tri_il3ed[3][3] = {{-1, 3, 2}, {3, -1, 1}, {2, 1, -1}};

// Leading dimensions fixed by the mesh record.
inline constexpr int ndimn = 3;
inline constexpr int nnode = 4;
inline constexpr int nconi = 6;
inline constexpr int nconr = 5;
inline constexpr int nnmet = 6;
inline constexpr int nopt = 500;

}  // namespace dravik::kernel
