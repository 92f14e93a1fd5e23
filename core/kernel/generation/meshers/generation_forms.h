// The generators' stages over the kernel's records: the bounding box of the volume generator, and
// the insertion of a front's points into a triangulated surface and the forcing of its line edges.
// The exported routines of the area fill the records from their arguments and call these; a
// generator that holds the records calls them directly. Not exported.
#pragma once

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// A set of boundary triangles kept apart from the mesh's own (the box of the volume generator):
// room, count, vertices, neighbours, references, stamps, areas and qualities.
struct BoxFaceSet {
  int mfacg = 0;
  int *nfacg = nullptr, *bfacg = nullptr, *fsufg = nullptr, *lfasg = nullptr, *fmarg = nullptr;
  double *afacg = nullptr, *qfacg = nullptr;
};

// kr_mshbox: the eight corners of a box around the points (appended as boundary points with
// their metric), its six tetrahedra replacing the mesh's and its twelve triangles in faces.
void build_box(const Options& opt, const VolumeMesh& mesh, const Boundary& bnd,
               const Metric& metric, const BoxFaceSet& faces, int* imem, int* ierro);

// The cavity operator's option record.
struct CavityOptions {
  const int* niopt = nullptr;
  int* iiopt = nullptr;
  double* diopt = nullptr;
};

// The point filter: an octree over the points, its row sizes, room, cells and bounds.
struct PointFilter {
  int npoci = 0, npocr = 0, mocta = 0;
  int *nocta = nullptr, *locta = nullptr;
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

// What the point tessellation works on: the mesh, whose points it only reads, the boundary
// faces of the wave (the input's or the box's) with their surfaces and stamps, and conpo, the
// points no cavity may remove. What it only reads is const here.
struct TesselMesh {
  int64_t* izor = nullptr;
  int ndimn = 0, nnode = 0, nconi = 0, nconr = 0, melem = 0;
  const int *npoin = nullptr, *nboun = nullptr;
  int *nelem = nullptr, *nface = nullptr;
  const double* coord = nullptr;
  int *intmat = nullptr, *esuel = nullptr;
  int *bface = nullptr, *lfasu = nullptr, *fsufa = nullptr;
  const int* bconi = nullptr;
  const double* bconr = nullptr;
  const int* nsurf = nullptr;
  int* fxsurf = nullptr;
  const int* lpoib = nullptr;
  int* base = nullptr;
  const int* lpoin = nullptr;
  int *pmark = nullptr, *tmark = nullptr, *fmark = nullptr, *mark = nullptr;
  const int* conpo = nullptr;
};

// The points to connect, lpins(1:npins), and the count of those left out; the freed element
// slots lefre(1:nfree); the cavity lists with their room; the sliver flags of the elements.
struct TesselLists {
  int npins = 0;
  const int* lpins = nullptr;
  int *nrejg = nullptr, *nfree = nullptr, *lefre = nullptr;
  int mesup = 0;
  int *elsup = nullptr, *ilsup = nullptr;
  int mfsup = 0;
  int *fasup = nullptr, *slver = nullptr;
};

// kr_gentessel: the listed points connected into the mesh one cavity at a time. The measures
// are those of the elements and of the wave's faces (colpoi is not read).
void tessellate_points(const CavityOptions& cav, const TesselMesh& m,
                       const ReadOnly<Metric>& metric, const Measures& meas,
                       const PointFilter& filter, const TesselLists& l);

// A surface cavity and the elements below it, with their room; ifsup and ilsup the positions of
// the ball's centre, iopen whether the ball is open.
struct CavityLists {
  int mfsup = 0;
  int *nfsup = nullptr, *fasup = nullptr, *ifsup = nullptr;
  int mesup = 0;
  int *nesup = nullptr, *elsup = nullptr, *ilsup = nullptr, *iopen = nullptr;
};

// depselfa's walk: the triangle around ipsta (its ball walked from ifage) through which the
// segment ipsta->ipins leaves, or 0.
void segment_start_face(const VolumeMesh& mesh, const Boundary& bnd, const Stamps& stamps,
                        const int* ipsta, const int* ifage, const int* ipins, int* ifsta,
                        const CavityLists& cl, int* ierro);

// forselfa's growth of the cavity of ipnew and the elements below it.
void grow_forcing_cavity(const Options& opt, const VolumeMesh& mesh, const Boundary& bnd,
                         const Stamps& stamps, const int* ipnew, const CavityLists& cl, int* ierro);

// The insertion of gensrftess. The measures' point colours are the generator's protected points.
void insert_front_points(const Options& opt, const CavityOptions& cav, const VolumeMesh& mesh,
                         const Boundary& bnd, const LinesSurfaces& lines, const Metric& metric,
                         const Measures& meas, const Stamps& stamps,
                         const ReadOnly<BackgroundSurface>& back,
                         const ReadOnly<BackgroundMesh>& bkm, const PointFilter& filter,
                         const FrontPoints& pts, const FrontTally& tally);

// The forcing of forsrftess; icrit is set as the insertion sets it.
void force_front_edges(const Options& opt, const CavityOptions& cav, const VolumeMesh& mesh,
                       const Boundary& bnd, const LinesSurfaces& lines, const Metric& metric,
                       const Measures& meas, const Stamps& stamps,
                       const ReadOnly<BackgroundSurface>& back, int* icrit, const FrontEdges& edges,
                       const FrontTally& tally);

}  // namespace dravik::detail
