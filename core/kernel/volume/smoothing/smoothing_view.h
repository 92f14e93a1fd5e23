// The vertex smoothing kernels over records, and the records a smoothing pass hands them. Not
// exported.
#pragma once

#include "core/kernel/base/common/mesh_view.h"

namespace dravik::detail {

// A pass builds what the kernels (movptoemetvol, movptoemetsrf) work on once and hands it to
// each vertex.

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
SmoothingMesh smoothing_mesh(MeshView& v, const ReadOnly<LinesSurfaces>& lines);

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
