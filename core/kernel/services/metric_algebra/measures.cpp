#include "core/kernel/services/metric_algebra/measures.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/table.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/metric_algebra/surface_frames.h"
#include "core/kernel/services/quality/element_geometry.h"
#include "core/kernel/services/quality/tet_kernels.h"

namespace {

using dravik::detail::cross3;
using dravik::detail::diff3;
using dravik::detail::dot3;

// (a, b, c) = (t1.M.t1, t1.M.t2, t2.M.t2): M restricted to the plane of the unit normal n,
// in the frame frenet3 builds on n. frame(9) receives (n, t1, t2) by columns.
void tangent_metric(const double* met, const double* n, double* frame, double* m2) {
  frenet3(n, frame);
  const double* t1 = frame + 3;
  const double* t2 = frame + 6;
  m2[0] = tumu3(t1, met);
  m2[1] = tumv3(t1, met, t2);
  m2[2] = tumu3(t2, met);
}

}  // namespace

extern "C" {

double fvoltet(const int* ndimn, const int*, const double* coord, const int* intmat) {
  if (intmat[0] <= 0) return 0.0;
  const auto crd = dravik::table(coord, *ndimn);
  return dravik::detail::tet_frame(crd.col(intmat[0]), crd.col(intmat[1]), crd.col(intmat[2]),
                                   crd.col(intmat[3]))
      .v6;
}

void kr_fvvolcell(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                  const double* coord, const int* intmat, double* d0dep) {
  std::fill(d0dep, d0dep + std::max(*npoin, 0), 0.0);
  const auto tet = dravik::table(intmat, *nnode, *nelem);
  dravik::kernel::for_each_live_tet(tet, *nelem, [&](int ie) {
    const double q = std::fabs(fvoltet(ndimn, npoin, coord, tet.col(ie))) / 24.0;
    for (int k = 1; k <= 4; ++k) d0dep[tet(k, ie) - 1] += q;
  });
}

void getbbcon(const int* ndimn, const int* npoin, const int* nface, const int* nelem,
              const double* coord, const int* bface, const int* intmat, int* mark, int* pmark,
              double* bb) {
  std::fill(bb, bb + 6, 0.0);
  if (*npoin <= 0) return;
  const int stamp = ++*mark;
  const auto tet = dravik::table<4>(intmat, *nelem);
  const auto fac = dravik::table<4>(bface, *nface);
  dravik::kernel::for_each_live_tet(tet, *nelem, [&](int ie) {
    for (int k = 1; k <= 4; ++k) pmark[tet(k, ie) - 1] = stamp;
  });
  dravik::kernel::for_each_live_face(fac, *nface, [&](int f) {
    for (int k = 1; k <= 3; ++k) pmark[fac(k, f) - 1] = stamp;
  });
  // Only the rows a vertex has are read (as getbb does): a 2D array gives the box of x and y.
  const int nd = std::clamp(*ndimn, 0, 3);
  const auto crd = dravik::table(coord, *ndimn);
  bool first = true;
  for (int ip = 1; ip <= *npoin; ++ip) {
    if (pmark[ip - 1] != stamp) continue;
    for (int j = 1; j <= nd; ++j) {
      const double x = crd(j, ip);
      if (first) {
        bb[2 * j - 2] = bb[2 * j - 1] = x;
      } else {
        bb[2 * j - 2] = std::min(bb[2 * j - 2], x);
        bb[2 * j - 1] = std::max(bb[2 * j - 1], x);
      }
    }
    first = false;
  }
}

void nortri3(const int* ndimn, const int*, const int*, const double* coord, const int* bface,
             double* air, double* nor) {
  const auto crd = dravik::table(coord, *ndimn);
  double a[3], b[3];
  diff3(crd.col(bface[1]), crd.col(bface[0]), a);
  diff3(crd.col(bface[2]), crd.col(bface[0]), b);
  cross3(a, b, nor);
  *air = 0.0;
}

void gettetnrmunit(double* lnorm, const double* ledge) {
  gettetnrm(lnorm, ledge);
  for (int f = 0; f < 4; ++f) {
    double* n = lnorm + 3 * f;
    const double len = std::sqrt(dot3(n, n));
    if (len > 0.0)
      for (int k = 0; k < 3; ++k) n[k] /= len;
  }
}

void gettetedgmap(const int* iploc, double* ledge, const int* is, const int* npoin,
                  const double* coord, const double* grads, double* gsol) {
  const auto crd = dravik::table<3>(coord);
  const auto gra = dravik::table<3>(grads);
  const int loc = *iploc, v = is[loc - 1];
  const double* g = gra.col(v);
  const double gn = std::sqrt(dot3(g, g));
  if (gn == 0.0) {
    gettetedg(ledge, is, npoin, coord);
    return;
  }
  const double n[3] = {g[0] / gn, g[1] / gn, g[2] / gn};
  double pts[12];
  auto mapped = dravik::table<3>(pts);
  auto gs = dravik::table<3>(gsol);
  for (int k = 1; k <= 4; ++k) {
    const int w = is[k - 1];
    const double* gw = gra.col(w);
    std::copy(crd.col(w), crd.col(w) + 3, mapped.col(k));
    std::copy(gw, gw + 3, gs.col(k));
    if (k == loc) continue;
    const double gwn = std::sqrt(dot3(gw, gw));
    if (gwn == 0.0) continue;
    const double u[3] = {gw[0] / gwn, gw[1] / gwn, gw[2] / gwn};
    double axis[3];
    cross3(u, n, axis);
    const double st = std::sqrt(dot3(axis, axis));
    if (st <= 1e-6) continue;
    for (double& a : axis) a /= st;
    const double ct = dot3(u, n);
    // R brings the gradient direction of w onto that of v, about v's position.
    double rel[3], rot[3];
    diff3(crd.col(w), crd.col(v), rel);
    kr_rotvec(&ct, &st, axis, rel, rot);
    for (int j = 1; j <= 3; ++j) mapped(j, k) = crd(j, v) + rot[j - 1];
    kr_rotvec(&ct, &st, axis, gw, gs.col(k));
  }
  static constexpr int kEdge[6][2] = {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
  auto edg = dravik::table<3>(ledge);
  for (int e = 0; e < 6; ++e)
    diff3(mapped.col(kEdge[e][1]), mapped.col(kEdge[e][0]), edg.col(e + 1));
}

double metdenscad(const int*, const int*, const int* nnmet, const int* npoin, const double*,
                  const double* met, const double* norpo, const double* airpo) {
  const auto m = dravik::table(met, *nnmet);
  const auto nor = dravik::table<3>(norpo);
  double dens = 0.0;
  for (int ip = 1; ip <= *npoin; ++ip) {
    if (!(airpo[ip - 1] > 0.0)) continue;
    double frame[9], m2[3];
    tangent_metric(m.col(ip), nor.col(ip), frame, m2);
    dens += airpo[ip - 1] * std::sqrt(std::fabs(m2[0] * m2[2] - m2[1] * m2[1]));
  }
  return dens;
}

void nrmdenssurf(const int*, const int*, const int* nnmet, const int* nconi, const int* nconr,
                 const int*, const int* nboun, const int*, const double*, const int* bconi,
                 const double* bconr, double* met, const int*, const int*, const int*, const int*,
                 const double* alpha) {
  const auto bci = dravik::table(bconi, *nconi);
  const auto bcr = dravik::table(bconr, *nconr);
  const auto m = dravik::table(met, *nnmet);
  for (int ib = 1; ib <= *nboun; ++ib) {
    if (bci(4, ib) != 2) continue;
    double* mp = m.col(bci(1, ib));
    double frame[9], m2[3], mu[2], w[4];
    tangent_metric(mp, &bcr(3, ib), frame, m2);
    const double hn = tumu3(frame, mp);
    eigen2(m2, mu, w);
    // The tangent eigenvectors back in space; the normal-tangent coupling is dropped.
    double val[3] = {hn, *alpha * mu[0], *alpha * mu[1]}, vec[9];
    for (int k = 0; k < 3; ++k) {
      vec[k] = frame[k];
      vec[3 + k] = w[0] * frame[3 + k] + w[1] * frame[6 + k];
      vec[6 + k] = w[2] * frame[3 + k] + w[3] * frame[6 + k];
    }
    getmet3(val, vec, mp);
  }
}

void geteffidx(const int*, const int*, const int*, const int*, const int*, const int*, const int*,
               const double*, const int*, const int*, const int*, const int*, const int*,
               const int*, const int*, const int*, const int*, const int*, const int*,
               const double*, const int*, const int*, const int*, const int*, const int*,
               const double*, const int*, const int*, const int*, const int*, const int*,
               const int*, const int*, const int*, const int*, const int*, const double*,
               const double*, const double*) {}

void dpstrf(const int* n, const int* nnz, const int* nz, double* a, int* info) {
  *info = 0;
  if (*n < 0) {
    *info = -1;
    return;
  }
  if (*nnz < 0) {
    *info = -2;
    return;
  }
  if (*n == 0 || *nnz == 0) return;
  // Column j holds rows fj..j, from a[sj] on; sk runs over the later columns.
  long sj = 0;
  for (int j = 1; j <= *n; ++j) {
    const int fj = j - nz[j - 1] + 1;
    double* cj = a + sj;  // cj[i - fj] is row i of column j
    double d = cj[j - fj];
    for (int i = fj; i < j; ++i) d -= cj[i - fj] * cj[i - fj];
    if (d <= 0.0) {
      cj[j - fj] = d;
      *info = j;
      return;
    }
    const double djj = std::sqrt(d);
    cj[j - fj] = djj;
    long sk = sj + nz[j - 1];
    for (int k = j + 1; k <= *n; sk += nz[k - 1], ++k) {
      const int fk = k - nz[k - 1] + 1;
      if (fk > j) continue;
      double* ck = a + sk;
      double s = ck[j - fk];
      for (int i = std::max(fj, fk); i < j; ++i) s -= cj[i - fj] * ck[i - fk];
      ck[j - fk] = s / djj;
    }
    sj += nz[j - 1];
  }
}

void dpstrs(const int* n, const int* nnz, const int* nz, const int* nrhs, const double* a,
            double* b, const int* ldb, int* info) {
  *info = 0;
  if (*n < 0)
    *info = -1;
  else if (*nnz < 0)
    *info = -2;
  else if (*nrhs < 0)
    *info = -4;
  else if (*ldb < std::max(1, *n))
    *info = -7;
  if (*info != 0 || *n == 0 || *nnz == 0) return;
  for (int r = 0; r < *nrhs; ++r) {
    double* x = b + static_cast<long>(*ldb) * r;
    // Forward: L y = b, one dot product over each column's profile.
    long sj = 0;
    for (int j = 1; j <= *n; ++j) {
      const int fj = j - nz[j - 1] + 1;
      const double* cj = a + sj;
      double s = x[j - 1];
      for (int i = fj; i < j; ++i) s -= cj[i - fj] * x[i - 1];
      x[j - 1] = s / cj[j - fj];
      sj += nz[j - 1];
    }
    // Backward: L^T x = y, one column update each.
    for (int j = *n; j >= 1; --j) {
      sj -= nz[j - 1];
      const int fj = j - nz[j - 1] + 1;
      const double* cj = a + sj;
      x[j - 1] /= cj[j - fj];
      for (int i = fj; i < j; ++i) x[i - 1] -= cj[i - fj] * x[j - 1];
    }
  }
}

}  // extern "C"
