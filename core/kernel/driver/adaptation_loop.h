// The adaptation loop of one run: the vertex metric acquired (given, estimated from the solution
// fields or read from a file), normalised, corrected, graded and truncated, then the surface
// stage, the boundary layers, compaction, the volume stage, the optimisation and the reports.
// Kernel routine, every argument by address; the name's length comes last, by value.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One adaptation, no outer iteration. iopt(84) > 0 runs the optimisation only; iopt(111) = 1
   numbers the lines and returns; iopt(120) = 1 lists the critical points of the field and meshes
   the bands of its Reeb graph, then ends with code 3. iopt(70) >= 1 takes the curved road (no
   global surface method: code 15). Metric file failures end with code 14 (an invalid iopt(73) with
   15), a null metric that cannot be normalised with 11, the cubic surrogate mode with 3 after its
   files are written. Diagnostic files are written only at the verbosities their messages name
   (dist, readmet and cunit files at 3 or more). */
void kr_lpadap(
    int64_t* izor, int* imod, const char* name, int* nopt, int* iopt, double* dopt, int* ndimn,
    int* nnode, int* nconi, int* nconr, int* nnmet, int* mpoin, int* melem, int* mface, int* mboun,
    int* npoin, int* nelem, int* nface, int* nboun, double* coord, int* intmat, int* esuel,
    int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr, int* npoli, int* nstol,
    int* nline, int* nstos, int* nsurf, int* llin1, int* llin2, int* lsur1, int* lsur2, int* bsurf,
    int* tagsrf, int* blref, int* fxsurf, int* taglin, int* mdomn, int* ndomn, int* tagvol,
    int* lpoib, int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, int* nuref,
    int* luref, double* ruref, int* nhrbx, int* lhrbx, double* chrbx, int* ntype, int* neqns,
    int* netot, int* nttur, double* unkno, double* untur, double* field, double* gradf,
    double* hessf, double* met, double* metsrf, double* vpoin, double* vpoi1, int* medge,
    int* inpoed, int* ledge, int* ledg1, int* ledg2, int* ledg3, double* vedge, double* vedg1,
    int* colpoi, int* coltet, double* velem, double* qelem, double* helem, double* aface,
    double* qface, double* rface, int* nfabo, int* bfabo, int* fsubo, double* dispw, int* facwp,
    int* mesup, int* mfsup, int* esup1, int* fsup1, int* esup2, double* mettmp, int* iback,
    int* npoib, int* nboub, int* nfacb, int* nedgb, int* np2ed, double* coorb, double* metbb,
    int* bfacb, int* lfasb, int* fsufb, double* rfacb, int* inpoeb, int* ledgb, int* hp2ed,
    int* lp2ed, int* lpobb, int* bboni, double* bbonr, int* markb, int* pmarb, int* fmarb,
    int* emarb, int* fbasb, int* nnodh, int* nnoeh, int* inpohb, int* bhacb, int* npoci, int* npocr,
    int* nocta, int* locta, double* rocta, double* comin, double* cosca, double* ocbox, int* npobk,
    int* nbobk, int* nelbk, int* nfabk, double* coobk, int* lpbbk, int* bcibk, double* bcrbk,
    double* metbk, int* gerbk, int* intbk, int* esubk, int* bfabk, int* fsubk, int* lfabk,
    double* rfabk, int* marbk, int* tmrbk, int* fmrbk, double* dirbk, int name_len);

#ifdef __cplusplus
}
#endif
