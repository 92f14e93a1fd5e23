// The surface-pass argument block gathered into one record, for the drivers of the edge-based
// surface adaptation: the front steps call the edge operators, list the edges of a front and
// report through it. Not exported.
#pragma once

#include <stdint.h>

#include "core/kernel/options/option_slots.h"

namespace dravik::detail {

struct PassBlock {
  // Handle and options.
  int64_t* izor;
  int *nopt, *iopt;
  double* dopt;
  // Sizes and counts.
  const int *ndimn, *nnode, *nconi, *nconr, *mpoin, *melem, *mface, *mboun;
  int *npoin, *nelem, *nface, *nboun;
  // Mesh arrays.
  double* coord;
  int *intmat, *esuel, *bface, *lfasu, *fsufa, *bconi;
  double* bconr;
  // Lines, surfaces, domains.
  const int *nline, *nsurf;
  const int* bsurf;
  const int* tagsrf;
  int *blref, *fxsurf;
  const int *taglin, *ndomn, *tagvol;
  // Maps and stamps.
  int *lpoib, *base, *lpoin, *pmark, *tmark, *fmark, *mark;
  // Metric and measures.
  double *met, *velem, *qelem, *helem, *aface, *qface;
  const int* iblmet;
  int *colpoi, *coltet;
  // Background surface.
  const int *iback, *npoib, *nboub, *nfacb, *nedgb, *np2ed;
  const double *coorb, *metbb;
  const int *bfacb, *lfasb, *fsufb;
  const double* rfacb;
  const int *inpoeb, *ledgb, *hp2ed, *lp2ed, *lpobb, *bboni;
  const double* bbonr;
  int *markb, *pmarb, *fmarb, *emarb;
  const int *fbasb, *nnodh, *nnoeh, *inpohb, *bhacb;
  // Background mesh.
  const int *npobk, *nbobk, *nelbk, *nfabk;
  const double* coobk;
  const int *lpbbk, *bcibk;
  const double *bcrbk, *metbk;
  int* gerbk;
  const int *intbk, *esubk, *bfabk, *fsubk, *lfabk;
  const double* rfabk;
  int *marbk, *tmrbk, *fmrbk;

  int verbosity() const { return iopt[DRAVIK_IOPT_VERBOSITY - 1]; }

  // The operator settings of a front step.
  struct Step {
    int* icrit;
    double dosiz, upsiz, htar2, tolqua, gqmax, solqua, sqmax;
    int merror;
    int *inser, *mrger, *swper, *mover;
    int *nffro, *lffro, *nfwrk, *lfwrk;
    int* lpfro;  // front vertices of the smoothing (3 nffro entries)
    int* memspa;
  };
  // The edge lists of a step: long (split) and short (collapse) edges with their lengths.
  struct Lists {
    int medg2;
    int *nelon, *edlon;
    double* velon;
    int *nesho, *edsho;
    double* vesho;
  };

  void collapse(const Step& s, const Lists& l, int* nrem, int* nop, int* nrej, int* imem);
  void insert(const Step& s, const Lists& l, int* nins, int* nop, int* nrej, int* imem);
  void swap(const Step& s, int* nswa, int* nop, int* nrej, int* imem);
  void smooth(const Step& s, int* nmov, int* nop, int* nrej, int* imem);

  // lonedgfr over the front lefro(1:nefro) (every face when nefro <= 0).
  void list_edges(int itype, double upsiz, double dosiz, int* nefro, int* lefro, const Lists& l,
                  int* istat, double* rstat, int* imem);
  // The faces kr_createsurfront puts into the front of type itype.
  void front(int itype, int* nffro, int* lffro);

  // The pass summary: counts, share of near-unit edges, normalised face qualities, height.
  void summary(int nins, int nrem, int nswa, int nmov, const int* istat);
  void geometric_report();
  void histogram();
  // The metric to "<stem>.solb" and the mesh to "<stem>.meshb" (coloured when `colours`).
  void dump(const char* stem, bool colours = false);
};

}  // namespace dravik::detail
