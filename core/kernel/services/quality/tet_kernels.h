// Per-tetrahedron kernels shared by the recoveries, the element metrics and the measures:
// edge vectors in the order 1-2, 1-3, 1-4, 2-3, 2-4, 3-4 (as differences from the first end),
// six times the signed volume, face normals (normal i opposite vertex i, twice the face area
// long, towards vertex i in a positive tetrahedron) and element gradients and Hessians.
// Kernel routines: every argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* ledge(3,6) = the six edge vectors of the tetrahedron is(1:4) (coordinates coord(3,*)). */
void gettetedg(double* ledge, const int* is, const int* npoin, const double* coord);
/* D = ledge(:,1) . (ledge(:,2) x ledge(:,3)): six times the signed volume. */
double gettetmap(const double* ledge);
/* lnorm(3,4): the four face normals from the edge vectors. */
void gettetnrm(double* lnorm, const double* ledge);
/* n = u x v. */
void crosprd(double* n, const double* u, const double* v);
/* cros = e1 x e2; cros may be e1 or e2. */
void crosprod3(const double* e1, const double* e2, double* cros);
/* grad = sum_i sol(i) lnorm(:,i): D times the gradient of the linear interpolant of sol(1:4). */
void getelmgra(double* grad, const double* sol, const double* lnorm);
/* hess(6), packed: D times the symmetrised element Hessian of the vertex gradients grad(3,4). */
void getelmhes(double* hess, const double* grad, const double* lnorm);

#ifdef __cplusplus
}
#endif
