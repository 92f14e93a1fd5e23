// The surface optimisation pass, the surface twin of the volume pass: on the boundary faces of
// the selected surfaces (tagsrf = 1) it alternates the smoothing of surface vertices on the
// background surface (kr_movsrf) and face swaps (kr_swpsrf) for at most 20 iterations, then
// compacts the mesh and reports edge lengths and face qualities before and after.
//
// Kernel routines: every argument by address, arrays 1-based and column-major. The edge work
// arrays also serve as face and vertex arrays: medge >= max(mface, mpoin).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Options read: iopt(71) verbosity (dumps "dbg_optsrf_in/out.meshb/.solb" at >= 2), iopt(230)
   smoothing, iopt(220) swaps, dopt(230), dopt(220); dopt(220) <= 0 is set to 2.0 and
   dopt(230) < 0 to 1.0 (and stay so). stat_len: the final edge-length statistics; stat_qua
   stays 0 (the face report returns none). medge < max(mface, mpoin) ends the run with code 2. */
void kr_optimsrf(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn,
                 const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                 const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                 int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                 int* lfasu, int* fsufa, int* bconi, double* bconr, const int* nsurf,
                 const int* bsurf, const int* tagsrf, const int* ndomn, const int* tagvol,
                 int* lpoib, int* base, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                 double* velem, double* qelem, double* helem, double* aface, double* qface,
                 double* rface, const int* iblmet, int* colpoi, int* coltet, const int* npobk,
                 const int* nbobk, const int* nelbk, const int* nfabk, const double* coobk,
                 const int* lpbbk, const int* bcibk, const double* bcrbk, const double* metbk,
                 int* gerbk, const int* intbk, const int* esubk, const int* bfabk, const int* fsubk,
                 const int* lfabk, const double* rfabk, int* marbk, int* tmrbk, int* fmrbk,
                 const int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2, int* ledg3,
                 double* vedge, double* vedg1, int* lpoin, const int* nstat_qua, double* stat_qua,
                 const int* nstat_len, double* stat_len);

/* Surface vertex smoothing: the surface points (kind 2) of the bad faces of the selected
   surfaces (qface at or above dopt(230) normalised, 2 when that is below 1) are moved one at a
   time by movptoemetsrf, worst face first; the faces around a moved vertex that stay bad are
   visited again in the next sweep. ledge/vedge: the face list and its keys (length left in
   nefro; capacity medge), ledg2 a face array, lpoin the vertices, base(v) the face each was
   collected through. stat_move(1): the vertices moved. ifro, lefro, mefro are not read. */
void kr_movsrf(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn,
               const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
               const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
               int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
               int* lfasu, int* fsufa, int* bconi, double* bconr, const int* nsurf,
               const int* bsurf, const int* tagsrf, const int* ndomn, const int* tagvol, int* lpoib,
               int* base, int* pmark, int* tmark, int* fmark, int* mark, double* met, double* velem,
               double* qelem, double* helem, double* aface, double* qface, double* rface,
               const int* iblmet, int* colpoi, int* coltet, const int* npobk, const int* nbobk,
               const int* nelbk, const int* nfabk, const double* coobk, const int* lpbbk,
               const int* bcibk, const double* bcrbk, const double* metbk, int* gerbk,
               const int* intbk, const int* esubk, const int* bfabk, const int* fsubk,
               const int* lfabk, const double* rfabk, int* marbk, int* tmrbk, int* fmrbk,
               const int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2, double* vedge,
               double* vedg1, int* lpoin, const int* ifro, const int* mefro, int* nefro, int* lefro,
               const int* nstat_move, int* stat_move);

/* lface(f) = 1 for a live face of a selected surface, else 0; with iblmet > 0 the boundary
   faces of the tetrahedra of a positive colour are cleared. */
void kr_rsttagsrf(const int* iblmet, const int* nsurf, const int* nface, const int* nelem,
                  const int* intmat, const int* esuel, const int* coltet, const int* bface,
                  const int* lfasu, const int* tagsrf, int* lface);

#ifdef __cplusplus
}
#endif
