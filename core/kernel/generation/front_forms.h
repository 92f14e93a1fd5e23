// The front generator's stages over the kernel's records: the insertion of a front's points into
// a triangulated surface and the forcing of its line edges. The exported routines of the area
// fill the records from their arguments and call these; a generator that holds the records calls
// them directly. Not exported.
#pragma once

#include "core/kernel/common/mesh_records.h"

namespace dravik::detail {

// The cavity operator's option record.
struct CavityOptions {
  const int* niopt = nullptr;
  int* iiopt = nullptr;
  double* diopt = nullptr;
};

// The point filter: an octree over the points, its row sizes, room, cells and bounds.
struct PointFilter {
  int *npoci = nullptr, *npocr = nullptr, *mocta = nullptr, *nocta = nullptr, *locta = nullptr;
  double* rocta = nullptr;
};

// What a front stage counts and reports: insertions, operations, refusals by code, the face
// arrays' compaction and room.
struct FrontTally {
  int *nins = nullptr, *nop = nullptr, *nrej = nullptr;
  int *merror = nullptr, *inser = nullptr, *memspa = nullptr;
  int *icomp = nullptr, *imem = nullptr;
};

// The points to insert (lorder(1:npins), npoi0 the points before the front's own), the cavity
// settings and the face slots the insertion frees (lfree(1:nfree)).
struct FrontPoints {
  int *npoi0 = nullptr, *isurf = nullptr, *icrit = nullptr;
  double* htar2 = nullptr;
  int *npins = nullptr, *lorder = nullptr, *nfree = nullptr, *lfree = nullptr;
};

// The line edges to force: inpoed(1:2, 1:nedge) in rows of 4 with their types and references,
// and the list lemis(1:nemis) of those missing.
struct FrontEdges {
  int *nedge = nullptr, *inpoed = nullptr, *letyp = nullptr, *leref = nullptr;
  int *nemis = nullptr, *lemis = nullptr;
};

// The insertion of gensrftess. The measures' point colours are the generator's protected points.
void insert_front_points(const Options& opt, const CavityOptions& cav, const VolumeMesh& mesh,
                         const Boundary& bnd, const LinesSurfaces& lines, const Metric& metric,
                         const Measures& meas, const Stamps& stamps, const BackgroundSurface& back,
                         const BackgroundMesh& bkm, const PointFilter& filter,
                         const FrontPoints& pts, const FrontTally& tally);

// The forcing of forsrftess; icrit is set as the insertion sets it.
void force_front_edges(const Options& opt, const CavityOptions& cav, VolumeMesh& mesh,
                       const Boundary& bnd, const LinesSurfaces& lines, const Metric& metric,
                       const Measures& meas, const Stamps& stamps, const BackgroundSurface& back,
                       int* icrit, const FrontEdges& edges, const FrontTally& tally);

}  // namespace dravik::detail
