// Length in the metric of a curved P2 edge (two ends and a middle point, in the plane), by the
// composite trapezoidal rule over nquad intervals of the curve's parameter, the metric being
// interpolated quadratically in logarithmic form along the edge. The middle point is the Bezier
// control point or the Lagrange node at the parameter midpoint; metrics are plane metrics
// (m11, m12, m22) or their logarithms. nquad <= 0 gives 0. Every argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Bezier middle, log-metrics given; the same with metrics. */
double quadra_lenp2_0(const double* bez20, const double* bez11, const double* bez02,
                      const double* lmet20, const double* lmet11, const double* lmet02,
                      const int* nquad);
double quadra_lenp2_log(const double* bez20, const double* bez11, const double* bez02,
                        const double* met20, const double* met11, const double* met02,
                        const int* nquad);
/* Lagrange middle, nodal log-metrics given; the same with nodal metrics. */
double quadra_lenp2_lag(const double* lag20, const double* lag11, const double* lag02,
                        const double* lmet20, const double* lmet11, const double* lmet02,
                        const int* nquad);
double quadra_lenp2_loglag(const double* lag20, const double* lag11, const double* lag02,
                           const double* met20, const double* met11, const double* met02,
                           const int* nquad);
/* The edge of points ipoi20, ipoi11, ipoi02 of coord(ndimn, .) with the plane parts of their
   metrics met(6, .): Lagrange middle when ilag >= 1, log-metrics stored when ilog >= 1. */
double quadra_lenp2(const int* ndimn, const int* npoin, const double* coord, const double* met,
                    const int* ipoi20, const int* ipoi11, const int* ipoi02, const int* ilag,
                    const int* ilog, const int* nquad);

#ifdef __cplusplus
}
#endif
