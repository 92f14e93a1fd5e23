/* Mesh input: a mesh file, or a caller's arrays, turned into the record the kernel expects:
   vertices renumbered, tetrahedra canonical, sorted and oriented, boundary triangles read or
   rebuilt, neighbours, boundary vertices classified into surface, line, corner and required
   vertices, the edge hash, metric and direction fields, solutions, the kernel option block,
   sizing sources, the background arrays and the CAD link.

   Both end the run through the fatal exits on bad input (codes 5, 7, 8, 11, 14, 15); whatever
   the record holds then is released by the caller. */
#pragma once

#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Fills the sized record msh from the file par->InpNam (.meshb, else .mesh). InpNam becomes
   the name of the file opened and OutNam the output mesh name. The IntSrf references
   (NbrIntSrf of them, may be null) keep their surfaces frozen. Without an input name but with
   a CAD name the run is diverted to the CAD mesher. Null par or msh: nothing. */
void dravik_ReadMesh(DravikParser* par, DravikMesh* msh, int NbrIntSrf, int* IntSrf);

/* The same from arrays (1-based vertex numbers, caller's numbering). dim is 3 for a mesh in
   space (tetrahedra, or the triangles of a surface) and 2 for a plane mesh of triangles, whose
   rows of crd still hold three coordinates (give 0 as the third; a warning says plane meshes
   are partly supported); any other dim ends the run with code 14 before any work. nbv vertices
   crd with references crdref, nbf triangles tri (first three integers of each row) with
   tri_ref, nbt tetrahedra tet with tet_ref, nbe edges efr (two vertices, reference), nbc
   corners cor and nbr required vertices req. A list whose count is positive must be there, references too
   (code 15 naming it otherwise; vertex and tetrahedron references may be 0, triangle references
   are at least 1). Everything is copied; the arrays are only read. The files par names beside
   the mesh are read as dravik_ReadMesh reads them, on the vertices in the arrays' order: the
   metric (-met, -met-from, the -back metric), the solution fields (-sol), the directions
   (-dir), the sizing sources (-source), the CAD model (-cad), the periodicity files and the
   points to insert (-insert); a missing one ends the run with code 14, before any work. */
void dravik_MeshFromArray(DravikParser* par, DravikMesh* msh, int NbrIntSrf, int* IntSrf, int dim,
                          int nbv, int nbf, int nbt, int nbe, int nbc, int nbr,
                          const kro_double3* crd, const int* crdref, const kro_int4* tri,
                          const int* tri_ref, const kro_int4* tet, const int* tet_ref,
                          const kro_int3* efr, const int* cor, const int* req);

#ifdef __cplusplus
}
#endif
