// Curved surface meshes: triangles and boundary line segments that carry extra nodes on their
// sides and inside. Every argument by address, the length of the name passed as a value last;
// arrays 1-based and column-major: coord(3, npoin), bface(4, nface) (entries 1-3 the vertices),
// bline(4, nline) (entries 1-2 the ends), bfaho and bliho one row of extra nodes an element.
// Each returns DRAVIK_WRITE_OK, or DRAVIK_WRITE_NOT_CREATED / DRAVIK_WRITE_FAILED
// (core/io/writer_frame.h) after an error line.
#pragma once

#include "core/mesh/hash_ridges.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Vertices (x, y when ndimn is 2), then by degree: 1 Triangles and Edges; 2, 3, 4 TrianglesP2,
   P3, P4 with the 3, 7 or 12 nodes of bfaho(*, t) and EdgesP2, P3, P4 with the 1, 2 or 3 nodes
   of bliho(*, l); triangles carry lfasu, edges ledge. Any other degree writes the vertices
   alone. */
int zmfwrtmshho(const char* name, const int* ndimn, const int* deg, const int* npoin,
                const int* nline, const int* nface, const double* coord, const int* bline,
                const int* bliho, const int* ledge, const int* bface, const int* bfaho,
                const int* lfasu, int len);

/* The older quadratic writer: file version 2, Vertices mpoin (x, y when ndimn is 2),
   TrianglesP2 mface with bface(1:3, t), bfaho(1:3, t) and lfasu(t). */
int zmfwrtmshp2(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                const double* coord, const int* bface, const int* bfaho, const int* lfasu, int len);

#ifdef __cplusplus
}

namespace dravik::detail {

// Extra nodes of a triangle and of a line segment at degree deg (1 to 4); 0 and 0 elsewhere.
int triangle_nodes_of_degree(int deg);
int segment_nodes_of_degree(int deg);

class OutFile;

// ledge(1:nline) = the reference the edge hash tab holds for each line edge of bline(4, nline),
// 0 for an edge it does not hold: the line a curved border edge came from.
void line_references(DravikHash3Table* tab, int nline, const int* bline, int* ledge);

// An element keyword of n lines: the first nv vertices of each row of rows(ld, n), then the
// nx extra nodes of each row of extra(nx, n), then ref(k). Built in scratch rows (a failed
// allocation ends the run with code 5), so only inside guarded().
void put_high_order_elements(OutFile& f, int kwd, int n, const int* rows, int ld, int nv,
                             const int* extra, int nx, const int* ref);

}  // namespace dravik::detail
#endif
