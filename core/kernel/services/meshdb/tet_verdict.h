// Whether a tetrahedron can stand in a mesh handed on: the test the door applies to the input
// and the layer road to what it built. Inline over chkvoltet, so both judge alike.
#pragma once

#include <algorithm>
#include <cmath>

#include "core/kernel/services/meshdb/meshdb.h"

namespace dravik::detail {

// Six times the volume against the longest edge cubed (0.707 for the regular tetrahedron).
inline constexpr double kFlatTetShare = 1e-12;

enum class TetVerdict { sound, flat, inverted };

// Six times the signed volume of v(1:4) of coord(3, *) over its longest edge cubed; iroff set
// when the volume's sign is below rounding.
inline double tet_share(const double* coord, const int* v, int* iroff) {
  double vol = 0.0;
  *iroff = 0;
  const int three = 3, four = 4, unused = 0;
  chkvoltet(&three, &four, &unused, coord, v, &vol, iroff);
  double lmax = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 4; ++j) {
      const double* p = coord + 3L * (v[i] - 1);
      const double* q = coord + 3L * (v[j] - 1);
      const double dx = q[0] - p[0], dy = q[1] - p[1], dz = q[2] - p[2];
      lmax = std::max(lmax, dx * dx + dy * dy + dz * dz);
    }
  return vol / (lmax * std::sqrt(lmax));
}

// The tetrahedron v(1:4) of coord(3, *): flat when its volume has no certain sign or is below
// kFlatTetShare of its longest edge cubed; a deleted slot (v(1) < 1) is sound.
inline TetVerdict tet_verdict(const double* coord, const int* v) {
  if (v[0] < 1) return TetVerdict::sound;
  int iroff = 0;
  const double share = tet_share(coord, v, &iroff);
  if (iroff != 0 || !(std::fabs(share) > kFlatTetShare)) return TetVerdict::flat;
  return share < 0.0 ? TetVerdict::inverted : TetVerdict::sound;
}

}  // namespace dravik::detail
