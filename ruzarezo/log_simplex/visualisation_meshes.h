// Meshes to look at metrics and error polynomials: the unit ellipse of a 2D metric as a closed
// polyline, the unit ellipsoid of a 3D metric as a latitude-longitude triangulation, and one
// mesh file holding the level set {|P| = 1} of a polynomial with the unit balls of metrics and
// marker points. Packed metrics (m11 m12 m22; m11 m12 m13 m22 m23 m33); vertex numbers 1-based.
#pragma once

#include "ruzarezo/log_simplex/polynomial.h"

#ifdef __cplusplus
extern "C" {
#endif

/* nbrVer points (x y) of the unit ellipse and the nbrVer edges closing it; returns 1. */
int VisuMetric2(double* Met, double* crd, int* idxEdg, int nbrVer, int* nbrEdg);
/* The unit ellipsoid, its poles on the longest axis: 2 + nbrTheta R points (x y z) and
   2 nbrTheta R triangles, R the number of latitude rings (nbrPhi - 1 or nbrPhi); returns 1. */
int VisuMetric3(double* Met, double* crd, int* idxTri, int* nbrVer, int* nbrTri, int nbrTheta,
                int nbrPhi);
/* Writes mshNam (dimension dim): the level set of pol (reference 0), the unit ball of each of
   the nbrMet metrics of AllMet (references 1..nbrMet) and the nbrSubPts markers (three reals
   each, reference nbrMet + 1). Returns 1, or 0 when the file cannot be written (no partial
   file is left). A dimension other than 2 or 3 ends the run (invalid usage). */
int VisuMetSurf(int dim, int deg, poly3d pol, int nbrMet, double* AllMet, int nbrSubPts,
                double* subPts, const char* mshNam);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
namespace dravik::detail {
// The latitude-longitude unit sphere: the south pole, the rings from the south, the north pole
// (points as three reals from crd[0]) and its 2 nbrTheta R triangles (1-based points).
void latitude_sphere(int nbrTheta, int nbrPhi, double* crd, int* idxTri, int* nbrVer, int* nbrTri);
}  // namespace dravik::detail
#endif
