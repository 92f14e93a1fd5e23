// Normals of a boundary vertex seen from one smooth side of the surface: a side is a maximal
// fan of triangles of one reference around the vertex, joined across edges at the vertex that
// are not ridges. Also the evaluation of the local quadric height surface of the curvature fit.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One normal per side of ipoin within surface isurf (the most-normal direction of the first ten
   faces of the side), in the order the sides start in the face ball from iface: rnorm(3, mnorm),
   nnorm of them. ierro: the ball's failure, 1 when there are more than mnorm sides, or the
   most-normal direction's code. */
void srfpoinormal(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                  const int* nconr, const int* nnmet, const int* npoin, const int* nface,
                  const int* nboun, const double* coord, const int* bface, const int* lfasu,
                  const int* fsufa, const int* bconi, const double* bconr, const int* lpoib,
                  int* pmark, int* fmark, int* mark, const int* ipoin, const int* iface,
                  const int* isurf, const int* mnorm, int* nnorm, double* rnorm, int* lnorm,
                  int* ierro);
/* Unit normal of ipoin on the side of iface, from iface and its neighbours across its smooth
   edges at ipoin. ierro 1 for no face, 2 when the normals cancel (rnorm zero). */
void srfsidepoinormal(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                      const int* nconr, const int* nnmet, const int* npoin, const int* nface,
                      const int* nboun, const double* coord, const int* bface, const int* lfasu,
                      const int* fsufa, const int* bconi, const double* bconr, const int* lpoib,
                      int* pmark, int* fmark, int* mark, const int* ipoin, const int* iface,
                      double* rnorm, int* ierro);
/* Unit normal of ipoin on the whole side of iface within isurf, the ridges being the edges
   keyed (smaller, larger) in the tuple hash hshed; fasup(mfsup) gets the face ball, ifsup the
   side. ierro: the ball's failure, 2 when the normals cancel, 1 with a null hshed (every edge
   then smooth). A face outside isurf leaves rnorm as it was. */
void srfpoinormalhsh(int64_t* hshed, const int* ndimn, const int* nnode, const int* nconi,
                     const int* nconr, const int* nnmet, const int* npoin, const int* nface,
                     const int* nboun, const double* coord, const int* bface, const int* lfasu,
                     const int* fsufa, const int* bconi, const double* bconr, const int* lpoib,
                     int* pmark, int* fmark, int* mark, const int* ipoin, const int* iface,
                     const int* isurf, const int* mfsup, int* nfsup, int* fasup, int* ifsup,
                     double* rnorm, int* ierro);
/* P(u, v) = u e1 + v e2 + h n, h = b1 u^2 + b2 v^2 + b3 uv + b4 u + b5 v, with the frame
   eigvec(3, 3) = (n, e1, e2): eval(3, 6) = P, P_u, P_v, P_uu, P_uv, P_vv. */
void evalsurfqm1(const double* uv, const double* eigvec, const double* b, double* eval);

#ifdef __cplusplus
}
#endif
