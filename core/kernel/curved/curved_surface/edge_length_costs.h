// The curved (P2) length of an edge in a log-interpolated metric as a function of its node,
// with exact gradient and Hessian in the node's two coordinates: the integrand, its trapezoidal
// sum, the edge cost with the node's metric read from a background surface mesh, the cost summed
// over the edges of a cavity, the validity constraints of a cavity's faces, and the minimisation
// of one edge. Log-metrics are plane (l11, l12, l22); met(6, .) and metbk(6, .) hold one
// metric or log-metric per point, plane part at entries 1, 2 and 4.
//
//   Background: coobk(3, npobk), bfabk(4, nfabk), lfabk references, fsubk(4, nfabk) neighbours,
//   marbk / fmrbk stamps, metbk(6, npobk) log-metrics. The state of one node (ibasb, ibk1..3,
//   metbk1..3, arbak, aubak, avbak, awbak) is kept by the caller between calls.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* The integrand sqrt(v^T exp(L) v) at t (v the tangent of the Lagrange quadratic through p20,
   p11lag, p02) with its gradient and (dohess > 0) Hessian in p11lag; the node's log-metric is
   lmet11 = sum of the barycentric weights times lmtbk1..3, whose gradients are dubak, dvbak,
   dwbak. A null tangent gives zeros. */
void quadra_lenp2fdiffhess0(const double* p20, const double* p11lag, const double* p02,
                            const double* lmet20, const double* lmet11, const double* lmet02,
                            const double* lmtbk1, const double* lmtbk2, const double* lmtbk3,
                            const double* dubak, const double* dvbak, const double* dwbak,
                            const double* t, const int* dohess, double* fopt, double* gopt,
                            double* hess);
/* The trapezoidal sum over nquad intervals of [0, 1] (zeros for nquad <= 0). */
void quadra_lenp2fdiffhess(const double* p20, const double* p11lag, const double* p02,
                           const double* lmet20, const double* lmet11, const double* lmet02,
                           const double* lmtbk1, const double* lmtbk2, const double* lmtbk3,
                           const double* dubak, const double* dvbak, const double* dwbak,
                           const int* nquad, const int* dohess, double* fopt, double* gopt,
                           double* hess);
/* As quadra_lenp2fdiffhess0, with g1 the gradient of the squared integrand; prints the tangent
   and the exponential's derivatives. */
void quadra_lenp2fdiffhess0_dbg(const double* p20, const double* p11lag, const double* p02,
                                const double* lmet20, const double* lmet11, const double* lmet02,
                                const double* lmtbk1, const double* lmtbk2, const double* lmtbk3,
                                const double* dubak, const double* dvbak, const double* dwbak,
                                const double* t, const int* dohess, double* fopt, double* gopt,
                                double* hess, double* g1);
/* The edge cost at node lag11, locating it in the background when it left its triangle. ierro
   3: the node is off the background (cost (ifdst^2 + 1) lens0a, gradient towards the surface);
   1: the same with lens0a < 0; else the location's code. */
void fgh_p2len2d(const int* ndimn, const int* nnode, const int* npoin, const double* coord,
                 const int* npobk, const int* nfabk, const double* coobk, const double* metbk,
                 const int* bfabk, const int* lfabk, const int* fsubk, int* marbk, int* fmrbk,
                 int* ibasb, const double* coop20, const double* lag11, const double* coop02,
                 const double* lmet20, double* lmet11, const double* lmet02, int* ibk1, int* ibk2,
                 int* ibk3, double* metbk1, double* metbk2, double* metbk3, double* arbak,
                 double* aubak, double* avbak, double* awbak, const double* lens0a,
                 const int* nquad, const int* dograd, const int* dohess, const int* iprt,
                 double* fopt, double* gopt, double* hess, double* ifdst, int* ierro);
/* Sum over the cavity edges whose node is a variable (pmark(node) - mark = ipopl >= 1) of
   (1 + length)^power, each edge once, with the gradient and Hessian of each variable. A local
   neighbour above nfopt ends the run with code 4. */
void fgh_p2lencav2d(const int* ndimn, const int* ndimv, const int* nnode, const int* nnodh,
                    const int* npoin, const double* coord, const double* met, const int* mark,
                    const int* pmark, const int* npobk, const int* nfabk, const int* bfabk,
                    const int* lfabk, const int* fsubk, int* marbk, int* fmrbk, int* ibasb,
                    const double* coobk, const double* metbk, const int* npopt, const int* nfopt,
                    const int* bfacl, const int* bfahl, const int* fsufl, double* xopt, int* markl,
                    int* fmarkl, const int* dograd, const int* dohess, double* fopt, double* gopt,
                    double* hess, const int* power, const double* bary, const int* ifclbk,
                    const int* nquad, const int* iprt, int* niter, int* ierro);
/* vcstr(r) = jmin - J_a / A for each Jacobian coefficient a of a cavity face with constraint r =
   cstrfa(a, face) >= 1 (A twice the straight area); gcstr(:, ipopl, r) its gradient in the
   variable node ipopl (the Lagrange node, not its control point). */
void cstr_p2valcavc2d(const int* ndimn, const int* ndimv, const int* nnode, const int* nnodh,
                      const int* npoin, const double* coord, const int* mark, const int* pmark,
                      const int* npopt, const int* nfopt, const int* bfacl, const int* bfahl,
                      const int* fsufl, const double* xopt, const int* fbasl, const int* cstrfa,
                      int* markl, int* fmarkl, const int* ncstr, double* vcstr, double* gcstr,
                      const int* dograd, const double* jmin, const int* iprt, int* ierro);
/* Moves coop11 to the node position of least length (Newton, maxit steps); coop11 and optlen end
   at the best point evaluated. */
void p2_optimlenedge2d_topo(const int* ndimn, const int* nnode, const int* npoin,
                            const double* coord, const double* met, const int* npobk,
                            const int* nfabk, const double* coobk, const double* metbk,
                            const int* bfabk, const int* lfabk, const int* fsubk, int* marbk,
                            int* fmrbk, int* ibasb, const double* coop20, double* coop11,
                            const double* coop02, const double* met20, const double* met11,
                            const double* met02, const int* maxit, const int* nquad, double* optlen,
                            const int* iprt, int* ierro);

#ifdef __cplusplus
}

#include "core/kernel/curved/curved_surface/star.h"

namespace dravik::detail {

// The state of one node in the background, the caller's between calls: its base face, the
// triangle it was weighed in (ibk1..3) with those vertices' plane log-metrics, and its doubled
// areas there.
struct BackgroundNode {
  int &ibasb, &ibk1, &ibk2, &ibk3;
  double *metbk1, *metbk2, *metbk3;
  double &arbak, &aubak, &avbak, &awbak;
};

// A curved edge by its ends and node, with their plane log-metrics; lmet11 is the node's, which
// the cost interpolates from the background.
struct CurvedEdge {
  const double *coop20, *lag11, *coop02;
  const double* lmet20;
  double* lmet11;
  const double* lmet02;
};

// Where the cost goes: fopt, gopt(2) (dograd > 0), hess(3) (dohess > 0), and ifdst the node's
// distance from the background when it had to be located.
struct EdgeCost {
  double& fopt;
  double* gopt;
  double* hess;
  double& ifdst;
};

// fgh_p2len2d over its records; returns ierro.
int curved_edge_cost(const BackgroundFaces& bk, const BackgroundNode& s, const CurvedEdge& e,
                     double lens0a, int nquad, int dograd, int dohess, int iprt,
                     const EdgeCost& out);

}  // namespace dravik::detail
#endif
