// The volume smoothing pass: the interior vertices of the bad tetrahedra of the selected
// domains (qelem at or above dopt(210) normalised, 2 when that is below 1) are moved one at a
// time by movptoemetvol, worst tetrahedron first; the tetrahedra around a moved vertex that
// stay bad are visited again in the next sweep. Each vertex moves at most once per call.
//
// Kernel routine: every argument by address, arrays 1-based and column-major. ledge and vedge
// hold the candidate list and its sort keys (capacity medge: a full list takes no more);
// ledg2 is a tetrahedron array (medge >= melem); lpoin receives the vertices, base(v) the
// tetrahedron each was collected through. The background mesh (npobk ... fmrbk) goes to the
// kernel. inpoed, ledg1, vedg1, bsurf, fxsurf, iblmet are not read.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* iopt(210) <= 0 (or no tetrahedron): only stat_move(1:6) zeroed. ifro >= 1: the candidates are
   taken from lefro(1:nefro), else from every tetrahedron. On return stat_move(1) holds the
   number of moved vertices, and the tetrahedra the sweeps revisited that are still bad (qelem
   above the threshold) are appended to lefro (capacity mefro). No room for the scratch vertex
   (npoin = mpoin): a warning and an immediate return. */
void kr_movvol(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn,
               const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
               const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
               int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
               int* lfasu, int* fsufa, int* bconi, double* bconr, const int* nsurf,
               const int* bsurf, const int* fxsurf, const int* ndomn, const int* tagvol, int* lpoib,
               int* base, int* pmark, int* tmark, int* fmark, int* mark, double* met, double* velem,
               double* qelem, double* helem, double* aface, double* qface, const int* iblmet,
               int* colpoi, int* coltet, const int* npobk, const int* nbobk, const int* nelbk,
               const int* nfabk, const double* coobk, const int* lpbbk, const int* bcibk,
               const double* bcrbk, const double* metbk, int* gerbk, const int* intbk,
               const int* esubk, const int* bfabk, const int* fsubk, const int* lfabk,
               const double* rfabk, int* marbk, int* tmrbk, int* fmrbk, const int* medge,
               int* inpoed, int* ledge, int* ledg1, int* ledg2, double* vedge, double* vedg1,
               int* lpoin, const int* ifro, const int* mefro, int* nefro, int* lefro,
               const int* nstat_move, int* stat_move);

#ifdef __cplusplus
}
#endif
