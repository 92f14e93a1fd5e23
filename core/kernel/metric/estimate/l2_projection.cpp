#include "core/kernel/metric/estimate/l2_projection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/metric/estimate/recovery_detail.h"
#include "core/kernel/services/local/triangle_normals.h"
#include "core/kernel/services/metric_algebra/surface_frames.h"
#include "core/kernel/services/quality/tet_kernels.h"

namespace {

using dravik::ffmt::List;

constexpr const char* kCpu = "  Recovering Gradiants/hessian cpu";

using dravik::detail::invert_weights;
using dravik::detail::scale_columns;

}  // namespace

namespace dravik::detail {

void sum_element_gradients(int nelem, const int* npoin, const int* intmat, const double* coord,
                           const double* unkno, bool with_gradient, double* grads, double* w) {
  const auto tet = table<4>(intmat);
  auto gra = table<3>(grads);
  // Deleted slots hold stale vertex numbers: only live tetrahedra take part.
  kernel::for_each_live_tet(tet, nelem, [&](int ie) {
    const int* is = tet.col(ie);
    double ledge[18];
    gettetedg(ledge, is, npoin, coord);
    const double d = std::fabs(gettetmap(ledge));
    for (int k = 0; k < 4; ++k) w[is[k] - 1] += d;
    if (!with_gradient) return;
    double lnorm[12], g[3];
    gettetnrm(lnorm, ledge);
    const double sol[4] = {unkno[is[0] - 1], unkno[is[1] - 1], unkno[is[2] - 1], unkno[is[3] - 1]};
    getelmgra(g, sol, lnorm);
    for (int k = 0; k < 4; ++k)
      for (int j = 1; j <= 3; ++j) gra(j, is[k]) += g[j - 1];
  });
}

}  // namespace dravik::detail

extern "C" {

void hessrcvyl2(const int* igrad, const int*, const int* nelem, const int* npoin, const int*,
                const int*, const int* intmat, const int*, const int*, const double* coord,
                const double* unkno, const int*, double* grads, double* d2dep, double* d0dep,
                double*) {
  dravik::detail::say_recovery("  Hessian recovery by L2-Projection ", "  (Smooth-shock-recovery)",
                               "  Using exact gradiant ", *igrad);
  const int np = std::max(*npoin, 0);
  const auto tet = dravik::table<4>(intmat);
  auto gra = dravik::table<3>(grads);
  auto hes = dravik::table<6>(d2dep);
  std::fill(d2dep, d2dep + 6 * np, 0.0);
  std::fill(d0dep, d0dep + np, 0.0);
  if (*igrad == 1) std::fill(grads, grads + 3 * np, 0.0);
  std::fflush(stdout);

  dravik::detail::sum_element_gradients(*nelem, npoin, intmat, coord, unkno, *igrad == 1, grads,
                                        d0dep);

  int nunco = 0;
  invert_weights(np, d0dep, [&](int p) {
    if (*igrad != 1) return;
    if (++nunco <= 10) {
      (List() << "  ## ERROR: HESSRCVYL2: POINT (" << p << ")").write();
      (List() << "            IS NOT CONNECTED !").write();
    }
  });
  if (*igrad == 1) {
    scale_columns(np, 3, 3, grads, d0dep);
    if (nunco > 0) (List() << "  ## WARNING " << nunco << " UN-CONNECTED POINTS FOUND ").write();
  }

  dravik::kernel::for_each_live_tet(tet, *nelem, [&](int ie) {
    const int* is = tet.col(ie);
    double ledge[18], lnorm[12], g[12], h[6];
    gettetedg(ledge, is, npoin, coord);
    gettetnrm(lnorm, ledge);
    for (int k = 0; k < 4; ++k)
      for (int j = 1; j <= 3; ++j) g[3 * k + j - 1] = gra(j, is[k]);
    getelmhes(h, g, lnorm);
    for (int k = 0; k < 4; ++k)
      for (int s = 1; s <= 6; ++s) hes(s, is[k]) += h[s - 1];
  });
  scale_columns(np, 6, 6, d2dep, d0dep);
  (List() << kCpu).write();
  std::fflush(stdout);
}

void hessrcvyl2srf(const int* imap, const int* igrad, const int* ndimn, const int* nnode,
                   const int* nconi, const int* nconr, const int*, const int* npoin, const int*,
                   const int*, const int* nface, const int*, const int*, const int* bface,
                   const double* coord, const double* unkno, const int* lpoib, const int* bconi,
                   const double* bconr, double* grads, double* d2dep, double* d0dep, double*) {
  dravik::detail::say_recovery("  Hessian recovery by L2-Projection ", "  (Smooth-shock-recovery)",
                               "  Using exact gradiant ", *igrad);
  (List() << (*imap != 0 ? "  Tangent-plane mapping " : "  No tangent-plane mapping ")).write();
  const int np = std::max(*npoin, 0), ld = *ndimn, nc = std::min(ld, 3);
  const auto fac = dravik::table(bface, *nnode);
  const auto crd = dravik::table<3>(coord);
  const auto bci = dravik::table(bconi, *nconi);
  const auto bcr = dravik::table(bconr, *nconr);
  auto gra = dravik::table(grads, ld);
  auto hes = dravik::table<6>(d2dep);
  std::fill(d2dep, d2dep + 6 * np, 0.0);
  std::fill(d0dep, d0dep + np, 0.0);
  if (*igrad == 1) std::fill(grads, grads + static_cast<std::ptrdiff_t>(ld) * np, 0.0);
  std::fflush(stdout);

  // The vertex normal of a boundary vertex whose gradients live in its tangent plane, or null.
  auto tangent_normal = [&](int v) -> const double* {
    if (*imap == 0) return nullptr;
    const int b = lpoib[v - 1];
    if (b < 1 || bci(4, b) != 2) return nullptr;
    return bcr.col(b) + 2;
  };
  // The triangle's corners, its area and unit normal; false for a triangle of no area.
  auto triangle = [&](int f, double* xyz, double* area, double* nrm) {
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 3; ++j) xyz[3 * k + j] = crd(j + 1, fac(k + 1, f));
    const double eps = 0.0;
    int ierro = 0;
    getnrm2(ndimn, nnode, npoin, coord, fac.col(f), nrm, area, &eps, &ierro);
    return ierro == 0;
  };

  dravik::kernel::for_each_live_face(fac, *nface, [&](int f) {
    double xyz[9], area, nrm[3], g[3];
    if (!triangle(f, xyz, &area, nrm)) return;
    const double sol[3] = {unkno[fac(1, f) - 1], unkno[fac(2, f) - 1], unkno[fac(3, f) - 1]};
    gradsurf(xyz, sol, g);
    for (int k = 1; k <= 3; ++k) {
      const int v = fac(k, f);
      d0dep[v - 1] += area;
      if (*igrad != 1) continue;
      double gm[3] = {g[0], g[1], g[2]};
      if (const double* vn = tangent_normal(v)) kr_rotmetvec(vn, nrm, g, gm);
      for (int j = 1; j <= nc; ++j) gra(j, v) += area * gm[j - 1];
    }
  });

  int nunco = 0;
  invert_weights(np, d0dep, [&](int p) {
    if (*igrad != 1) return;
    ++nunco;
    if (nunco <= 15) {
      (List() << "  ## ERROR: HESSRCVYL2SRF: POINT (" << p << ")").write();
      (List() << "            IS NOT CONNECTED !").write();
    } else if (nunco == 16) {
      (List() << "  -- NO MORE ERRORS PRINTED ").write();
    }
  });
  if (*igrad == 1) scale_columns(np, nc, ld, grads, d0dep);

  dravik::kernel::for_each_live_face(fac, *nface, [&](int f) {
    double xyz[9], area, nrm[3];
    if (!triangle(f, xyz, &area, nrm)) return;
    // The vertex gradients in the plane of the face, one column per vertex.
    double gv[9];
    for (int k = 1; k <= 3; ++k) {
      const int v = fac(k, f);
      double g[3] = {0.0, 0.0, 0.0};
      for (int j = 1; j <= nc; ++j) g[j - 1] = gra(j, v);
      double* out = gv + 3 * (k - 1);
      std::copy(g, g + 3, out);
      if (const double* vn = tangent_normal(v)) kr_rotmetvec(nrm, vn, g, out);
    }
    // Column c: the in-face gradient of component c of the vertex gradients.
    double jac[9];
    for (int c = 0; c < 3; ++c) {
      const double comp[3] = {gv[c], gv[3 + c], gv[6 + c]};
      gradsurf(xyz, comp, jac + 3 * c);
    }
    for (int k = 1; k <= 3; ++k) {
      const int v = fac(k, f);
      double jv[9], h[6];
      std::copy(jac, jac + 9, jv);
      if (const double* vn = tangent_normal(v))
        for (int c = 0; c < 3; ++c) kr_rotmetvec(vn, nrm, jac + 3 * c, jv + 3 * c);
      dravik::detail::symmetric_part(jv, h);
      for (int s = 1; s <= 6; ++s) hes(s, v) += area * h[s - 1];
    }
  });
  scale_columns(np, 6, 6, d2dep, d0dep);
  for (int twice = 0; twice < 2; ++twice) {
    (List() << kCpu).write();
    std::fflush(stdout);
  }
}

void gradsurf(const double* coord, const double* sol, double* grad) {
  double e1[3], e2[3], c[3];
  for (int j = 0; j < 3; ++j) {
    e1[j] = coord[3 + j] - coord[j];
    e2[j] = coord[6 + j] - coord[j];
  }
  crosprd(c, e1, e2);
  const double c2 = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
  grad[0] = grad[1] = grad[2] = 0.0;
  if (!(c2 > 0.0)) return;
  // Shape-function gradients of vertices 2 and 3 in the plane: (e2 x c)/|c|^2, (c x e1)/|c|^2.
  double g2[3], g3[3];
  crosprd(g2, e2, c);
  crosprd(g3, c, e1);
  const double d2 = (sol[1] - sol[0]) / c2, d3 = (sol[2] - sol[0]) / c2;
  for (int j = 0; j < 3; ++j) grad[j] = d2 * g2[j] + d3 * g3[j];
}

void det3(const double* mat, double* det) {
  auto m = [mat](int i, int j) { return mat[(i - 1) + 3 * (j - 1)]; };
  *det = m(1, 1) * m(2, 2) * m(3, 3) - m(1, 1) * m(2, 3) * m(3, 2) - m(1, 2) * m(2, 1) * m(3, 3) +
         m(1, 2) * m(2, 3) * m(3, 1) + m(1, 3) * m(2, 1) * m(3, 2) - m(1, 3) * m(2, 2) * m(3, 1);
}

void hesssurf(const double* coord, const double*, const double* grads, double* hess) {
  double jac[9];
  for (int c = 0; c < 3; ++c) {
    const double comp[3] = {grads[c], grads[3 + c], grads[6 + c]};
    gradsurf(coord, comp, jac + 3 * c);
  }
  dravik::detail::symmetric_part(jac, hess);
}

}  // extern "C"
