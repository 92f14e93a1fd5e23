// The gather of sub-domain pieces into a mesh record rather than into files: the record comes
// out as the mesh input leaves one, ready for the kernel's neighbour and surface queries.
#pragma once

#include "core/mesh/mesh_record.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Gathers the pieces ldomn(1..ndomn) of base name `name` (files "<name>.<i>.meshb" and
   "<name>.<i>.solb") into msh, merging them as zmfwrtmshgather does (interface triangles at
   least *pitfref held by two pieces dropped, tetrahedron references the position of the piece
   in the list, from 0). A piece with a missing file is named by its not-found line and left
   out. msh must be a record in the empty state or one holding arrays of its own: they are
   released first. The record comes back with capacities equal to its counts and coord,
   colpoi, usrmet1, intmat, esuel, coltet, bface, fsufa and lfasu: vertices along the Hilbert
   curve, tetrahedra sorted on their first vertex, triangles sorted on theirs (reference in
   lfasu, owner in bface(4)), neighbours and face links. Without vertices it holds no array
   and capacities 0. Returns 0; 1 for a null msh, and 1 with the record untouched when the
   metric of a piece is not one symmetric-matrix field. An unreadable piece ends the run with
   code 14, memory with code 5: the record is then released to the empty state. gidmax and
   lnam are not read. */
int dvp_gather(const char* name, DravikMesh* msh, const int* ndomn, const int* ldomn,
               const int* gidmax, const int* pitfref, int lnam);

#ifdef __cplusplus
}
#endif
