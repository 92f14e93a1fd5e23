// Gradient and Hessian recovery by two lumped L2 projections: element gradients averaged at the
// vertices with the element measures as weights, then the derivative of that gradient field
// averaged the same way. Volume and surface forms, and the triangle kernels. Kernel routines:
// every argument by address, arrays 1-based and column-major.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Volume form over the live tetrahedra intmat(4,*); d0dep receives, per vertex, the reciprocal
   of the sum of |D| around it (0 for a vertex in no tetrahedron). */
void hessrcvyl2(const int* igrad, const int* ndimn, const int* nelem, const int* npoin,
                const int* nedge, const int* nface, const int* intmat, const int* inpoed,
                const int* bface, const double* coord, const double* unkno, const int* lpoib,
                double* grads, double* d2dep, double* d0dep, double* d2dea);
/* Surface form over the live triangles bface(nnode,*); grads(ndimn,*). With imap != 0 the
   gradients of boundary vertices of tangent-plane kind (bconi(4,b) = 2) are carried between
   the plane of each face and the vertex's tangent plane (normal bconr(3:5,b)). */
void hessrcvyl2srf(const int* imap, const int* igrad, const int* ndimn, const int* nnode,
                   const int* nconi, const int* nconr, const int* nelem, const int* npoin,
                   const int* nboun, const int* nedge, const int* nface, const int* intmat,
                   const int* inpoed, const int* bface, const double* coord, const double* unkno,
                   const int* lpoib, const int* bconi, const double* bconr, double* grads,
                   double* d2dep, double* d0dep, double* d2dea);
/* grad(3) = the in-plane gradient of the linear interpolant of sol(3) on the triangle
   coord(3,3); the zero vector for a triangle of no area. */
void gradsurf(const double* coord, const double* sol, double* grad);
/* det = determinant of mat(3,3). */
void det3(const double* mat, double* det);
/* hess(6) = the symmetric part of the in-plane derivative of the vertex gradients
   grads(3,3); sol is not read. */
void hesssurf(const double* coord, const double* sol, const double* grads, double* hess);

#ifdef __cplusplus
}
#endif
