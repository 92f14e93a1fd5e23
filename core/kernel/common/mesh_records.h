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
  int64_t *izor = nullptr;
  int nopt = 0;
  int *iopt = nullptr;
  double *dopt = nullptr;
};

// Vertices and elements: the sizes of a row, the room, the counts and the arrays.
struct VolumeMesh {
  int ndimn = 0, nnode = 0, nconi = 0, nconr = 0;
  int mpoin = 0, melem = 0, mface = 0, mboun = 0;
  int *npoin = nullptr, *nelem = nullptr, *nface = nullptr, *nboun = nullptr;
  double *coord = nullptr;
  int *intmat = nullptr, *esuel = nullptr;
};

// Boundary faces, their links to the elements and the boundary vertex records.
struct Boundary {
  int *bface = nullptr, *lfasu = nullptr, *fsufa = nullptr;
  double *rface = nullptr;
  int *bconi = nullptr;
  double *bconr = nullptr;
  int *lpoib = nullptr;
};

// Ridge lines, surfaces and volume domains with their tags.
struct LinesSurfaces {
  int *npoli = nullptr, *nstol = nullptr, *nline = nullptr, *nstos = nullptr, *nsurf = nullptr;
  int *llin1 = nullptr, *llin2 = nullptr, *lsur1 = nullptr, *lsur2 = nullptr, *bsurf = nullptr, *tagsrf = nullptr, *fxsurf = nullptr, *taglin = nullptr;
  int mdomn = 0;
  int *ndomn = nullptr, *tagvol = nullptr;
};

// The vertex metric, its surface and Hessian companions, and the metric work array.
struct Metric {
  int nnmet = 0;
  double *met = nullptr, *metsrf = nullptr, *hessf = nullptr, *mettmp = nullptr;
  int *iblmet = nullptr;
};

// Element and face measures, and the colours that freeze vertices and elements.
struct Measures {
  double *velem = nullptr, *qelem = nullptr, *helem = nullptr, *aface = nullptr, *qface = nullptr;
  int *colpoi = nullptr, *coltet = nullptr;
};

// Per-entity marks and maps the passes stamp and clear.
struct Stamps {
  int *base = nullptr, *lpoin = nullptr, *pmark = nullptr, *tmark = nullptr, *fmark = nullptr, *mark = nullptr;
};

// The edge table and the edge work lists, with their room.
struct EdgeWork {
  int medge = 0;
  int *inpoed = nullptr, *ledge = nullptr, *ledg1 = nullptr, *ledg2 = nullptr, *ledg3 = nullptr;
  double *vedge = nullptr, *vedg1 = nullptr;
};

// Vertex work arrays, the wall distance, and element and face supports with their room.
struct VertexWork {
  double *vpoin = nullptr, *vpoi1 = nullptr, *dispw = nullptr;
  int *facwp = nullptr;
  int mesup = 0, mfsup = 0;
  int *esup1 = nullptr, *fsup1 = nullptr, *esup2 = nullptr;
};

// The boundary-layer surfaces: the wall references and the layer's own boundary faces.
struct LayerSurfaces {
  int *blref = nullptr;
  int *nfabo = nullptr, *bfabo = nullptr, *fsubo = nullptr;
};

// Solution fields and the references that select them.
struct Solution {
  int *nuref = nullptr, *luref = nullptr;
  double *ruref = nullptr;
  int *nhrbx = nullptr, *lhrbx = nullptr;
  double *chrbx = nullptr;
  int *ntype = nullptr, *neqns = nullptr, *netot = nullptr, *nttur = nullptr;
  double *unkno = nullptr, *untur = nullptr, *field = nullptr, *gradf = nullptr;
};

// The background surface the boundary is projected on.
struct BackgroundSurface {
  int *iback = nullptr, *npoib = nullptr, *nboub = nullptr, *nfacb = nullptr, *nedgb = nullptr, *np2ed = nullptr;
  double *coorb = nullptr, *metbb = nullptr;
  int *bfacb = nullptr, *lfasb = nullptr, *fsufb = nullptr;
  double *rfacb = nullptr;
  int *inpoeb = nullptr, *ledgb = nullptr, *hp2ed = nullptr, *lp2ed = nullptr, *lpobb = nullptr, *bboni = nullptr;
  double *bbonr = nullptr;
  int *markb = nullptr, *pmarb = nullptr, *fmarb = nullptr, *emarb = nullptr, *fbasb = nullptr, *nnodh = nullptr, *nnoeh = nullptr, *inpohb = nullptr, *bhacb = nullptr;
};

// The octree over the background surface.
struct BackgroundOctree {
  int *npoci = nullptr, *npocr = nullptr, *nocta = nullptr, *locta = nullptr;
  double *rocta = nullptr, *comin = nullptr, *cosca = nullptr, *ocbox = nullptr;
};

// The background volume mesh the metric is interpolated from.
struct BackgroundMesh {
  int *npobk = nullptr, *nbobk = nullptr, *nelbk = nullptr, *nfabk = nullptr;
  double *coobk = nullptr;
  int *lpbbk = nullptr, *bcibk = nullptr;
  double *bcrbk = nullptr, *metbk = nullptr;
  int *gerbk = nullptr, *intbk = nullptr, *esubk = nullptr, *bfabk = nullptr, *fsubk = nullptr, *lfabk = nullptr;
  double *rfabk = nullptr;
  int *marbk = nullptr, *tmrbk = nullptr, *fmrbk = nullptr;
  double *dirbk = nullptr;
};

}  // namespace dravik::detail
