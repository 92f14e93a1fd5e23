// The volume swap pass: the bad tetrahedra of the selected domains (qelem above dopt(200)
// normalised) are handed, worst first, to the edge-removal operators, and the pass follows
// what they create and the worse neighbours of it, for at most 19 passes of two sweeps.
// qsortri (core/foundation/sort.h) orders the pools.
//
// Kernel routines: every argument by address, arrays 1-based and column-major. The caller's
// edge work arrays serve as tetrahedron arrays and lists and so hold medge >= melem entries:
// ledge the swap flags (0 for a tetrahedron of a selected domain, -2 for another), ledg1 and
// ledg2 the two pools, lefre the free list of slots the operators emptied.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* iopt(200) < 1 (or no tetrahedron): only gstat(1:6) zeroed. Strategy iopt(201): 0 the best
   ring swap, >= 1 the cavity-based edge removal (>= 2 with wider cavities). ifro > 0: the first
   pool is the bad part of lefro(1:nefro), which receives the new bad tetrahedra (mefro its
   capacity); else every tetrahedron. gstat(1:6): rejected, -, done, -, -, removed. */
void kr_swapvol(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn,
                const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                int* lfasu, int* fsufa, int* bconi, double* bconr, const int* nsurf,
                const int* bsurf, const int* fxsurf, const int* ndomn, const int* tagvol,
                int* lpoib, int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
                double* met, double* velem, double* qelem, double* helem, double* aface,
                double* qface, int* colpoi, int* coltet, const int* medge, int* lefre, int* ledge,
                int* ledg1, int* ledg2, const int* ifro, const int* mefro, int* nefro, int* lefro,
                const int* nstat, int* gstat);

/* One sweep over the pool lesw0(1:nesw0), worst first: the operator of icav on each bad
   tetrahedron of a selected domain. lesw1(1:nesw1) receives the bad tetrahedra created,
   lefre(nfree+1:) the slots emptied; medge is the capacity of the three lists (a full list
   takes no more). When the operators ask for room the tetrahedra are compacted into the free
   slots (the pools follow) and the sweep goes on with the candidate that asked; at 98 % of
   melem after that it ends. ldiag(1:6): 1 rejected, 3 done, 6 removed. */
void kr_swaplist(int* nopt, int* iopt, const int* icav, int64_t* izor, const int* niopt, int* iiopt,
                 double* diopt, const int* ndimn, const int* nnode, const int* nconi,
                 const int* nconr, const int* mpoin, const int* melem, const int* mface,
                 const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
                 int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
                 double* bconr, const int* nsurf, const int* fxsurf, const int* ndomn,
                 const int* tagvol, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark,
                 int* fmark, int* mark, double* met, const double* htar2, const int* iblmet,
                 int* colpoi, int* coltet, double* velem, double* qelem, double* helem,
                 double* aface, double* qface, const double* qunchk, int* leswp, const int* medge,
                 int* nesw0, int* lesw0, int* nesw1, int* lesw1, int* nfree, int* lefre,
                 const int* ndiag, int* ldiag, int* memspa, int* imem);

#ifdef __cplusplus
}
#endif
