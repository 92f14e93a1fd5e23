// The geometric split of an inner edge at a point the caller chooses, with no metric or
// quality test beyond positive volumes. Kernel routine, every argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Splits the edge (ipoi1, ipoi2) of the live tetrahedron ielem at coop, the new point npoin + 1.
   ierro 0 done (ball of the new point in elsup/ilsup, nesup entries); 1 no point room (imem 1),
   the shell walk failed, no element room (imem 1) or a shell of more than 500; 2 a boundary
   edge (iopen 1); 4 a half without a positive, certain volume. Every refusal leaves the mesh
   as it was. vesup receives two volumes per shell tetrahedron. A ball beyond mesup ends the run
   (code 2). icrit, htar2 and iface are not read. */
void newptgeo(const int* ndimn, const int* nnode, const int* melem, const int* mpoin, int* npoin,
              int* nelem, int* nface, double* coord, int* intmat, int* esuel, int* bface,
              int* fsufa, int* lfasu, int* lpoib, const int* ipoi1, const int* ipoi2,
              const int* ielem, const double* coop, int* lpoin, int* pmark, int* tmark, int* mark,
              double* velem, const int* icrit, const double* htar2, const int* mesup, int* nesup,
              int* elsup, int* ilsup, double* vesup, int* iopen, int* iface, int* ierro, int* imem);

#ifdef __cplusplus
}

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// One geometric split: the edge, its tetrahedron, the new place, and the caller's ball lists.
struct GeometricSplit {
  int ipoi1, ipoi2, ielem;
  const double* coop;
  int mesup;
  int *nesup, *elsup, *ilsup;
  double* vesup;
  int *iopen, *imem;
};

// The ierro of newptgeo.
int split_edge_at(VolumeMesh& mesh, Boundary& bnd, Stamps& st, Measures& ms,
                  const GeometricSplit& s);

}  // namespace dravik::detail
#endif
