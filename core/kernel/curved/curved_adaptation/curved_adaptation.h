// The curved (P2) surface adaptation: the pass that measures every edge along its curved shape
// in the metric and runs sweeps of collapses, splits and swaps, and the driver that scales the
// surface metric and runs the pass up to five times, the user's surface sources re-applied
// between. Kernel routines, every argument by address, arrays 1-based; the faces carry three
// mid-edge nodes each in bfaho(nnodh = 3, mface).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The long (length >= upsiz) and short (<= dosiz) edges of the live faces of tagged surfaces
   owned by adapted volumes: all faces (nefro <= 0) or those of lefro(1:nefro), which is first
   rid of stale entries; itype 1 only edges between references or without neighbour, 2 only
   edges inside one reference (0 both). Lengths along the curved edge in the log-interpolated
   plane metric (2 quadrature intervals); ielon(2, medge) (face, local edge) longest first,
   iesho shortest first; istat(1:4) measured, long, short, unit edges, rstat(1:2) longest and
   shortest. imem 1 when a list is full (scanning stops). */
void lonedgfrp2(int64_t* izor, const int* itype, const int* ndimn, const int* nnode,
                const int* nnodh, const int* nnmet, const int* ndomn, const int* nsurf,
                const int* nline, const int* npoin, const int* nface, const int* nelem,
                const double* coord, const double* meten, const int* bface, const int* bfaho,
                const int* fsufa, const int* lfasu, const int* npobk, const int* nfabk,
                const double* coobk, const double* metbk, const int* bfabk, const int* lfabk,
                const int* fsubk, int* marbk, int* fmrbk, const int* tagsrf, const int* taglin,
                const int* coltet, const int* tagvol, int* istat, double* rstat, int* nefro,
                int* lefro, int* mark, int* fmark, const double* upsiz, const double* dosiz,
                const int* medge, int* nedge, const int* maxit, int* nquad, int* nelon, int* ielon,
                double* velon, int* nesho, int* iesho, double* vesho, const int* iprt, int* imem,
                int* ierro);

/* Sweeps of curved collapses, splits and swaps until one changes nothing (26 at most) or a list
   runs out of room (imem 1); qtol relaxes by 0.9 towards 1 after each sweep and qfma0 is the
   worst face quality measured again. iopt(80) <= 0 (but -7) skips; no tagged surface or a face
   reference <= 0 sets iopt(80) to -1. The mesh is compacted on the way out. */
void p2_adapsurf2d(int64_t* izor, int* nunit, int* ibladp, const int* nopt, int* iopt, double* dopt,
                   const int* ndimn, const int* nnode, const int* nnodh, const int* nconi,
                   const int* nconr, const int* mpoin, const int* melem, const int* mface,
                   const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
                   int* intmat, int* esuel, int* bface, int* bfaho, int* lfasu, int* fsufa,
                   int* bconi, double* bconr, int* nline, int* nsurf, int* bsurf, int* tagsrf,
                   int* blref, int* fxsurf, int* taglin, const int* mdomn, int* ndomn, int* tagvol,
                   int* lpoib, int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
                   double* met, double* velem, double* qelem, double* helem, double* aface,
                   double* qface, double* qtol, double* qfma0, double* gqmax, int* iblmet,
                   int* colpoi, int* coltet, const int* medge, int* inpoed, int* ledge, int* ledg1,
                   int* ledg2, double* vedge, int* iback, int* npoib, int* nboub, int* nfacb,
                   int* nedgb, int* np2ed, double* coorb, double* metbb, int* bfacb, int* lfasb,
                   int* fsufb, double* rfacb, int* inpoeb, int* ledgb, int* hp2ed, int* lp2ed,
                   int* lpobb, int* bboni, double* bbonr, int* markb, int* pmarb, int* fmarb,
                   int* emarb, int* fbasb, int* nnoeh, int* inpohb, int* bhacb, int* npobk,
                   int* nbobk, int* nelbk, int* nfabk, double* coobk, int* lpbbk, int* bcibk,
                   double* bcrbk, double* metbk, int* gerbk, int* intbk, int* esubk, int* bfabk,
                   int* fsubk, int* lfabk, double* rfabk, int* marbk, int* tmrbk, int* fmrbk,
                   const int* iprt, int* imem);

/* The curved remeshing driver: the surface metric scaled, up to five passes of p2_adapsurf2d
   (one more each time the user's surface sources correct the metric; p2_adap<k>.meshb at
   iprt >= 1), the metric unscaled, istra 1 unless room ran out (imem 1). The global surface
   method (iopt(88) not 0) has no curved form: the run ends with code 15. nunit is not read;
   ibladp has no use here. */
void p2_unitmsh2d(
    int64_t* izor, int* nunit, int* istra, int* ibladp, const int* nopt, int* iopt, double* dopt,
    const int* ndimn, const int* nnode, const int* nnodh, const int* nconi, const int* nconr,
    const int* mpoin, const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
    int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface, int* bfaho,
    int* lfasu, int* fsufa, int* bconi, double* bconr, int* nline, int* nsurf, int* bsurf,
    int* tagsrf, int* blref, int* fxsurf, int* taglin, const int* mdomn, int* ndomn, int* tagvol,
    int* lpoib, int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
    double* metsrf, double* metlin, double* velem, double* qelem, double* helem, double* aface,
    double* qface, double* rface, int* iblmet, int* colpoi, int* coltet, double* dispw, int* facwp,
    const int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2, int* ledg3, double* vedge,
    int* iback, int* npoib, int* nboub, int* nfacb, int* nedgb, int* np2ed, double* coorb,
    double* metbb, int* bfacb, int* lfasb, int* fsufb, double* rfacb, int* inpoeb, int* ledgb,
    int* hp2ed, int* lp2ed, int* lpobb, int* bboni, double* bbonr, int* markb, int* pmarb,
    int* fmarb, int* emarb, int* fbasb, int* nnoeh, int* inpohb, int* bhacb, int* npobk, int* nbobk,
    int* nelbk, int* nfabk, double* coobk, int* lpbbk, int* bcibk, double* bcrbk, double* metbk,
    int* gerbk, int* intbk, int* esubk, int* bfabk, int* fsubk, int* lfabk, double* rfabk,
    int* marbk, int* tmrbk, int* fmrbk, double* dirbk, const int* iprt, int* imem);

#ifdef __cplusplus
}
#endif
