// The kernel entry of hosts that hold a curved mesh: the road of kr_main, with the surface
// metric of the curved boundary and the second-order adaptation loop.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The arguments of kr_main with nnop2 after nnode (only its sign is read: 0 or less takes the
   linear surface metric, kr_surfm, 1 or more the curved boundary's, kr_surfmp2) and bfaho (the
   boundary faces' high-order nodes) after bface. " this routine " and " end this routine " are
   printed around the surface metric whatever the verbosity; the loop is kr_lpadap_p2, given
   nnodh nodes a face. Everything else, exits and dumps included, as kr_main; never pauses. */
void kr_mainp2(
    int64_t* izor, int64_t* ipar, int* imod, int* isrf, const char* inpnam, const char* outnam,
    int* ndimn, int* nnode, int* nnop2, int* nconi, int* nconr, int* nopt, int* iopt, double* dopt,
    int* mpoin, int* melem, int* mface, int* mboun, int* medge, int* npoin, int* nelem, int* nface,
    int* nboun, double* coord, int* intmat, int* esuel, int* bface, int* bfaho, int* fsufa,
    int* lfasu, double* rface, int* bconi, double* bconr, int* base, int* lpoib, int* lpoin,
    int* mark, int* pmark, int* lelem, int* lface, int* colpoi, int* coltet, int* npoli, int* nstol,
    int* nline, int* nstos, int* nsurf, int* llin1, int* llin2, int* lsur1, int* lsur2, int* bsurf,
    int* tagsrf, int* blref, int* fxsurf, int* taglin, int* mdomn, int* ndomn, int* tagvol,
    int* nuref, int* luref, double* ruref, int* nhrbx, int* lhrbx, double* chrbx, int* ntype,
    int* neqns, int* netot, int* nttur, double* unkno, double* untur, double* field, double* dispw,
    int* nnmet, double* gradf, double* usrmet1, double* usrmet2, double* usrmet3, int* mesup,
    int* mfsup, int* esup1, int* fsup1, int* esup2, double* velem, double* vele1, double* helem,
    double* aface, double* qface, int* nedge, int* inpoed, int* ledge, int* ledg1, int* ledg2,
    int* ledg3, double* vedge, double* vedg1, double* vpoin, double* vpoi1, int* iback, int* npoib,
    int* nboub, int* nfacb, int* nedgb, int* np2ed, double* coorb, double* metbb, int* bfacb,
    int* lfasb, int* fsufb, double* rfacb, int* inpoeb, int* ledgb, int* hp2ed, int* lp2ed,
    int* lpobb, int* bboni, double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb,
    int* fbasb, int* nnodh, int* nnoeh, int* inpohb, int* bhacb, int* npoci, int* npocr, int* nocta,
    int* locta, double* rocta, double* comin, double* cosca, double* ocbox, int* npobk, int* nbobk,
    int* nelbk, int* nfabk, double* coobk, int* lpbbk, int* bcibk, double* bcrbk, double* metbk,
    int* gerbk, int* intbk, int* esubk, int* bfabk, int* fsubk, int* lfabk, double* rfabk,
    int* marbk, int* tmrbk, int* fmrbk, double* dirbk, int64_t inpnam_len, int64_t outnam_len);

#ifdef __cplusplus
}
#endif
