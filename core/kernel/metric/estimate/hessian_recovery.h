// Recovery of vertex gradients and Hessians of a piecewise-linear field: the dispatcher over the
// methods and the Green-formula method. Kernel routines: every argument by address, arrays
// 1-based and column-major (intmat(4,*), inpoed(2,*), bface(4,*), coord(3,*), grads(3,*),
// d2dep(6,*) packed h11 h12 h13 h22 h23 h33). Dead element slots (first vertex not positive)
// are skipped.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Method codes of hessrcvy (option slot iopt(31)). */
enum {
  KRO_HESS_L2 = 1,
  KRO_HESS_GREEN = 2,
  KRO_HESS_LSQ = 3,
  KRO_HESS_ZZ = 4,
  KRO_HESS_GIVEN = 10
};

/* Recovers d2dep (and grads when igrad = 1; grads is kept when igrad = 0) of unkno by method
   imet; d0dep and d2dea are work. Code 10 leaves grads and d2dep as given. An unknown code and
   the unimplemented ZZ method end the run with the usage exit (15). */
void hessrcvy(const int* imet, const int* igrad, const int* ndimn, const int* nelem,
              const int* npoin, const int* nedge, const int* nface, const int* intmat,
              const int* inpoed, const int* bface, const double* coord, const double* unkno,
              const int* lpoib, double* grads, double* d2dep, double* d0dep, double* d2dea);

/* Mass-lumped Green formula without its boundary term. With igrad = 1 grads receives, at each
   vertex, the undivided sum over its tetrahedra of D times the element gradient. d0dep
   receives the sum of |D| around each vertex. */
void hessrcvygreen(const int* igrad, const int* ndimn, const int* nelem, const int* npoin,
                   const int* nedge, const int* nface, const int* intmat, const int* inpoed,
                   const int* bface, const double* coord, const double* unkno, const int* lpoib,
                   double* grads, double* d2dep, double* d0dep, double* d2dea);

#ifdef __cplusplus
}
#endif
