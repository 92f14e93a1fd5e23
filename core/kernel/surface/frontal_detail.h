// What the frontal generators of surface points share inside this area: the direction heap,
// the front and its outputs, the point filter, and the internal forms the exported routines
// adapt. Not exported.
#pragma once

#include "core/kernel/common/mesh_records.h"
#include "core/kernel/surface/surface_detail.h"

namespace dravik::detail {

// The caller's direction heap: lhdir(k) and rhdir(width, k), k = 1..nhdir, a min-heap on
// rhdir(1, k) with room for mhdir entries.
struct DirectionHeap {
  int mhdir = 0, width = 7;
  int* nhdir = nullptr;
  int* lhdir = nullptr;
  double* rhdir = nullptr;

  double key(int k) const { return rhdir[static_cast<std::ptrdiff_t>(width) * (k - 1)]; }
  double* entry(int k) const { return rhdir + static_cast<std::ptrdiff_t>(width) * (k - 1); }
};
// Pushes (ip, r(1:width)); false, nothing changed, when the heap is full.
bool push_direction(const DirectionHeap& h, int ip, const double* r);
// Removes the entry at position pos.
void remove_direction(const DirectionHeap& h, int pos);

// The front of a regenerated surface and what the generator hands back per created vertex: its
// germ, its generation number (conpo, the front's set by the caller), and the creation order
// with the generation as a real (lorder, qorder).
struct SurfaceFront {
  int isurf = 0, npfro = 0;
  const int* lpfro = nullptr;
  int *lgerm = nullptr, *conpo = nullptr, *lorder = nullptr;
  double* qorder = nullptr;
};

// The germ links the generator records while inpoed(4, medg2) has room.
struct GermLinks {
  int medg2 = 0;
  int* negra = nullptr;
  int* inpoed = nullptr;
};

// The point filter of the created points (point_filter.h).
struct PointFilter {
  int npoci = 0, npocr = 0, mocta = 0;
  int* nocta = nullptr;
  int* locta = nullptr;
  double* rocta = nullptr;
};

// kr_poifrontalsrf over its records (links null: none kept); the background surface carries
// metbb. Returns the count of created vertices.
int generate_surface_points(const Options& opt, const VolumeMesh& mesh, const Boundary& bnd,
                            const Metric& metric, const Measures& meas, const Stamps& stamps,
                            const SurfaceFront& front, const DirectionHeap& heap,
                            const GermLinks* links, const PointFilter& filter,
                            const BackSurface& bs, const BackVolume& bv, int* imem);

}  // namespace dravik::detail
