// Projection of the boundary points onto their geometry: each surface or ridge-line point is
// moved onto the best geometry there is for it (background surface or lines, the surrogate,
// the user CAD library, the CAD model, in rising precedence) and re-inserted there by the
// cavity operator over a surface cavity that follows the geometry, so that the volume mesh
// stays valid. Points whose relocation fails are put back and retried in further passes.
//
// Kernel routine: arguments by address, arrays 1-based.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Runs when iopt(224) > 0 and iopt(80) > 0 or -7. Scratch: ledge(ip) a live face of ip,
   ledg1(ip) 1 while ip is to be projected, ledg2 / ledg3 / vedge per boundary point the CAD edge,
   failure flag and distance of the CAD localisation; base(ip) a tetrahedron of ip. fxsurf(s) = 1
   where tagsrf(s) is 0. imem = 1 when a point had to move but mpoin or mboun left no room for
   its trial slot: the point stays where it was and the pass ends. nline, bsurf, tolqua, gqmax,
   medge, inpoed and iback are not read. */
void kr_projcad(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn,
                const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                int* lfasu, int* fsufa, int* bconi, double* bconr, const int* nline,
                const int* nsurf, const int* ndomn, const int* bsurf, const int* tagsrf,
                int* fxsurf, const int* tagvol, int* lpoib, int* base, int* lpoin, int* pmark,
                int* tmark, int* fmark, int* mark, double* met, double* velem, double* qelem,
                double* helem, double* aface, double* qface, const double* tolqua,
                const double* gqmax, const int* iblmet, int* colpoi, int* coltet,
                const int* medge, const int* inpoed, int* ledge, int* ledg1, int* ledg2,
                int* ledg3, double* vedge, const int* iback, const int* npoib, const int* nboub,
                const int* nfacb, const int* nedgb, const int* np2ed, const double* coorb,
                const int* bfacb, const int* lfasb, const int* fsufb, const double* rfacb,
                const int* inpoeb, const int* ledgb, const int* hp2ed, const int* lp2ed,
                const int* lpobb, const int* bboni, const double* bbonr, int* markb, int* pmarb,
                int* fmarb, int* emarb, const int* fbasb, const int* nnodh, const int* nnoeh,
                const int* inpohb, const int* bhacb, const int* npobk, const int* nbobk,
                const int* nelbk, const int* nfabk, const double* coobk, const int* lpbbk,
                const int* bcibk, const double* bcrbk, const double* metbk, int* gerbk,
                const int* intbk, const int* esubk, const int* bfabk, const int* fsubk,
                const int* lfabk, const double* rfabk, int* marbk, int* tmrbk, int* fmrbk,
                int* imem);

#ifdef __cplusplus
}
#endif
