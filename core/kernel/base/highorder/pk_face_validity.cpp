#include "core/kernel/base/highorder/pk_face_validity.h"

#include <algorithm>
#include <cmath>

#include "core/kernel/base/highorder/triangle_orderings.h"

namespace dravik::detail {
namespace {

namespace ho = dravik::highorder;

// prod_{i < m} (k x - i) / (m - i), the factor of weight m of an equispaced Lagrange shape
// function, and its derivative in x.
void lagrange_factor(int k, int m, double x, double* f, double* df) {
  double v = 1, d = 0;
  for (int i = 0; i < m; ++i) {
    const double g = (k * x - i) / (m - i), dg = double(k) / (m - i);
    d = d * g + v * dg;
    v *= g;
  }
  *f = v, *df = d;
}

}  // namespace

int first_folded_face(int k, int nface, int nnode, int nnodh, const double* coord, const int* bface,
                      const int* bfaho, double* ratio) {
  if (k < 1 || k > ho::kMaxTriangleDegree) return 0;
  const ho::TriangleOrdering& t = ho::kTriangleOrderings[k];
  // A lattice three times finer than the nodes'.
  const int n = 3 * k;
  double du[ho::kMaxTriangleNodes], dv[ho::kMaxTriangleNodes];
  for (int f = 1; f <= nface; ++f) {
    const int* v = bface + static_cast<std::ptrdiff_t>(nnode) * (f - 1);
    if (v[0] <= 0) continue;
    const double* x[ho::kMaxTriangleNodes];
    for (int i = 0; i < t.nodes; ++i)
      x[i] =
          coord +
          3 * static_cast<std::ptrdiff_t>(
                  (i < 3 ? v[i] : bfaho[static_cast<std::ptrdiff_t>(nnodh) * (f - 1) + i - 3]) - 1);
    const double e1[3] = {x[0][0] - x[2][0], x[0][1] - x[2][1], x[0][2] - x[2][2]};
    const double e2[3] = {x[1][0] - x[2][0], x[1][1] - x[2][1], x[1][2] - x[2][2]};
    const double nrm[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                           e1[0] * e2[1] - e1[1] * e2[0]};
    double jmin = HUGE_VAL, jmax = -HUGE_VAL;
    for (int a = 0; a <= n; ++a)
      for (int b = 0; a + b <= n; ++b) {
        const double l[3] = {double(a) / n, double(b) / n, double(n - a - b) / n};
        double xu[3] = {0, 0, 0}, xv[3] = {0, 0, 0};
        for (int i = 0; i < t.nodes; ++i) {
          double p[3], dbar[3];
          for (int c = 0; c < 3; ++c) lagrange_factor(k, t.index[i][c], l[c], &p[c], &dbar[c]);
          // u moves weight from vertex 3 to vertex 1, v from vertex 3 to vertex 2.
          du[i] = dbar[0] * p[1] * p[2] - p[0] * p[1] * dbar[2];
          dv[i] = p[0] * dbar[1] * p[2] - p[0] * p[1] * dbar[2];
          for (int c = 0; c < 3; ++c) xu[c] += du[i] * x[i][c], xv[c] += dv[i] * x[i][c];
        }
        const double j = (xu[1] * xv[2] - xu[2] * xv[1]) * nrm[0] +
                         (xu[2] * xv[0] - xu[0] * xv[2]) * nrm[1] +
                         (xu[0] * xv[1] - xu[1] * xv[0]) * nrm[2];
        jmin = std::min(jmin, j);
        jmax = std::max(jmax, j);
      }
    if (!(jmin > 0)) {
      *ratio = jmax > 0 ? jmin / jmax : -1.0;
      return f;
    }
  }
  return 0;
}

}  // namespace dravik::detail
