// Points named by -insert, joined to the tetrahedra of the mesh read, so that they end in the
// adapted mesh as its vertices.
#pragma once

#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

namespace dravik::detail {

// The loose vertices first..first+n-1 of msh (appended from the file named `file`) become
// vertices of its tetrahedra: each replaces the tetrahedra whose closure holds it by the ones
// joining it to their outer faces, takes the vertex fields (metrics, solutions, directions)
// interpolated there, the metric only when metric_read is false, and becomes a required vertex.
// A point at a vertex of the mesh makes that vertex required and is dropped. A point outside
// the tetrahedra, on the boundary, or on a listed triangle or an interface between domains ends
// the run with code 15, naming it. The background volume is sized again for the new counts.
void connect_insertion_points(const char* file, DravikParser* par, DravikMesh* msh, int first,
                              int n, bool metric_read);

}  // namespace dravik::detail
