// How good the tetrahedra standing on the boundary can become by moving their one vertex off
// the boundary triangle: each alone (estimate_maxqual), all together (estimate_maxqual2), or
// reported per triangle (kr_optsurfmaxqua). The blob optimiser finds the positions; none of
// these writes into the mesh. Qualities normalised (the regular tetrahedron scores 1).
//
// Kernel routines: every argument by address, arrays 1-based, intmat(4, *), bface(4, *) with
// the owning tetrahedron in row 4. The twelve background arguments are npobk, nfabk, nelbk,
// coobk, bfabk, fsubk, intbk, esubk, metbk (logarithms), gerbk, tmrbk, marbk.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Over the boundary triangles whose owner is marked (tmark >= mark) and whose free vertex is
   interior: the best quality of each owner alone. No such triangle: qmax 1, qmin 1e30, qavg 0,
   nothing printed. A reached quality below 1 ends the call with ierro = 1. */
void estimate_maxqual(const int* npoin, const int* nelem, int* intmat, double* coord, double* met,
                      double* velem, double* qelem, double* helem, const int* tmark,
                      const int* mark, const int* lpoib, const int* nface, const int* bface,
                      const int* npobk, const int* nfabk, const int* nelbk, const double* coobk,
                      const int* bfabk, const int* fsubk, const int* intbk, const int* esubk,
                      const double* metbk, int* gerbk, int* tmrbk, int* marbk, double* qmax,
                      double* qavg, double* qmin, int* ierro);

/* The same owners in one joint problem over the caller's blob lists and work arrays (room
   meopt, mpopt, nwork); a full list prints "INCREASE MEOPT" and sets ierro = 1. The free
   vertices are numbered through pmark; mark goes up by their number plus one. */
void estimate_maxqual2(const int* npoin, const int* nelem, int* intmat, double* coord, double* met,
                       double* velem, double* qelem, double* helem, const int* tmark, int* pmark,
                       int* mark, const int* lpoib, const int* nface, const int* bface,
                       const int* meopt, const int* mpopt, int* leopt, int* lpopt, int* opmat,
                       double* x2lin, double* me2lin, double* qu2lin, double* vo2lin, int* gb2lin,
                       double* hop, double* gopt, double* weigh, const int* nwork, double* work,
                       const int* npobk, const int* nfabk, const int* nelbk, const double* coobk,
                       const int* bfabk, const int* fsubk, const int* intbk, const int* esubk,
                       const double* metbk, int* gerbk, int* tmrbk, int* marbk, double* qmax,
                       double* qavg, double* qmin, int* ierro);

/* Per boundary triangle, the vertex of its owner across from it moved alone: prints the
   stored and the reached raw quality. A triangle its owner does not list (esuel = -face)
   ends the call after "NEIGHBOURING TABLE BUG" with ierro = 1. */
void kr_optsurfmaxqua(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* mpoin,
                      const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                      int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                      int* lfasu, int* fsufa, const int* nconi, const int* nconr, int* bconi,
                      double* bconr, const int* nsurf, const int* bsurf, const int* fxsurf,
                      const int* ndomn, const int* tagvol, int* lpoib, int* base, int* lpoin,
                      int* pmark, int* tmark, int* fmark, int* mark, double* met, double* velem,
                      double* qelem, double* helem, double* aface, double* qface, int* colpoi,
                      int* coltet, const int* medge, int* lefre, int* ledge, int* ledg1, int* ledg2,
                      const int* npobk, const int* nfabk, const int* nelbk, const double* coobk,
                      const int* bfabk, const int* fsubk, const int* intbk, const int* esubk,
                      const double* metbk, int* gerbk, int* tmrbk, int* marbk, int* ierro);

#ifdef __cplusplus
}
#endif
