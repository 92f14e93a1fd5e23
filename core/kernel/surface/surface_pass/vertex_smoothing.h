// Smoothing of the surface vertices of a face front: each is moved towards the point where its
// surface edges have unit length in the metric, projected back onto the geometry (background
// surface, user CAD library, CAD model), and the relocation operator keeps the move only when
// the mesh around stays valid and good enough.
//
// Kernel routine: arguments by address, arrays 1-based, the surface-pass argument block.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* lpfro: the distinct vertices of the live faces of lffro (room for 3 nffro), base of each set
   to a front face holding it. lffro and lfwrk lose their dead faces. nmov / nrej: moves made /
   refused; icrit = 1 and solqua = 1 on return; imem as the relocation operator leaves it. Only
   an INFO line and nothing else without a background surface (npoib = 0). */
void movsrfedge(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn,
                const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                const int* melem, const int* mface, const int* mboun, const int* npoin,
                const int* nelem, const int* nface, const int* nboun, double* coord,
                const int* intmat, const int* esuel, const int* bface, const int* lfasu,
                const int* fsufa, const int* bconi, double* bconr, const int* lpoib, int* base,
                const int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                double* velem, double* qelem, double* helem, double* aface, double* qface,
                const int* nsurf, const int* fxsurf, const int* blref, int* icrit,
                const double* dosiz, const double* upsiz, const double* htar2,
                const double* tolqua, const double* gqmax, double* solqua, const double* sqmax,
                const int* iblmet, const int* colpoi, const int* coltet, const int* iback,
                const int* npoib, const int* nboub, const int* nfacb, const double* coorb,
                const int* bfacb, const int* lfasb, const int* fsufb, const double* rfacb,
                const int* lpobb, const int* bboni, const double* bbonr, int* markb, int* pmarb,
                int* fmarb, const int* fbasb, int* gerbk, int* nmov, int* nop, int* nrej,
                const int* merror, int* swper, int* nffro, int* lffro, int* lpfro, int* nfwrk,
                int* lfwrk, int* memspa, int* imem);

#ifdef __cplusplus
}
#endif
