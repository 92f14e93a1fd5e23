#include "core/kernel/metric/intersection.h"

extern "C" void dravik_prodmatsymmat(const double* U, const double* M, const double* V,
                                     double* res) {
  // M unpacked, then U.M (row-major), then the upper triangle of (U.M).V.
  const double m[3][3] = {{M[0], M[1], M[2]}, {M[1], M[3], M[4]}, {M[2], M[4], M[5]}};
  double um[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      um[i][j] = U[3 * i] * m[0][j] + U[3 * i + 1] * m[1][j] + U[3 * i + 2] * m[2][j];
  auto at = [&](int i, int j) {
    return um[i][0] * V[j] + um[i][1] * V[3 + j] + um[i][2] * V[6 + j];
  };
  res[0] = at(0, 0);
  res[1] = at(0, 1);
  res[2] = at(0, 2);
  res[3] = at(1, 1);
  res[4] = at(1, 2);
  res[5] = at(2, 2);
}
