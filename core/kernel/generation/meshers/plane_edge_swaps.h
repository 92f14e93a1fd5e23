// Recovering a line edge of a plane triangulation by edge swaps. In the plane every segment
// between two vertices that meets no other vertex and no line edge can be made an edge by
// swapping, one at a time, the diagonals of convex quadrilaterals that it crosses: the front
// generator's forcing falls back on it where re-inserting an end into the crossed triangles is
// refused. Not exported.
#pragma once

#include <cstdint>

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// Makes (p, q) an edge of the triangulation held by mesh and bnd (its edges in the record's edge
// hash, line edges with a non-zero type), swapping in place the edges that cross the segment:
// faces keep their slots, the new diagonals go into the hash as plain edges, base, aface and
// qface follow. Only where the crossed triangles all lie in one plane z = constant. False, with a
// valid triangulation left, when the segment meets a vertex or a line edge, leaves the plane or
// the swaps do not end.
bool swap_in_plane_edge(int64_t* izor, const VolumeMesh& mesh, const Boundary& bnd,
                        const ReadOnly<Metric>& metric, const Measures& meas, const Stamps& stamps,
                        int p, int q);

// Swaps side e (1 to 3, opposite vertex e) of face f for the other diagonal of the
// quadrilateral it makes with the face beyond, as swap_in_plane_edge swaps; f may be flat (a
// point on its longest side), the pair's turn decides. False, nothing changed, when there is no
// face beyond, the side is a line edge or a new face would turn over.
bool swap_plane_side(int64_t* izor, const VolumeMesh& mesh, const Boundary& bnd,
                     const ReadOnly<Metric>& metric, const Measures& meas, const Stamps& stamps,
                     int f, int e);

}  // namespace dravik::detail
