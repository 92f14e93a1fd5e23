// The kernel's mesh state as typed records. Each record groups what one kind of datum needs
// (a mesh with its counts and capacities, a metric with its size, a work list with its room), so
// that a pass hands an operator the records it works on, not a run of arguments. A record owns
// nothing: its members point at the caller's arrays under the kernel's names for them.
// Dimensions and capacities are values (nothing changes them during a run); counts are pointers,
// because the caller reads them back. Not exported.
#pragma once

#include <stdint.h>

namespace dravik::detail {

// The run's handle and its option block.
struct Options {
  int64_t *izor;
  int nopt;
  int *iopt;
  double *dopt;
};

// Vertices and elements: the sizes of a row, the room, the counts and the arrays.
struct VolumeMesh {
  int ndimn, nnode, nconi, nconr;
  int mpoin, melem, mface, mboun;
  int *npoin, *nelem, *nface, *nboun;
  double *coord;
  int *intmat, *esuel;
};

// Boundary faces, their links to the elements and the boundary vertex records.
struct Boundary {
  int *bface, *lfasu, *fsufa;
  double *rface;
  int *bconi;
  double *bconr;
  int *lpoib;
};

// Ridge lines, surfaces and volume domains with their tags.
struct LinesSurfaces {
  int *npoli, *nstol, *nline, *nstos, *nsurf;
  int *llin1, *llin2, *lsur1, *lsur2, *bsurf, *tagsrf, *fxsurf, *taglin;
  int mdomn;
  int *ndomn, *tagvol;
};

// The vertex metric, its surface and Hessian companions, and the metric work array.
struct Metric {
  int nnmet;
  double *met, *metsrf, *hessf, *mettmp;
  int *iblmet;
};

// Element and face measures, and the colours that freeze vertices and elements.
struct Measures {
  double *velem, *qelem, *helem, *aface, *qface;
  int *colpoi, *coltet;
};

// Per-entity marks and maps the passes stamp and clear.
struct Stamps {
  int *base, *lpoin, *pmark, *tmark, *fmark, *mark;
};

// The edge table and the edge work lists, with their room.
struct EdgeWork {
  int medge;
  int *inpoed, *ledge, *ledg1, *ledg2, *ledg3;
  double *vedge, *vedg1;
};

// Vertex work arrays, the wall distance, and element and face supports with their room.
struct VertexWork {
  double *vpoin, *vpoi1, *dispw;
  int *facwp;
  int mesup, mfsup;
  int *esup1, *fsup1, *esup2;
};

// The boundary-layer surfaces: the wall references and the layer's own boundary faces.
struct LayerSurfaces {
  int *blref;
  int *nfabo, *bfabo, *fsubo;
};

// Solution fields and the references that select them.
struct Solution {
  int *nuref, *luref;
  double *ruref;
  int *nhrbx, *lhrbx;
  double *chrbx;
  int *ntype, *neqns, *netot, *nttur;
  double *unkno, *untur, *field, *gradf;
};

// The background surface the boundary is projected on.
struct BackgroundSurface {
  int *iback, *npoib, *nboub, *nfacb, *nedgb, *np2ed;
  double *coorb, *metbb;
  int *bfacb, *lfasb, *fsufb;
  double *rfacb;
  int *inpoeb, *ledgb, *hp2ed, *lp2ed, *lpobb, *bboni;
  double *bbonr;
  int *markb, *pmarb, *fmarb, *emarb, *fbasb, *nnodh, *nnoeh, *inpohb, *bhacb;
};

// The octree over the background surface.
struct BackgroundOctree {
  int *npoci, *npocr, *nocta, *locta;
  double *rocta, *comin, *cosca, *ocbox;
};

// The background volume mesh the metric is interpolated from.
struct BackgroundMesh {
  int *npobk, *nbobk, *nelbk, *nfabk;
  double *coobk;
  int *lpbbk, *bcibk;
  double *bcrbk, *metbk;
  int *gerbk, *intbk, *esubk, *bfabk, *fsubk, *lfabk;
  double *rfabk;
  int *marbk, *tmrbk, *fmrbk;
  double *dirbk;
};

}  // namespace dravik::detail
