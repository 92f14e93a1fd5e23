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

/* For each listed tetrahedron above qunchk (raw), face by face: the apex of the neighbour
   across the face (interior) is replaced, through the cavity operator, by a new vertex placed
   by a small L-BFGS problem on the three tetrahedra around it, when that makes all three better
   than the constrained one; then the list is rebuilt. nuncs and the skip as for swapcst (ierro
   stays 0 on a skip). ierro: 3 for an inconsistent neighbour table; 2 when mpoin leaves no
   room for a new vertex (the candidates left are not treated); otherwise the code of the last
   step that failed for some face. The twelve background arguments are npobk, nfabk, nelbk,
   coobk, bfabk, fsubk, intbk, esubk, metbk (logarithms), gerbk, tmrbk, marbk. */
void swapmovcst(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* mpoin,
                const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                int* lfasu, int* fsufa, const int* nconi, const int* nconr, int* bconi,
                double* bconr, const int* nsurf, const int* bsurf, const int* fxsurf,
                const int* ndomn, const int* tagvol, int* lpoib, int* base, int* lpoin, int* pmark,
                int* tmark, int* fmark, int* mark, double* met, double* velem, double* qelem,
                double* helem, double* aface, double* qface, int* colpoi, int* coltet,
                const int* medge, int* lefre, int* ledge, int* ledg1, int* ledg2, const int* npobk,
                const int* nfabk, const int* nelbk, const double* coobk, const int* bfabk,
                const int* fsubk, const int* intbk, const int* esubk, const double* metbk,
                int* gerbk, int* tmrbk, int* marbk, const int* mecst, int* necst, int* lecst,
                const double* qunchk, const double* qmax, int* nuncs, int* ierro);

/* For each boundary face with a live owner whose free vertex is interior: the best position of
   that vertex for the owner alone (the vertex itself does not move), where a new vertex is
   inserted with the owner as the initial cavity (room meopt in leopt). qmin, qavg, qmax: the
   normalised qualities reached (1e30, 0, 1 without an attempt). ierro: 1 when the face-colour
   list cannot be allocated, 2 when mpoin leaves no room for a new vertex (the faces left are
   not treated). */
void reinsert_cst(int64_t* izor, const int* nconi, const int* nconr, const int* melem,
                  const int* mpoin, const int* mboun, const int* mface, int* nelem, int* npoin,
                  int* nboun, int* nface, double* coord, int* intmat, int* esuel, int* base,
                  int* bface, int* fsufa, int* lfasu, int* lpoib, int* lpoin, int* bconi,
                  double* bconr, double* met, double* velem, double* helem, double* qelem,
                  double* aface, double* qface, int* pmark, int* fmark, int* tmark, int* mark,
                  const int* nsurf, const int* blref, int* colpoi, int* coltet, const int* meopt,
                  int* leopt, const int* npobk, const int* nfabk, const int* nelbk,
                  const double* coobk, const int* bfabk, const int* fsubk, const int* intbk,
                  const int* esubk, const double* metbk, int* gerbk, int* tmrbk, int* marbk,
                  double* qmax, double* qavg, double* qmin, int* ierro);

#ifdef __cplusplus
}
#endif
