// Internal to the volume operators: how close a new point comes to the walls of its domain
// (boundary faces and faces between colours), in the metric.
#pragma once

namespace dravik::detail {

// New points closer than this (metric length) to a wall of the tetrahedron holding them are
// not created.
inline constexpr double kWallDistance = 0.7;

// True when the point x with metric mx lies within metric length kWallDistance of a wall face
// (a boundary face or a face between colours) of inear, the tetrahedron holding x, or within
// `around` of a wall face of a tetrahedron that shares a vertex with inear. Those tetrahedra
// are gathered across faces within inear's colour, stamped in tmark with a new mark. A point
// on a surface edge or a corner of inear, whose own faces are interior, is thus measured
// against the walls it touches.
bool near_wall(int ndimn, int npoin, const double* coord, const double* met, const int* intmat,
               const int* esuel, const int* bface, const int* coltet, int* tmark, int* mark,
               int inear, const double* x, const double* mx, double around);

}  // namespace dravik::detail
