// The argument blocks the cavity operator's forms share, spelled once for their definitions and
// the calls between them; insmetgen.h and insmetgen_work.h keep every signature spelled out.
#pragma once

#include <stdint.h>

// The mesh, its measures and stamps, up to colfac.
#define DRAVIK_INS_HEAD                                                                          \
  int64_t *izor, const int *niopt, const int *iiopt, const double *diopt, const int *ndimn,      \
      const int *nnode, const int *nconi, const int *nconr, const int *melem, const int *mpoin,  \
      const int *mboun, const int *mface, const int *npoin, const int *nboun, int *nelem,        \
      int *nface, const double *coord, int *intmat, int *esuel, int *bface, int *fsufa,          \
      int *lfasu, const int *lpoib, const int *lpoin, const int *bconi, const double *bconr,     \
      const int *ipoi1, const double *met, const int *ngefa, const int *gefac, double *velem,    \
      double *helem, double *qelem, double *aface, double *qface, int *pmark, int *fmark,        \
      int *tmark, int *mark, const int *nsurf, const int *blref, const int *colpoi, int *coltet, \
      const int *colfac
#define DRAVIK_INS_HEAD_NAMES                                                                      \
  izor, niopt, iiopt, diopt, ndimn, nnode, nconi, nconr, melem, mpoin, mboun, mface, npoin, nboun, \
      nelem, nface, coord, intmat, esuel, bface, fsufa, lfasu, lpoib, lpoin, bconi, bconr, ipoi1,  \
      met, ngefa, gefac, velem, helem, qelem, aface, qface, pmark, fmark, tmark, mark, nsurf,      \
      blref, colpoi, coltet, colfac
// The ridge-line edges the surface step may not star across.
#define DRAVIK_INS_LINES const int *mni, const int *mline, const int *nline, const int *linep
#define DRAVIK_INS_LINES_NAMES mni, mline, nline, linep
// The cavity lists, status and statistics.
#define DRAVIK_INS_TAIL                                                                          \
  const int *mfsup, int *nfsup, int *fasup, const int *mesup, int *nesup, int *elsup, int *imem, \
      const int *nstat, int *istat, double *rstat, int *ierro
#define DRAVIK_INS_TAIL_NAMES \
  mfsup, nfsup, fasup, mesup, nesup, elsup, imem, nstat, istat, rstat, ierro
// The work lists of the explicit form, the ridge records and the steps' own lists last.
#define DRAVIK_INS_LISTS                                                                        \
  const int *mfacel, const int *medgl, const int *mhash, int *bfacel, int *fsufal, int *lfasul, \
      int *fmarkl, int *lflpo1, int *fanew, int *mknew, int *fmnew, int *fsnew, int *lfnew,     \
      int *lfacn, int *lelen, int *head, int *ledge, int *lifa, const int *mcomp, int *cmpco,   \
      int *cmpge, int *cmpip, const int *mneg, int *negfac
#define DRAVIK_INS_LISTS_NAMES                                                                     \
  mfacel, medgl, mhash, bfacel, fsufal, lfasul, fmarkl, lflpo1, fanew, mknew, fmnew, fsnew, lfnew, \
      lfacn, lelen, head, ledge, lifa, mcomp, cmpco, cmpge, cmpip, mneg, negfac
#define DRAVIK_INS_LINKS DRAVIK_INS_LISTS, DRAVIK_INS_NONMAN, DRAVIK_INS_WALK
#define DRAVIK_INS_LINKS_NAMES \
  DRAVIK_INS_LISTS_NAMES, DRAVIK_INS_NONMAN_NAMES, DRAVIK_INS_WALK_NAMES
#define DRAVIK_INS_RIDGE                                                                           \
  const int *mridge, int *ridge, const int *mipcmp, int *ipcomp, const int *mremed, int *remedg,   \
      const int *madded, int *addedg, const int *mtyped, int *typedg, const int *mlist, int *ltri, \
      const int *mneg2, int *negedg, const int *merng, int *lerng, const int *mernl, int *lefwd,   \
      int *bsfwd, int *bffwd, int *lebak, int *bsbak, int *bfbak, const int *mver, int *lver,      \
      int *lfer, const int *mstack, int *stack, const int *mridp1, int *lridp1
#define DRAVIK_INS_RIDGE_NAMES                                                                  \
  mridge, ridge, mipcmp, ipcomp, mremed, remedg, madded, addedg, mtyped, typedg, mlist, ltri,   \
      mneg2, negedg, merng, lerng, mernl, lefwd, bsfwd, bffwd, lebak, bsbak, bfbak, mver, lver, \
      lfer, mstack, stack, mridp1, lridp1
#define DRAVIK_INS_FULL DRAVIK_INS_LINKS, DRAVIK_INS_RIDGE
#define DRAVIK_INS_FULL_NAMES DRAVIK_INS_LINKS_NAMES, DRAVIK_INS_RIDGE_NAMES
// The local work memory.
#define DRAVIK_INS_LOCWK                                                                          \
  const int *mcsrf, const int *mcnew, int *lcsrf, int *lcnew, const int *mchsh, const int *mhash, \
      int *lchsh, int *work, const int *wksiz
#define DRAVIK_INS_LOCWK_NAMES mcsrf, mcnew, lcsrf, lcnew, mchsh, mhash, lchsh, work, wksiz

// The surface step (adpsurf2 and its forms): options and capacities, geometry, the cavity and
// its local surface, the new faces on.
#define DRAVIK_SURF_HEAD                                                                 \
  int64_t *izor, const int *nopt, const int *iopt, const double *dopt, const int *ndimn, \
      const int *nnode, const int *nconi, const int *nconr, const int *melem, const int *mface
#define DRAVIK_SURF_HEAD_NAMES izor, nopt, iopt, dopt, ndimn, nnode, nconi, nconr, melem, mface
#define DRAVIK_SURF_GEO                                                                        \
  const double *coord, const int *ipoi1, const int *ngefa, const int *gefac, const int *nsurf, \
      const int *blref
#define DRAVIK_SURF_GEO_NAMES coord, ipoi1, ngefa, gefac, nsurf, blref
#define DRAVIK_SURF_LISTS                                                                       \
  const int *lpoib, const int *bconi, const double *bconr, const int *bface, const int *fsufa,  \
      const int *lfasu, const int *intmat, const int *esuel, int *mark, int *pmark, int *fmark, \
      int *tmark, const int *colpoi, const int *coltet, const int *colfac, const int *nmi,      \
      const int *mline, const int *nline, const int *linep, const int *mfsup, int *nfsup0,      \
      int *nfsup, int *fasup, const int *mesup, int *nesup, int *elsup, const int *mfacel,      \
      int *nfacel, int *bfacel, int *fsufal, int *lfasul, int *fmarkl
#define DRAVIK_SURF_LISTS_NAMES                                                                   \
  lpoib, bconi, bconr, bface, fsufa, lfasu, intmat, esuel, mark, pmark, fmark, tmark, colpoi,     \
      coltet, colfac, nmi, mline, nline, linep, mfsup, nfsup0, nfsup, fasup, mesup, nesup, elsup, \
      mfacel, nfacel, bfacel, fsufal, lfasul, fmarkl
#define DRAVIK_SURF_NEW                                                                      \
  const int *mfnew, int *nfnew, int *nfnews, int *fanew, int *fsnew, int *lfnew, int *mknew, \
      int *fmnew, const int *mcomp, int *ncomp, int *cmpco, int *cmpge, int *cmpip,          \
      const int *mhash, int *nhash, int *head, const int *medgl, int *nedgl, int *nlifa,     \
      int *ledge, int *lifa, const double *met, int *restart, const int *nstat, int *istat,  \
      double *rstat, int *ierro, int *imem
#define DRAVIK_SURF_NEW_NAMES                                                                  \
  mfnew, nfnew, nfnews, fanew, fsnew, lfnew, mknew, fmnew, mcomp, ncomp, cmpco, cmpge, cmpip,  \
      mhash, nhash, head, medgl, nedgl, nlifa, ledge, lifa, met, restart, nstat, istat, rstat, \
      ierro, imem
#define DRAVIK_SURF_ARGS                                                                   \
  DRAVIK_SURF_HEAD, const int *npoin, const int *nboun, DRAVIK_SURF_GEO, const int *nface, \
      const int *nelem, DRAVIK_SURF_LISTS, int *lflpo1, DRAVIK_SURF_NEW
#define DRAVIK_SURF_ARGS_NAMES                                               \
  DRAVIK_SURF_HEAD_NAMES, npoin, nboun, DRAVIK_SURF_GEO_NAMES, nface, nelem, \
      DRAVIK_SURF_LISTS_NAMES, lflpo1, DRAVIK_SURF_NEW_NAMES

// The reconnection (inscavity and its forms): the new faces, then the mesh and the cavity,
// the non-manifold records and the edge-link walks.
#define DRAVIK_REC_HEAD                                                                            \
  const int *ichk, int64_t *izor, const int *ndimn, const int *nnode, const int *ncomp,            \
      const int *nfnew, const int *nfnews, const int *nfacel, const int *ipoi1, const int *bfacel, \
      const int *fsufal, const int *lfasul, const int *fmarkl, const int *cmpco, const int *fanew, \
      const int *fsnew, int *lfnew, const int *mknew
#define DRAVIK_REC_HEAD_NAMES                                                                    \
  ichk, izor, ndimn, nnode, ncomp, nfnew, nfnews, nfacel, ipoi1, bfacel, fsufal, lfasul, fmarkl, \
      cmpco, fanew, fsnew, lfnew, mknew
#define DRAVIK_REC_BODY                                                                        \
  const int *npoin, const int *mface, const int *melem, int *nface, int *nelem,                \
      const double *coord, const int *lpoib, int *bface, int *fsufa, int *lfasu, int *intmat,  \
      int *esuel, int *coltet, int *mark, int *pmark, int *fmark, int *tmark, double *velem,   \
      double *aface, const int *nesup, const int *elsup, const int *nfsup, const int *fasup,   \
      const int *nhash, const int *nedgl, const int *nlifa, const int *head, const int *ledge, \
      const int *lifa, const int *nstat, int *istat, int *ierro, int *imem, int *istop
#define DRAVIK_REC_BODY_NAMES                                                                   \
  npoin, mface, melem, nface, nelem, coord, lpoib, bface, fsufa, lfasu, intmat, esuel, coltet,  \
      mark, pmark, fmark, tmark, velem, aface, nesup, elsup, nfsup, fasup, nhash, nedgl, nlifa, \
      head, ledge, lifa, nstat, istat, ierro, imem, istop
#define DRAVIK_INS_NONMAN \
  const int *mfvoi, int *lfvoi, const int *mednm, int *edgnm, const int *mfanm, int *facnm
#define DRAVIK_INS_NONMAN_NAMES mfvoi, lfvoi, mednm, edgnm, mfanm, facnm
#define DRAVIK_INS_WALK                                                                         \
  const int *mfsul, int *fasul, const int *mfsul2, int *fasul2, int *ilsul2, const int *mfvoi2, \
      int *lfvoi2
#define DRAVIK_INS_WALK_NAMES mfsul, fasul, mfsul2, fasul2, ilsul2, mfvoi2, lfvoi2

// The volume step (inccavvol and its forms).
#define DRAVIK_VOLSTEP_ARGS                                                                        \
  const int *niopt, const int *iiopt, const double *diopt, const int *ndimn, const int *nnode,     \
      const int *npoin, const int *ipoi1, const int *ibou1, const double *coord, const int *nsurf, \
      const int *blref, const int *nface, const int *nelem, const int *bface, const int *fsufa,    \
      const int *lfasu, const int *intmat, const int *esuel, int *mark, int *fmark, int *tmark,    \
      const int *colpoi, const int *coltet, const int *colfac, const int *mfsup, int *nfsup,       \
      int *fasup, const int *mesup, int *nesup, int *elsup, int *ierro
#define DRAVIK_VOLSTEP_ARGS_NAMES                                                            \
  niopt, iiopt, diopt, ndimn, nnode, npoin, ipoi1, ibou1, coord, nsurf, blref, nface, nelem, \
      bface, fsufa, lfasu, intmat, esuel, mark, fmark, tmark, colpoi, coltet, colfac, mfsup, \
      nfsup, fasup, mesup, nesup, elsup, ierro
