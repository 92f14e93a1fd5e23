// What the surface metric routines share inside this area: the curvature fit of one smooth
// patch over the mesh records. Not exported.
#pragma once

#include <cstdint>

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// The bounds of a patch's curvature metric: lbdmin the fallback eigenvalue, tol the chordal
// tolerance, hmin / hmax the sizes, aniso the anisotropy switch, rmax the largest radius.
struct CurvatureBounds {
  double lbdmin = 0, tol = 0, hmin = 0, hmax = 0;
  int aniso = 0;
  double rmax = 0;
};

// The first ring of a patch's point: bedge(1:nbedg) (at most mbedg), belem the face of each.
struct PatchRing {
  int mbedg = 0;
  int *nbedg = nullptr, *bedge = nullptr, *belem = nullptr;
};

// Where a patch's fit may read beyond the first ring: the edge hash whose ridges it does not
// cross (izor) and the face stamps it takes.
struct PatchReach {
  int64_t* izor = nullptr;
  int* fmark = nullptr;
};

// surfqm1 over its records: the curvature metric of the patch fasup(1:nfsup) at ipoin, from the
// mesh's points and the boundary's faces, normals (rface) and records (lpoib); returns ierro.
// With a reach, the fit widens beyond the first ring to the size the curvature asks.
int patch_curvature_metric(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd,
                           int* pmark, int* mark, int ipoin, int nfsup, const int* fasup,
                           const CurvatureBounds& cb, double* surfmet, const PatchRing& ring,
                           double* resmax, double* zmax, int* nprt,
                           const PatchReach* reach = nullptr);

}  // namespace dravik::detail
