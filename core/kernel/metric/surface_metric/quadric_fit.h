// The curvature metric of one boundary vertex of a mesh without CAD: the triangles around it
// are split into smooth patches (no patch crosses a ridge of the boundary-edge hash), a height
// function z = b1 u^2 + b2 v^2 + b3 uv + b4 u + b5 v + c is fitted over each patch's side of the
// wall, each fit becomes a metric, and the metrics are intersected. The fit reads the wall over
// the size its curvature asks: from the first ring it widens, on the patch's side of the wall,
// until it covers the chord whose sagitta is the tolerance, each vertex weighted by the area it
// stands for, so that the curvature is the wall's and not that of the triangles tiling it.
// Kernel routines, every argument by address; arrays 1-based, bface and fsufa with nnode rows,
// rface(3, nface).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* surfmet = the intersection of the patch metrics of ipoin (a vertex of face iface) over the
   patches of flagged surfaces (tagsrf(lfasu) > 0); lbdmin I where none applies or the result
   is not a metric. resmax, zmax: fit residual and height span of the last patch. ierro 1 for
   a vertex off the boundary, a face without it or a vertex without neighbours, edgefr2's code
   when the ball walk fails, else the status of the last patch that failed (0 when none). A
   one-sided face link met on the way ends the run with code 8. */
void surfqm0(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
             const int* nnmet, const int* npoin, const int* nface, const int* nboun,
             const double* coord, const int* bface, const int* lfasu, const int* fsufa,
             const double* rface, const int* bconi, const double* bconr, const int* lpoib,
             int* pmark, int* fmark, int* mark, const int* nsurf, const int* tagsrf,
             const int* ipoin, const int* iface, const int* npoly, const double* qpoly,
             double* surfmet, const double* lbdmin, const int* ityp, const double* err,
             double* resmax, double* zmax, const double* tol, const double* hmin,
             const double* hmax, const int* aniso, const double* rmax, int* nprt, int* ierro);

/* surfmet = the curvature metric of the patch fasup(1..nfsup) at ipoin fitted over its first
   ring alone (lbdmin I when the fit is rejected); bedge(1..nbedg) its first ring (at most
   mbedg), belem the face of each. ierro
   1 off the boundary, 2 when the most normal direction fails, 3 when it is too short, else
   the status of the curvature routines. nprt counts the warnings (printed up to 15). */
void surfqm1(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
             const int* nnmet, const int* npoin, const int* nface, const int* nboun,
             const double* coord, const int* bface, const int* lfasu, const int* fsufa,
             const double* rface, const int* bconi, const double* bconr, const int* lpoib,
             int* pmark, int* fmark, int* mark, const int* ipoin, const int* npoly,
             const double* qpoly, double* surfmet, const double* lbdmin, const int* iref,
             const int* ityp, const double* err, double* resmax, double* zmax, const double* tol,
             const double* hmin, const double* hmax, const int* aniso, const double* rmax,
             const int* nfsup, const int* fasup, const int* ifsup, const int* mbedg, int* nbedg,
             int* bedge, int* belem, int* nprt, int* ierro);

/* eval(18) at (u, v) = uv(1:2) of z = b(1..9) over u^2, v^2, uv, u, v, u^3, v^3, u^2 v, u v^2,
   in the frame eigvec(3,3) = (n, e1, e2) by columns. */
void evalsurfqm1d3(const double* uv, const double* eigvec, const double* b, double* eval);

/* 1 when the edge opposite vertex ie of face ifa is a ridge by its dihedral angle (a convex
   bend of 20 degrees or more, a concave one of 60 or more) or has no single neighbour, else
   0. A neighbour that does not link back ends the run with code 8. */
int isridgeedge(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                const double* coord, const int* ifa, const int* ie, const int* bface,
                const int* fsufa, const double* rface);

#ifdef __cplusplus
}
#endif
