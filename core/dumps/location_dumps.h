// Diagnostic dumps of a point that a location could not place: the surface it was sought on,
// the point, and the vertices the search met. Kernel-callable: arguments by address, the
// name's length last. Each prints its progress line first and returns DRAVIK_WRITE_OK, or
// DRAVIK_WRITE_NOT_CREATED / DRAVIK_WRITE_FAILED (core/io/writer_frame.h) after its error line.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* The mpoin vertices and cor as vertex mpoin + 1 (required), the mface triangles with their
   references lfasu, the listed vertices as corners and, when nlist > 0, the edge from
   mpoin + 1 to list(1) with reference 100. */
int zmfwrtmshbak(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                 const double* coord, const int* bface, const int* lfasu, const double* cor,
                 const int* nlist, const int* list, int len);

#ifdef __cplusplus
}
#endif
