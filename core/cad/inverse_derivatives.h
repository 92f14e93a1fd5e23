// Taylor coefficients of the inverse of a map of one or two variables, up to order 6, from
// those of the map (the identity G(F) = id differentiated by the Faa di Bruno formula).
#pragma once

#include "core/foundation/factorial.h"

#ifdef __cplusplus
extern "C" {
#endif

/* eval[k] (k = 1..deg): Taylor coefficients of s = g(t) - g(t0). On entry deriv[0] = 0 and
   deriv[1] = 1/eval[1]; on return deriv[2..deg] are those of the inverse t(s). 1 on success,
   0 for deg > 6 (with a message) or when |eval[1]|^n < 1e-12 at some order n. */
int dravik_ComputeInverseFunctionHighOrderDerivatives1D(int deg, double* eval, double* deriv);

/* evalDar[c][n(n+1)/2 + j]: coefficient of u^(n-j) v^j of component c of F(u, v) = (x, y).
   On entry deriv[c][0] = 0 and deriv[c][1..2] = row c of the inverse Jacobian; on return
   deriv[c][n(n+1)/2 + q] (n = 2..deg) is the coefficient of x^(n-q) y^q of component c of the
   inverse (u, v)(x, y). 1 on success, 0 for deg > 6 (with a message) or a singular system. */
int dravik_ComputeInverseFunctionHighOrderDerivatives2D(int deg, double evalDar[][36],
                                                        double deriv[][36]);

#ifdef __cplusplus
}
#endif
