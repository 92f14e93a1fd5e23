// Frontal smoothing of the boundary surface once it is adapted: the free surface vertices are
// moved one at a time towards the point where their surface edges have unit length in the
// metric, in fronts that start at the ridge and corner vertices; every position is projected
// back onto the geometry and kept only when the relocation operator accepts it.
//
// Kernel routines: arguments by address, arrays 1-based, the surface-pass argument block.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The sweep order: ledg1(ip) = 1 at corner, line and required vertices holding a live face,
   k + 1 for a vertex first reached from level k across surface edges, -1 for boundary vertices
   no front reaches (listed last), 0 elsewhere; ledg2(1:nfro) the listed vertices in order;
   base(ip) the highest live face holding ip (0 for none). fasup, ifsup: the caller's ball
   buffer of capacity mfsup. */
void kr_frtopolen(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                  const int* npoin, const int* nelem, const int* nface, const int* nboun,
                  const double* coord, const int* intmat, const int* esuel, const int* bface,
                  const int* lfasu, const int* fsufa, const int* bconi, const double* bconr,
                  const int* lpoib, int* base, const int* mfsup, int* fasup, int* ifsup,
                  const int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, int* nfro,
                  int* ledg1, int* ledg2);

/* At most four passes over the sweep order while the previous pass moved something; runs only
   when iopt(53) >= 1 and iopt(80) >= 1 or -7 (else the skip line, whatever the verbosity).
   fxsurf(isurf) = 1 where tagsrf is 0, else 0. tolqua = gqmax = -1 on return. ledge: the
   movability flags; ledg1, ledg2, base as kr_frtopolen leaves them. imem 1 when the vertex
   table is full. A background without surrogate (nnodh < 1) is projected on its triangles. */
void kr_optimsurf(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn,
                  const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                  const int* melem, const int* mface, const int* mboun, const int* npoin,
                  const int* nelem, const int* nface, const int* nboun, double* coord,
                  const int* intmat, const int* esuel, const int* bface, const int* lfasu,
                  const int* fsufa, const int* bconi, double* bconr, const int* nline,
                  const int* nsurf, const int* ndomn, const int* bsurf, const int* tagsrf,
                  int* fxsurf, const int* tagvol, const int* lpoib, int* base, const int* lpoin,
                  int* pmark, int* tmark, int* fmark, int* mark, double* met, double* velem,
                  double* qelem, double* helem, double* aface, double* qface, double* tolqua,
                  double* gqmax, const int* iblmet, const int* colpoi, const int* coltet,
                  const int* medge, const int* inpoed, int* ledge, int* ledg1, int* ledg2,
                  const int* iback, const int* npoib, const int* nboub, const int* nfacb,
                  const int* nedgb, const int* np2ed, const double* coorb, const int* bfacb,
                  const int* lfasb, const int* fsufb, const double* rfacb, const int* inpoeb,
                  const int* ledgb, const int* hp2ed, const int* lp2ed, const int* lpobb,
                  const int* bboni, const double* bbonr, int* markb, int* pmarb, int* fmarb,
                  int* emarb, const int* fbasb, const int* nnodh, const int* nnoeh,
                  const int* inpohb, const int* bhacb, int* gerbk, int* imem);

/* The same pass, argument for argument. */
void kr_optimsurf_varsel(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn,
                         const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                         const int* melem, const int* mface, const int* mboun, const int* npoin,
                         const int* nelem, const int* nface, const int* nboun, double* coord,
                         const int* intmat, const int* esuel, const int* bface,
                         const int* lfasu, const int* fsufa, const int* bconi, double* bconr,
                         const int* nline, const int* nsurf, const int* ndomn, const int* bsurf,
                         const int* tagsrf, int* fxsurf, const int* tagvol, const int* lpoib,
                         int* base, const int* lpoin, int* pmark, int* tmark, int* fmark,
                         int* mark, double* met, double* velem, double* qelem, double* helem,
                         double* aface, double* qface, double* tolqua, double* gqmax,
                         const int* iblmet, const int* colpoi, const int* coltet,
                         const int* medge, const int* inpoed, int* ledge, int* ledg1,
                         int* ledg2, const int* iback, const int* npoib, const int* nboub,
                         const int* nfacb, const int* nedgb, const int* np2ed,
                         const double* coorb, const int* bfacb, const int* lfasb,
                         const int* fsufb, const double* rfacb, const int* inpoeb,
                         const int* ledgb, const int* hp2ed, const int* lp2ed, const int* lpobb,
                         const int* bboni, const double* bbonr, int* markb, int* pmarb,
                         int* fmarb, int* emarb, const int* fbasb, const int* nnodh,
                         const int* nnoeh, const int* inpohb, const int* bhacb, int* gerbk,
                         int* imem);

#ifdef __cplusplus
}
#endif
