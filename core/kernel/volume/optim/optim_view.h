// The optimisation passes over the kernel's mesh view: the volume and surface passes the
// adaptation loop and the handles run last, and the sweeps between them and the operators. The
// exported routines of the area build a view of their arguments and call these. Not exported.
#pragma once

#include "core/kernel/services/common/mesh_view.h"

namespace dravik::detail {

struct SweepLists;  // core/kernel/volume/swap/sweep_detail.h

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

// The vertex kernels (movptoemetvol, movptoemetsrf) over records. A pass builds what they work on
// once and hands it to each vertex.

// The arrays a vertex move writes, which its exported form receives writable beside read-only
// mesh and boundary arrays: the positions, the measures of the ball's tetrahedra and faces, the
// face normals, and the boundary records whose background face a surface move follows.
struct SmoothedArrays {
  double* coord = nullptr;
  double *velem = nullptr, *qelem = nullptr, *helem = nullptr;
  double *aface = nullptr, *qface = nullptr, *rface = nullptr;
  int* bconi = nullptr;
};

// What a vertex move reads (the mesh, the boundary, the colours, the domains and surfaces, the
// background mesh, the same arrays as `out` through const) and writes (the metric with its
// scratch slot, the stamps, `out`).
struct SmoothingMesh {
  ReadOnly<VolumeMesh> mesh;
  ReadOnly<Boundary> bnd;
  ReadOnly<Measures> meas;
  ReadOnly<LinesSurfaces> lines;
  ReadOnly<BackgroundMesh> bkm;
  Metric metric;
  Stamps stamps;
  SmoothedArrays out;
};

// The records of a smoothing pass from its view and the domains and surfaces it reads.
SmoothingMesh smoothing_mesh(const MeshView& v, const ReadOnly<LinesSurfaces>& lines);

// The bounds of a sweep: the quality measure icrit, the squared height bound hloc2 and the gain
// factor tolqua (each none when not positive), the bound gqmax on any new quality, and qunchk:
// a ball whose worst quality is below it is left alone.
struct SmoothingBounds {
  int icrit = 0;
  double hloc2 = 0, tolqua = 0, gqmax = 0, qunchk = 0;
};

// The ball lists a vertex kernel fills, with their room: boundary faces (area and quality of
// each trial) and tetrahedra (volume, quality and squared height of each trial). nfsup, nesup:
// the lengths on return.
struct BallLists {
  int mfsup = 0, nfsup = 0;
  int *fasup = nullptr, *ifsup = nullptr;
  double *afsup = nullptr, *qfsup = nullptr;
  int mesup = 0, nesup = 0;
  int *elsup = nullptr, *ilsup = nullptr;
  double *vlsup = nullptr, *qlsup = nullptr, *hlsup = nullptr;
};

struct KernelLists;  // optim_detail.h
BallLists ball_lists(const KernelLists& w);

// movptoemetvol for interior vertex ip of tetrahedron ielem, and movptoemetsrf for boundary
// vertex ip of face ifage; coop seeds the scratch slot npoi1. The result code, as their ierro.
int move_volume_vertex(const SmoothingMesh& s, const SmoothingBounds& b, BallLists& ball, int ip,
                       int ielem, int npoi1, const double* coop);
int move_surface_vertex(const SmoothingMesh& s, const SmoothingBounds& b, BallLists& ball, int ip,
                        int ifage, int npoi1, const double* coop);

}  // namespace dravik::detail
