// Element-implied metrics: the metric in which a tetrahedron (a triangle, within its plane) has
// unit edges, and their log-Euclidean averages at the vertices, the metric of the current mesh.
// Kernel routines: every argument by address, arrays 1-based and column-major.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Half the squared norm of the cross product of two edges of the face bface(1:3): the weight
   of a face metric. */
double airtri3(int* ndimn, int* nnode, int* npoin, double* coord, int* bface);

void btetmet(int* ndimn, int* nnode, int* nnmet, int* npoin, double* coord, int* intmat,
             int* coltet, double* tetmet, double* lbdmin, int* ierro);
void bfacemet(int* ndimn, int* nnode, int* nnmet, int* npoin, int* nfabo, double* coord, int* bfabo,
              double* fabom, double* hnor, int* ierro);
void kr_tetmet0(int* ndimn, int* nnode, int* nnmet, int* npoin, int* nelem, int* nface,
                double* coord, int* intmat, double* met, double* lbdmin, double* vpoin, int* ierro);
void kr_facmet0(int* ndimn, int* nnode, int* nnmet, int* npoin, int* nface, double* coord,
                int* bface, double* met, double* lbdmin, double* vpoin, int* ierro);
void kr_edgmet0(int64_t* izor, int* ndimn, int* nnmet, int* npoin, int* medge, int* nedge,
                double* coord, int* inpoed, double* met, double* lbdmin, double* vpoin, int* ledge,
                int* ierro);

#ifdef __cplusplus
}
#endif
