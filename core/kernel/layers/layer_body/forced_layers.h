// The forced boundary layer: instead of growing layers, the wall points of an existing mesh are
// to be moved onto a target surface. This prepares the wall, its distance map, the wall-point
// records and their targets, and hands them to the measure of the admissible moves. Kernel
// routine, every argument by address, arrays 1-based and column-major.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* The body faces of the surfaces marked in "body.surf" (bsurf row 3), the wall distance dispw
   and closest boundary face facwp of every vertex, colpoi 1 on the wall and 0 elsewhere,
   coltet 0, one record per wall point (ledg1 its number per vertex) with the target read from
   the mesh named in "dravik.inp.file", the displacements written to "kesh-disp.solb", then
   kr_extrbl, which ends the run with code 3. "dist.solb" is written at verbosity 3 or under
   the debug flag. No body face, a target mesh that cannot be read or an output that cannot be
   written end the run with code 14; edge work arrays shorter than the vertices or the body
   faces end it with code 2. The solution, Hessian and source arguments and the around-point
   lists (mesup, esup1, esup2, mfsup, fsup1) are not read. */
void kr_forbl(int* nopt, int* iopt, double* dopt, int* ndimn, int* nnode, int* nconi, int* nconr,
              int* nnmet, int* mpoin, int* melem, int* mface, int* mboun, int* npoin, int* nelem,
              int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
              int* lfasu, int* fsufa, int* bconi, double* bconr, int* npoli, int* nstol, int* nline,
              int* nstos, int* nsurf, int* llin1, int* llin2, int* lsur1, int* lsur2, int* bsurf,
              int* lpoib, int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
              int* nuref, int* luref, double* ruref, int* nhrbx, int* lhrbx, double* chrbx,
              int* ntype, int* neqns, int* netot, int* nttur, double* unkno, double* untur,
              double* field, double* gradf, double* hessf, double* met, double* surfmet,
              double* vpoin, double* vpoi1, int* medge, int* inpoed, int* ledge, int* ledg1,
              int* ledg2, int* ledg3, double* vedge, double* vedg1, int* colpoi, int* coltet,
              int* nfabo, int* bfabo, int* fsubo, double* dispw, int* facwp, int* mesup, int* mfsup,
              int* esup1, int* fsup1, int* esup2, double* mettmp, double* fabom);

#ifdef __cplusplus
}

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// kr_forbl over the records of a run; fabom, the face metric work of the moves, is not read.
void force_layers(const Options& o, const VolumeMesh& m, const Boundary& b, const LinesSurfaces& l,
                  const Stamps& st, const Metric& mt, const Measures& ms, const EdgeWork& e,
                  const VertexWork& w, const LayerSurfaces& ls, const Solution& sol, double* fabom);

}  // namespace dravik::detail
#endif
