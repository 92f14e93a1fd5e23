/* Drivers that run stages of the engine straight on mesh records, without the kernel entry. */
#pragma once

#include "core/background/background_record.h"
#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One adaptation of msh in place against its background volume (set up by the caller) and the
   surface background bak: both remeshing stages, then the volume optimisation. The metric and
   mesh it starts from go to "imet.solb" and "imet.meshb" only at verbosity 3 and above.
   Returns 1, or 0 when a record is missing. */
int kro_adap(DravikParser* par, DravikMesh* msh, DravikBackMesh* bak);

#ifdef __cplusplus
}

#include "core/kernel/common/mesh_view.h"

namespace dravik::detail {

// The kernel's view of a mesh record for the optimisation passes: the vertex metric is the
// first user metric, the qualities its second volume array, the surface tags 0-based; iblmet the
// layer-metric flag, bkm filled with the record's background mesh.
MeshView optimisation_view(DravikMesh& m, int* iblmet, ReadOnly<BackgroundMesh>& bkm);

}  // namespace dravik::detail
#endif
