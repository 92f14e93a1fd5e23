// The curved surface adaptation over the records of a run: the pass and the driver take the
// mesh view, the background mesh (its stamps written) and the faces' mid-edge nodes. Not
// exported.
#pragma once

#include "core/kernel/base/common/mesh_view.h"

namespace dravik::detail {

struct CurvedNodes {
  int nnodh;
  int* bfaho;
};

// p2_adapsurf2d over the records; iprt the debug level.
void adapt_curved_surface(MeshView& v, const BackgroundMesh& bkm, const CurvedNodes& c,
                          double& qtol, double& qfma0, double& gqmax, int iprt, int& imem);

// p2_unitmsh2d over the records: *istra becomes 1 unless room ran out.
void remesh_curved_surface(MeshView& v, const BackgroundMesh& bkm, const CurvedNodes& c, int* istra,
                           int iprt, int& imem);

}  // namespace dravik::detail
