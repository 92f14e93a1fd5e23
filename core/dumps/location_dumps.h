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

/* As zmfwrtmshbak, with the melem tetrahedra (reference 0) after the triangles. */
int zmfwrtmshvbak(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                  const int* melem, const double* coord, const int* bface, const int* lfasu,
                  const int* intmat, const double* cor, const int* nlist, const int* list, int len);

/* The mpoin vertices, coop and coon; the medge edges inpoed(1:2, e) (4 integers a row) with
   ledge(e); the two points as required vertices; then a second Edges section of one line, the
   segment (mpoin + 1, mpoin + 2). */
int zmfwrtmshedgbak(const char* name, const int* ndimn, const int* mpoin, const int* medge,
                    const double* coord, const int* inpoed, const int* ledge, const double* coop,
                    const double* coon, int len);

/* The mpoin vertices and cor (required); the listed triangles with reference 10000, each
   printed. */
int zmfwrtmshbak2(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                  const double* coord, const int* bface, const int* lfasu, const double* cor,
                  const int* nlist, const int* list, int len);

#ifdef __cplusplus
}
#endif
