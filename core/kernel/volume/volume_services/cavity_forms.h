// The volume cavity services over the kernel's records, for the operators that hold them; the
// exported routines of the area fill the records from their arguments and call these. Not
// exported.
#pragma once

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// The cavity operator's option record, as the cavity services read it.
struct CavityOptionRecord {
  const int* niopt = nullptr;
  const int* iiopt = nullptr;
  const double* diopt = nullptr;
};

// The tetrahedra as the cavity services read them, from an exported routine's arguments.
inline ReadOnly<VolumeMesh> tet_mesh_of(const int* ndimn, const int* nnode, const int* npoin,
                                        const int* nelem, const int* nface, const double* coord,
                                        const int* intmat, const int* esuel) {
  return {.ndimn = *ndimn,
          .nnode = *nnode,
          .npoin = npoin,
          .nelem = nelem,
          .nface = nface,
          .coord = coord,
          .intmat = intmat,
          .esuel = esuel};
}

// A cavity and its boundary faces with their room: tetrahedra elsup(1:nesup), faces
// fasup(1:nfsup).
struct CavityWithFaces {
  int mesup = 0;
  int *nesup = nullptr, *elsup = nullptr;
  int mfsup = 0;
  int *nfsup = nullptr, *fasup = nullptr;
};

// remselvo's extension of the cavity of the kept point ipnew: the balls of the free interior
// vertices within metric length 0.71 join it (within the domain of the tetrahedron they touch),
// each reduced again to a valid cavity under the squared height htar2. The measures' point
// colours are the points that stay. icrit ends 1.
void extend_kept_point_cavity(const CavityOptionRecord& opts, const ReadOnly<VolumeMesh>& mesh,
                              const ReadOnly<Boundary>& bnd, const ReadOnly<Metric>& metric,
                              const ReadOnly<Measures>& meas, const Stamps& stamps, int ipnew,
                              int* icrit, double htar2, const CavityWithFaces& cav, int* iwarn,
                              int* ierro);

// kr_vredcav over the records: the cavity elsup(1:nesup) of ipnew shrinks, its first nemin
// entries kept, under the squared height target htar2; meas.qelem the qualities of its
// tetrahedra, meas.colpoi the vertex constraints (conpo); lesup is scratch. Returns ierro.
int reduce_cavity(const CavityOptionRecord& opts, const ReadOnly<VolumeMesh>& mesh,
                  const ReadOnly<Metric>& metric, const ReadOnly<Measures>& meas,
                  const Stamps& stamps, int ipnew, double htar2, int nemin, int* nesup, int* elsup,
                  int* lesup);

}  // namespace dravik::detail
