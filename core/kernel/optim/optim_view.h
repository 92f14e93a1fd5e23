// The optimisation passes over the kernel's mesh view: the volume and surface passes the
// adaptation loop and the handles run last, and the sweeps between them and the operators. The
// exported routines of the area build a view of their arguments and call these. Not exported.
#pragma once

#include "core/kernel/common/mesh_view.h"

namespace dravik::detail {

struct SweepLists;  // core/kernel/swap/sweep_detail.h

// kr_optimvol and kr_optimsrf: stat_qua(nstat_qua), stat_len(nstat_len) receive the final
// statistics. The surface pass and the passes below read the surfaces and domains, and the
// layer-metric flag iblmet, from `lines` and `iblmet` only (never from v.lines or v.metric.iblmet).
void optimise_volume(const MeshView& v, int nstat_qua, double* stat_qua, int nstat_len,
                     double* stat_len);
void optimise_surface(const MeshView& v, const ReadOnly<LinesSurfaces>& lines, int nstat_qua,
                      double* stat_qua, int nstat_len, double* stat_len);

// kr_reinsopt and kr_movvol over the view.
void reinsert_volume(const MeshView& v, const SweepLists& l, int ngstat, int* gstat);
void smooth_volume(const MeshView& v, const ReadOnly<LinesSurfaces>& lines, const SweepLists& l,
                   int nstat_move, int* stat_move);

// kr_movsrf and kr_swpsrf over the view; the face list works in ledge and vedge, its length
// left in nefro. The face swaps keep the surfaces fixed that fxsurf flags.
void smooth_surface(const MeshView& v, const ReadOnly<LinesSurfaces>& lines, int* nefro,
                    int nstat_move, int* stat_move);
void swap_surface_faces(const MeshView& v, const ReadOnly<LinesSurfaces>& lines, const int* fxsurf,
                        int* nefro, int nstat_swap, int* stat_swap);

}  // namespace dravik::detail
