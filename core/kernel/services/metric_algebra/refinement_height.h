// The height floors of a cavity operation under a height target, from the mesh around it:
// shared by the surface and volume insertions and collapses.
#pragma once

#include <algorithm>

#include "core/foundation/table.h"
#include "core/kernel/base/common/height_rules.h"
#include "core/kernel/services/metric_algebra/edge_length.h"

namespace dravik::detail {

// Without a height target, a tetrahedron joined to a cavity face counts as flat below this
// share of the smallest squared height of the tetrahedra it replaces. Points of a regular
// pattern lie on common planes only up to rounding, and the sign of the volume alone lets
// such a tetrahedron through.
inline constexpr double kFlatShare = 1e-6;

// The smallest squared height helem of the cavity elsup(1:nesup).
inline double cavity_lowest2(int nesup, const int* elsup, const double* helem) {
  double h2 = 0;
  for (int i = 0; i < nesup; ++i)
    if (i == 0 || helem[elsup[i] - 1] < h2) h2 = helem[elsup[i] - 1];
  return h2;
}

// The scale of the refinement that puts point ip in the cavity elsup(1:nesup): the shortest
// metric length from ip to a cavity vertex over the longest cavity edge; 1 when there is none.
inline double refinement_ratio(int nnode, const double* coord, const double* met, const int* intmat,
                               int ip, int nesup, const int* elsup) {
  const int rule = 1;
  const double* xp = coord + 3L * (ip - 1);
  const double* mp = met + 6L * (ip - 1);
  auto im = table(intmat, nnode);
  double shortest = -1, longest = 0;
  for (int i = 0; i < nesup; ++i) {
    const int ie = elsup[i];
    for (int a = 1; a <= 4; ++a) {
      const int pa = im(a, ie);
      if (pa == ip) continue;
      const double* xa = coord + 3L * (pa - 1);
      const double* ma = met + 6L * (pa - 1);
      const double d = getlenedg3(xp, mp, xa, ma, &rule);
      if (shortest < 0 || d < shortest) shortest = d;
      for (int b = a + 1; b <= 4; ++b) {
        const int pb = im(b, ie);
        if (pb == ip) continue;
        longest = std::max(longest,
                           getlenedg3(xa, ma, coord + 3L * (pb - 1), met + 6L * (pb - 1), &rule));
      }
    }
  }
  return shortest > 0 && longest > 0 ? shortest / longest : 1.0;
}

// The squared height below which a new tetrahedron refuses the insertion of ip into the cavity
// elsup(1:nesup), for the squared target target2 > 0 at ip: refinement_height2, never below
// the flat bound.
inline double insertion_height2(double target2, int nnode, const double* coord, const double* met,
                                const int* intmat, const double* helem, int ip, int nesup,
                                const int* elsup) {
  const double lowest2 = cavity_lowest2(nesup, elsup, helem);
  const double ratio = refinement_ratio(nnode, coord, met, intmat, ip, nesup, elsup);
  return std::max(refinement_height2(target2, lowest2, ratio), kFlatShare * lowest2);
}

}  // namespace dravik::detail
