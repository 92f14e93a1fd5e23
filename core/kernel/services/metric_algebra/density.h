// Metric density: the integral of sqrt(det M) over the mesh, which measures how many vertices a
// mesh adapted to M will have, and the scaling of a metric field to a target density. Kernel
// routines: every argument by address, arrays 1-based, metrics packed (m11 m12 m13 m22 m23 m33).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Determinant of one packed symmetric matrix. */
double getdet3(const double* met);
/* Sum over the live tetrahedra of |D|/24 (s1 + s2 + s3 + s4), s = sqrt|det M| at the vertices
   of unggp(nnmet, *); the surface density when nelem <= 0. */
double metdens(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
               const int* nelem, const int* nface, const int* intmat, const int* bface,
               const int* lfasu, const double* coord, const double* unggp);
/* Sum over the live boundary triangles of area sqrt|det| of the barycentre's metric restricted
   to the triangle's plane; met(6, *). */
double metdenssurf(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
                   const int* nface, const int* bface, const int* lfasu, const double* coord,
                   const double* met);
/* Scales met in place so that its density becomes cmp; a field of no density is left as it
   is, with a warning. */
void kr_normalizemetdens(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
                         const int* nelem, const int* nface, const int* intmat, const int* bface,
                         const int* lfasu, const double* coord, double* met, const double* cmp);

#ifdef __cplusplus
}
#endif
