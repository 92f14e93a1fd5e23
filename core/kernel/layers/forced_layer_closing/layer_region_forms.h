// The records the region passes, the wall scan and their adapters share. Not exported.
#pragma once

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// The layer data of the points.
struct RegionFields {
  double *dispw, *grapw, *field, *metfd;
  int* colpoi;
};

// Where the quality bounds go back to the caller.
struct RegionBounds {
  double *vmin, *vmax, *qemin, *qemax, *amin, *amax, *qfmin, *qfmax;
};

// One region operation over the caller's records and settings.
struct RegionPass {
  ReadOnly<Options> opt;
  VolumeMesh mesh;
  Boundary bnd;
  Metric metric;
  Measures meas;
  Stamps stamps;
  RegionFields fields;
  int nsurf;
  const int* blref;  // wall mark per surface reference
  int nfabo;
  int* bfabo;
  int* ledge;
  RegionBounds bounds;
  double* tolqua;
  double cutof;
  int* imem;
};

// The layer arrays of an exported argument list, and the measures that travel with them.
struct LayerArrays {
  double *field, *metfd, *velem, *qelem, *aface, *qface, *dispw, *grapw, *met;
  int *colpoi, *coltet;
  const int* blref;
  const int* nfabo;
  int *bfabo, *ledge, *imem;
};

// The options, the mesh, its boundary and its stamps of an exported argument list.
RegionPass region_pass(const int* nopt, const int* iopt, const double* dopt, const int* ndimn,
                       const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                       const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                       int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                       int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib, int* base,
                       int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, const int* nsurf);
void attach_layer(RegionPass& r, const LayerArrays& l);

// The entry of a per-reference table of nsurf entries for reference ref; 0 outside it.
inline int by_reference(const int* table, int nsurf, int ref) {
  return ref >= 1 && ref <= nsurf ? table[ref - 1] : 0;
}
inline bool vertex_in(const RegionPass& r, int p) { return p >= 1 && p <= *r.mesh.npoin; }
inline bool tet_in(const RegionPass& r, int t) { return t >= 1 && t <= *r.mesh.nelem; }
inline int iopt_of(const RegionPass& r, int slot) { return r.opt.iopt[slot - 1]; }
// The surface switch iopt(80): the surface pass and the wall scan work when it is positive
// or -7.
bool surface_switch_on(const RegionPass& r);

// At most this many surface references are selected.
inline constexpr int kRegionMaxSurfaces = 2000;
// The 0.8 and 1.2 of the acceptable band of metric lengths, and the thresholds of a move.
inline constexpr double kRegionBandLow = 0.8, kRegionBandHigh = 1.2;

void adapt_region_surface(const RegionPass& r);
void adapt_region_volume(const RegionPass& r);

}  // namespace dravik::detail
