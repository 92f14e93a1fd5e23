// The global volume pass over the kernel's mesh view; kr_adapvolglo builds the view of its
// arguments and calls it. Not exported.
#pragma once

#include "core/kernel/common/mesh_view.h"

namespace dravik::detail {

// Collapse sweeps, forced swaps, compaction, generation from the boundary and the long-edge
// loop. The point front is lpfro(1:npfro), the element front lefro(1:nefro) of capacity mefro.
void adapt_volume(const MeshView& v, int* nunit, int* npfro, int* lpfro, const int* mefro,
                  int* nefro, int* lefro, int* imem);

}  // namespace dravik::detail
