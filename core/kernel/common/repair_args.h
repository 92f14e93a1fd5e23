// The runs of argument lists that the volume repair passes (re-insertion, sliver removal) share,
// for their definitions; the exported headers spell every list out.
#pragma once

// The mesh from npoin to the free-point list.
#define DRAVIK_REPAIR_MESH                                                                \
  int *npoin, int *nelem, int *nface, int *nboun, double *coord, int *intmat, int *esuel, \
      int *bface, int *lfasu, int *fsufa, int *bconi, double *bconr, const int *nsurf,    \
      int *fxsurf, int *lpoib, int *base, int *lpoin, int *pmark, int *tmark, int *fmark, \
      int *mark, double *met, int *conpo, int *coltet, double *velem, double *qelem,      \
      double *helem, double *aface, double *qface, int *nfree, int *lefre
// The background mesh, which neither pass reads, and the element and face lists after it.
#define DRAVIK_REPAIR_BACKGROUND_LISTS                                                 \
  const int *, const int *, const int *, const int *, const double *, const double *,  \
      const double *, const int *, const int *, const int *, const int *, const int *, \
      const double *, int *, int *, int *, const int *mesup, int *elsup, int *ilsup,   \
      const int *mfsup, int *fasup, int * /*ifsup*/, int *slver
