// Connecting listed points into a tetrahedral mesh one cavity at a time. Every argument by
// address, arrays 1-based.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Initial cavity of the point ipins located in inear with barycentric coordinates bary (on
   entry elsup(1) = inear, nesup = 1). bary is clamped at 0 and rescaled to sum 1. A point on a
   face (one coordinate at most 1e-5) adds the element across it, on an edge (two) the shell of
   the edge; inside or at a vertex the cavity stays inear. ierro: 0, the shell's error, or 1
   when the neighbour across the face does not fit in mesup. */
void cavbase(const int* nnode, const int* npoin, const int* nelem, const int* intmat,
             const int* esuel, const int* ipins, const int* inear, double* bary, int* mark,
             int* tmark, const int* mesup, int* nesup, int* elsup, int* ierro);

#ifdef __cplusplus
}
#endif
