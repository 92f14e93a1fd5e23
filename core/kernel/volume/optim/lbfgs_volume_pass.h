// The L-BFGS volume optimisation pass of the second-order road: five cycles, each breaking the
// constrained tetrahedra (constrained_tets.h), moving blobs around the worst tetrahedra by
// L-BFGS between swaps (worst_blobs.h), then smoothing and swapping; length and quality reports
// before and after, the mesh compacted at the end.
//
// Kernel routines: every argument by address, arrays 1-based and column-major.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Options read: iopt(71) verbosity (dumps "dbg_optvol_in/out.meshb/.solb" at >= 2), iopt(200)
   swaps, iopt(210) smoothing, dopt(200) and dopt(210) (normalised thresholds; dopt(200) <= 0
   and dopt(210) < 0 are set to 2.0 for the operators). tagvol: the domains optimised; the pass
   may tag more (the domains its blobs reach). Work arrays are allocated for the call; cycles
   need mpoin >= nelem and medge >= nelem, and are skipped with a warning otherwise.
   stat_qua(nstat_qua): the final quality statistics (of the constrained tetrahedra);
   stat_len(nstat_len) is zeroed. */
void kr_optimvol_lbfgs(
    int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn, const int* nnode,
    const int* nconi, const int* nconr, const int* mpoin, const int* melem, const int* mface,
    const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord, int* intmat,
    int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr, const int* nsurf,
    const int* bsurf, const int* ndomn, int* tagvol, int* lpoib, int* base, int* pmark, int* tmark,
    int* fmark, int* mark, double* met, double* velem, double* qelem, double* helem, double* aface,
    double* qface, double* rface, const int* iblmet, int* colpoi, int* coltet, const int* npobk,
    const int* nbobk, const int* nelbk, const int* nfabk, const double* coobk, const int* lpbbk,
    const int* bcibk, const double* bcrbk, const double* metbk, int* gerbk, const int* intbk,
    const int* esubk, const int* bfabk, const int* fsubk, const int* lfabk, const double* rfabk,
    int* marbk, int* tmrbk, int* fmrbk, const int* medge, int* inpoed, int* ledge, int* ledg1,
    int* ledg2, int* ledg3, double* vedge, double* vedg1, int* lpoin, const int* nstat_qua,
    double* stat_qua, const int* nstat_len, double* stat_len);

/* The smoothing and swap phase: the front in ledg3 (room mefro, count nefro) starts from the
   tagged tetrahedra above min(qunchkswa, qunchksmo) (normalised); niter < 1 becomes 20. Returns
   at once when dosmo < 1 and doswa < 1. fxsurf(1..nsurf) is set to 1. */
void std_smoswap(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn,
                 const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                 const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                 int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                 int* lfasu, int* fsufa, int* bconi, double* bconr, const int* nsurf,
                 const int* bsurf, int* fxsurf, const int* ndomn, const int* tagvol, int* lpoib,
                 int* base, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                 double* velem, double* qelem, double* helem, double* aface, double* qface,
                 const int* iblmet, int* colpoi, int* coltet, const int* npobk, const int* nbobk,
                 const int* nelbk, const int* nfabk, const double* coobk, const int* lpbbk,
                 const int* bcibk, const double* bcrbk, const double* metbk, int* gerbk,
                 const int* intbk, const int* esubk, const int* bfabk, const int* fsubk,
                 const int* lfabk, const double* rfabk, int* marbk, int* tmrbk, int* fmrbk,
                 const int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2, double* vedge,
                 double* vedg1, int* lpoin, int* ifro, const int* mefro, int* nefro, int* ledg3,
                 const int* nstat_move, int* stat_move, const int* nstat_swap, int* stat_swap,
                 const double* qunchkswa, const double* qunchksmo, const int* dosmo,
                 const int* doswa, int* niter);

/* The input (stage 0) or output report of the tagged region: edge lengths (all, with an
   interior end, on the boundary) and qualities into stat_qua; for the output, the quality of
   its constrained tetrahedra, which overwrites stat_qua. inpoed receives the nedge edges. */
void optim_prints(int64_t* izor, int* npoin, int* nelem, int* nface, const int* ndomn,
                  const int* medge, int* nedge, int* intmat, int* esuel, int* lpoib, double* coord,
                  int* tmark, int* pmark, int* mark, const int* tagvol, int* coltet, double* met,
                  double* velem, double* qelem, double* helem, int* inpoed, int* ledge,
                  const int* nstat_qua, double* stat_qua, int* nopt, int* iopt, int* bface,
                  int* fsufa, int* lfasu, int* nboun, const int* nconi, const int* nconr,
                  int* bconi, double* bconr, const int* npobk, const int* nfabk, const int* nelbk,
                  const double* coobk, const int* bfabk, const int* fsubk, const int* intbk,
                  const int* esubk, const double* metbk, int* gerbk, int* tmrbk, int* marbk,
                  const int* stage);

#ifdef __cplusplus
}
#endif
