// Report of the curved P2 boundary triangles of a plane mesh whose Jacobian has a negative
// Bezier coefficient (no subdivision: any negative coefficient condemns the triangle).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Prints each invalid triangle with its first negative coefficient in the scan i = 0..jadeg,
   j = 0..jadeg-i, then "Number of invalid P2 triangles for 2D mesh" and the count. jadeg must
   be 2 and nnocc 6; nothing is changed, ierro is not set. */
void kr_p2trivalidity(const int64_t* izor, const int* ndimn, const int* npoin, const int* mpoin,
                      const int* nface, const int* mface, const int* nnode, const int* nnodh,
                      const double* coord, const int* bface, const int* bfaho, const int* fsufa,
                      const int* lfasu, const int* jadeg, const int* nnocc, int* ierro);
/* 1-based coefficient position of (i, j, k) of degree d; -1 after a message when (i, j, k) is
   not in the lattice. */
int poscc(const int* d, const int* i, const int* j, const int* k);
/* Local P2 node (1..6) of a degree-2 multi-index; -1 after a message when it is not one. */
int p2tribez2lag(const signed char* i, const signed char* j, const signed char* k);

#ifdef __cplusplus
}
#endif
