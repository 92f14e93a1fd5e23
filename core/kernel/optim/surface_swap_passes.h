// The surface swap pass: the bad boundary faces (qface at or above dopt(220) normalised, 2 when
// that is below 1) of the surfaces that are not fixed have their three edges evaluated for a
// swap by the stored normals (tryfacswp0, srtfacswp0); the best acceptable swap is carried out
// through the cavity operator (dofaceswp), and the next sweep follows the faces it created.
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

#ifdef __cplusplus
}
#endif
