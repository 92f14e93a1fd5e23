// A curve over its tangent line (Frenet) or a surface over its tangent plane (Darboux) as a
// Taylor polynomial in the tangent coordinate(s), from the derivatives of the geometry.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* result[i] (i = 0..deg) = coefficient of s^i of sum_m cof[m] t(s)^m, t(s) the series deriv,
   truncated at degree deg (deg <= 7). */
void dravik_TaylorComp1D(int deg, double* deriv, double* cof, double* result);

/* Adds into polSol[0][i][j] (coefficient of x^i y^j, i + j <= deg) the series
   sum cof[m(m+1)/2 + l] u^(m-l) v^l, with u(x, y) = deriv[0] and v(x, y) = deriv[1] in the
   triangular layout (position q of order n: coefficient of x^(n-q) y^q), truncated at deg (<= 7).
 */
void dravik_TaylorComp2D(int deg, double deriv[][36], double* cof, double*** polSol);

/* Pcurve: eval holds deg + 1 blocks of 2 reals (point, derivatives), tan the unit tangent and
   norm the unit normal. result[k] (k = 0..deg) is the Taylor coefficient of the normal
   coordinate as a function of the tangential one. 0, or -24 when the tangential speed vanishes
   or the inverse cannot be formed (deg > 6). t is not used. */
int dravik_ComputeFrenetExpansion2D(int deg, double t, double* tan, double* norm, double* eval,
                                    double* result);

/* The same for a curve in space (blocks of 3 reals) with two normals: result[0] and result[1]. */
int dravik_ComputeFrenetExpansion3D(int deg, double t, double* tan, double* norm1, double* norm2,
                                    double* eval, double result[][8]);

/* Surface: eval holds the blocks of d^n S / du^(n-j) dv^j (3 reals each, at 3(n(n+1)/2 + j))
   up to order deg; tan1, tan2 span the tangent plane and norm is the normal. Adds into polSol
   (a one-slice polynomial of degree >= deg, zero on entry) the height over the tangent plane as
   a polynomial in the coordinates along tan1 and tan2. 0, or -24 when the map from (u, v) to
   the tangent coordinates is singular or the inverse cannot be formed. uv is not used. */
int dravik_ComputeDarbouxExpansion(int deg, double* uv, double* tan1, double* tan2, double* norm,
                                   double* eval, double*** polSol);

#ifdef __cplusplus
}
#endif
