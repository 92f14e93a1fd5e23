// Point and derivatives of any order of CAD geometry, beyond the second order the CAD layer
// evaluates itself.
#pragma once

#include "core/cad_model/model.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Derivatives 0..deg of geom (an edge or curve at uv[0], a face or surface at uv[0..1]) into
   eval: a curve deg + 1 blocks of 3 reals (2 for a pcurve), the point then the k-th
   derivatives; a surface the blocks of d^n S / du^(n-j) dv^j at 3(n(n+1)/2 + j), n = 0..deg.
   Orders up to 2 are the CAD layer's EG_evaluate, status passed through. Above, the geometry is
   differentiated here: 0, the status of a nested or spline evaluation, or -23 (with a message,
   eval untouched) for offset curves and trimmed, offset or extrusion surfaces, a parabola of
   focal length 0 and analytic surfaces above order 7. */
int EG_evaluatePk(int deg, ego geom, const double* uv, double* eval);

#ifdef __cplusplus
}
#endif
