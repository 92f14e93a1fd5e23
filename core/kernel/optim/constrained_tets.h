// Constrained tetrahedra: tetrahedra of the domains tagged for optimisation (tagvol = 1) whose
// four vertices are all fixed, a vertex being fixed when it lies on the boundary (lpoib > 0)
// or on a tetrahedron outside the tagged domains. No vertex move can improve them; these
// routines list them and break them by changing the connectivity around them.
//
// Kernel routines: every argument by address, arrays 1-based, intmat(4, *), a tetrahedron
// alive while intmat(1, e) > 0. Stamps: nothing is cleared, mark only goes up.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* mark += 1; tmark(e) = mark for every alive tetrahedron of a tagged domain, pmark(v) = mark
   for the four vertices of every other alive tetrahedron (the frozen vertices). */
void mrkoptimdomn(const int* nelem, const int* npoin, const int* intmat, int* tmark, int* pmark,
                  int* mark, const int* ndomn, const int* coltet, const int* tagvol);

/* True when each vertex of ielem is a boundary vertex or frozen (pmark >= mark). */
int iscst(const int* npoin, const int* nelem, const int* intmat, const int* lpoib, const int* pmark,
          const int* mark, const int* ielem);

/* The constrained tetrahedra in ascending order into lecst(1..necst). A list that would pass
   mecst sets ierro = 1 and returns with necst = mecst (the list full); ierro is never
   cleared. */
void frocst(const int* npoin, const int* nelem, const int* intmat, const int* lpoib, int* pmark,
            int* tmark, int* mark, const int* ndomn, const int* coltet, const int* tagvol,
            const int* mecst, int* necst, int* lecst, int* ierro);

/* The volume swap operator (iopt(200)) on the constrained tetrahedra, then the list rebuilt.
   nuncs: constrained tetrahedra removed (before minus after). Nothing to do (no listed
   tetrahedron above 0.5 qmax): ierro = -1, nuncs = -necst. lecst is the caller's own list,
   not one of the swap operator's work arrays (lefre, ledge, ledg1, ledg2, capacity medge). */
void swapcst(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* mpoin, const int* melem,
             const int* mface, const int* mboun, int* npoin, int* nelem, int* nface, int* nboun,
             double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa,
             const int* nconi, const int* nconr, int* bconi, double* bconr, const int* nsurf,
             const int* bsurf, const int* fxsurf, const int* ndomn, const int* tagvol, int* lpoib,
             int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
             double* velem, double* qelem, double* helem, double* aface, double* qface, int* colpoi,
             int* coltet, const int* medge, int* lefre, int* ledge, int* ledg1, int* ledg2,
             const int* mecst, int* necst, int* lecst, const double* qmax, int* nuncs, int* ierro);

#ifdef __cplusplus
}
#endif
