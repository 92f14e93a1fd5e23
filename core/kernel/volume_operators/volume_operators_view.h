// The volume operators over the kernel's mesh view, for the passes that hold one; the exported
// routines of the area build a view of their arguments and call these. Not exported.
#pragma once

#include "core/kernel/common/mesh_view.h"

namespace dravik::detail {

// The insertion of insvolpoin0: the points npoi0+1..npoin into the mesh, colpoi the pass's own
// point colours.
void insert_volume_points(const MeshView& v, const int* niopt, int* iiopt, double* diopt,
                          const int* npoi0, int* nel00, int* icrit, const double* htar2,
                          const int* colpoi, int* conel, const int* lgerm, int* nefro, int* lefro,
                          int* nfree, int* lfree, int* nins, int* nop, int* nrej, const int* merror,
                          int* inser, int* memspa, int* icomp, int* imem);

}  // namespace dravik::detail
