// Kernel-callable writers of small mesh files made of vertices and edges: edge lists with
// their references, discrete lines given as ordered vertex lists, a surface with an edge list,
// and the height picture of one tetrahedron. Every argument by address, the length of the name
// passed as a value last; arrays 1-based and column-major: coord(3, mpoin), inpoed(4, medge)
// or inpoed(2, medge) as named, bface(4, nface). Vertex references are 0.
//
// Each writer prints its progress line before opening and returns DRAVIK_WRITE_OK, or
// DRAVIK_WRITE_NOT_CREATED / DRAVIK_WRITE_FAILED (core/io/writer_frame.h) after an error line.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Vertices (x, y in 2D) and the edges (inpoed(1, k), inpoed(2, k), ledge(k)), in dimension
   ndimn; inpoed(4, medge). */
int zmfwrtedg(const char* name, const int* ndimn, const int* mpoin, const int* medge,
              const double* coord, const int* inpoed, const int* ledge, int len);
/* As zmfwrtedg with inpoed(2, medge). */
int zmfwrtedgint2(const char* name, const int* ndimn, const int* mpoin, const int* medge,
                  const double* coord, const int* inpoed, const int* ledge, int len);
/* As zmfwrtedg, every edge with reference 0. */
int zmfwrtedgnoref(const char* name, const int* ndimn, const int* mpoin, const int* medge,
                   const double* coord, const int* inpoed, int len);
/* As zmfwrtedgint2 in dimension 3. */
int zmfwrtedg3(const char* name, const int* ndimn, const int* mpoin, const int* medge,
               const double* coord, const int* inpoed, const int* ledge, int len);

/* The sub-mesh of the edges whose reference is one of lref(1..nref), its vertices numbered
   anew in increasing order. mark is advanced by one and stamps those vertices in pmark. */
int zmfwrtedgiref(const char* name, const int* ndimn, const int* mpoin, const int* medge,
                  const double* coord, int* mark, int* pmark, const int* inpoed, const int* ledge,
                  const int* nref, const int* lref, int len);

/* The line iline(1..nline): its edges (reference 0) and its vertices as corners. */
int zmfwrtlin(const char* name, const int* ndimn, const int* mpoin, const int* nline,
              const double* coord, const int* iline, int len);
/* Two lines: the edges of iline (reference 0) then of ilin2 (reference 1); the vertices of
   iline as corners, those of ilin2 as required vertices. */
int zmfwrt2lin(const char* name, const int* ndimn, const int* mpoin, const int* nline,
               const int* nlin2, const double* coord, const int* iline, const int* ilin2, int len);
/* The surface (bface, reference lfasu) with the edges of the line iline. */
int zmfwrtlin2(const char* name, const int* ndimn, const int* mpoin, const int* nface,
               const int* nline, const double* coord, const int* bface, const int* lfasu,
               const int* iline, int len);
/* The surface with the edges of inpoed(2, medge), reference 1 where rdg(k) < 280, else 0. */
int zmfwrtedg2(const char* name, const int* ndimn, const int* mpoin, const int* medge,
               const int* mface, const int* bface, const int* lfasu, const double* coord,
               const int* inpoed, const double* rdg, int len);

/* The tetrahedron intmat(1..4) with its target points height(3, 4) into name.mesh, and the
   metric of its vertices, twice, into name.sol (met(6, mpoin)). */
int zmfwrtheight(const char* name, const int* ndimn, const int* mpoin, const int* intmat,
                 const double* coord, const double* met, const double* height, int len);

#ifdef __cplusplus
}
#endif
