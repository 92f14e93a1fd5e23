// The layer point move's internal form, for the drivers that move points as they build
// columns. Not exported.
#pragma once

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// Per-point fields a layer move carries beside the working metric.
struct LayerFields {
  double *dispw, *grapw, *metfd, *field;
};

// One requested move and the caller's ball lists.
struct LayerMove {
  int ipoi1, ielem, iface;
  const double* coop;
  int icrit;
  double htar2, tolqua, gqmax;
  int mesup;
  int *nesup, *elsup, *ilsup;
  double *vlsup, *qlsup;
  int *imem, *iel;
};

// movptoemetbl2's code; the point's ball stays in the caller's lists.
int move_layer_point(VolumeMesh& mesh, const ReadOnly<Boundary>& bnd, Metric& mt, Measures& ms,
                     Stamps& st, const LayerFields& fl, const LayerMove& mv);

}  // namespace dravik::detail
