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
double airtri3(const int* ndimn, const int* nnode, const int* npoin, const double* coord,
               const int* bface);

void btetmet(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
             const double* coord, const int* intmat, const int* coltet, double* tetmet,
             const double* lbdmin, int* ierro);
void bfacemet(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
              const int* nfabo, const double* coord, const int* bfabo, double* fabom,
              const double* hnor, int* ierro);
void kr_tetmet0(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
                const int* nelem, const int* nface, const double* coord, const int* intmat,
                double* met, const double* lbdmin, double* vpoin, int* ierro);
void kr_facmet0(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
                const int* nface, const double* coord, const int* bface, double* met,
                const double* lbdmin, double* vpoin, int* ierro);
void kr_edgmet0(int64_t* izor, const int* ndimn, const int* nnmet, const int* npoin,
                const int* medge, int* nedge, const double* coord, int* inpoed, double* met,
                const double* lbdmin, double* vpoin, int* ledge, int* ierro);

#ifdef __cplusplus
}
#endif
