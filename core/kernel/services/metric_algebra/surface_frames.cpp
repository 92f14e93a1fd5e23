#include "core/kernel/services/metric_algebra/surface_frames.h"

#include <cmath>
#include <cstddef>

#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/metric_algebra/spectral.h"

extern "C" {
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
void dgetri_(const int* n, double* a, const int* lda, const int* ipiv, double* work,
             const int* lwork, int* info);
}

namespace {

using dravik::ffmt::List;

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

bool unit_length(const double* v) { return std::fabs(1.0 - dot(v, v)) <= 1e-6; }

bool finite_metric(const double* m) {
  for (int s = 0; s < 6; ++s)
    if (!std::isfinite(m[s])) return false;
  return true;
}

// The rotation taking normv onto normu: cosine, sine and unit axis; false when the normals
// are parallel, opposite or null (nothing to turn).
bool rotation_between(const double* normu, const double* normv, double* c, double* s,
                      double* axis) {
  const double a[3] = {normv[1] * normu[2] - normv[2] * normu[1],
                       normv[2] * normu[0] - normv[0] * normu[2],
                       normv[0] * normu[1] - normv[1] * normu[0]};
  *c = dot(normu, normv);
  *s = std::sqrt(dot(a, a));
  if (*s <= 1e-6) return false;
  for (int i = 0; i < 3; ++i) axis[i] = a[i] / *s;
  return true;
}

// Turns `count` vectors (by columns) from normv to normu.
void rotate_columns(const double* normu, const double* normv, const double* in, double* out,
                    int count) {
  double c = 0.0, s = 0.0, axis[3];
  const bool turn = rotation_between(normu, normv, &c, &s, axis);
  for (int k = 0; k < count; ++k) {
    if (turn)
      kr_rotvec(&c, &s, axis, in + 3 * k, out + 3 * k);
    else
      for (int i = 0; i < 3; ++i) out[3 * k + i] = in[3 * k + i];
  }
}

// Rebuilds metric m on the frame (n, t1, t2): the restriction to the tangent plane is kept,
// and the eigenvalue along n becomes the larger (`largest`) or the smaller tangential one.
// `mu` receives the tangential eigenvalues.
void rescale_normal(const double* m, const double* frame, bool largest, double* out, double* mu) {
  const double* n = frame;
  const double* t1 = frame + 3;
  const double* t2 = frame + 6;
  const double k[3] = {tumu3(t1, m), tumv3(t1, m, t2), tumu3(t2, m)};
  double e[4];
  eigen2(k, mu, e);
  double vec[9];
  for (int i = 0; i < 3; ++i) {
    vec[i] = n[i];
    vec[3 + i] = e[0] * t1[i] + e[1] * t2[i];
    vec[6 + i] = e[2] * t1[i] + e[3] * t2[i];
  }
  const double across = largest ? std::fmax(mu[0], mu[1]) : std::fmin(mu[0], mu[1]);
  const double val[3] = {across, mu[0], mu[1]};
  getmet3(val, vec, out);
}

double size_of(double l) { return 1.0 / std::sqrt(l); }

}  // namespace

extern "C" {

void kr_rotvec(const double* ct, const double* st, const double* axis, const double* vec,
               double* rvec) {
  const double c = *ct, s = *st;
  const double* k = axis;
  const double v[3] = {vec[0], vec[1], vec[2]};  // rvec may be vec
  const double kv = dot(k, v);
  const double kxv[3] = {k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2],
                         k[0] * v[1] - k[1] * v[0]};
  for (int i = 0; i < 3; ++i) rvec[i] = s * kxv[i] + c * v[i] + (1.0 - c) * kv * k[i];
}

void kr_rotmetvec(const double* normu, const double* normv, const double* eigvec, double* reigvec) {
  rotate_columns(normu, normv, eigvec, reigvec, 1);
}

void kr_rotmet(const double* normu, const double* normv, const double* eigvec, double* reigvec) {
  rotate_columns(normu, normv, eigvec, reigvec, 3);
}

void kr_alignsurfmet2(const double* zaxis, const double* normu, const double* surfmet, double* met,
                      int* ierro) {
  *ierro = 0;
  if (unit_length(zaxis) && unit_length(normu)) {
    if (!finite_metric(surfmet)) {
      // The decomposition reports a metric it cannot decompose and ends the run.
      double val[3], vec[9], rvec[9];
      eigen3(surfmet, val, vec);
      kr_rotmet(normu, zaxis, vec, rvec);
      getmet3(val, rvec, met);
      return;
    }
    // Turning the eigenvectors by R and rebuilding gives R M Rt: computed directly, without a
    // decomposition per call (the surface passes turn a metric for every face they measure).
    double c = 0.0, sn = 0.0, k[3];
    if (!rotation_between(normu, zaxis, &c, &sn, k)) {
      for (int s = 0; s < 6; ++s) met[s] = surfmet[s];
      return;
    }
    // Rodrigues' matrix of kr_rotvec: R v = sn (k x v) + c v + (1 - c)(k . v) k.
    const double t = 1.0 - c;
    const double r[3][3] = {
        {c + t * k[0] * k[0], t * k[0] * k[1] - sn * k[2], t * k[0] * k[2] + sn * k[1]},
        {t * k[0] * k[1] + sn * k[2], c + t * k[1] * k[1], t * k[1] * k[2] - sn * k[0]},
        {t * k[0] * k[2] - sn * k[1], t * k[1] * k[2] + sn * k[0], c + t * k[2] * k[2]}};
    const double m[3][3] = {{surfmet[0], surfmet[1], surfmet[2]},
                            {surfmet[1], surfmet[3], surfmet[4]},
                            {surfmet[2], surfmet[4], surfmet[5]}};
    double rm[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        rm[i][j] = r[i][0] * m[0][j] + r[i][1] * m[1][j] + r[i][2] * m[2][j];
    auto entry = [&](int i, int j) {
      return rm[i][0] * r[j][0] + rm[i][1] * r[j][1] + rm[i][2] * r[j][2];
    };
    const double out[6] = {entry(0, 0), entry(0, 1), entry(0, 2),
                           entry(1, 1), entry(1, 2), entry(2, 2)};
    for (int s = 0; s < 6; ++s) met[s] = out[s];
    return;
  }
  for (int s = 0; s < 6; ++s) met[s] = surfmet[s];
  const double lz = dot(zaxis, zaxis), ln = dot(normu, normu);
  if (lz > 0.0 || ln > 0.0) {
    (List() << "  ** internal: alignsurfmet2: invalid direction " << lz << ln).write();
    *ierro = 1;
  }
}

void kr_scalesrfmetric(const int* idiag, const int* ilog, const double* pnorm, const double* inpmet,
                       double* metsca) {
  if (!unit_length(pnorm)) {
    for (int s = 0; s < 6; ++s) metsca[s] = inpmet[s];
    return;
  }
  double m[6], val[3], vec[9];
  for (int s = 0; s < 6; ++s) m[s] = inpmet[s];
  // A logarithm has the metric's own eigenvectors: its decomposition serves for the frame.
  eigen3(m, val, vec);
  const double* w = vec + 6;  // direction of the smallest size
  const double* normal = std::fabs(dot(w, pnorm)) >= 0.9 ? w : pnorm;
  double frame[9];
  frenet3(normal, frame);
  if (*ilog == 1) {
    const int six = 6, one = 1;
    getexpmet(&six, &one, m);
  }
  double mu[2];
  rescale_normal(m, frame, true, metsca, mu);
  if (*idiag == 1) {
    const double l[3] = {*ilog == 1 ? std::exp(val[0]) : val[0],
                         *ilog == 1 ? std::exp(val[1]) : val[1],
                         *ilog == 1 ? std::exp(val[2]) : val[2]};
    (List() << "  SCALESRFMETRIC: EIGEN SIZES " << size_of(l[0]) << size_of(l[1]) << size_of(l[2]))
        .write();
    (List() << "  SCALESRFMETRIC: FRAME SIZES " << size_of(tumu3(frame, m))
            << size_of(tumu3(frame + 3, m)) << size_of(tumu3(frame + 6, m)))
        .write();
    (List() << "  SCALESRFMETRIC: SCALED SIZES " << size_of(std::fmax(mu[0], mu[1]))
            << size_of(mu[0]) << size_of(mu[1]))
        .write();
  }
  if (*ilog == 1) {
    const int six = 6, one = 1;
    getlogmet(&six, &one, metsca);
  }
}

void kr_doscalesrfmetric(const int* /*ndimn*/, const int* /*nnode*/, const int* nconi,
                         const int* nconr, const int* npoin, const int* nboun,
                         const double* /*coord*/, const int* /*lpoib*/, const int* bconi,
                         const double* bconr, double* met, const int* npobk, const int* nbobk,
                         const int* /*nfabk*/, const double* /*coobk*/, const int* /*lpbbk*/,
                         const int* bcibk, const double* bcrbk, double* metbk, double* srfbk,
                         const int* /*bfabk*/, const int* /*fsubk*/, const int* /*lfabk*/,
                         const double* /*rfabk*/, const int* /*fmrbk*/, const int* /*marbk*/) {
  const int zero = 0, one = 1;
  auto bci = dravik::table(bconi, *nconi);
  auto bcr = dravik::table(bconr, *nconr);
  auto m = dravik::table<6>(met);
  for (int ib = 1; ib <= *nboun; ++ib) {
    const int ip = bci(1, ib);
    // Vertex numbers come from the records: one out of range is skipped, never written.
    if (ip < 1 || ip > *npoin || bci(4, ib) < 2) continue;
    kr_scalesrfmetric(&zero, &zero, &bcr(3, ib), m.col(ip), m.col(ip));
  }

  auto bcibk_t = dravik::table(bcibk, *nconi);
  auto bcrbk_t = dravik::table(bcrbk, *nconr);
  auto mbk = dravik::table<6>(metbk);
  auto saved = dravik::table<6>(srfbk);
  for (int ib = 1; ib <= *nbobk; ++ib) {
    const int ip = bcibk_t(1, ib);
    if (ip < 1 || ip > *npobk) continue;
    for (int s = 1; s <= 6; ++s) saved(s, ip) = mbk(s, ip);
    if (bcibk_t(4, ib) == 2)
      kr_scalesrfmetric(&zero, &one, &bcrbk_t(3, ib), mbk.col(ip), mbk.col(ip));
  }
}

void kr_scalenmet(const int* /*ndimn*/, const int* /*nnode*/, const int* nconi, const int* nconr,
                  const int* npoin, const int* nboun, const double* /*coord*/, const int* /*lpoib*/,
                  const int* bconi, const double* bconr, double* met) {
  for (int i = 0; i < 3; ++i)
    (List() << "  ############ WARNING SCALE MET ACTIVATED !!!!! ").write();
  auto bci = dravik::table(bconi, *nconi);
  auto bcr = dravik::table(bconr, *nconr);
  auto m = dravik::table<6>(met);
  for (int ib = 1; ib <= *nboun; ++ib) {
    const int ip = bci(1, ib);
    if (ip < 1 || ip > *npoin) continue;
    double frame[9], mu[2], out[6];
    frenet3(&bcr(3, ib), frame);
    rescale_normal(m.col(ip), frame, false, out, mu);
    for (int s = 1; s <= 6; ++s) m(s, ip) = out[s - 1];
  }
}

void kr_pointframe(const double* uvec, double* fremat, double* invmat, int* ierro) {
  static constexpr double xaxis[3] = {1.0, 0.0, 0.0};
  double frame[9];
  frenet3(dot(uvec, uvec) <= 1e-19 ? xaxis : uvec, frame);
  // Frame vector i as row i of a matrix stored by columns.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) fremat[i + 3 * j] = frame[j + 3 * i];
  invmat33(fremat, invmat, ierro);
}

void invmat33(const double* mat, double* invmat, int* ierro) {
  double a[9], work[102];
  for (int k = 0; k < 9; ++k) a[k] = mat[k];
  const int n = 3, lwork = 102;
  int ipiv[3], info = 0;
  dgetrf_(&n, &n, a, &n, ipiv, &info);
  if (info == 0) dgetri_(&n, a, &n, ipiv, work, &lwork, &info);
  if (info != 0) {
    (List() << "  ## ERROR: INVMAT33: CANNOT INVERSE MATRIX ").write();
    *ierro = 1;
    return;
  }
  for (int k = 0; k < 9; ++k) invmat[k] = a[k];
  *ierro = 0;
}

void kr_unitframe(double* eigvec) {
  for (int k = 0; k < 9; ++k) eigvec[k] = (k % 4 == 0) ? 1.0 : 0.0;
}

void kr_mapmetric(const double* metin, const double* invmat, double* metout) {
  const double* p1 = invmat;
  const double* p2 = invmat + 3;
  const double* p3 = invmat + 6;
  const double out[6] = {tumu3(p1, metin), tumv3(p1, metin, p2), tumv3(p1, metin, p3),
                         tumu3(p2, metin), tumv3(p2, metin, p3), tumu3(p3, metin)};
  for (int s = 0; s < 6; ++s) metout[s] = out[s];
}

void kr_mapvec(const double* vecin, const double* invmat, double* vecout) {
  const double x = vecin[0], y = vecin[1], z = vecin[2];
  for (int i = 0; i < 3; ++i) vecout[i] = x * invmat[i] + y * invmat[3 + i] + z * invmat[6 + i];
}

}  // extern "C"
