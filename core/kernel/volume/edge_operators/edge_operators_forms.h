// The edge operators' internal forms: what their exported adapters fill from their arguments
// and a pass fills once from its records. Not exported.
#pragma once

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// merptovemet's volume-only collapse of the edge (ipoi1, ipoi2) of tetrahedron ielem, with its
// own codes; the scores of the new ball are kept in vesup/qesup/hesup, the freed elements
// counted in nefree.
struct VolumeCollapse {
  int *nelem, *nface;
  const double* coord;
  int *intmat, *esuel, *bface, *fsufa;
  const int* lfasu;
  const int* lpoib;
  int* lpoin;
  const int *npoin, *mpoin;
  const double* met;
  int ipoi1, ipoi2, ielem, icrit;
  double hloc2, tolqua, gqmax;
  int *tmark, *mark;
  double *velem, *qelem, *helem;
  int iblmet;
  const int* colpoi;
  int mesup;
  int *nesup, *elsup, *ilsup;
  double *vesup, *qesup, *hesup;
  int* nefree;
};
// Returns merptovemet's ierro; a new ball that fails the volume checks ends the run.
int collapse_edge_volume(VolumeCollapse& a);

// newptovemet2's split of the edge (ipoi1, ipoi2) of tetrahedron ielem at poi1 from ipoi1,
// under the volume tests (hloc2 in htar2); the new ball and its scores land in elsup and
// vesup/qesup/hesup. iback is reset; the code is left in ierro.
struct VolumeSplit {
  int* iback;
  VolumeMesh mesh;
  Boundary bnd;
  const int* bsurf;
  Metric metric;
  Measures meas;
  Stamps stamps;
  const int* coltet;  // read only: the exported form hands it so
  int ipoi1, ipoi2, ielem;
  double poi1;
  int icrit;
  double htar2, tolqua, gqmax;
  int iblmet, mesup;
  int *nesup, *elsup, *ilsup;
  double *vesup, *qesup, *hesup;
  int *iopen, *iface, *ierro, *imem;
  int* gerbk;
};
void split_edge_volume(const VolumeSplit& v);

// newptoemetbl2's split of the edge (ipoi1, ipoi2) of tetrahedron ielem at coorp, poi1 the
// weight of ipoi1 in the first metric estimate; the new ball lands in elsup/ilsup.
struct LayerSplit {
  int ipoi1, ipoi2, ielem;
  double poi1;
  const double* coorp;
  int icrit;
  double htar2, tolqua, gqmax, solqua, sqmax;
  int mesup;
  int *nesup, *elsup, *ilsup;
  int *iopen, *iface, *imem, *idiag;
};
// Returns newptoemetbl2's ierro.
int split_layer_edge(VolumeMesh& mesh, Boundary& bnd, const int* bsurf, Metric& mt, double* metfd,
                     Measures& ms, Stamps& st, const LayerSplit& e);

// newptovemet's split of the edge (ipoi1, ipoi2) of tetrahedron ielem at poi1 from ipoi1,
// scored in mt.met; the new ball and its scores land in elsup and vesup/qesup/hesup.
struct PlainSplit {
  int ipoi1, ipoi2, ielem;
  double poi1;
  int icrit;
  double hloc2, tolqua, gqmax;
  int iblmet, mesup;
  int *nesup, *elsup, *ilsup;
  double *vesup, *qesup, *hesup;
  int *iopen, *iface, *imem;
};
// Returns newptovemet's ierro.
int split_edge_plain(VolumeMesh& mesh, Boundary& bnd, const int* bsurf, Metric& mt, Measures& ms,
                     Stamps& st, const PlainSplit& e);

// merptoemetbl's collapse of the edge (ipoi1, ipoi2) of tetrahedron ielem (ipoi2 removed first);
// points whose colpoi is neither 0 nor ilay3 stay. The surviving point's ball lands in elsup.
struct LayerCollapse {
  int ipoi1, ipoi2, ielem, icrit;
  double htar2, tolqua, gqmax, solqua, sqmax;
  int ilay3, mesup;
  int *nesup, *elsup, *ilsup;
};
// Returns merptoemetbl's ierro.
int collapse_layer_edge(VolumeMesh& mesh, Boundary& bnd, Metric& mt, Measures& ms, Stamps& st,
                        const LayerCollapse& e);

}  // namespace dravik::detail
