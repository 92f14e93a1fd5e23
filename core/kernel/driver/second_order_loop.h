// The adaptation loop of the second-order driver: the metric acquired and prepared as the
// linear loop does it, then remeshing in passes of both stages, each compacted and optimised.
// Kernel routine, every argument by address; the name's length comes last, by value.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The arguments of kr_lpadap with nnop2 (second-order nodes per boundary face) after nnode and
   bfap2(nnop2, mface) after bface. Up to iopt(91) passes (at least one; one when dopt(52) <= 0)
   of kr_unitmsh on both stages, cmpmsh4 and the volume optimisation; iopt(40) 3 grows the
   layers before the passes, other kinds above 1 after the first remeshing and after the last
   pass. iopt(70) >= 1 (the curved road, triangles of the plane z = 0 without tetrahedra, else
   code 15) remeshes the given P2 surface with p2_unitmsh2d and cmpmsh4_p2 instead, then writes
   "curved.meshb" (plane, degree 2, line edges of reference 1) and "curved.solb" after the
   validity report of its triangles, also when no stage is on; its cycle dumps only from
   verbosity 3. iopt(84) > 0 optimises only (the L-BFGS volume pass; no background mesh for a
   second-order mesh). iopt(115) = 1 writes the cubic surrogate beside the output, named after
   it and in its format ("o.meshp3.meshb", "o.meshp2.meshb" and "o.meshp3c.meshb" for the output
   o.meshb; npoin grown by its control points) and returns. Failures and
   diagnostic files as kr_lpadap; no CAD deviation report; the final report adds the boundary
   edges in the tangent-plane metric. */
void kr_lpadap_p2(
    int64_t* izor, int* imod, const char* name, int* nopt, int* iopt, double* dopt, int* ndimn,
    int* nnode, int* nnop2, int* nconi, int* nconr, int* nnmet, int* mpoin, int* melem, int* mface,
    int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord, int* intmat,
    int* esuel, int* bface, int* bfap2, int* lfasu, int* fsufa, int* bconi, double* bconr,
    int* npoli, int* nstol, int* nline, int* nstos, int* nsurf, int* llin1, int* llin2, int* lsur1,
    int* lsur2, int* bsurf, int* tagsrf, int* blref, int* fxsurf, int* taglin, int* mdomn,
    int* ndomn, int* tagvol, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark, int* fmark,
    int* mark, int* nuref, int* luref, double* ruref, int* nhrbx, int* lhrbx, double* chrbx,
    int* ntype, int* neqns, int* netot, int* nttur, double* unkno, double* untur, double* field,
    double* gradf, double* hessf, double* met, double* metsrf, double* vpoin, double* vpoi1,
    int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2, int* ledg3, double* vedge,
    double* vedg1, int* colpoi, int* coltet, double* velem, double* qelem, double* helem,
    double* aface, double* qface, double* rface, int* nfabo, int* bfabo, int* fsubo, double* dispw,
    int* facwp, int* mesup, int* mfsup, int* esup1, int* fsup1, int* esup2, double* mettmp,
    int* iback, int* npoib, int* nboub, int* nfacb, int* nedgb, int* np2ed, double* coorb,
    double* metbb, int* bfacb, int* lfasb, int* fsufb, double* rfacb, int* inpoeb, int* ledgb,
    int* hp2ed, int* lp2ed, int* lpobb, int* bboni, double* bbonr, int* markb, int* pmarb,
    int* fmarb, int* emarb, int* fbasb, int* nnodh, int* nnoeh, int* inpohb, int* bhacb, int* npoci,
    int* npocr, int* nocta, int* locta, double* rocta, double* comin, double* cosca, double* ocbox,
    int* npobk, int* nbobk, int* nelbk, int* nfabk, double* coobk, int* lpbbk, int* bcibk,
    double* bcrbk, double* metbk, int* gerbk, int* intbk, int* esubk, int* bfabk, int* fsubk,
    int* lfabk, double* rfabk, int* marbk, int* tmrbk, int* fmrbk, double* dirbk, int name_len);

#ifdef __cplusplus
}
#endif
