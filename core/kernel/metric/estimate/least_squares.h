// Gradient and Hessian recovery by weighted least squares over the edge neighbours of each
// vertex, with its kernels; the ZZ method, which is not available. Kernel routines: every
// argument by address, arrays 1-based and column-major.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Least-squares recovery: grads (when igrad = 1) and then d2dep from the gradients; the
   neighbours are those of the edge list inpoed(2,nedge). d0dep is cleared. */
void hessrcvylsq(const int* imap, const int* igrad, const int* ndimn, const int* nelem,
                 const int* npoin, const int* nedge, const int* nface, const int* intmat,
                 const int* inpoed, const int* bface, const double* coord, const double* unkno,
                 const int* lpoib, double* grads, double* d2dep, double* d0dep, double* d2dea);
/* As hessrcvylsq with each neighbour mapped onto the level set of the field described by the
   previous gradient grapw(3,*) and Hessian hespw(6,*). */
void hessrcvymaplsq(const int* imap, const int* igrad, const int* ndimn, const int* nelem,
                    const int* npoin, const int* nedge, const int* nface, const int* intmat,
                    const int* inpoed, const int* bface, const double* coord, const double* unkno,
                    const int* lpoib, double* grads, double* d2dep, double* d0dep, double* d2dea,
                    const double* dispw, const double* grapw, const double* hespw);
/* The ZZ method is not available: its lines, then the usage exit (15). */
void hessrcvyzz(const int* imap, const int* igrad, const int* ndimn, const int* nelem,
                const int* npoin, const int* nedge, const int* nface, const int* intmat,
                const int* inpoed, const int* bface, const double* coord, const double* unkno,
                const int* lpoib, double* grads, double* d2dep, double* d0dep, double* d2dea);

/* grad(3,npsol): the weighted least-squares gradient at vertex is of the npsol fields
   vpoin(npsol,*) over the neighbours lpvoi(1:npvoi). iwei 0, 1, 2 weighs a neighbour at
   distance d by 1, 1/d, 1/d^2; another value ends the run with the usage exit (15). */
void kro_compgralst(const int* iwei, const int* npoin, const int* npsol, const double* coord,
                    const double* vpoin, const int* is, const int* npvoi, const int* lpvoi,
                    double* grad);
/* As kro_compgralst with the neighbours mapped by grapw(3,*), hespw(6,*). */
void kro_compgralstmap(const int* iwei, const int* npoin, const int* npsol, const double* coord,
                       const double* vpoin, const int* is, const int* npvoi, const int* lpvoi,
                       double* grad, const double* grapw, const double* hespw);
/* Least squares over the centroids of the tetrahedra levoi(1:npvoi) around vertex is. */
void kro_compgralstzz(const int* iwei, const int* nnode, const int* npoin, const int* nelem,
                      const int* npsol, const double* coord, const double* vpoin, const int* intmat,
                      const int* is, const int* npvoi, const int* levoi, double* grad);
/* Test variant: the gradient of the distance to the unit cylinder around the x axis. */
void kro_compgralstdist(const int* iwei, const int* npoin, const int* npsol, const double* coord,
                        const double* vpoin, const int* is, const int* npvoi, const int* lpvoi,
                        double* grad);
/* Does nothing. */
void kro_meshisosrf(const double* grapw, const double* hespw, const double* coop);

#ifdef __cplusplus
}
#endif
