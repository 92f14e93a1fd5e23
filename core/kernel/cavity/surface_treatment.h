// Step 2 of the cavity operator: the boundary triangles of the cavity are split into
// components across ridges and reference changes, each kept (type 0), starred from the point
// (type 1: its rim is joined to the point by new triangles) or constrained (type 2); the new
// face set of the reconnection is built and checked (angles, normals, qualities, geometric
// approximation, vanishing vertices, topology, connectivity), and only then the boundary-edge
// hash follows. A surface part that would give bad triangles grows and asks for a restart.
// Nothing of the mesh changes here but the edge hash, at the very end. Kernel routines:
// arguments by address, arrays 1-based; nopt, iopt, dopt is the cavity-operator option record.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The surface step. Work lists (capacity beside count): the local surface bfacel, fsufal
   (nnode x mfacel), lfasul, fmarkl, lflpo1 (mfacel); the new faces fanew, fsnew (nnode x
   mfnew), lfnew, mknew, fmnew (mfnew); the components cmpco, cmpge, cmpip (mcomp); the small
   edge hash head (mhash), ledge (6 x medgl), lifa (3 x medgl). restart = 1: run steps 1 and 2
   again. ierro: 0 or a code of cavity_options.h; imem = 1 when melem or mface is too small. */
void adpsurf2(int64_t* izor, const int* nopt, const int* iopt, const double* dopt, const int* ndimn,
              const int* nnode, const int* nconi, const int* nconr, const int* melem,
              const int* mface, const int* npoin, const int* nboun, const double* coord,
              const int* ipoi1, const int* ngefa, const int* gefac, const int* nsurf,
              const int* blref, const int* nface, const int* nelem, const int* lpoib,
              const int* bconi, const double* bconr, const int* bface, const int* fsufa,
              const int* lfasu, const int* intmat, const int* esuel, int* mark, int* pmark,
              int* fmark, int* tmark, const int* colpoi, const int* coltet, const int* colfac,
              const int* nmi, const int* mline, const int* nline, const int* linep,
              const int* mfsup, int* nfsup0, int* nfsup, int* fasup, const int* mesup, int* nesup,
              int* elsup, const int* mfacel, int* nfacel, int* bfacel, int* fsufal, int* lfasul,
              int* fmarkl, int* lflpo1, const int* mfnew, int* nfnew, int* nfnews, int* fanew,
              int* fsnew, int* lfnew, int* mknew, int* fmnew, const int* mcomp, int* ncomp,
              int* cmpco, int* cmpge, int* cmpip, const int* mhash, int* nhash, int* head,
              const int* medgl, int* nedgl, int* nlifa, int* ledge, int* lifa, const double* met,
              int* restart, const int* nstat, int* istat, double* rstat, int* ierro, int* imem);

/* Components of the local surface (fmarkl = component, cmpco type, cmpge germ, cmpip 1 when a
   face holds ipoi1): floods that cross no reference change, ridge, or face beyond nfsup0.
   ierro: 113 more than mcomp, 114 a flood over 20000 faces, 502 the edge hash lacks a surface
   edge (iprt set to 1). iblsf = 0 is refused: the run ends (usage code). */
void kr_cavcomps(int64_t* izor, int* iprt, const int* nnode, const int* nconi, const int* npoin,
                 const int* nboun, const int* lpoib, const int* bconi, const int* ipoi1,
                 const int* ngefa, const int* gefac, const int* iblsf, const int* nsurf,
                 const int* blref, const int* nface, const int* bface, const int* fsufa,
                 const int* lfasu, const int* mark, int* fmark, const int* nfsup0, const int* nfsup,
                 const int* fasup, const int* nfacel, const int* bfacel, const int* fsufal,
                 const int* lfasul, int* fmarkl, const int* mcomp, int* ncomp, int* cmpco,
                 int* cmpip, int* cmpge, int* ierro);
/* The earlier form: no reference count nfsup0, iblsf = 0 allowed; ierro 111 (components),
   112 (flood), 501 (incomplete hash: the flood goes on). */
void kr_cavcomp(int64_t* izor, int* iprt, const int* nnode, const int* nconi, const int* npoin,
                const int* nboun, const int* lpoib, const int* bconi, const int* ipoi1,
                const int* ngefa, const int* gefac, const int* iblsf, const int* nsurf,
                const int* blref, const int* nface, const int* bface, const int* fsufa,
                const int* lfasu, const int* mark, int* fmark, const int* nfsup, const int* fasup,
                const int* nfacel, const int* bfacel, const int* fsufal, const int* lfasul,
                int* fmarkl, const int* mcomp, int* ncomp, int* cmpco, int* cmpip, int* cmpge,
                int* ierro);

#ifdef __cplusplus
}
#endif
