// Diagnostic dumps of a surface: the triangles of bface(4, mface) with their references and the
// vertices of coord(3, mpoin), written as a version-2 binary or text mesh of dimension 3 (the
// name's extension decides). Kernel-callable: arguments by address, the name's length last.
// Each prints its progress line first and returns DRAVIK_WRITE_OK, or DRAVIK_WRITE_NOT_CREATED
// / DRAVIK_WRITE_FAILED (core/io/writer_frame.h) after its error line.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Vertices with reference 0, every triangle bface(1:3, f) with reference lfasu(f). */
int zmfwrtmshsurfref(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                     const double* coord, const int* bface, const int* lfasu, int len);
/* The same, and vertex ipoi1 as the only corner. */
int zmfwrtmshsurfref2(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                      const double* coord, const int* bface, const int* lfasu, const int* ipoi1,
                      int len);

/* Vertices with reference 0 and the triangles of the front lffro(1:nffro) with their
   references; entries <= 0 and dead triangles (bface(1, t) <= 0) are left out. */
int zmfwrtmshfrosurf(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                     const double* coord, const int* bface, const int* lfasu, const int* nffro,
                     const int* lffro, int len);

/* Every triangle bface(1:3, t) with its fourth entry as reference. */
int zmfwrtmshsurf(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                  const double* coord, const int* bface, int len);

/* A boundary-layer surface: vertices with reference colpoi; every triangle with lfasu; mark
   grows by one and stamps (pmark) the vertices of the live triangles, whose bldno vectors are
   written as Normals with NormalAtVertices (k, vertex) in vertex order. */
int zmfwrtmshblsurfref(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                       const double* coord, const int* colpoi, const double* bldno, int* mark,
                       int* pmark, const int* bface, const int* lfasu, int len);

/* Every triangle with lfasu, and Edges: side lelon(2, k) of triangle lelon(1, k) with
   reference 1, then those of lesho with reference 2 (sides 1-3 are (v2 v3), (v3 v1), (v1 v2)). */
int zmfwrtmshsurflen(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                     const double* coord, const int* bface, const int* lfasu, const int* nelon,
                     const int* nesho, const int* lelon, const int* lesho, int len);

#ifdef __cplusplus
}
#endif
