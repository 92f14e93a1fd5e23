// The global volume pass over the kernel's mesh view; kr_adapvolglo builds the view of its
// arguments and calls it. Not exported.
#pragma once

#include "core/kernel/base/common/mesh_view.h"
#include "core/kernel/volume/cavity/cavity_records.h"

namespace dravik::detail {

// Collapse sweeps, forced swaps, compaction, generation from the boundary and the long-edge
// loop. The point front is lpfro(1:npfro), the element front lefro(1:nefro) of capacity mefro.
// With locwk (the work-memory form) the collapse reconnects in that memory, the insertion grows
// each cavity from its located tetrahedron alone, the swaps keep the caller's strategy, and the
// start line and banner are printed from verbosity 1.
void adapt_volume(MeshView& v, int* nunit, int* npfro, int* lpfro, const int* mefro, int* nefro,
                  int* lefro, int* imem, const LocalWork* locwk = nullptr);

// The work-memory form: the cavity operator's memory, sized from one unit of 20000, is taken
// before anything else, skipped runs included, and given back on every return.
void adapt_volume_locwk(MeshView& v, int* nunit, int* npfro, int* lpfro, const int* mefro,
                        int* nefro, int* lefro, int* imem);

}  // namespace dravik::detail
