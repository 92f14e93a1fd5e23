// The surface metric carried into the volume: every volume point takes the metric interpolated
// at its foot on the nearest flagged boundary triangle, grown with its distance from that
// wall, so that sizes increase away from the surface. The point loop runs on the kovala pool.
// Kernel routines, every argument by address; arrays 1-based, bface with nnode rows,
// rface(3, nface), metsurf(6, npoin).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Points ipsta..ipfin (thread is not read): each volume point (lpoib 0) with a nearest
   triangle facwp > 0 gets the log-Euclidean interpolation of the triangle's vertex metrics at
   the clamped barycentric position of its foot, divided by (1 + logbet l)^2 under law 2 (l the
   length of the foot-to-point vector in that metric). A triangle whose normal is not a unit
   vector, or a foot with no positive weight, leaves the point as it was. A vertex metric that
   is not positive definite ends the run with code 11. */
void kr_propalsrfmet(const int* ipsta, const int* ipfin, const int* thread, const int* ndimn,
                     const int* nnode, const int* npoin, const int* nface, const double* coord,
                     double* metsurf, const int* lpoib, const int* bface, const double* rface,
                     const double* dispw, const int* facwp, const int* ilaw, const double* logbet);

#ifdef __cplusplus
}

namespace dravik::detail {

// The propagation stage of the surface metric driver: the triangles of surfaces flagged in
// tagsurf(1..nsurf) are the walls; dispw and facwp receive the distance field, inpoed(2,
// medge), ledg1 and ledg2 are work. The pool has iopt(26) threads (the cores when below 1). An
// exit raised by a worker is raised again on the calling thread once the pool is released.
void propagate_surface_metric(const int* iopt, const int* ndimn, const int* nnode, const int* npoin,
                              const int* nelem, const int* nface, const double* coord,
                              const int* intmat, const int* esuel, const int* bface,
                              const int* fsufa, const int* lfasu, const double* rface,
                              const int* lpoib, int nsurf, const int* tagsurf, int* mark,
                              int* pmark, int* fmark, double* metsurf, const int* medge,
                              int* inpoed, int* ledg1, int* ledg2, double* dispw, int* facwp);

}  // namespace dravik::detail
#endif
