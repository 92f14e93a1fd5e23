// Growing a layer with one normal per front point: first the next-layer points that already
// exist outside the mesh, from the uncoloured ball of their front point, then the points
// created on the spot from a germ cavity; links and layer colours repaired after each point.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The next-layer point of normal n is blcob(3, n). Records reach status 2 once inserted;
   ledge(q) names the normal q was inserted along. Arguments without a role here are
   accepted and not read. */
void kr_insmono(int64_t* izor, int* imono, int* nopt, int* iopt, double* dopt, int* ndimn,
                int* nnode, int* nconi, int* nconr, int* nnmet, int* mpoin, int* melem, int* mface,
                int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
                int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* esufa,
                int* bconi, double* bconr, int* nsurf, int* bsurf, int* blref, int* irefnew,
                int* ndomn, int* tagvol, int* lpoib, int* base, int* fbase, int* lpoin, int* pmark,
                int* tmark, int* fmark, int* mark, double* field, double* metfd, double* velem,
                double* helem, double* qelem, double* aface, double* qface, int* nfabo,
                int* bfabo, int* fsubo, int* lfabo, int* bfnor, double* dispw, double* facwp,
                double* gradf, double* hessf, double* met, int* nlayer, double* sizlay,
                int* ilayer, double* hmin, int* mldat, int* nlcob, int* mplay, int* mlnor,
                int* mfaco, int* mpris, int* nplay, int* nlnor, int* nfaco, int* npris,
                int* bldat, int* bllnk, double* blnor, int* blcob, int* bfaco, int* blpris,
                int* blnxt, int* blprv, double* blsiz, double* blfac, double* rface, int* colpoi,
                int* coltet, int* colfac, double* vpoin, double* vpoi1, int* medge, int* inpoed,
                int* ledge, int* ledg1, int* ledg2, int* ledg3, double* vedge, double* vedg1,
                int* mesup, int* esup1, int* esup2, double* mettmp);

#ifdef __cplusplus
}
#endif
