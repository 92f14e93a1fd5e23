#include <cmath>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/layers/layer_body/layer_body.h"
#include "core/kernel/services/metric_algebra/element_metric.h"
#include "core/kernel/services/metric_algebra/linear_solver.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/metric_algebra/surface_frames.h"

namespace {

struct Vec3m {
  double x, y, z;
};
Vec3m sub(const double* a, const double* b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot3(Vec3m a, Vec3m b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3m comb(double s, Vec3m a, double t, Vec3m b) {
  return {s * a.x + t * b.x, s * a.y + t * b.y, s * a.z + t * b.z};
}

// The unit-edge log-metric of one face: false (outputs zero) for a face whose vertices are
// coincident or collinear, where the metric does not exist.
bool face_log_metric(const double* p1, const double* p2, const double* p3, double* eigval,
                     double* eigvec) {
  for (int k = 0; k < 3; ++k) eigval[k] = 0;
  for (int k = 0; k < 9; ++k) eigvec[k] = 0;
  const Vec3m e[3] = {sub(p2, p1), sub(p3, p1), sub(p3, p2)};
  const double l1 = dot3(e[0], e[0]);
  if (!(l1 > 0)) return false;
  const Vec3m w = comb(l1, e[1], -dot3(e[0], e[1]), e[0]);
  const double lw = std::sqrt(dot3(w, w));
  if (!(lw > 0)) return false;
  const Vec3m u1 = comb(1 / std::sqrt(l1), e[0], 0, e[0]);
  const Vec3m u2 = comb(1 / lw, w, 0, w);
  double mat[9], rhs[3] = {1, 1, 1}, met2d[3];
  for (int k = 0; k < 3; ++k) {
    const double a = dot3(e[k], u1), b = dot3(e[k], u2);
    mat[k] = a * a;
    mat[3 + k] = 2 * a * b;
    mat[6 + k] = b * b;
  }
  const int n = 3;
  int ierro = 0;
  gauss(&n, mat, rhs, met2d, &ierro);
  if (ierro != 0) return false;
  double val2[2], vec2[4];
  eigen2(met2d, val2, vec2);
  if (!(val2[0] > 0) || !(val2[1] > 0)) return false;
  const Vec3m v1 = comb(vec2[0], u1, vec2[1], u2), v2 = comb(vec2[2], u1, vec2[3], u2);
  const Vec3m nrm{v1.y * v2.z - v1.z * v2.y, v1.z * v2.x - v1.x * v2.z, v1.x * v2.y - v1.y * v2.x};
  eigval[0] = std::log(val2[0]);
  eigval[1] = std::log(val2[1]);
  const Vec3m cols[3] = {v1, v2, nrm};
  for (int c = 0; c < 3; ++c) {
    eigvec[3 * c] = cols[c].x;
    eigvec[3 * c + 1] = cols[c].y;
    eigvec[3 * c + 2] = cols[c].z;
  }
  return true;
}

void surface_log_metric(int* ndimn, int* nnode, int* nnmet, int* npoin, int* nfabo, double* coord,
                        int* bfabo, int* mark, int* pmark, double* metsurf);

}  // namespace

extern "C" {

void bfacemetlog(int* ndimn, int* nnode, int* /*nnmet*/, int* /*npoin*/, int* nfabo, double* coord,
                 int* bfabo, double* eigval, double* eigvec, double* /*hnor*/, int* ierro) {
  const auto x = dravik::table(coord, *ndimn);
  const auto bf = dravik::table(bfabo, *nnode);
  for (int f = 1; f <= *nfabo; ++f)
    if (!face_log_metric(x.col(bf(1, f)), x.col(bf(2, f)), x.col(bf(3, f)), eigval + 3 * (f - 1),
                         eigvec + 9 * (f - 1)))
      *ierro = 1;
}

void kr_blsrcmetsurf(int* ndimn, int* nnode, int* nnmet, int* npoin, int* nfabo, double* coord,
                     int* bfabo, int* mark, int* pmark, double* metsurf) {
  // The work arrays are the call's own: no allocation failure crosses the C interface.
  dravik::run_entry([&] {
    surface_log_metric(ndimn, nnode, nnmet, npoin, nfabo, coord, bfabo, mark, pmark, metsurf);
  });
}

}  // extern "C"

namespace {

void surface_log_metric(int* ndimn, int* nnode, int* nnmet, int* npoin, int* nfabo, double* coord,
                        int* bfabo, int* mark, int* pmark, double* metsurf) {
  const int nf = *nfabo > 0 ? *nfabo : 0, np = *npoin;
  std::vector<double> eigval(3 * static_cast<std::size_t>(nf)),
      eigvec(9 * static_cast<std::size_t>(nf));
  std::vector<double> airtot(static_cast<std::size_t>(np > 0 ? np : 0), 0.0);
  double hnor = 1;
  int ierro = 0;
  if (nf > 0)
    bfacemetlog(ndimn, nnode, nnmet, npoin, nfabo, coord, bfabo, eigval.data(), eigvec.data(),
                &hnor, &ierro);
  for (std::size_t k = 0; k < 6 * static_cast<std::size_t>(np); ++k) metsurf[k] = 0;
  const auto bf = dravik::table(bfabo, *nnode);
  const double zaxis[3] = {0, 0, 1};
  for (int f = 1; f <= nf; ++f) {
    const double* vec = &eigvec[9 * (f - 1)];
    // A degenerate face has no metric to give (its normal came back zero): left out.
    if (vec[6] == 0 && vec[7] == 0 && vec[8] == 0) continue;
    const double area = std::sqrt(0.5 * airtri3(ndimn, nnode, npoin, coord, &bf(1, f)));
    double rvec[9], rmet[6];
    kr_rotmet(zaxis, vec + 6, vec, rvec);
    getmet3(&eigval[3 * (f - 1)], rvec, rmet);
    for (int j = 1; j <= 3; ++j) {
      const int ip = bf(j, f);
      for (int k = 0; k < 6; ++k) metsurf[6 * (ip - 1) + k] += area * rmet[k];
      airtot[ip - 1] += area;
    }
  }
  const int s = ++*mark;
  for (int f = 1; f <= nf; ++f)
    for (int j = 1; j <= 3; ++j) {
      const int ip = bf(j, f);
      if (pmark[ip - 1] == s) continue;
      pmark[ip - 1] = s;
      if (airtot[ip - 1] > 0)
        for (int k = 0; k < 6; ++k) metsurf[6 * (ip - 1) + k] /= airtot[ip - 1];
    }
}

}  // namespace
