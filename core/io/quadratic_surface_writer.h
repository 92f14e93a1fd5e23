// The boundary surface written as six-node triangles: every surface edge gets one node, on the
// cubic curve that follows the vertex normals where both ends are surface points, at its middle
// otherwise. Arguments by address, the length of the name passed as a value last; arrays
// 1-based and column-major: coord(3, mpoin), bface(4, mface), bfavois(4, mface) (the triangle
// across the edge opposite vertex k, 0 for an open edge), bconi(6, nboun), bconr(5, nboun).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Vertices: the surface vertices in order of first appearance, then the edge nodes; then
   TrianglesP2 (vertices, nodes of edges 12, 23, 31, bfaref). An open edge gets a node of its
   own. A neighbour table whose triangle across an edge does not hold that edge ends the run
   with code 8; a vertex number outside the mesh is refused before the file is opened. Returns
   DRAVIK_WRITE_* (core/io/writer_frame.h). */
int zmfwrtp2(const char* name, const int* ndimn, const int* mpoin, const int* mface,
             const double* coord, const int* lpoib, const int* bface, const int* bfavois,
             const int* bfaref, const int* nboun, const int* bconi, const double* bconr, int len);

/* The part of edge normal to norm (n x (edge x n)), scaled to the length of edge; the zero
   vector when that part vanishes. */
void c_gettang(const double* edge, const double* norm, double* tang);

/* 1 when surface isurf is a plane: the first entry of its record in lsur1 is 1. Surface 1's
   record starts at lsur1(1), surface s > 1's at lsur1(lsur2(s - 1)). */
int isPlaneSurface(int isurf, const int* lsur1, const int* lsur2);

/* Increasing order of two ints for qsort: -1, 0 or 1. */
int cmp_int2(const void* i1, const void* i2);

/* Prints "array <name>  pointer @  is <p> " and flushes standard output. */
void printia(const char* name, const void* p, int len);

/* The kernel's step pause, under a name of its own: a library waits for no key, so it returns
   at once without reading standard input. */
void kro_pause(const int* k);

#ifdef __cplusplus
}
#endif
