// The layer-by-layer growth of the boundary layers into the volume mesh, and the insertion of
// one layer, over the kernel's mesh view and the layer state the driver allocates.
#pragma once

#include "core/kernel/common/mesh_view.h"
#include "core/kernel/layer_insertion/insertion_pass.h"

namespace dravik::detail {

// One new volume domain per layer, tagged as under construction: reflay(k) = ndomn + k. A
// count below 1 ends the run with code 14, more domains than mdomn with code 5.
void reserve_layer_domains(int nlayer, int* ndomn, int mdomn, int* tagvol, int* reflay);

// What the layer loop holds beside the view and the layer arrays.
struct PrismState {
  int nlayer = 0;        // layers, their domains already reserved in g.reflay
  LayerGrowth g;         // arrays, reflay, ilayer, bldno
  int* blref = nullptr;  // per surface, written here
  double* metfd = nullptr;
};

// Every layer in turn: normals, extrusion, optional angle freeze, insertion and statistics,
// until the last layer or the first that adds no vertex.
void grow_prism_layers(const MeshView& v, PrismState& p);

// What the interface work after the insertion reads beside the view and the layer state.
struct LayerInsertion {
  int* nlayer = nullptr;
  double* sizlay = nullptr;  // layer heights
  int* irefnew = nullptr;
  double* hmin = nullptr;
  double* disbk = nullptr;  // wall distance of the background vertices
};

// Inserts the extruded vertices of layer ilayer kind after kind, then the optional interface work
// and the statistics.
void insert_layer(const MeshView& v, const LayerGrowth& g, const LayerInsertion& s);

}  // namespace dravik::detail
