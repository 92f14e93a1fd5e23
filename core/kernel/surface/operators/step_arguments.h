// The step record of a surface routine from its exported argument list: the kernel option
// block, the mesh, its boundary, stamps, metric and measures (colpoi: the point colours the
// cavity operator keeps). No edge lists and no front. Beside it, the two things a point
// operation of such a routine does with it: hand a ball to the cavity operator, and put the
// faces it made into the front.
#pragma once

#include "core/foundation/table.h"
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/kernel/services/meshdb/list_filters.h"
#include "core/kernel/surface/operators/edge_operators.h"

namespace dravik::detail {

inline StepMesh step_mesh_arguments(int64_t* izor, const int* nopt, int* iopt, double* dopt,
                                    const int* ndimn, const int* nnode, const int* nconi,
                                    const int* nconr, const int* mpoin, const int* melem,
                                    const int* mface, const int* mboun, int* npoin, int* nelem,
                                    int* nface, int* nboun, double* coord, int* intmat, int* esuel,
                                    int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr,
                                    int* lpoib, int* base, int* lpoin, int* pmark, int* tmark,
                                    int* fmark, int* mark, double* met, double* velem,
                                    double* qelem, double* helem, double* aface, double* qface,
                                    int* colpoi, int* coltet) {
  return StepMesh{
      .opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .metric = {.met = met},
      .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet)};
}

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
