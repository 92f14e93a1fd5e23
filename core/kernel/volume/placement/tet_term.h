// One tetrahedron of a placement cost: its positions and the mean of its vertex metrics, the
// triple product T = ((P2-P1) x (P3-P1)) . (P4-P1), sqrt|det M| and the sum L of its squared
// edge lengths in M, with their derivatives in each vertex position.
#pragma once

#include <cmath>

#include "core/kernel/services/quality/element_geometry.h"

namespace dravik::detail {

struct TetTerm {
  double t = 0, sdet = 0, l = 0;
  double dl[4][3];  // dL/dP_j
  double dt[4][3];  // dT/dP_j
};

// M x, M packed.
inline void packed_apply(const double* m, const double* x, double* y) {
  y[0] = m[0] * x[0] + m[1] * x[1] + m[2] * x[2];
  y[1] = m[1] * x[0] + m[3] * x[1] + m[4] * x[2];
  y[2] = m[2] * x[0] + m[4] * x[1] + m[5] * x[2];
}

inline TetTerm tet_term(const double* const (&p)[4], const double* const (&mv)[4],
                        bool derivatives) {
  TetTerm r;
  double m[6];
  mean_metric<4>(mv, m);
  const TetFrame f = tet_frame(p[0], p[1], p[2], p[3]);
  r.t = f.v6;
  r.sdet = std::sqrt(std::fabs(packed_det(m)));
  r.l = tet_edge_sum(f, m);
  if (!derivatives) return r;
  for (int j = 0; j < 4; ++j) {
    double s[3] = {0, 0, 0};
    for (int k = 0; k < 4; ++k) {
      if (k == j) continue;
      for (int i = 0; i < 3; ++i) s[i] += p[j][i] - p[k][i];
    }
    packed_apply(m, s, r.dl[j]);
    for (double& e : r.dl[j]) e *= 2.0;
  }
  cross3(f.b, f.c, r.dt[1]);
  cross3(f.c, f.a, r.dt[2]);
  cross3(f.a, f.b, r.dt[3]);
  for (int i = 0; i < 3; ++i) r.dt[0][i] = -(r.dt[1][i] + r.dt[2][i] + r.dt[3][i]);
  return r;
}

// The positions and metrics of the four vertices of blob tetrahedron e: the free point k =
// opmat(j, e) >= 1 from xopt and metop, the mesh vertex intmat(j, leopt(e)) otherwise.
inline void blob_vertices(int e, const int* opmat, const int* leopt, const int* intmat, int nnode,
                          const double* coord, int ndimn, const double* met, const double* xopt,
                          const double* metop, const double* (&p)[4], const double* (&mv)[4]) {
  const int ie = leopt[e - 1];
  for (int j = 0; j < 4; ++j) {
    const int k = opmat[4 * (e - 1) + j];
    if (k >= 1) {
      p[j] = xopt + 3 * (k - 1);
      mv[j] = metop + 6 * (k - 1);
    } else {
      const int ip = intmat[static_cast<long>(nnode) * (ie - 1) + j];
      p[j] = coord + static_cast<long>(ndimn) * (ip - 1);
      mv[j] = met + 6 * static_cast<long>(ip - 1);
    }
  }
}

}  // namespace dravik::detail
