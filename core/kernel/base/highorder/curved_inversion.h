// Inverting the map of one curved (P2) triangle or edge: the point of the curve or face
// closest to a given point, by Newton minimisations of the squared distance started from the
// caller's guess and then from sample points of the reference triangle. The samples come from a
// tessellation of the reference triangle, refined where the caller's weights are high.
//
//   coord(ndimn, npoin); bface(3) the triangle's vertices, bfaho(3) its nodes on the edges (1,2),
//   (2,3), (3,1), read as Lagrange nodes; only the first ndimw components are used. bary(3)
//   weighs the vertices; local edge i is opposite vertex i.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* ---- tessellation of the reference triangle ------------------------------------------------ */
/* coorl(ndimw, mpool) the pool of points (npool), bfacl(3, mfacl) its triangles (nfacl),
   weigh(mpool) a weight per point (-1 until the caller gives one). */
/* The pool of the three corners (0,0), (1,0), (0,1) and their triangle; ierro 1 (and nothing
   written) when mpool < 3 or mfacl <= 0. */
void aux_initessel(const int* ndimw, const int* mfacl, int* nfacl, const int* mpool, int* npool,
                   double* coorl, int* bfacl, double* weigh, const int* iprt, int* ierro);
/* Hands out point itess + 1 of the pool, splitting the best triangle first when every point
   was handed out; ierro 3 when itess is beyond npool, else that of tesselweight. */
void aux_getnexttessel(const int* ndimw, const int* mfacl, int* nfacl, const int* mpool, int* npool,
                       double* coorl, int* bfacl, const int* mspli, int* nspli, int* lspli,
                       double* weigh, int* itess, int* nfac0, const int* iprt, int* ierro);
/* Splits in four the triangle of highest score (largest corner weight to the fourth times edge
   length, times its area), with new points drawn towards the heavier ends. ierro 1: fewer than
   4 nfacl triangle slots or a chosen corner not weighted yet; 2: fewer than 3 nfacl + npool
   point slots. Nothing changes on failure. */
void tesselweight(const int* ndimw, const int* mfacl, int* nfacl, const int* mpool, int* npool,
                  double* coorl, int* bfacl, int* nspli, int* lspli, double* weigh, const int* iprt,
                  int* ierro);

/* ---- inversion ---------------------------------------------------------------------------- */
/* The point of face (bface, bfaho) closest to po: bary the start on entry and the best point on
   return, ifdst its squared distance, ps its image. ierro 0 when the first minimisation reached
   po; -npool (the samples made) when po was reached later or judged outside (bary then on the
   edge nearest); > 0 the tessellation's failure, the outputs holding the best point so far. */
void kr_invp2eval_newton(const int* ndimn, const int* ndimw, const int* nnode, const int* nnodh,
                         const int* nface, const int* npoin, const double* coord, const int* bface,
                         const int* bfaho, const double* po, double* ps, double* ifdst,
                         double* bary, const int* iprt, int* ierro);
/* One minimisation of the squared distance over the reference triangle from bary(1:2), on the
   Bezier face of the six control points; bary(1:3) the optimum, ifdst its squared distance, ps
   the image of the last iterate. A failing minimiser ends the minimisation; ierro is 0. */
void kr_invp2eval_newton0(const int* ndimw, const double* bz200, const double* bz020,
                          const double* bz002, const double* bz110, const double* bz011,
                          const double* bz101, const double* po, double* ps, double* ifdst,
                          double* bary, const double* stpmin, const int* iprt, int* ierro);
/* The point of edge iedge (opposite vertex iedge) closest to po, from the end weights in bary.
   itype 0 po on the edge, -1 po across the edge (outside a counter-clockwise face), a vertex
   number 1..3 when the closest point is that end, -2 otherwise; ierro 1 when the Newton
   iteration failed (bary and ps then hold its last point). */
void kr_invp2evaledge(const int* ndimn, const int* ndimw, const int* nnode, const int* nnodh,
                      const int* npoin, const double* coord, const int* bface, const int* bfaho,
                      const int* iedge, const double* po, double* ps, double* bary, const int* iprt,
                      int* itype, int* ierro);
/* A damped Newton inversion with edge re-optimisation when the boundary blocks the step; ierro 1
   on a singular Hessian. */
void kr_invp2eval(const int* ndimn, const int* ndimw, const int* nnode, const int* nnodh,
                  const int* npoin, const double* coord, const int* bface, const int* bfaho,
                  const double* po, double* ps, double* bary, const int* iprt, int* ierro);

#ifdef __cplusplus
}
#endif
