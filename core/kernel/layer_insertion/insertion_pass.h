// The insertion pass over a list of normals, on the kernel's mesh view and the layer state the
// view does not hold. Not exported: kr_insmulti is its adapter.
#pragma once

#include <cstdio>
#include <string>

#include "core/kernel/common/mesh_view.h"
#include "core/kernel/normal_links/layer_arrays.h"

namespace dravik::detail {

// The layer state beside the mesh view.
struct LayerGrowth {
  layer::LayerArrays la;       // records, normals, links; fbase (per boundary point), colfac, lfabo
  const int* mfabo = nullptr;  // capacity of the interface database
  int* reflay = nullptr;       // colour of each layer
  int* ilayer = nullptr;       // the layer being built
  double* bldno = nullptr;
  const char* folder = "";  // where the layer files go: a folder ending in '/', "" the working one
  FILE* report = nullptr;   // the per-layer report file, open while the driver asks for it
};

// The layer state of the exported layer routines' argument lists: capacities by value, counts
// and arrays by address.
LayerGrowth layer_growth_of(const int* mldat, const int* nlcob, const int* mplay, const int* mlnor,
                            const int* mpris, int* nplay, int* nlnor, int* npris, int* bldat,
                            int* bllnk, double* blnor, int* blcob, int* blpris, int* blnxt,
                            int* blprv, double* blsiz, double* blfac, double* rface, int* fbase,
                            int* esufa, int* bfnor, int* colfac, int* lfabo, const int* mfabo,
                            int* reflay, int* ilayer, double* bldno);

// leaf in the folder of the layer files.
std::string layer_file(const char* folder, const char* leaf);

// The fixed-name diagnostic files of the layers: asked for by verbosity 3 or the debug flag.
bool layer_dumps_wanted(const int* iopt);

// Inserts the new points of the normals lnins(1..nnins), sweep after sweep while a sweep both
// inserts and rejects; ledge(new point) = 0 when inserted, the code of insnormal otherwise.
void grow_layer_normals(const MeshView& v, const LayerGrowth& g, int nnins, const int* lnins);

}  // namespace dravik::detail
