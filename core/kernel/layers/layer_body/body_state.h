// The body builders over the kernel's one mesh view and the layer records: the layer driver
// calls these between its passes; the exported routines are thin adapters over them.
#pragma once

#include "core/kernel/base/common/mesh_view.h"
#include "core/kernel/layers/normal_links/layer_arrays.h"

namespace dravik::detail {

// The per-layer settings the body builders read besides the view and the records.
struct LayerStep {
  int* nedge;  // body edges, in the view's inpoed and ledge
  int nlayer;  // sizlay(1..nlayer)
  const double* sizlay;
  int ilayer;        // the layer being prepared (1: the wall)
  const int* blref;  // per surface, the flags of the layer walls
};

// The records as the exported routines receive them, by address.
struct BodyRecords {
  int *mldat = nullptr, *mplay = nullptr, *nlcob = nullptr, *mlnor = nullptr, *nplay = nullptr,
      *nlnor = nullptr, *bldat = nullptr, *bllnk = nullptr, *blprv = nullptr, *blnxt = nullptr;
  double *blnor = nullptr, *blsiz = nullptr, *blfac = nullptr;
  int *blcob = nullptr, *esubo = nullptr;
  double* rfabo = nullptr;
  int *bfnor = nullptr, *lfabo = nullptr, *colfac = nullptr, *fbase = nullptr, *lopen = nullptr,
      *lclose = nullptr;
};
inline layer::LayerArrays layer_arrays_of(const BodyRecords& r) {
  layer::LayerArrays a;
  a.mldat = *r.mldat;
  a.mplay = *r.mplay;
  a.nlcob = *r.nlcob;
  a.mlnor = *r.mlnor;
  a.nplay = r.nplay;
  a.nlnor = r.nlnor;
  a.bldat = r.bldat;
  a.bllnk = r.bllnk;
  a.blprv = r.blprv;
  a.blnxt = r.blnxt;
  a.blnor = r.blnor;
  a.blsiz = r.blsiz;
  a.blfac = r.blfac;
  a.blcob = r.blcob;
  a.esufa = r.esubo;
  a.rface = r.rfabo;
  a.bfnor = r.bfnor;
  a.lfabo = r.lfabo;
  a.colfac = r.colfac;
  a.fbase = r.fbase;
  a.lopen = r.lopen;
  a.lclose = r.lclose;
  return a;
}

// The body of the layer: wall faces or the faces above layer ilayer - 1; clears the links.
void prepare_layer_body(MeshView& m, layer::LayerArrays& a, const LayerStep& s);
// Wall body (L unused) and the body above layer L.
void wall_body(MeshView& m, layer::LayerArrays& a, const LayerStep& s);
void body_above_layer(MeshView& m, layer::LayerArrays& a, const LayerStep& s, int L);
// The angle inside the volume, in degrees (180 flat), at the edge between face (p1, p2, p3) of
// unit normal ni and the face of unit normal nf whose vertex off the edge is apex; the normals
// point into the volume.
double volume_angle(const double* p1, const double* p2, const double* p3, const double* apex,
                    const double* ni, const double* nf);

// The split of a point's normal into several where its faces open or close: switched off, it
// says so and changes nothing.
void split_multi_normals();

// Face normals, body edges and kinds, points and one normal per point.
void build_body_normals(MeshView& m, layer::LayerArrays& a, const LayerStep& s);

}  // namespace dravik::detail
