// The edge operators' internal forms: what their exported adapters fill from their arguments
// and a pass fills once from its records. Not exported.
#pragma once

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

}  // namespace dravik::detail
