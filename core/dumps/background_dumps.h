// The background surface a preprocessing run leaves for later runs: the boundary vertices with
// their normals, the boundary triangles and the line edges, and the metric at those vertices.
// Kernel-callable: arguments by address, the name's length last. Each prints its progress line
// first and returns DRAVIK_WRITE_OK, or DRAVIK_WRITE_NOT_CREATED / DRAVIK_WRITE_FAILED
// (core/io/writer_frame.h) after its error line.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Vertices and Triangles as zmfwrtbaksurf below; nothing else. ndimn, nline, dlin1 and dlin2
   are not read. */
int zmfwrtsurf(const char* name, const int* ndimn, const int* nboun, const int* nface,
               const int* bconi, const int* lpoib, const double* coord, const int* bface,
               const int* lfasu, const int* nline, const int* dlin1, const int* dlin2, int len);

/* Vertices: boundary row b (bconi(6, nboun)) as vertex b, reference bconi(5, b) unless it is a
   corner (kind 0); Triangles: the live faces of bface(4, nface) in boundary numbers (lpoib),
   reference lfasu; Edges: the typed edges of the edge hash of the record izor (when given) in
   boundary numbers with their reference; Normals bconr(3:5, b) with NormalAtVertices (b, b);
   Corners: the rows of kind 0, when there are any. */
int zmfwrtbaksurf(int64_t* izor, const char* name, const int* ndimn, const int* nboun,
                  const int* nface, const int* bconi, const double* bconr, const int* lpoib,
                  const double* coord, const int* bface, const int* lfasu, int len);

/* One symmetric-tensor field at the mboun boundary rows: the metric met(6, mpoin) of vertex
   bconi(1, b) in file order, version 2, dimension 3. */
int zmfwrtbakmet(const char* name, const int* ndimn, const int* mpoin, const int* mboun,
                 const int* bconi, const double* met, int len);

#ifdef __cplusplus
}
#endif
