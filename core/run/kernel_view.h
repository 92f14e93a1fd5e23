// The kernel's view of the records of a run, for the drivers of core/run that run passes
// themselves. Internal: not part of the installed interface.
#pragma once

#include <functional>

#include "core/background/background_record.h"
#include "core/kernel/common/mesh_view.h"
#include "core/kernel/search/point_octree.h"
#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

namespace dravik::detail {

// The kernel's view of the records, as run_kernel hands it to the kernel entry, for a driver
// that runs passes itself. The view lives only during the call.
using KernelViewUse =
    std::function<void(const MeshView&, const LinesSurfaces&, const BackgroundMesh&)>;
void with_kernel_view(DravikParser& par, DravikMesh& msh, DravikBackMesh& bak, DravikOctree& oct,
                      const KernelViewUse& use);

}  // namespace dravik::detail
