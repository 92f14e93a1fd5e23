// The surface passes over the kernel's mesh view: the steps of the edge-based adaptation (the
// front steps call the edge operators, list the edges of a front and report through them) and
// the passes the sequencer runs. The exported routines of the area build a view of their
// arguments and call these. Not exported.
#pragma once

#include <stdint.h>

#include "core/kernel/common/mesh_view.h"

namespace dravik::detail {

// The operator settings of a front step.
struct FrontStep {
  int* icrit;
  double dosiz, upsiz, htar2, tolqua, gqmax, solqua, sqmax;
  int merror;
  int *inser, *mrger, *swper, *mover;
  int *nffro, *lffro, *nfwrk, *lfwrk;
  int* lpfro;  // front vertices of the smoothing (3 nffro entries)
  int* memspa;
};

// The edge lists of a step: long (split) and short (collapse) edges with their lengths.
struct FrontLists {
  int medg2;
  int *nelon, *edlon;
  double* velon;
  int *nesho, *edsho;
  double* vesho;
};

void collapse_step(const MeshView& v, const FrontStep& s, const FrontLists& l, int* nrem, int* nop,
                   int* nrej, int* imem);
void insert_step(const MeshView& v, const FrontStep& s, const FrontLists& l, int* nins, int* nop,
                 int* nrej, int* imem);
void swap_step(const MeshView& v, const FrontStep& s, int* nswa, int* nop, int* nrej, int* imem);
void smooth_step(const MeshView& v, const FrontStep& s, int* nmov, int* nop, int* nrej, int* imem);

// lonedgfr over the front lefro(1:nefro) (every face when nefro <= 0).
void list_front_edges(const MeshView& v, int itype, double upsiz, double dosiz, int* nefro,
                      int* lefro, const FrontLists& l, int* istat, double* rstat, int* imem);
// The faces kr_createsurfront puts into the front of type itype.
void surface_front(const MeshView& v, int itype, int* nffro, int* lffro);

// The pass summary: counts, share of near-unit edges, normalised face qualities, height.
void pass_summary(const MeshView& v, int nins, int nrem, int nswa, int nmov, const int* istat);
void geometric_report(const MeshView& v);
void face_histogram(const MeshView& v);
// The metric to "<stem>.solb" and the mesh to "<stem>.meshb" (coloured when `colours`).
void dump_surface_state(const MeshView& v, const char* stem, bool colours = false);

// Steps collapse, insertion, swaps and smoothing over the front until one changes nothing or
// mstep steps have run; the counts add to nins, nrem, nswa, nmov.
void adapt_front(const MeshView& v, const FrontStep& s, const FrontLists& l, int itype, bool doins,
                 bool dorem, bool doswp, bool dosmo, int mstep, int* nins, int* nrem, int* nswa,
                 int* nmov, int* imem);

// One front sweep of the stand-alone front end, with its report.
void sweep_front(const MeshView& v, const int* itype, double* solqua, double* sqmax,
                 const int* doins, const int* dorem, const int* doswp, const int* dosmo, int* nffro,
                 int* lffro, int* nfwrk, int* lfwrk, int* imem);

// The passes of the sequencer.
void adapt_surface(const MeshView& v, double* tolqua, double* gqmax, int* imem);
void project_on_cad(const MeshView& v, int* imem);
void optimise_surface_front(const MeshView& v, double* tolqua, double* gqmax, int* imem);
// The frontal smoothing of movsrfedge.
void smooth_front_vertices(const MeshView& v, int* icrit, const double* htar2, const double* tolqua,
                           const double* gqmax, double* solqua, const double* sqmax, int* nmov,
                           int* nrej, int* nffro, int* lffro, int* lpfro, int* nfwrk, int* lfwrk,
                           int* imem);
// The swap passes of swpsrfedge and optsrfedge.
void swap_surface_edges(const MeshView& v, int* icrit, const double* htar2, int* nswa, int* nrej,
                        const int* merror, int* swper, const int* ufro, int* nffro, int* lffro,
                        int* nfwrk, int* lfwrk, int* memspa, int* imem);
void optimise_surface_edges(const MeshView& v, int* lheel, int* lhelp, double* rheel,
                            const double* qunck0, int* memspa, int* imem);

}  // namespace dravik::detail

// Runs of the surface passes' exported argument lists, for their definitions; the headers spell
// the signatures out.
// The mesh, ndimn .. bconr
#define DRAVIK_SURFACE_PASS_MESH                                                                \
  const int *ndimn, const int *nnode, const int *nconi, const int *nconr, const int *mpoin,     \
      const int *melem, const int *mface, const int *mboun, int *npoin, int *nelem, int *nface, \
      int *nboun, double *coord, int *intmat, int *esuel, int *bface, int *lfasu, int *fsufa,   \
      int *bconi, double *bconr
// The vertex records, stamps and measures, lpoib .. qface
#define DRAVIK_SURFACE_PASS_STATE                                                                \
  int *lpoib, int *base, int *lpoin, int *pmark, int *tmark, int *fmark, int *mark, double *met, \
      double *velem, double *qelem, double *helem, double *aface, double *qface
// The background surface and volume, iback .. fmrbk
#define DRAVIK_SURFACE_PASS_BACK                                                                   \
  const int *iback, const int *npoib, const int *nboub, const int *nfacb, const int *nedgb,        \
      const int *np2ed, const double *coorb, const double *metbb, const int *bfacb,                \
      const int *lfasb, const int *fsufb, const double *rfacb, const int *inpoeb,                  \
      const int *ledgb, const int *hp2ed, const int *lp2ed, const int *lpobb, const int *bboni,    \
      const double *bbonr, int *markb, int *pmarb, int *fmarb, int *emarb, const int *fbasb,       \
      const int *nnodh, const int *nnoeh, const int *inpohb, const int *bhacb, const int *npobk,   \
      const int *nbobk, const int *nelbk, const int *nfabk, const double *coobk, const int *lpbbk, \
      const int *bcibk, const double *bcrbk, const double *metbk, int *gerbk, const int *intbk,    \
      const int *esubk, const int *bfabk, const int *fsubk, const int *lfabk, const double *rfabk, \
      int *marbk, int *tmrbk, int *fmrbk
// The arguments the surface passes share, by their names, for DRAVIK_VIEW_SET.
#define DRAVIK_SURFACE_PASS_ARGUMENTS                                                              \
  izor, nopt, iopt, dopt, ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun, npoin, nelem,    \
      nface, nboun, coord, intmat, esuel, bface, lfasu, fsufa, bconi, bconr, nline, nsurf, bsurf,  \
      tagsrf, blref, fxsurf, taglin, ndomn, tagvol, lpoib, base, lpoin, pmark, tmark, fmark, mark, \
      met, velem, qelem, helem, aface, qface, iblmet, colpoi, coltet, iback, npoib, nboub, nfacb,  \
      nedgb, np2ed, coorb, metbb, bfacb, lfasb, fsufb, rfacb, inpoeb, ledgb, hp2ed, lp2ed, lpobb,  \
      bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb, nnodh, nnoeh, inpohb, bhacb, npobk, nbobk,  \
      nelbk, nfabk, coobk, lpbbk, bcibk, bcrbk, metbk, gerbk, intbk, esubk, bfabk, fsubk, lfabk,   \
      rfabk, marbk, tmrbk, fmrbk
