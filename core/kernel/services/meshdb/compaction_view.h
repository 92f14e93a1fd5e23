// cmpmsh4 and its curved form over the kernel's records, for the passes that hold them; the
// exported routines fill the records from their arguments and call these. Not exported.
#pragma once

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// The work arrays of a compaction beside the stamps: one per tetrahedron and one per face; and
// the arrays that ride with the vertices, the edge list ledge and the background germs gerbk
// (either may be null).
struct CompactionWork {
  int *lelem = nullptr, *lface = nullptr;
  int *ledge = nullptr, *gerbk = nullptr;
};

// The mesh's faces with their mid-edge nodes bfaho(nnodh, *).
struct CurvedFaces {
  int nnodh = 0;
  int* bfaho = nullptr;
};

// cmpmsh4: the whole mesh compacted (the edge hash of izor re-keyed), with the stamps' pmark,
// lpoin, mark and base and the metric's met; iopt says whether to report.
void compact_volume_mesh(int64_t* izor, const int* iopt, const VolumeMesh& mesh,
                         const Boundary& bnd, const Stamps& stamps, const Metric& metric,
                         const Measures& meas, const CompactionWork& work);
// cmpmsh4_p2: the same with the faces' mid-edge nodes kept and moved; helem is not moved, and
// iprt > 0 reports that no entry check is made.
void compact_curved_mesh(int64_t* izor, const int* iopt, const VolumeMesh& mesh,
                         const Boundary& bnd, const Stamps& stamps, const Metric& metric,
                         const Measures& meas, const CompactionWork& work, const CurvedFaces& ho,
                         int iprt);

}  // namespace dravik::detail
