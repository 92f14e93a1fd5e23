// The kernel's full mesh reader and the export of the solution along the mesh's lines: both
// run kernel services (orientation, neighbours, ridge lines), and the metric input from
// another mesh reads with them.
#pragma once

#include "core/mesh/mesh_record.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Reads a 3D mesh whose counts equal npoin, nelem and nface (a name without ".mesh" is tried
   with ".meshb", then ".mesh"; len is not used), renumbers its vertices along the Hilbert curve
   (lpoin(file vertex) = new number, coord reordered), stores every tetrahedron in canonical
   order (smallest vertex first, largest last, orientation kept) sorted by first vertex, every
   triangle rotated to its smallest vertex and sorted likewise with its reference in lfasu, and
   builds esuel, the owners in bface(4, .) and the triangle links fsufa. ok = 1 when read. A
   failed allocation ends the run with code 5. */
void zmfreadmeshfull(const char* name, int* ndimn, int* npoin, int* nelem, int* nface,
                     double* coord, int* lpoin, int* intmat, int* esuel, int* bface, int* fsufa,
                     int* lfasu, int* ok, int len);

/* Writes the solution along each discrete line of the record (its ridge lines cut at corners)
   to the text files "edgesol.<n>.dat", n from 0: open lines first, then closed ones, whose
   first point is repeated at the end; a row holds the point's coordinates and its netot values.
   Returns 1 when every file was written, 0 when one could not be (or the lines do not fit
   medge). */
int zmf_edgesol(DravikMesh* msh);

#ifdef __cplusplus
}
#endif
