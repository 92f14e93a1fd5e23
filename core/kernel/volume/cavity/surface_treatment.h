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

/* The surface step on the caller's lists (the component flood ltri (mlist), the edge records
   remedg, addedg, typedg, ridge, the connectivity stack), as adpsurf2 otherwise; it refuses
   an empty new face set on a surface mesh too (101), reports a short melem or mface without
   clearing the other count of istat(5:6), and a short mface without a message. mipcmp,
   ipcomp, mneg2, negedg, merng, lerng, mernl, the walk arrays, mver, lver, lfer, mridp1 and
   lridp1 are accepted; the edge and edge-type steps keep their own lists. */
void adpsurf2_full(
    int64_t* izor, const int* nopt, const int* iopt, const double* dopt, const int* ndimn,
    const int* nnode, const int* nconi, const int* nconr, const int* melem, const int* mface,
    const int* npoin, const int* nboun, const double* coord, const int* ipoi1, const int* ngefa,
    const int* gefac, const int* nsurf, const int* blref, const int* nface, const int* nelem,
    const int* lpoib, const int* bconi, const double* bconr, const int* bface, const int* fsufa,
    const int* lfasu, const int* intmat, const int* esuel, int* mark, int* pmark, int* fmark,
    int* tmark, const int* colpoi, const int* coltet, const int* colfac, const int* nmi,
    const int* mline, const int* nline, const int* linep, const int* mfsup, int* nfsup0, int* nfsup,
    int* fasup, const int* mesup, int* nesup, int* elsup, const int* mfacel, int* nfacel,
    int* bfacel, int* fsufal, int* lfasul, int* fmarkl, int* lflpo1, const int* mfnew, int* nfnew,
    int* nfnews, int* fanew, int* fsnew, int* lfnew, int* mknew, int* fmnew, const int* mcomp,
    int* ncomp, int* cmpco, int* cmpge, int* cmpip, const int* mhash, int* nhash, int* head,
    const int* medgl, int* nedgl, int* nlifa, int* ledge, int* lifa, const double* met,
    int* restart, const int* nstat, int* istat, double* rstat, int* ierro, int* imem,
    const int* mridge, int* ridge, const int* mipcmp, int* ipcomp, const int* mremed, int* remedg,
    const int* madded, int* addedg, const int* mtyped, int* typedg, const int* mlist, int* ltri,
    const int* mneg2, int* negedg, const int* merng, int* lerng, const int* mernl, int* lefwd,
    int* bsfwd, int* bffwd, int* lebak, int* bsbak, int* bfbak, const int* mver, int* lver,
    int* lfer, const int* mstack, int* stack, const int* mridp1, int* lridp1);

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
/* kr_cavcomps with the flood list ltri (mlist) of the caller: a flood over mlist faces gives
   114. More than mcomp components prints "ierro 113" and "icomp mcomp" (113); with iblsf = 1 a
   face of a free reference types its component by the point alone (1 when it holds ipoi1). */
void kr_cavcomps_full(int64_t* izor, int* iprt, const int* nnode, const int* nconi,
                      const int* npoin, const int* nboun, const int* lpoib, const int* bconi,
                      const int* ipoi1, const int* ngefa, const int* gefac, const int* iblsf,
                      const int* nsurf, const int* blref, const int* nface, const int* bface,
                      const int* fsufa, const int* lfasu, const int* mark, int* fmark,
                      const int* nfsup0, const int* nfsup, const int* fasup, const int* nfacel,
                      const int* bfacel, const int* fsufal, const int* lfasul, int* fmarkl,
                      const int* mcomp, int* ncomp, int* cmpco, int* cmpip, int* cmpge, int* ierro,
                      const int* mlist, int* ltri);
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
