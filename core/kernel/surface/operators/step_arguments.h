// What a point operation of a surface routine does with its step record: hand a ball to the
// cavity operator, and put the faces it made into the front.
#pragma once

#include "core/foundation/table.h"
#include "core/kernel/services/meshdb/list_filters.h"
#include "core/kernel/surface/operators/edge_operators.h"
#include "core/kernel/volume/cavity/cavity_records.h"

namespace dravik::detail {

// A ball handed to the cavity operator: faces fasup(1:nfsup) and tetrahedra elsup(1:nesup),
// with their room.
struct BallLists {
  int mfsup = 0;
  int *nfsup = nullptr, *fasup = nullptr;
  int mesup = 0;
  int *nesup = nullptr, *elsup = nullptr;
};

// Reconnects the ball to point ip through the cavity operator (its record niopt, iiopt, diopt;
// the surfaces blref of nsurf kept; the step's point colours). Returns ierro; *removed is the
// count of points the operation took away.
inline int reconnect_ball(const StepMesh& m, const int* niopt, int* iiopt, double* diopt, int ip,
                          const int* nsurf, const int* blref, const BallLists& b, int* imem,
                          int* removed) {
  constexpr int nstat = 10;
  const int colfac = 0, none = 0;
  int istat[nstat] = {}, ierro = 0;
  double rstat[nstat] = {};
  insert_point(
      cavity_mesh(m.opt.izor, niopt, iiopt, diopt, m.mesh, m.bnd, m.metric, m.meas, m.stamps,
                  {.ipoi1 = ip,
                   .ngefa = 0,
                   .gefac = &none,
                   .nsurf = nsurf,
                   .blref = blref,
                   .colpoi = m.meas.colpoi,
                   .colfac = &colfac}),
      {.mfsup = b.mfsup,
       .nfsup = b.nfsup,
       .fasup = b.fasup,
       .mesup = b.mesup,
       .nesup = b.nesup,
       .elsup = b.elsup,
       .imem = imem,
       .nstat = nstat,
       .istat = istat,
       .rstat = rstat,
       .ierro = &ierro});
  *removed = istat[0] + istat[1];
  return ierro;
}

// Appends the live faces after nface0 (of surface isurf; 0: of any) to the front lefro(1:nefro),
// compacted first when it would pass mface, and makes each the base of its vertices. False,
// nothing appended, when the front still cannot take them.
inline bool append_front_faces(const StepMesh& m, int nface0, int isurf, int* nefro, int* lefro) {
  const int nnew = *m.mesh.nface - nface0;
  if (*nefro + nnew > m.mesh.mface)
    cmparray(&m.mesh.nnode, m.mesh.nface, nefro, m.bnd.bface, lefro);
  if (*nefro + nnew > m.mesh.mface) return false;
  const auto bf = table(m.bnd.bface, m.mesh.nnode);
  for (int g = nface0 + 1; g <= *m.mesh.nface; ++g) {
    if (bf(1, g) < 1 || (isurf != 0 && m.bnd.lfasu[g - 1] != isurf)) continue;
    lefro[(*nefro)++] = g;
    for (int j = 1; j <= 3; ++j) m.stamps.base[bf(j, g) - 1] = g;
  }
  return true;
}

}  // namespace dravik::detail
