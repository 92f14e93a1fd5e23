// Normals of one triangle from its three vertex numbers, in plain Euclidean geometry. Kernel
// routines: every argument by address; coord has ndimn rows (3 in practice).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* nrm = the unit normal (P2 - P1) x (P3 - P1) of the triangle bface(1:3) and ierro = 0 when the
   cross product is longer than eps; otherwise ierro = 1 and nrm holds the raw cross product. */
void getnrm(const int* ndimn, const int* nnode, const int* npoin, const double* coord,
            const int* bface, double* nrm, const double* eps, int* ierro);
/* As getnrm, and air = half the cross product's length (the area) in both cases. */
void getnrm2(const int* ndimn, const int* nnode, const int* npoin, const double* coord,
             const int* bface, double* nrm, double* air, const double* eps, int* ierro);

#ifdef __cplusplus
}
#endif
