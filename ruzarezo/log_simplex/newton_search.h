// Newton searches built on the polynomial layout: a critical point of a homogeneous polynomial
// of three variables on the unit sphere (in spherical angles theta, phi: the point
// (cos theta cos phi, sin theta cos phi, sin phi)), the closest point of a polynomial triangle
// patch S(u, v) to a point of space, and the product of two polynomials of three variables.
// Work polynomials are private to each call.
#pragma once

#include "ruzarezo/log_simplex/polynomial.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Zer receives the final angles and the result is 1 when the angular gradient fell below 0.001
   with angles of norm below 10,000. 0 when a step raised the gradient (Zer untouched), when the
   first Hessian is singular or 100 steps did not converge (Zer the angles reached), or when the
   start is too far out (Zer the start). */
int Newton2D(poly3d pol, int deg, double* crdSph0, double* Zer);
/* CrdSol = the parameters (u, v) of the point of the patch (polTri3[0..2], two variables, degree
   ordTri) closest to Crd3D, by at most 47 Newton steps from CrdIni on the gradient of the
   squared distance; a singular first Jacobian leaves CrdSol = CrdIni. nbrNod, Crd, polTri2 and
   nrmVec are not read. */
void gpk_CADNewton(int ordTri, int nbrNod, double* Crd, poly3d* polTri2, poly3d* polTri3,
                   double* CrdIni, double* Crd3D, double* nrmVec, double* CrdSol);
/* polOut (degree deg1 + deg2, allocated by the caller) = pol1 pol2; returns 1. */
int PolProduct3D(int deg1, poly3d pol1, int deg2, poly3d pol2, poly3d polOut);

#ifdef __cplusplus
}
#endif
