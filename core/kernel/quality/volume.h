// Euclidean validity of tetrahedra: signed volumes. Kernel routines, arguments by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* velem(ie) = six times the signed volume of each live tetrahedron iele0..iele1; iroff 1 when
   one is not positive (reported when idiag is 1). */
void voltetloc(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
               const int* iele0, const int* iele1, const int* intmat, const double* coord,
               double* velem, const int* idiag, int* iroff);

#ifdef __cplusplus
}
#endif
