// Export of a volume mesh as a Gmsh text file (format 2.0): vertices, tetrahedra tagged with
// their colour and boundary triangles tagged with their surface reference, for tools that read
// that format. Kernel calling convention of core/io/mesh_writers.h.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Writes name cut at its first ".mesh" with ".msh" added (a name without ".mesh" is used as
   it is). Every tetrahedron up to melem is written. Returns DRAVIK_WRITE_OK, or
   DRAVIK_WRITE_NOT_CREATED / DRAVIK_WRITE_FAILED after an error line. */
int zmfwrtmshgeogmsh(int64_t* ifea, const char* name, const int* ndimn, const int* mpoin,
                     const int* melem, const int* mface, const double* coord, const int* lpoib,
                     const int* intmat, const int* tetvois, const int* bface, const int* bfavois,
                     const int* bfaref, const int* nboun, const int* bconi, const double* bconr,
                     const int* colpoi, const int* coltet, int len);

#ifdef __cplusplus
}
#endif
