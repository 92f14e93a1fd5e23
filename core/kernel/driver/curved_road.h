// The curved road of the adaptation loop (a curved order requested): mid-edge nodes on every
// face, the curved remeshing driver twice with a compaction between, and the reports. The
// faces' nodes stay on the mesh record, where the run's output finds them. Not exported.
#pragma once

#include <functional>

#include "core/kernel/base/common/mesh_view.h"

namespace dravik::detail {

// Ends the run with code 15 unless the curved operators can work on the mesh: triangles of the
// plane z = 0 without tetrahedra, the surface method the passes' own (iopt(88) 0).
void refuse_off_the_curved_road(const MeshView& v);

// In place of the surface, layer and volume stages; heights makes the loop's height
// statistics between the two driver calls.
void curved_road(MeshView& v, const BackgroundMesh& bkm, const std::function<void()>& heights);

}  // namespace dravik::detail
