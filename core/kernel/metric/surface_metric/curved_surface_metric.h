// The surface metric of a mesh whose boundary triangles carry second-order nodes: the metric
// of the curved remeshing, read off the boundary as the straight road reads it, but neither
// graded nor carried into the volume. Kernel routine, every argument by address; arrays
// 1-based and column-major.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* metsurf(6, npoin): the curvature metric at the vertices of surfaces tagged 2 or 3 by the
   option record ipar, the area-weighted log-Euclidean mean of the triangle metrics at those
   tagged 1 or 3 (it replaces the curvature metric), both divided by dopt(85)^2; every other
   point keeps 1/dopt(20)^2 I (1/E^2 I, E the extent of the boundary, when dopt(20) <= 0).
   iopt(11) = 0 turns the field isotropic. Reports whatever the verbosity; writes
   "bkdbg.meshb" at verbosity 3 or more. Invalid or sliver faces on a recovered surface end
   the run with code 11. ntagsrf: flagged surfaces (one flagged 3 counts twice). nnodh and
   bfaho are not read: the metric comes from the vertices. Work: vedge, vedg1, ledge (npoin
   each), metfabo(6, nface) (the face log-metrics on return after a recovery). dopt(85)
   becomes 1 after a recovery that applied another factor; mark advances. */
void kr_surfmp2(const char* inpnam, int64_t* izor, int64_t* ipar, const int* nopt, int* iopt,
                double* dopt, const int* ndimn, const int* nnode, const int* nnodh,
                const int* nconi, const int* nconr, const int* nnmet, const int* mpoin,
                const int* melem, const int* mface, const int* mboun, const int* npoin,
                const int* nelem, const int* nface, const int* nboun, const double* coord,
                const int* intmat, const int* esuel, const int* bface, const int* bfaho,
                const int* lfasu, const int* fsufa, const double* rface, const int* bconi,
                const double* bconr, const int* npoli, const int* nstol, const int* nline,
                const int* nstos, const int* nsurf, const int* llin1, const int* llin2,
                const int* lsur1, const int* lsur2, const int* bsurf, const int* lpoib, int* base,
                const int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, const int* mfabo,
                const int* nfabo, const int* bfabo, double* metsurf, double* metfabo,
                const int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2, int* ledg3,
                double* vedge, double* vedg1, int* ntagsrf, int inpnam_len);

#ifdef __cplusplus
}
#endif
