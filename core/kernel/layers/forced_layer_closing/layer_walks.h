// Locating points by walks from a mesh vertex, and the faces of a tetrahedron a segment
// crosses: the searches of the a-priori layer estimate. Kernel routines, every argument by
// address, 1-based, column-major.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* The tetrahedron holding coop, walked from base(ipoin) across the faces coop lies beyond (each
   tetrahedron at most once per call): inear and bary (isintet2loc's sub-volumes) of the last
   tetrahedron tried. ierro 0 found; 1 a removed start (nothing walked) or a walk that left the
   mesh or found no unvisited way on (inear the last tetrahedron inside). A target at the start
   vertex gives base(ipoin) and 0 without walking (bary untouched). The first 500 tetrahedra
   are kept for the path dump; a step with no way defined ends the run (code 4). Only coord,
   intmat, esuel, base, lpoin, tmark and mark are read. */
void kr_locate(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
               const int* nnmet, const int* mpoin, const int* melem, const int* mface,
               const int* mboun, const int* npoin, const int* nelem, const int* nface,
               const int* nboun, const double* coord, const int* intmat, const int* esuel,
               const int* bface, const int* lfasu, const int* fsufa, const int* bconi,
               const double* bconr, const int* lpoib, int* base, int* lpoin, int* pmark, int* tmark,
               int* fmark, int* mark, const double* coop, const int* ipoin, int* inear,
               double* bary, const int* medge, const int* inpoed, const int* ledge, int* ierro);
/* kr_locate with the caller's visit list: tvisit(1:min(nvisit, mvisit)) the tetrahedra tried,
   nvisit their number. */
void kr_locate2(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                const int* nnmet, const int* mpoin, const int* melem, const int* mface,
                const int* mboun, const int* npoin, const int* nelem, const int* nface,
                const int* nboun, const double* coord, const int* intmat, const int* esuel,
                const int* bface, const int* lfasu, const int* fsufa, const int* bconi,
                const double* bconr, const int* lpoib, int* base, int* lpoin, int* pmark,
                int* tmark, int* fmark, int* mark, const double* coop, const int* ipoin, int* inear,
                double* bary, const int* mvisit, int* nvisit, int* tvisit, const int* medge,
                const int* inpoed, const int* ledge, int* ierro);
/* The faces i (opposite local vertex i) of ielem that the segment from coord(ipoin) to coop
   (edge its vector, nrmedg its length) crosses, in imat(3, 1..2). The scan stops at the first
   face the segment runs along or away from (recorded); a third crossed face is reported and
   stops it. ans is 0. */
void isinpipeloc(const int* ndimn, const int* npoin, const int* nelem, const double* coord,
                 const int* ipoin, const double* coop, const double* edge, const double* nrmedg,
                 const int* intmat, const int* ielem, int* ans, int* imat);

#ifdef __cplusplus
}

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// One walk: the target, the start vertex, the results and the visit list.
struct VertexWalk {
  const double* coop;
  int ipoin;
  int* inear;
  double* bary;
  int mvisit;
  int* nvisit;
  int* tvisit;
};

// The ierro of kr_locate.
int locate_from_vertex(const ReadOnly<VolumeMesh>& mesh, Stamps& st, const VertexWalk& w);

}  // namespace dravik::detail
#endif
