// The cavity check of the curved star, as the star construction calls it.
#pragma once

#include "core/foundation/table.h"

namespace dravik::detail {

// Edge e of a curved face is opposite vertex e: its ends, and its node's slot in bfaho.
inline constexpr int kEdgeEnds[3][2] = {{2, 3}, {3, 1}, {1, 2}};
inline constexpr int kEdgeNode[3] = {2, 3, 1};

// The curved surface seen by one cavity check.
struct CavitySurface {
  int ndimn, nnode, nnodh, nconi, npoin, nboun, nface;
  Vec<const int> lpoib;
  DynTable<const int> bconi;
  DynTable<const int> bface;
  DynTable<const int> bfaho;
  DynTable<const int> fsufa;
  const int* lfasu;
  const double* coord;
};

// The cavity's lists: faces, line edges with their nodes, points to delete.
struct CavityLists {
  int mfsup;
  int& nfsup;
  int* fasup;
  int mline;
  int& nline;
  Table<int, 2> linep;
  int* lineh;
  int mpdel;
  int& npdel;
  int* lpdel;
};

// The surface record over the caller's arrays.
CavitySurface cavity_surface(const int* ndimn, const int* nnode, const int* nnodh, const int* nconi,
                             const int* npoin, const int* nboun, const int* lpoib, const int* bconi,
                             const int* nface, const int* bface, const int* bfaho, const int* fsufa,
                             const int* lfasu, const double* coord);

// Position (1-based) of the first line edge {p1, p2} in either order, 0 when none.
int line_edge_position(int p1, int p2, int nline, const int* linep);

// 0 when the cavity can be re-triangulated, else the code of the first failure (imem 1 when
// lpdel is full). Leaves the cavity faces at fmark = mark and the ends of its plain boundary
// edges at pmark = mark.
int verify_curved_cavity(const CavitySurface& s, CavityLists& c, int& mark, int* fmark, int* pmark,
                         int ipins, int mwork, int* iwork, double jmin, int iprt, int ngrow,
                         int& imem);

}  // namespace dravik::detail
