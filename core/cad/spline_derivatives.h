// B-spline basis derivatives and the quotient rule that turns derivatives of homogeneous
// (weighted) geometry into derivatives of rational geometry, to any order.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Basis functions of a B-spline have at most this many non-zero entries on a span (degree 25). */
#define DRAVIK_SPLINE_MAXBASIS 26

/* binom(i + j, i) for i, j >= 0; 0 when either is negative. */
double BinomialCoefficient(int i, int j);

/* Derivatives 0..der at u of the p + 1 basis functions that are non-zero on the knot span i
   (U[i] <= u < U[i+1], i a valid span of the knots): ders[k][r] is the k-th derivative of the
   basis function i - p + r. Rows above p are 0. Returns 0, or -23 (nothing written) when p is
   outside 0..25 or der is negative. */
int DersBasisFuns(int i, int p, double u, const double* knots, int der,
                  double ders[][DRAVIK_SPLINE_MAXBASIS]);

/* In place on der_count + 1 records of v_stride reals, record k holding the k-th derivative of
   the weighted point (dim reals) and of the weight (slot dim): the first dim reals become the
   derivatives of the rational point, the weight slots w^(k)/w (padding beyond slot dim is
   scaled by 1/w as well). */
void EG_EvaluateQuotientRule_zor(int dim, int der_count, int v_stride, double* v);

/* The same for two parameters on (der_count + 1)(der_count + 2)/2 records, ordered by total
   order n and then by the number j of v derivatives (record n(n+1)/2 + j); padding beyond
   slot dim is left alone. */
void EG_EvaluateQuotientRule2_zor(int dim, int der_count, int v_stride, double* v);

/* Point and derivatives 0..der of B-spline and Bezier geometry in the CAD layer's storage
   (integer header, real data): der + 1 blocks of 3 reals for a curve, of 2 for a pcurve, and
   for a surface the blocks of d^n S / du^(n-j) dv^j at 3(n(n+1)/2 + j). 0, -21 for a flag other
   than 0 (polynomial) or 2 (rational), -23 for a degree the basis table cannot hold (also for
   rational geometry asked beyond order 25). On failure the B-spline forms leave the output
   zeroed and the Bezier forms leave it untouched. */
int EG_spline1dDeriv(int der, const int* header, const double* data, double t, double* deriv);
int EG_splinePCDeriv(int der, const int* header, const double* data, double t, double* deriv);
int EG_spline2dDeriv(int der, const int* header, const double* data, const double* uv,
                     double* deriv);
int EG_bezier1dDeriv(int deg, const int* header, const double* data, double t, double* deriv);
int EG_bezierPCDeriv(int deg, const int* header, const double* data, double t, double* deriv);
int EG_bezier2dDeriv(int deg, const int* header, const double* data, const double* uv,
                     double* deriv);

#ifdef __cplusplus
}
#endif
