// kr_blsrcinit's internal form: what its exported adapter fills from its arguments and a pass
// fills once from its records. Not exported.
#pragma once

#include <stdint.h>

#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/layers/layer_body/body_state.h"

namespace dravik::detail {

// kr_blsrcinit's records. The wall body adds no point, boundary point or element: the routine
// takes the mesh's counts for its room, and mfabo for the faces. Of the surfaces it reads
// nsurf, ndomn and tagvol; of the measures the colours. The body's edge links, face colours,
// germs and opening lists (esubo, colfac, fbase, lopen, lclose) are its own work arrays.
struct WallBodySources {
  int64_t* izor;
  VolumeMesh mesh;
  Boundary bnd;
  LinesSurfaces lines;
  Metric metric;
  Measures meas;
  Stamps stamps;
  LayerSurfaces layer;  // blref, and the wall body nfabo, bfabo, fsubo
  int* mfabo;
  int* nlayer;
  double* sizlay;
  BodyRecords body;
  BackgroundMesh bkm;
};
// kr_blsrcinit over that record.
void wall_body_sources(const WallBodySources& b);

}  // namespace dravik::detail
