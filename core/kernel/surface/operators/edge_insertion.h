// Refinement of the boundary surface one long edge at a time: a new point near the middle of the
// edge in the metric, put on the geometry, kept clear of nearby ridges and vertices, inserted
// into the tetrahedral mesh by the cavity operator over the shell of the edge widened into a
// surface (or ridge-line) cavity, with one Steiner point to unblock a refused insertion.
//
// Kernel routines, every argument by address, arrays 1-based. Edge lists name an edge by a face
// and its local edge k (joining local vertices (2,3), (3,1), (1,2) for k = 1, 2, 3): edlon(2, *)
// long edges, edsho(2, *) short ones; lffro / lfwrk the caller's face lists (capacity mface).
// memspa(2, 4) are the work-space counters of the pass (freed counts, limits).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Splits the long edges edlon(1:nelon) in list order (an entry whose face is gone is skipped):
   one new boundary point per edge that can take it, counted in nins and nop; a rejection adds
   to nrej (and to inser(code) for a refusal of the cavity operator, code within 1..merror);
   entries rejected for the placement, the filters or the surface cavity get edlon(1, i) = 0.
   New faces go to both front lists. Ridge edges are split only with iopt(87) >= 1, surface
   edges only when iopt(89) is not 1. imem = 1 when the point or boundary-point capacity is
   exhausted with nothing to reclaim, when the cavity operator still lacks room after one
   compaction, or when a front list cannot take the new faces. icrit is set to 1. A boundary-edge
   hash found broken after an insertion ends the run with code 8 (dumps "surf-inssrf.*" only with
   the kernel debug flag). dosiz, upsiz, tolqua, gqmax, solqua, sqmax and iblmet are not read. */
void inssrfedge(
    int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn, const int* nnode,
    const int* nconi, const int* nconr, const int* mpoin, const int* melem, const int* mface,
    const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord, int* intmat,
    int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib,
    int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
    double* velem, double* qelem, double* helem, double* aface, double* qface, const int* nsurf,
    const int* fxsurf, const int* blref, const int* nline, const int* taglin, const int* ndomn,
    const int* tagvol, int* icrit, const double* dosiz, const double* upsiz, const double* htar2,
    const double* tolqua, const double* gqmax, const double* solqua, const double* sqmax,
    int* nelon, int* edlon, const double* velon, int* nesho, int* edsho, const double* vesho,
    const int* iblmet, int* colpoi, int* coltet, const int* iback, const int* npoib,
    const int* nboub, const int* nfacb, const int* nedgb, const int* np2ed, const double* coorb,
    const int* bfacb, const int* lfasb, const int* fsufb, const double* rfacb, const int* inpoeb,
    const int* ledgb, const int* hp2ed, const int* lp2ed, const int* lpobb, const int* bboni,
    const double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb, const int* fbasb,
    const int* nnodh, const int* nnoeh, const int* inpohb, const int* bhacb, int* nins, int* nop,
    int* nrej, const int* merror, int* inser, int* nffro, int* lffro, int* nfwrk, int* lfwrk,
    const int* npobk, const int* nbobk, const int* nelbk, const int* nfabk, const double* coobk,
    const int* lpbbk, const int* bcibk, const double* bcrbk, const double* metbk, int* gerbk,
    const int* intbk, const int* esubk, const int* bfabk, const int* fsubk, const int* lfabk,
    const double* rfabk, int* marbk, int* tmrbk, int* fmrbk, int* memspa, int* imem);

/* reject = 1 when the ridge edge (is1, is2) is missing from the mesh record's boundary-edge hash
   (then ierro = 1 too) or belongs to a line r in 1..nline with taglin(r) not 1; else 0. */
void kr_rejectline(int64_t* izor, const int* nline, const int* taglin, const int* is1,
                   const int* is2, int* reject, int* ierro);

/* The tetrahedra behind the surface cavity fasup(1:nfsup) (kr_srf2volcav) into elsup(1:nesup);
   ierro as it reports, after " ** ERROR: kr_srf2volcav FAILED IN delselfa ". The other arguments
   are not read. */
void srfvolcav(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
               const int* npoin, const int* nboun, const int* nelem, const int* nface,
               const double* coord, const int* bconi, const double* bconr, const int* lpoib,
               const int* intmat, const int* esuel, const int* bface, const int* fsufa,
               const int* lfasu, const int* ipnew, int* pmark, int* fmark, int* tmark, int* mark,
               const int* mfsup, int* nfsup, int* fasup, const int* mesup, int* nesup, int* elsup,
               int* ierro);

#ifdef __cplusplus
}
#endif
