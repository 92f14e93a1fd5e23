// Edge-based adaptation of the tetrahedral volume to its metric: passes that split long edges
// and collapse short ones, swap faces around bad tetrahedra and move interior vertices towards
// unit edges, compacting the mesh when its working room runs out. Boundary vertices and
// boundary-layer tetrahedra are never changed. Kernel routine, every argument by address.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* iopt(50) = 1 splits edges longer than 1.41, iopt(51) = 1 collapses edges shorter than 0.71,
   iopt(52) > 0 swaps, iopt(53) > 0 smooths; iopt(1) = 1 skips. ledge (capacity medge >=
   melem) holds the element flags; field follows the vertices; tolqua is multiplied by 0.95
   each pass. imem = 1 on return when the mesh arrays are full. A layer colour above iopt(41)
   or a tetrahedron with a vertex out of range ends the run with code 8. */
void kr_adapvol0(int64_t* izor, const int* nunit, const int* nopt, int* iopt, double* dopt,
                 const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                 const int* mpoin, const int* melem, const int* mface, const int* mboun, int* npoin,
                 int* nelem, int* nface, int* nboun, double* coord, int* intmat, int* esuel,
                 int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr, const int* npoli,
                 const int* nstol, const int* nline, const int* nstos, const int* nsurf,
                 const int* llin1, const int* llin2, const int* lsur1, const int* lsur2,
                 const int* bsurf, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark,
                 int* fmark, int* mark, double* field, double* met, double* velem, double* qelem,
                 double* helem, double* aface, double* qface, double* vmin, double* vmax,
                 double* qemin, double* qemax, double* amin, double* amax, double* qfmin,
                 double* qfmax, double* tolqua, const double* gqmax, const int* iblmet, int* colpoi,
                 int* coltet, const int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2,
                 double* vedge, int* iback, const int* npobk, const int* nelbk, const double* coobk,
                 const double* metbk, int* gerbk, const int* intbk, const int* esubk, int* marbk,
                 int* tmrbk, int* imem);

#ifdef __cplusplus
}
#endif
