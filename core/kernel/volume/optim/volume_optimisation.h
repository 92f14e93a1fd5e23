// The volume optimisation pass, the last step that changes the mesh in an adaptation run: at
// most 20 iterations of reinsertion (kr_reinsopt), swaps (kr_swapvol) and smoothing
// (kr_movvol) over a front of bad tetrahedra of the selected domains (tagvol = 1), ending at
// the first iteration in which neither swaps nor smoothing changed anything; then compaction
// and the length and quality reports before and after.
//
// Kernel routines: every argument by address, arrays 1-based and column-major. The edge work
// arrays also serve as tetrahedron and vertex arrays: medge >= max(melem, mpoin), the front
// living in ledg3 (capacity medge).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Options read: iopt(71) verbosity (dumps "dbg_optvol_in/out.meshb/.solb" at >= 2), iopt(200)
   swaps, iopt(210) smoothing, iopt(225) reinsertion (any non-zero value), dopt(200), dopt(210);
   dopt(200) <= 0 and dopt(210) < 0 are set to 2.0 for the operators (and stay so), the front
   starting from the smaller value as read. stat_qua(nstat_qua), stat_len(nstat_len): the final
   quality and length statistics. medge < max(melem, mpoin) ends the run with code 2. */
void kr_optimvol(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn,
                 const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                 const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                 int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                 int* lfasu, int* fsufa, int* bconi, double* bconr, const int* nsurf,
                 const int* bsurf, const int* ndomn, const int* tagvol, int* lpoib, int* base,
                 int* pmark, int* tmark, int* fmark, int* mark, double* met, double* velem,
                 double* qelem, double* helem, double* aface, double* qface, double* rface,
                 const int* iblmet, int* colpoi, int* coltet, const int* npobk, const int* nbobk,
                 const int* nelbk, const int* nfabk, const double* coobk, const int* lpbbk,
                 const int* bcibk, const double* bcrbk, const double* metbk, int* gerbk,
                 const int* intbk, const int* esubk, const int* bfabk, const int* fsubk,
                 const int* lfabk, const double* rfabk, int* marbk, int* tmrbk, int* fmrbk,
                 const int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2, int* ledg3,
                 double* vedge, double* vedg1, int* lpoin, const int* nstat_qua, double* stat_qua,
                 const int* nstat_len, double* stat_len);

/* Reinsertion across non-Delaunay faces: for a bad tetrahedron ie of a selected domain and a
   neighbour ak of the same domain whose far vertex lies in ie's circumsphere (in the metric),
   ie's vertex opposite the face is reinserted into the Delaunay cavity grown from ak; at most
   20 passes, each over the bad tetrahedra the previous one created. iopt(200) <= 0 (or no
   tetrahedron): only gstat(1:6) zeroed (nothing else is written there). ledge: swap flags
   (0 selected domain, -2 other) of the scanned tetrahedra; ledg1, ledg2: the stacks; lefre:
   the emptied slots (capacity medge for the three). ifro > 0: starts from lefro(1:nefro) and
   appends the new bad tetrahedra to it (capacity mefro). */
void kr_reinsopt(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn,
                 const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                 const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                 int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                 int* lfasu, int* fsufa, int* bconi, double* bconr, const int* nsurf,
                 const int* bsurf, const int* fxsurf, const int* ndomn, const int* tagvol,
                 int* lpoib, int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
                 double* met, double* velem, double* qelem, double* helem, double* aface,
                 double* qface, int* colpoi, int* coltet, const int* medge, int* lefre, int* ledge,
                 int* ledg1, int* ledg2, const int* ifro, const int* mefro, int* nefro, int* lefro,
                 const int* ngstat, int* gstat);

#ifdef __cplusplus
}
#endif
