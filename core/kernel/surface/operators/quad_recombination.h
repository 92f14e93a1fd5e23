// Recombination of a triangulated surface into quadrilaterals: fronts of neighbouring triangle
// pairs grown over the surface in four passes with a growing tolerance on the shape, every
// unpaired triangle ending as a degenerate quadrilateral (its third vertex repeated). The
// triangles are left as they are. Every argument by address, arrays 1-based.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* intmat(nnode, nelem) triangles in rows 1..3 with references lemat and neighbours
   esuel(nnode, nelem) (across the side opposite each vertex, <= 0 for none). Output:
   inquad(nnod4, nquad) and lqmat(nquad). Nothing is built (nquad = 0) when nelem / 2 > mquad;
   when the pairs and the degenerate quadrilaterals together would pass mquad, nothing is
   handed back either (nquad = 0) after a warning.
   Work: lelem, ltria, esup1 (nelem each). nconi, mesup, npoin, nboun, lpoin are not read. */
void bltriquad(const int* ndimn, const int* nnode, const int* nnod4, const int* nconi,
               const int* mesup, const int* mquad, const int* nelem, const int* npoin,
               const int* nboun, int* nquad, const int* intmat, const int* lemat, int* inquad,
               int* lqmat, int* esup1, const int* esuel, int* lpoin, int* lelem, int* ltria,
               const double* coord);

#ifdef __cplusplus
}
#endif
