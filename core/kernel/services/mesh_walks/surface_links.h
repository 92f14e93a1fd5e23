// Side neighbours of the boundary triangles of a background surface, as the background-mesh
// reading and the kernel's full mesh reader build them.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* fsufa(j, t) (4 ints a row, columns 1 to 3) = the triangle across local edge j of triangle t
   (edge j opposite vertex j): positive on an edge of two triangles, 0 on a free edge, a ring of
   negated triangle numbers on an edge of three or more. nridg = the free edges, nmulc = the
   edges of three or more triangles. Returns 1; a table that cannot be had ends the run with
   code 5. */
int dravik_TopoSurf(int npoin, int nface, int* bface, int* fsufa, int* nridg, int* nmulc);

#ifdef __cplusplus
}
#endif
