// Euclidean validity of tetrahedra: signed volumes. Kernel routines, arguments by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* velem(ie) = six times the signed volume of each live tetrahedron iele0..iele1; iroff 1 when
   one is not positive (reported when idiag is 1). */
void voltetloc(int* ndimn, int* nnode, int* npoin, int* nelem, int* iele0, int* iele1, int* intmat,
               double* coord, double* velem, int* idiag, int* iroff);

#ifdef __cplusplus
}
#endif
