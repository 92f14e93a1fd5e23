// Internal forms of the multilevel generation's operators over the kernel's records. Not
// exported.
#pragma once

#include "core/kernel/common/mesh_records.h"
#include "core/kernel/volume_services/cavity_forms.h"

namespace dravik::detail {

// A cavity elsup(1:nesup) whose first nemin entries stay, with the scratch lesup (mesup
// entries) and the stack of positions stack(1:mstack) with their flags esumar(1:nesup).
struct StackedCavity {
  int mesup = 0, nemin = 0;
  int *nesup = nullptr, *elsup = nullptr, *lesup = nullptr;
  int mstack = 0;
  int *stack = nullptr, *esumar = nullptr;
};

// kr_vredcav_stack over the records: meas.qelem the qualities of the cavity's tetrahedra,
// meas.colpoi the vertex constraints (conpo); htar2 the squared height target. Returns ierro.
int reduce_cavity_by_stack(const CavityOptionRecord& opts, const ReadOnly<VolumeMesh>& mesh,
                           const ReadOnly<Metric>& metric, const ReadOnly<Measures>& meas,
                           const Stamps& stamps, int ipnew, double htar2, const StackedCavity& cav);

}  // namespace dravik::detail

