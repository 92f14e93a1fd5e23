// The step record of a surface routine from its exported argument list: the kernel option
// block, the mesh, its boundary, stamps, metric and measures (colpoi: the point colours the
// cavity operator keeps). No edge lists and no front.
#pragma once

#include "core/kernel/surface/edge_operators.h"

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
  return StepMesh{.opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
                  .mesh = {.ndimn = *ndimn,
                           .nnode = *nnode,
                           .nconi = *nconi,
                           .nconr = *nconr,
                           .mpoin = *mpoin,
                           .melem = *melem,
                           .mface = *mface,
                           .mboun = *mboun,
                           .npoin = npoin,
                           .nelem = nelem,
                           .nface = nface,
                           .nboun = nboun,
                           .coord = coord,
                           .intmat = intmat,
                           .esuel = esuel},
                  .bnd = {.bface = bface,
                          .lfasu = lfasu,
                          .fsufa = fsufa,
                          .bconi = bconi,
                          .bconr = bconr,
                          .lpoib = lpoib},
                  .stamps = {.base = base,
                             .lpoin = lpoin,
                             .pmark = pmark,
                             .tmark = tmark,
                             .fmark = fmark,
                             .mark = mark},
                  .metric = {.met = met},
                  .meas = {.velem = velem,
                           .qelem = qelem,
                           .helem = helem,
                           .aface = aface,
                           .qface = qface,
                           .colpoi = colpoi,
                           .coltet = coltet}};
}

}  // namespace dravik::detail
