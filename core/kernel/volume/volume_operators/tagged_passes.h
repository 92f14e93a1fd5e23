// The earlier tagged swap and smoothing passes of the edge-based volume adaptation: they work on
// the tetrahedra carrying one tag and tag what they create. Arguments by address, 1-based.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Edge and face swaps (swapall) of the live tetrahedra 1..nelem (count at entry) with
   ltag = itag and leswp != -2; the tetrahedra a swap makes get ltag = itag, leswp = 0. nswa and
   nop count the swaps. Exhausted work space (imem = 1) compacts the mesh and returns, or,
   with fewer than 10 tetrahedra used (memspa(1, 3)), reports and returns. icrit = 1 on entry.
   Prints only at iopt(71) > 5. The background-surface and octree arguments are not read. */
void swpvoledge(int64_t* izor, const int* nopt, const int* iopt, const double* dopt,
                const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                const int* mpoin, const int* melem, const int* mface, const int* mboun, int* npoin,
                int* nelem, int* nface, int* nboun, double* coord, int* intmat, int* esuel,
                int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib,
                int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                double* velem, double* qelem, double* helem, double* aface, double* qface,
                const int* nsurf, const int* fxsurf, const int* blref, int* icrit,
                const double* dosiz, const double* upsiz, const double* htar2, const double* tolqua,
                const double* gqmax, const double* solqua, const double* sqmax, const int* iblmet,
                int* colpoi, int* coltet, const int* iback, const int* npoib, const int* nboub,
                const int* nfacb, const double* coorb, const int* bfacb, const int* lfasb,
                const int* fsufb, const double* rfacb, const int* lpobb, const int* bboni,
                const double* bbonr, const int* markb, const int* pmarb, const int* fmarb,
                const int* fbasb, const int* npoci, const int* npocr, const int* nocta,
                const int* locta, const double* rocta, const double* comin, const double* icosca,
                const double* ocbox, int* nswa, int* nop, int* nrej, const int* merror,
                const int* swper, const int* itag, int* ltag, int* gerbk, int* leswp, int* memspa,
                int* imem);
/* Smoothing of the interior vertices of the live tetrahedra 1..nelem with ltag = itag: each
   moves a fifth of the way to the mean of the points at unit metric length along its edges
   (clamped to half an edge), through the relocation operator; the ball of a moved vertex gets
   ltag = itag, leswp = 1. nmov, nop count moves, nrej refusals. Boundary vertices stay. mark
   advances. Prints only at iopt(71) > 5. Same argument list as swpvoledge. */
void movvoledge(int64_t* izor, const int* nopt, const int* iopt, const double* dopt,
                const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                const int* mpoin, const int* melem, const int* mface, const int* mboun, int* npoin,
                int* nelem, int* nface, int* nboun, double* coord, int* intmat, int* esuel,
                int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib,
                int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                double* velem, double* qelem, double* helem, double* aface, double* qface,
                const int* nsurf, const int* fxsurf, const int* blref, int* icrit,
                const double* dosiz, const double* upsiz, const double* htar2, const double* tolqua,
                const double* gqmax, const double* solqua, const double* sqmax, const int* iblmet,
                int* colpoi, int* coltet, const int* iback, const int* npoib, const int* nboub,
                const int* nfacb, const double* coorb, const int* bfacb, const int* lfasb,
                const int* fsufb, const double* rfacb, const int* lpobb, const int* bboni,
                const double* bbonr, const int* markb, const int* pmarb, const int* fmarb,
                const int* fbasb, const int* npoci, const int* npocr, const int* nocta,
                const int* locta, const double* rocta, const double* comin, const double* icosca,
                const double* ocbox, int* nmov, int* nop, int* nrej, const int* merror,
                const int* swper, const int* itag, int* ltag, int* gerbk, int* leswp, int* memspa,
                int* imem);
/* lelem(1..nelem) = 1; the other arguments are not read. */
void kr_rsttagvol(const int* iblmet, const int* nelem, const int* intmat, const int* esuel,
                  const int* coltet, int* lelem);
/* Volume, quality, height of the tetrahedra nele0+1..nelem and area, quality of the faces
   nfac0+1..nface (criterion 1); those tetrahedra get ltag = itag, leswp = 1. */
void updatevhq_vol(const int* ndimn, const int* nnode, const double* htar2, const int* npoin,
                   const int* nele0, const int* nfac0, const int* nelem, const int* nface,
                   const double* coord, const double* met, const int* intmat, double* velem,
                   double* helem, double* qelem, const int* bface, double* aface, double* qface,
                   const int* itag, int* ltag, int* leswp);

#ifdef __cplusplus
}
#endif
