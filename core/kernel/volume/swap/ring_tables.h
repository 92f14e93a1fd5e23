// The stored triangulations of the polygon around a swapped edge, for polygons of 3 to 7
// sides, indexed by s = sides - 2 (also the number of triangles). One copy for every swap.
//
// Triangle t (vertices P1 P2 P3 of the polygon, in its turning sense) of a configuration
// gives two tetrahedra: 2t-1 = (P1, P3, P2, ipoi1) and 2t = (P1, P2, P3, ipoi2), where
// (ipoi1, ipoi2) is the removed edge. Local face k (1..3) of 2t-1 lies on the triangle side
// opposite vertex LNOLO(k) of the triangle, local face k of 2t on the side opposite vertex k;
// face 4 of each is shared with its twin.
#pragma once

namespace dravik::swap {

inline constexpr int kMaxSides = 7;
inline constexpr int kMaxTriangles = 5;
inline constexpr int kMaxConfigurations = 35;
// Every candidate tetrahedron of every configuration of a 7-sided polygon: 35 x 10.
inline constexpr int kMelel = 350;

// Configurations per polygon: 1, 2, 5, 9, 35 for 3..7 sides.
inline constexpr int LNCOMB[5] = {1, 2, 5, 9, 35};
// The triangle vertex whose opposite side local face k of the first tetrahedron lies on.
inline constexpr int LNOLO[3] = {1, 3, 2};

extern const signed char kLctria[5][35][5][3];
extern const signed char kLntria[5][35][5][3];
extern const signed char kLtrisi[5][35][7];

// Vertex k of triangle t of configuration c of the s-triangle polygon; 0 beyond the table.
inline int lctria(int k, int t, int c, int s) { return kLctria[s - 1][c - 1][t - 1][k - 1]; }
// The side of triangle t opposite its vertex k: +i polygon side i, -u shared with triangle u.
inline int lntria(int k, int t, int c, int s) { return kLntria[s - 1][c - 1][t - 1][k - 1]; }
// The triangle of configuration c that holds polygon side i.
inline int ltrisi(int i, int c, int s) { return kLtrisi[s - 1][c - 1][i - 1]; }

}  // namespace dravik::swap
