// The boundary of a tetrahedral mesh tied to the CAD description of "dravik.inp.ggen" for a
// flow solver: corners to CAD end points, ridge lines to CAD lines, the other boundary points
// to the surfaces of their faces; then the boundary points numbered first and the domain file
// written.
#pragma once

#include "core/mesh/hash_ridges.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Rewrites bconi rows 2-6 and bconr of the boundary points, renumbers coord, intmat, bface and
   bconi row 1 (lpoin: new numbers; vpoin: work), raises mark by 2 and writes pmark; the domain
   file takes run iopt(77). A ridge chain whose ends join no CAD line ends the run with code 4,
   an index of the file outside its tables with 14, a full work list with 2, a ridge table or
   renumbering that fails with 8. */
void kr_mainoutvik(lint* izor, const int* nopt, const int* iopt, const double* dopt,
                   const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                   const int* npoin, const int* nboun, const int* nface, const int* nelem,
                   double* coord, const int* lpoib, int* bconi, double* bconr, int* intmat,
                   const int* esuel, int* bface, const int* fsufa, const int* lfasu, int* mark,
                   int* pmark, const int* fmark, const int* tmark, int* lpoin, double* vpoin);

#ifdef __cplusplus
}
#endif
