// Gauss rules on [-1, 1] (Legendre, and Jacobi for the weights (1 + x) and (1 + x)^2), their
// change of interval, and product rules on the reference triangle (0,0), (1,0), (0,1), the
// reference tetrahedron and a rectangle. The triangle and tetrahedron rules are conical products:
// their points lie inside the element and their weights are positive. No state is kept.
#pragma once

#include "ruzarezo/element_kernel/pk_polynomial.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The norder nodes (increasing) and weights at entries 1..norder of xtab and weight; entry 0 is
   not touched. Legendre: orders 1 to 20, 32 and 64; the Jacobi rules: 1 to 9. Another order ends
   the run (failed operator) after its two lines. */
void legendre_set(int norder, double* xtab, double* weight);
void legendre_set_x1(int norder, double* xtab, double* weight);
void legendre_set_x2(int norder, double* xtab, double* weight);
/* Moves the rule at entries 1..norder of x and w from [a, b] to [c, d]. */
void rule_adjust(double a, double b, double c, double d, int norder, double* x, double* w);

/* n^2 points (two reals each) and weights on the reference triangle, exact for total degree
   2n - 1; orders 1 to 9, another ends the run (failed operator). */
void ini_tria_prod(int norder, int* nbrGauPnt, double* xyz, double* weight);
/* n^3 points (three reals each) and weights on the reference tetrahedron, exact for total degree
   2n - 1; an order outside 1 to 9 prints its message, sets nbrGauPnt to 0 and writes nothing. */
void ini_tetra_prod(int norder, int* nbrGauPnt, double* xyz, double* weight);
/* n^2 points at xygaus[1..] and weights at weight[1..] on [a, b] x [c, d] (entry 0 not written);
   any order legendre_set accepts. */
void ini_square_prod(int norder, double a, double b, double c, double d, int* nbrPts,
                     double2d* xygaus, double* weight);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include <vector>
namespace dravik::detail {
// The triangle (dim 2) or tetrahedron rule of order norder into xyz (dim reals per point) and
// wgt; returns the point count. An order no rule has ends the run (failed operator).
int reference_rule(int dim, int norder, std::vector<double>& xyz, std::vector<double>& wgt);
}  // namespace dravik::detail
#endif
