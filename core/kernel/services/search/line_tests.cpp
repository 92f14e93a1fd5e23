#include "core/kernel/services/search/line_tests.h"

#include <cmath>

#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/local/predicates.h"
#include "core/kernel/services/local/triangle_normals.h"
#include "core/kernel/services/metric_algebra/linear_solver.h"

namespace {

constexpr double kParallelPlane = 1e-6;
constexpr double kParallelLines = 1e-12;
constexpr double kInsideTet = 1e-8;
constexpr double kFlatFace = 1e-12;
constexpr int kTetEdgeEnds[6][2] = {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// det(a, b, c) = (a x b) . c of the differences to a common origin o.
double det3(const double* a, const double* b, const double* c, const double* o) {
  const double x[3] = {a[0] - o[0], a[1] - o[1], a[2] - o[2]};
  const double y[3] = {b[0] - o[0], b[1] - o[1], b[2] - o[2]};
  const double z[3] = {c[0] - o[0], c[1] - o[1], c[2] - o[2]};
  return (x[1] * y[2] - x[2] * y[1]) * z[0] + (x[2] * y[0] - x[0] * y[2]) * z[1] +
         (x[0] * y[1] - x[1] * y[0]) * z[2];
}

}  // namespace

extern "C" {

void lineface(const double* po, const double* u, const double* qo, const double* n, double* t,
              int* ierro) {
  const double un = dot3(u, n);
  if (std::fabs(un) < kParallelPlane) {
    *ierro = 1;
    *t = 0;
    return;
  }
  *ierro = 0;
  const double d[3] = {qo[0] - po[0], qo[1] - po[1], qo[2] - po[2]};
  *t = dot3(d, n) / un;
}

void lineline(const double* po, const double* u, const double* qo, const double* v, double* s,
              double* t, int* ierro) {
  const double d[3] = {qo[0] - po[0], qo[1] - po[1], qo[2] - po[2]};
  const double uu = dot3(u, u), uv = dot3(u, v), vv = dot3(v, v);
  // Rows (u.u, -u.v | u.d) and (u.v, -v.v | v.d), by columns.
  double mat[4] = {uu, uv, -uv, -vv}, rhs[2] = {dot3(u, d), dot3(v, d)}, x[2] = {0, 0};
  if (std::fabs(mat[0] * mat[3] - mat[2] * mat[1]) < kParallelLines) {
    *ierro = 1;
    return;
  }
  const int two = 2;
  gauss(&two, mat, rhs, x, ierro);
  if (*ierro != 0) return;
  *s = x[0];
  *t = x[1];
}

void isintet2loc(const int*, const int*, const int*, const double* coord, const double* coop,
                 const int* intmat, const int* ielem, double* bary, int* ans, int* neg) {
  const int* v = intmat + 4 * (*ielem - 1);
  const double* p1 = coord + 3 * (v[0] - 1);
  const double* p2 = coord + 3 * (v[1] - 1);
  const double* p3 = coord + 3 * (v[2] - 1);
  const double* p4 = coord + 3 * (v[3] - 1);
  bary[0] = det3(p2, p3, p4, coop);
  bary[1] = det3(coop, p3, p4, p1);
  bary[2] = det3(p2, coop, p4, p1);
  bary[3] = det3(p2, p3, coop, p1);
  const double e = -kInsideTet * (std::fabs(bary[0]) + std::fabs(bary[1]) + std::fabs(bary[2]) +
                                  std::fabs(bary[3]));
  *ans = 0;
  for (int i = 0; i < 4; ++i)
    if (bary[i] < e) neg[(*ans)++] = i + 1;
}

void intertet(const int* ndimn, const int* nnode, const int* npoin, const double* coord,
              const int* intmat, const double* po, const double* u, double* inted, int* onedg,
              double* baedg, double* dised, int* erred, double* intfa, int* infac, double* bafac,
              int* errfa) {
  for (int j = 0; j < 6; ++j) {
    const double* a = coord + 3 * (intmat[kTetEdgeEnds[j][0] - 1] - 1);
    const double* b = coord + 3 * (intmat[kTetEdgeEnds[j][1] - 1] - 1);
    const double v[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    double s = 0, t = 0;
    lineline(po, u, a, v, &s, &t, &erred[j]);
    inted[j] = s;
    baedg[j] = t;
    double gap = 0;
    for (int k = 0; k < 3; ++k) {
      const double d = (po[k] + s * u[k]) - (a[k] + t * v[k]);
      gap += d * d;
    }
    dised[j] = gap;
    onedg[j] = t >= 0 && t <= 1 ? 1 : 0;
  }
  for (int i = 0; i < 4; ++i) {
    const int tri[3] = {intmat[dravik::kernel::lnofa[i][0] - 1],
                        intmat[dravik::kernel::lnofa[i][1] - 1],
                        intmat[dravik::kernel::lnofa[i][2] - 1]};
    double n[3], eps = kFlatFace;
    int flat = 0;
    getnrm(ndimn, nnode, npoin, coord, tri, n, &eps, &flat);
    infac[i] = 0;
    if (flat != 0) {
      intfa[i] = 0;
      errfa[i] = 2;
      continue;
    }
    lineface(po, u, coord + 3 * (tri[0] - 1), n, &intfa[i], &errfa[i]);
    if (errfa[i] != 0) continue;
    const double x[3] = {po[0] + intfa[i] * u[0], po[1] + intfa[i] * u[1], po[2] + intfa[i] * u[2]};
    double dist = 0, coon[3];
    isinface3(ndimn, npoin, coord, tri, x, &infac[i], &dist, bafac + 3 * i, coon);
  }
}

}  // extern "C"
