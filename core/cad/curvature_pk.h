// Curvature of CAD geometry for elements of polynomial degree deg, in the layout of the CAD
// layer's curvature: a face k1, dir1(3), k2, dir2(3); an edge k, tangent(3).
#pragma once

#include "core/mesh/mesh_record.h"

#ifdef __cplusplus
extern "C" {
#endif

/* deg <= 1: the classical curvature of face (a face or an edge) at uv. deg 2 to 4: the same
   layout from the Taylor terms of orders deg + 1 and deg + 2 of the geometry over its tangent
   line or plane: an edge 2 |c_k|^(2/k), the larger of the two orders; a face twice the
   eigenvalues (ascending) of the intersection of the two terms' log-simplex metrics, with
   their directions. -24 where the frame or the expansion degenerates, the status of the
   derivatives when they fail. deg >= 5: the MAXDER message and -23, crva untouched. */
int EG_curvaturePk(int deg, ego face, double* uv, double* crva);

#ifdef __cplusplus
}
#endif
