// The operators of the multilevel volume generation: the cavity reduction its insertion runs,
// driven by a stack of positions. Every argument by address, arrays 1-based and column-major,
// metrics packed (m11 m12 m13 m22 m23 m33).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Shrinks the cavity elsup(1:nesup) of ipnew, keeping its first nemin entries, until every
   tetrahedron (cavity boundary face, ipnew) is valid under the option record (volume or quality
   against qemax, height against remhtar, slivers), first taking out one tetrahedron around each
   vertex the options keep. Position stamps: tmark = mark + 1 + position; on return mark has
   advanced by nesup (on entry) + 1. stack(1:mstack) holds positions, esumar(1:nesup) their
   flags. lesup(1:nesup) receives the new position of each kept entry (0 for a dropped one): scratch
   of mesup entries. ierro 1: an entry <= 0 (or above nelem) on entry, or a kept vertex inside the
   first nemin; 3: one of the first nemin would have to go; 5: more than mstack boundary tetrahedra;
   6: the stack is full ("INCREASE MSTACK IN VREDCAV"). A stack inconsistent with the list
   ("err 1" to "err 3") ends the run with code 4. */
void kr_vredcav_stack(const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
                      const int* nnode, const int* npoin, const int* nface, const int* nelem,
                      const double* coord, const double* met, const int* lpoib, const int* conpo,
                      const int* intmat, const int* esuel, const int* bface, const int* fsufa,
                      const int* lfasu, const double* velem, const double* qelem,
                      const double* helem, int* mark, int* pmark, int* fmark, int* tmark,
                      const int* ipnew, const double* htar2, const int* mfsup, int* nfsup,
                      int* fasup, const int* mesup, const int* nemin, int* nesup, int* elsup,
                      int* lesup, const int* mstack, int* stack, int* esumar, int* ierro);

#ifdef __cplusplus
}
#endif
