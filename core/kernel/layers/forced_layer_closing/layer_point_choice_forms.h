// The target of a layer point's successor, for the selection passes that weigh the edges
// themselves. Not exported.
#pragma once

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// The edge from layer point ip to is (unit vector edg, boundary face `face`, 0 inside).
struct LayerEdge {
  int ip, is, face;
  const double* edg;  // nullptr where the line correction stays at ip
};

// coop = coord(ip) + s grad(ip); on a boundary edge put along edg when both ends are of kind 1 or
// less, else projected onto the plane through ip of the face, *dot then holding the normal
// component. `talk` prints which correction was made.
void aim_layer_target(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd,
                      const double* grad, double s, const LayerEdge& e, double* dot, double* coop,
                      bool talk);

}  // namespace dravik::detail
