// Internal to the volume cavities: the tetrahedra that join a point to the open faces of a
// cavity, and their volume test.
#pragma once

#include "core/foundation/table.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/quality/volume.h"

namespace dravik::detail {

// Stamps the tetrahedra of the cavity elsup(1:nesup) (positive entries) with `stamp`.
inline void stamp_cavity(int nesup, const int* elsup, int* tmark, int stamp) {
  for (int i = 0; i < nesup; ++i)
    if (elsup[i] > 0) tmark[elsup[i] - 1] = stamp;
}

// The volume test of one tetrahedron against a squared height target (voltetloc3): six times
// its signed volume, its flag (1 inverted or flat, 2 lower than htar2) and squared height.
struct JoinedTet {
  double v6;
  int iroff;
  double h2;
};

inline JoinedTet joined_tet_volume(int ndimn, int nnode, int npoin, const int* tet,
                                   const double* coord, double htar2) {
  const int one = 1;
  JoinedTet t{0, 0, -1};
  int nneg = 0;
  voltetloc3(&ndimn, &nnode, &npoin, &one, &one, &one, tet, coord, &t.v6, &t.iroff, &nneg, &t.h2,
             &htar2);
  return t;
}

// Calls f(j, tet) for each face j of tetrahedron e that open(neighbour) accepts and that does
// not hold ip, with tet = (its vertices in face order, ip): the tetrahedron the cavity operator
// would build on it. f returns false to stop; the walk then returns false.
template <class Open, class F>
bool for_each_joined_face(const int* intmat, const int* esuel, int e, int ip, Open&& open, F&& f) {
  auto im = table<4>(intmat);
  auto es = table<4>(esuel);
  for (int j = 1; j <= 4; ++j) {
    if (!open(es(j, e))) continue;
    int tet[4];
    for (int k = 0; k < 3; ++k) tet[k] = im(kernel::lnofa[j - 1][k], e);
    if (tet[0] == ip || tet[1] == ip || tet[2] == ip) continue;
    tet[3] = ip;
    if (!f(j, tet)) return false;
  }
  return true;
}

// The same over the faces on the boundary of a cavity: no neighbour, or one that is not a
// member (tmark != mark).
template <class F>
bool for_each_open_face(const int* intmat, const int* esuel, const int* tmark, int mark, int e,
                        int ip, F&& f) {
  return for_each_joined_face(
      intmat, esuel, e, ip, [&](int n) { return n <= 0 || tmark[n - 1] != mark; }, f);
}

}  // namespace dravik::detail
