// The runs the boundary-layer routines' argument lists share, for their definitions; the
// exported headers spell every list out.
#pragma once

// The background geometry: its points, faces, edges and hashing.
#define DRAVIK_LAYER_BACK_MESH                                                                \
  int *iback, int *npoib, int *nboub, int *nfacb, int *nedgb, int *np2ed, double *coorb,      \
      int *bfacb, int *lfasb, int *fsufb, double *rfacb, int *inpoeb, int *ledgb, int *hp2ed, \
      int *lp2ed, int *lpobb, int *bboni, double *bbonr, int *markb, int *pmarb, int *fmarb,  \
      int *emarb, int *fbasb, int *nnodh, int *nnoeh, int *inpohb, int *bhacb
// The octree over it.
#define DRAVIK_LAYER_OCTREE                                                                    \
  int *npoci, int *npocr, int *nocta, int *locta, double *rocta, double *comin, double *cosca, \
      double *ocbox
// The background volume mesh and its metric.
#define DRAVIK_LAYER_BACKGROUND                                                             \
  int *npobk, int *nelbk, int *nfabk, double *coobk, double *metbk, int *gerbk, int *intbk, \
      int *esubk, int *bfabk, int *fsubk, int *lfabk, double *rfabk
