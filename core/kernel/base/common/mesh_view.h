// One view of the kernel's mesh state: the caller's arrays, counts and capacities, option
// block and background meshes, gathered once by the entry that receives them, so that the
// passes and the drivers between them hand each other one object instead of the whole
// argument list. The view owns nothing and copies nothing: every member points at the
// caller's datum, under the kernel's name for it. Not exported.
#pragma once

#include <stdint.h>

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// The handle the passes and drivers hand each other: the records of one run. The background
// surface, its octree and the background mesh are absent (null) where the entry has none. The
// lines tables are read here (the passes write only their fixed-surface marks): a road that
// writes the tables takes them, writable, beside the view.
struct MeshView {
  Options opt = {};
  VolumeMesh mesh = {};
  Boundary bnd = {};
  MarkedLines lines = {};
  Metric metric = {};
  Measures meas = {};
  Stamps stamps = {};
  EdgeWork edges = {};
  VertexWork work = {};
  LayerSurfaces layer = {};
  Solution sol = {};
  const ReadOnly<BackgroundSurface> *back = nullptr;
  BackgroundOctree *octree = nullptr;
  const ReadOnly<BackgroundMesh> *bkm = nullptr;
};

}  // namespace dravik::detail
