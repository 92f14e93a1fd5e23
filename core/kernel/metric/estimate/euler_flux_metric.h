/* The Hessian metric of the inviscid (Euler) fluxes of a compressible solution: the twelve
   distinct flux components, the absolute value of the recovered Hessian of each, summed into
   one positive semi-definite tensor per vertex. Kernel routines: every argument by address,
   arrays 1-based and column-major; unkno(netot, npoin) in the compressible layout (density,
   momentum 2-4, internal energy per unit volume 5, pressure 9, inverse density 10). A solution
   of fewer than 10 components ends the run with the usage exit (15). */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* unggp(nnmet, npoin) = the sum over the flux components of |Hessian| (recovered by method
   ihess); field, grads, d2dep, d0dep and d2dea keep the values of the last component,
   w (rho E + p). The Lp parameters and size bounds, nnode, nconi, nconr, nboun, bconi, bconr
   and lfasu are not read. */
void getmeteuler(const int* ihess, const double* lpnrm, const double* lperr, const double* lpcmp,
                 const double* csurf, const double* usrhmin, const double* usrhmax,
                 const double* usrgra, const int* ndimn, const int* nnode, const int* nnmet,
                 const int* nconi, const int* nconr, const int* netot, const int* nelem,
                 const int* npoin, const int* nboun, const int* nface, const int* nedge,
                 const double* coord, const int* lpoib, const int* bconi, const double* bconr,
                 const int* intmat, const int* bface, const int* lfasu, const int* inpoed,
                 const double* unkno, double* field, double* grads, double* d2dep, double* unggp,
                 double* d0dep, double* d2dea);

/* The three flux vectors fx, fy, fz (5 values each) of one vertex state unkno(netot), read as
   density, velocity (2-4), specific internal energy u5 u10 and pressure u9. */
void geteulerfluxes(const int* netot, const double* unkno, double* fx, double* fy, double* fz);

#ifdef __cplusplus
}
#endif
