// The last kernel-side file routines that are no general readers or writers: two diagnostic
// files, a boundary-vertex classification by face references, and three retired entries that
// now end the run. Kernel calling convention (every argument by address, a name's length by
// value last) except dravik_createsolet, which takes the mesh record.
#pragma once

#include "core/mesh/mesh_record.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A hexahedral box hex(3, 8) and one triangle: Vertices 11 (the corners, then pt1, pt2, pt3 with
   reference 1), Triangles (9, 10, 11), and the six box sides as Quadrilaterals (reference 2).
   Returns DRAVIK_WRITE_* (core/io/writer_frame.h). */
int zmfwrtboxtri(const char* name, const int* ndimn, const double* hex, const double* pt1,
                 const double* pt2, const double* pt3, int len);

/* The element field cos(x^2 y z) at the centroid of each tetrahedron of the record, written by
   zmfwrtelsol to "soltet.sol". Returns DRAVIK_WRITE_*. */
int dravik_createsolet(DravikMesh* msh);

/* Boundary vertices met by faces of two or more references become line points (bconi(4) = 1,
   bconi(5) = 1); those of one reference stay surface points. Prints the counts. A boundary
   vertex in no face ends the run with code 8. mpoin is not read. */
void c_setbconi4(const int* mpoin, const int* mboun, const int* mface, const int* lpoib,
                 const int* bface, const int* lfasu, int* bconi);

/* Retired: print their lines and end the run with code 15. getcrossfaces2 takes ndimn, n2dim
   and nface and reads nothing further. */
void getcrossfaces(const int* npoin, const double* coord, const int* nface, const int* bface,
                   int* nfacr, int* lfacr, int* ierro);
void getcrossfaces2(const int* ndimn, const int* n2dim, const int* nface, ...);
void wrtdomainfile(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                   const int* nboun, const int* npoin, const int* nelem, const double* coord,
                   const int* bconi, const double* bconr, const int* intmat);

#ifdef __cplusplus
}
#endif
