// The volume operators over the kernel's records, for the passes that hold them; the exported
// routines of the area fill the records from their arguments and call these. Not exported.
#pragma once

#include <stdint.h>

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

struct LocalWork;

// The mesh as the volume operators change it: they read the points, their boundary records and
// the point colours, and rewrite the tetrahedra, the boundary faces and their measures.
struct OperatorMesh {
  int ndimn = 0, nnode = 0, nconi = 0, nconr = 0;
  int mpoin = 0, melem = 0, mface = 0, mboun = 0;
  const int *npoin = nullptr, *nboun = nullptr;
  int *nelem = nullptr, *nface = nullptr;
  const double* coord = nullptr;
  int *intmat = nullptr, *esuel = nullptr;
  int *bface = nullptr, *lfasu = nullptr, *fsufa = nullptr;
  const int* bconi = nullptr;
  const double* bconr = nullptr;
  const int* lpoib = nullptr;
  double *velem = nullptr, *qelem = nullptr, *helem = nullptr, *aface = nullptr, *qface = nullptr;
  int* coltet = nullptr;
};

// A pass that holds the records hands the operators their mesh this way.
inline OperatorMesh operator_mesh(const VolumeMesh& mesh, const Boundary& bnd,
                                  const Measures& meas) {
  return {.ndimn = mesh.ndimn,
          .nnode = mesh.nnode,
          .nconi = mesh.nconi,
          .nconr = mesh.nconr,
          .mpoin = mesh.mpoin,
          .melem = mesh.melem,
          .mface = mesh.mface,
          .mboun = mesh.mboun,
          .npoin = mesh.npoin,
          .nboun = mesh.nboun,
          .nelem = mesh.nelem,
          .nface = mesh.nface,
          .coord = mesh.coord,
          .intmat = mesh.intmat,
          .esuel = mesh.esuel,
          .bface = bnd.bface,
          .lfasu = bnd.lfasu,
          .fsufa = bnd.fsufa,
          .bconi = bnd.bconi,
          .bconr = bnd.bconr,
          .lpoib = bnd.lpoib,
          .velem = meas.velem,
          .qelem = meas.qelem,
          .helem = meas.helem,
          .aface = meas.aface,
          .qface = meas.qface,
          .coltet = meas.coltet};
}

// The adapters of the area hand their arguments on this way.
inline OperatorMesh operator_mesh_of(const int* ndimn, const int* nnode, const int* nconi,
                                     const int* nconr, const int* mpoin, const int* melem,
                                     const int* mface, const int* mboun, const int* npoin,
                                     const int* nboun, int* nelem, int* nface, const double* coord,
                                     int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa,
                                     const int* bconi, const double* bconr, const int* lpoib,
                                     double* velem, double* qelem, double* helem, double* aface,
                                     double* qface, int* coltet) {
  return {.ndimn = *ndimn,
          .nnode = *nnode,
          .nconi = *nconi,
          .nconr = *nconr,
          .mpoin = *mpoin,
          .melem = *melem,
          .mface = *mface,
          .mboun = *mboun,
          .npoin = npoin,
          .nboun = nboun,
          .nelem = nelem,
          .nface = nface,
          .coord = coord,
          .intmat = intmat,
          .esuel = esuel,
          .bface = bface,
          .lfasu = lfasu,
          .fsufa = fsufa,
          .bconi = bconi,
          .bconr = bconr,
          .lpoib = lpoib,
          .velem = velem,
          .qelem = qelem,
          .helem = helem,
          .aface = aface,
          .qface = qface,
          .coltet = coltet};
}

// What an operator that only reads the mesh and the boundary sees of an operator mesh.
inline ReadOnly<VolumeMesh> read_only_mesh(const OperatorMesh& m) {
  return {.ndimn = m.ndimn,
          .nnode = m.nnode,
          .nconi = m.nconi,
          .nconr = m.nconr,
          .mpoin = m.mpoin,
          .melem = m.melem,
          .mface = m.mface,
          .mboun = m.mboun,
          .npoin = m.npoin,
          .nelem = m.nelem,
          .nface = m.nface,
          .nboun = m.nboun,
          .coord = m.coord,
          .intmat = m.intmat,
          .esuel = m.esuel};
}
inline ReadOnly<Boundary> read_only_boundary(const OperatorMesh& m) {
  return {.bface = m.bface,
          .lfasu = m.lfasu,
          .fsufa = m.fsufa,
          .bconi = m.bconi,
          .bconr = m.bconr,
          .lpoib = m.lpoib};
}

// The run's handle and options, the cavity operator's option record, and the cavity criterion
// and target height the operators run with.
struct OperatorSettings {
  int64_t* izor = nullptr;
  const int* iopt = nullptr;
  const int* niopt = nullptr;
  int* iiopt = nullptr;
  double* diopt = nullptr;
  int* icrit = nullptr;
  const double* htar2 = nullptr;
};

// Where an operator records its changes: the tetrahedra it created, lefro(1:nefro), and the
// element slots it freed, lfree(1:nfree), kept as holes until a compaction.
struct ChangeLists {
  int *nefro = nullptr, *lefro = nullptr;
  int *nfree = nullptr, *lfree = nullptr;
};

// What an operator counts: points done, operations, refusals, refusals by code (merror codes),
// and the compaction's record, flag and shortage of room.
struct OperatorTally {
  int *ndone = nullptr, *nop = nullptr, *nrej = nullptr;
  const int* merror = nullptr;
  int* errors = nullptr;
  int *memspa = nullptr, *icomp = nullptr, *imem = nullptr;
};

// The insertion of insvolpoin0: the points npoi0+1..npoin, their germs lgerm, colpoi the
// pass's own point colours, conel the creation flags of the tetrahedra.
// seed_only: the located tetrahedron alone seeds the Delaunay growth, which may then take the
// whole cavity list.
struct NewPoints {
  const int* npoi0 = nullptr;
  int* nel00 = nullptr;
  const int *colpoi = nullptr, *lgerm = nullptr;
  int* conel = nullptr;
  bool seed_only = false;
};
void insert_volume_points(const OperatorSettings& set, const OperatorMesh& m,
                          const ReadOnly<LinesSurfaces>& lines, const ReadOnly<Metric>& metric,
                          const Stamps& stamps, int* iback, const NewPoints& pts,
                          const ChangeLists& ch, const OperatorTally& tally);

// The removal of remvolpoin0: the points lprem(1:nprem) by collapse onto a neighbour within
// metric length 0.7 when chklen > 0; colpoi the points that must stay. With locwk the
// reconnection works in that memory and a point counts one failure, its last sampled target's
// (1010 quick rejection, 1012 growth, 1011 reduction, 1013 reconnection, each with the stage's
// own code), besides 1001 for each overflowing extension.
struct PointsToRemove {
  int chklen = 0;
  const int* nprem = nullptr;
  int* lprem = nullptr;
  const int* colpoi = nullptr;
  const LocalWork* locwk = nullptr;
};
void remove_volume_points(const OperatorSettings& set, const OperatorMesh& m,
                          const ReadOnly<LinesSurfaces>& lines, const ReadOnly<Metric>& metric,
                          const Stamps& stamps, const PointsToRemove& pts, const ChangeLists& ch,
                          const OperatorTally& tally);

// delselvo's growth of the Delaunay cavity elsup(1:nesup) (room mesup) of ipnew, within the
// colour of its first tetrahedron by the criterion icrit (1 anisotropic, else isotropic);
// conpo the points that stay, slver the sliver flags or null. It reads the cavity option record
// of set.
struct CavityGrowth {
  int icrit = 0;
  int mesup = 0;
  int *nesup = nullptr, *elsup = nullptr;
};
void grow_delaunay_cavity(const OperatorSettings& set, const ReadOnly<VolumeMesh>& mesh,
                          const ReadOnly<Boundary>& bnd, const ReadOnly<Metric>& metric,
                          const Stamps& stamps, const int* coltet, const int* conpo,
                          const int* slver, int ipnew, const CavityGrowth& cav, int* iwarn,
                          int* ierro);

// The point filter's octree as a candidate's test reads it: row sizes, room, cells and bounds.
struct FilterCells {
  const int *npoci = nullptr, *npocr = nullptr, *mocta = nullptr, *nocta = nullptr,
            *locta = nullptr;
  const double* rocta = nullptr;
};

// What a candidate of the advance is built from: the current mesh with its boundary, whose
// point slot npoin + 1 (coordinates, metric, germ) holds the candidate, the filter's octree and
// the background. The mesh's capacities are not read.
struct FrontAdvance {
  int64_t* izor = nullptr;
  ReadOnly<VolumeMesh> mesh;
  double *coord = nullptr, *met = nullptr;
  ReadOnly<Boundary> bnd;
  Stamps stamps;
  const int* coltet = nullptr;
  int* lgerm = nullptr;
  FilterCells octree;
  ReadOnly<BackgroundMesh> bkm;
};

// The points the advance appends (room mpoin) and flags, from the front lpfro(1:npfro).
struct AdvancePoints {
  int mpoin = 0;
  int *npoin = nullptr, *lpoib = nullptr, *pmark = nullptr, *colpoi = nullptr, *conpo = nullptr;
  const int* lfasu = nullptr;
  int npfro = 0;
  const int* lpfro = nullptr;
};

// The point filter the advance fills: an octree over the points, its row sizes, room, cells and
// bounds.
struct FilterOctree {
  int npoci = 0, npocr = 0, mocta = 0;
  int *nocta = nullptr, *locta = nullptr;
  double* rocta = nullptr;
};
inline FilterCells filter_cells(const FilterOctree& o) {
  return {.npoci = &o.npoci,
          .npocr = &o.npocr,
          .mocta = &o.mocta,
          .nocta = o.nocta,
          .locta = o.locta,
          .rocta = o.rocta};
}

// The heap of directions: entries lhdir, keys rhdir(4, mhdir).
struct DirectionHeap {
  int mhdir = 0;
  int* lhdir = nullptr;
  double* rhdir = nullptr;
};

// Slot npoin + 1 set to coord(ip) + step with germ ip, located in the current mesh from base(ip)
// (in a remeshed domain when tagvol is given) and in the background from gerbk(ip), with the
// background's metric there; false when a walk fails or leaves its mesh.
bool locate_candidate(const FrontAdvance& f, int npoin, int ip, const double* step,
                      const int* tagvol, int ndomn);
// The step of length h along s d from ip built in slot npoin + 1 as above, moved to unit distance,
// off the walls and accepted by the filter. Nothing is stored in the filter.
bool build_candidate(const FrontAdvance& f, int npoin, int ip, double h, const double* d, int s,
                     const int* tagvol, int ndomn);
// Stores the candidate npoin + 1 in the filter; a refusal is reported (and, when dump, the
// filter written to "octree.meshb") and gives false.
bool file_candidate(const FilterOctree& filter, int ndimn, const int* npoin, const double* coord,
                    bool dump);
// The message of a generator that has no point slot left for what it needs.
void out_of_slots(const char* who, int needed);

// kr_filterheap: the heap entries (nhdir of them) whose candidates the filter now refuses in
// both senses are dropped (nrem), the rest sorted into a heap again.
void filter_heap(const FrontAdvance& f, int mpoin, int npoin, int* nhdir, int* lhdir, double* rhdir,
                 int* nrem, int* imem);

// kr_poifrontalsort: the frontal advance from the front's points along their metric directions,
// each candidate kept when the filter and the walls allow it (domains ndomn, tagvol).
void advance_front(const FrontAdvance& f, int icart, const int* iopt, const AdvancePoints& pts,
                   const ReadOnly<LinesSurfaces>& lines, const FilterOctree& filter,
                   const DirectionHeap& heap, int* imem);

// kr_poifrontal: one step from each front point both ways along each principal direction of its
// metric, largest size first; a kept point (conpo 1) pushes nothing, so the front stays one layer.
// With fewer than six slots a front point, nothing is made and imem = 1. dump: the filter is
// written when an insertion into it fails.
void advance_one_layer(const FrontAdvance& f, const AdvancePoints& pts, const FilterOctree& filter,
                       bool dump, int* imem);

// A boundary-layer front: entry i is point lpfro(i) with normal lpnor(i) (0: retired) among
// blnor(3, nlnor), whose step height is blsiz.
struct LayerFront {
  int npfbl = 0, nlnor = 0;
  int *lpfro = nullptr, *lpnor = nullptr;
  const double *blnor = nullptr, *blsiz = nullptr;
};
// kr_poifrontbl: each live entry advances its point by its normal's height while that height is
// within 1.41 metric sizes along the normal, and moves to the new point; an entry the filter
// refuses is retired. pts.npfro and pts.lpfro are not read.
void advance_layer_front(const FrontAdvance& f, const AdvancePoints& pts, const LayerFront& lf,
                         const FilterOctree& filter, bool dump, int* imem);

// The points a generator appends, with their room: it writes their coordinates, metric,
// boundary flags and colours. The operators it calls read the same points through their mesh.
struct PointStore {
  int mpoin = 0;
  int* npoin = nullptr;
  double *coord = nullptr, *met = nullptr;
  int *lpoib = nullptr, *colpoi = nullptr;
};

// kr_cart3d's work: the creation flags of the tetrahedra, the germs, the points that stay, the
// front lpfro(1:npfro), and the long-edge arrays (room medge) that hold the direction heap.
struct CartesianWork {
  int *conel = nullptr, *lgerm = nullptr, *conpo = nullptr, *npfro = nullptr, *lpfro = nullptr;
  int medge = 0;
  int* lelon = nullptr;
  double* velon = nullptr;
};

// kr_cart3d: points grown frontally from the boundary and interface faces of the remeshed
// domains, inserted, then the initial interior points too close to them removed.
void generate_cartesian(int icart, const OperatorSettings& set, const OperatorMesh& m,
                        const PointStore& pts, const ReadOnly<LinesSurfaces>& lines,
                        const Stamps& stamps, const CartesianWork& w, const ChangeLists& ch,
                        const FilterOctree& filter, int* iback, const ReadOnly<BackgroundMesh>& bkm,
                        const OperatorTally& tally);

// The long edges of londge3_el: the edges of the tetrahedra lefro(1:nefro) longer than upsiz in
// the metric, in the edge table inpoed(2, medge) (nedge entries, chains headed in lhelp), and
// the points placed on them with their records lelon(2, .), velon (nelon of them).
struct LongEdges {
  const int *nefro = nullptr, *lefro = nullptr;
  double upsiz = 0;
  int medge = 0;
  int *nedge = nullptr, *inpoed = nullptr, *nelon = nullptr, *lelon = nullptr;
  double* velon = nullptr;
  int* lhelp = nullptr;
  int* unsplit = nullptr;  // counts the long edges left whole for want of vertex slots
};
void split_long_edges(int64_t* izor, const int* iopt, const ReadOnly<VolumeMesh>& mesh,
                      const ReadOnly<Boundary>& bnd, const PointStore& pts, const Stamps& stamps,
                      const LongEdges& l, const ReadOnly<BackgroundMesh>& bkm, int* ierro);

}  // namespace dravik::detail
