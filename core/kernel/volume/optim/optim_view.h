// The volume optimisation passes over the kernel's mesh view: the volume pass the adaptation
// loop and the handles run last, and the sweeps between it and the operators. The exported
// routines of the area build a view of their arguments and call these. Not exported.
#pragma once

#include "core/kernel/base/common/mesh_view.h"

namespace dravik::detail {

struct SweepLists;  // core/kernel/volume/swap/sweep_detail.h

// kr_optimvol: stat_qua(nstat_qua), stat_len(nstat_len) receive the final statistics. The
// passes below read the surfaces and domains from `lines` only (never from v.lines).
void optimise_volume(MeshView& v, int nstat_qua, double* stat_qua, int nstat_len, double* stat_len);

// kr_reinsopt and kr_movvol over the view.
void reinsert_volume(MeshView& v, const SweepLists& l, int ngstat, int* gstat);
void smooth_volume(MeshView& v, const ReadOnly<LinesSurfaces>& lines, const SweepLists& l,
                   int nstat_move, int* stat_move);

}  // namespace dravik::detail
