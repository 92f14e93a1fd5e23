// Curvature of CAD geometry for elements of polynomial degree deg, in the layout of the CAD
// layer's curvature: a face k1, dir1(3), k2, dir2(3); an edge k, tangent(3).
#pragma once

#include "core/mesh/mesh_record.h"

#ifdef __cplusplus
extern "C" {
#endif

/* deg <= 1: the classical curvature of face (a face or an edge) at uv. deg >= 5: the MAXDER
   message and -23, crva untouched. Degrees 2 to 4 need the Taylor expansion of the geometry,
   which this build does not carry yet: -23, crva untouched. */
int EG_curvaturePk(int deg, ego face, double* uv, double* crva);

#ifdef __cplusplus
}
#endif
