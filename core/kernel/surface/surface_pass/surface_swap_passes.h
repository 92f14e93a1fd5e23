// The surface swap passes. kr_swpsrf: the bad boundary faces (qface at or above dopt(220)
// normalised, 2 when that is below 1) of the surfaces that are not fixed have their three edges
// evaluated for a swap by the stored normals (tryfacswp0, srtfacswp0); the best acceptable swap is
// carried out through the cavity operator (dofaceswp), and the next sweep follows the faces it
// created.
//
// Kernel routine: every argument by address, arrays 1-based and column-major. ledge and vedge
// hold the face list and its sort keys, ledg2 the faces a sweep creates (capacity medge for
// both: a full list takes no more). The background mesh, inpoed, ledg1, vedg1, lpoin, ifro and
// lefro are not read.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* iopt(220) < 1 (or no face): only stat_swap(1:6) zeroed. fxsurf(nsurf): 1 for a fixed surface.
   On return stat_swap(1) holds the swaps made, stat_swap(2) the swaps refused, nefro the length
   of the last list; the faces created get their unit normal in rface. */
void kr_swpsrf(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn,
               const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
               const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
               int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
               int* lfasu, int* fsufa, int* bconi, double* bconr, const int* nsurf,
               const int* bsurf, const int* fxsurf, const int* ndomn, const int* tagvol, int* lpoib,
               int* base, int* pmark, int* tmark, int* fmark, int* mark, double* met, double* velem,
               double* qelem, double* helem, double* aface, double* qface, double* rface,
               const int* iblmet, int* colpoi, int* coltet, const int* npobk, const int* nbobk,
               const int* nelbk, const int* nfabk, const double* coobk, const int* lpbbk,
               const int* bcibk, const double* bcrbk, const double* metbk, int* gerbk,
               const int* intbk, const int* esubk, const int* bfabk, const int* fsubk,
               const int* lfabk, const double* rfabk, int* marbk, int* tmrbk, int* fmrbk,
               const int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2, double* vedge,
               double* vedg1, int* lpoin, const int* ifro, const int* mefro, int* nefro, int* lefro,
               const int* nstat_swap, int* stat_swap);

/* One sweep over the faces of the selected surfaces (tagsrf(i) = 0 fixes surface i; fxsurf is
   set from it): each plain edge (type 0 in the edge hash) shared with a face of the same surface,
   or of none, is swapped with swapfrq in the metric (icrit 1), with the height bound the smallest
   helem of its shell when dopt(1) > 0; at most one swap per face. Runs when iopt(80) >= 1 or
   iopt(80) = -7. ledge: swap flags, one per tetrahedron slot (medge >= melem). A swap charges
   its shell to memspa(1, 3); a swap refused for lack of room (imem 1) ends the sweep. The line
   and surface topology, field, the quality bounds, tolqua, gqmax, iblmet, colpoi, inpoed,
   ledg1, ledg2 and gerbk are not read. */
void kr_swapsurf(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn,
                 const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                 const int* melem, const int* mface, const int* mboun, const int* npoin, int* nelem,
                 const int* nface, const int* nboun, const double* coord, int* intmat, int* esuel,
                 int* bface, const int* lfasu, int* fsufa, const int* bconi, const double* bconr,
                 const int* npoli, const int* nstol, const int* nline, const int* nstos,
                 const int* nsurf, const int* llin1, const int* llin2, const int* lsur1,
                 const int* lsur2, const int* bsurf, const int* tagsrf, int* fxsurf,
                 const int* lpoib, int* base, int* lpoin, int* pmark, int* tmark, int* fmark,
                 int* mark, const double* field, const double* met, double* velem, double* qelem,
                 double* helem, double* aface, double* qface, double* vmin, double* vmax,
                 double* qemin, double* qemax, double* amin, double* amax, double* qfmin,
                 double* qfmax, double* tolqua, double* gqmax, const int* iblmet, int* colpoi,
                 int* coltet, const int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2,
                 int* gerbk, int* memspa, int* imem);

#ifdef __cplusplus
}
#endif
