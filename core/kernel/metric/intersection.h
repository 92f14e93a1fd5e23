// Products and intersections of packed symmetric metrics.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* res = packed upper triangle of U.M.V, U and V row-major 3x3, M packed (meant for V = U^T). */
void dravik_prodmatsymmat(const double* U, const double* M, const double* V, double* res);

#ifdef __cplusplus
}
#endif
