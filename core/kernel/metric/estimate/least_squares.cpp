#include "core/kernel/metric/estimate/least_squares.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/metric/estimate/recovery_detail.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/metric_algebra/surface_frames.h"
#include "core/kernel/services/quality/tet_kernels.h"
#include "core/kernel/services/topology/topology.h"

namespace {

using dravik::ffmt::List;

struct RowHeads : dravik::WorkUse<int> {
  static constexpr char name[] = "LSQ NEIGHBOUR HEADS";
};
struct Rows : dravik::WorkUse<int> {
  static constexpr char name[] = "LSQ NEIGHBOURS";
};
struct RowCounts : dravik::WorkUse<int> {
  static constexpr char name[] = "LSQ NEIGHBOUR COUNTS";
};

// The normal equations of one vertex's fit: a(3,3) symmetric, b(3,npsol).
struct Normal {
  double a[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  double b[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  void add_row(const double* u) {
    for (int q = 0; q < 3; ++q)
      for (int p = 0; p < 3; ++p) a[p + 3 * q] += u[p] * u[q];
  }
  // Field k (0-based) gains the residual r along the row u.
  void add_rhs(int k, const double* u, double r) {
    for (int p = 0; p < 3; ++p) b[p + 3 * k] += u[p] * r;
  }
};

// The factor w of a neighbour at squared distance d2; false for an unknown weight choice.
bool weight(int iwei, double d2, double* w) {
  switch (iwei) {
    case 0:
      *w = 1.0;
      return true;
    case 1:
      *w = 1.0 / std::sqrt(d2);
      return true;
    case 2:
      *w = 1.0 / d2;
      return true;
    default:
      return false;
  }
}

[[noreturn]] void invalid_weight() {
  (List() << "  ## ERROR:  KRO_COMPGRALST: INVALID WEIGHT CHOICE ").write();
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_USAGE);
}

double dot3(const double* u, const double* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }

// d = xj - xi and the factor w of that neighbour; returns |d|^2. An unknown weight choice ends
// the run.
double offset(int iwei, const double* xi, const double* xj, double* d, double* w) {
  for (int p = 0; p < 3; ++p) d[p] = xj[p] - xi[p];
  const double d2 = dot3(d, d);
  if (!weight(iwei, d2, w)) invalid_weight();
  return d2;
}

// grad(:,k) = a^-1 b(:,k) by the adjugate. A singular system (neighbours on a plane or a line)
// has no gradient to give: it gives a zero one rather than an infinite one.
void solve(const Normal& n, int npsol, double* grad) {
  const double* a = n.a;
  const double c11 = a[4] * a[8] - a[7] * a[5], c12 = a[7] * a[2] - a[1] * a[8],
               c13 = a[1] * a[5] - a[4] * a[2], c22 = a[0] * a[8] - a[6] * a[2],
               c23 = a[3] * a[2] - a[0] * a[5], c33 = a[0] * a[4] - a[3] * a[1];
  const double det = a[0] * c11 + a[3] * c12 + a[6] * c13;
  const double scale = a[0] + a[4] + a[8];
  if (!(std::fabs(det) > 1e-12 * scale * scale * scale)) {
    std::fill(grad, grad + 3 * npsol, 0.0);
    return;
  }
  for (int k = 0; k < npsol; ++k) {
    const double* b = n.b + 3 * k;
    grad[3 * k] = (c11 * b[0] + c12 * b[1] + c13 * b[2]) / det;
    grad[3 * k + 1] = (c12 * b[0] + c22 * b[1] + c23 * b[2]) / det;
    grad[3 * k + 2] = (c13 * b[0] + c23 * b[1] + c33 * b[2]) / det;
  }
}

// The rotation that turns the direction of d into that of e, applied to f (identity for
// parallel directions).
void turn(const double* d, const double* e, const double* f, double* out) {
  const double ld = std::sqrt(dot3(d, d)), le = std::sqrt(dot3(e, e));
  std::copy(f, f + 3, out);
  if (!(ld > 0.0) || !(le > 0.0)) return;
  const double ud[3] = {d[0] / ld, d[1] / ld, d[2] / ld}, ue[3] = {e[0] / le, e[1] / le, e[2] / le};
  double axis[3];
  crosprd(axis, ud, ue);
  const double st = std::sqrt(dot3(axis, axis));
  if (!(st > 0.0)) return;
  for (double& x : axis) x /= st;
  const double ct = dot3(ud, ue);
  kr_rotvec(&ct, &st, axis, f, out);
}

// The neighbour lists of the edge list and the recovery of grads (igrad = 1) then d2dep, with
// kernel(npsol, field, vertex, count, list, grad) fitting one vertex.
template <class Kernel>
void recover(const char* name, const int* igrad, const int* npoin, const int* nedge,
             const int* inpoed, const double* unkno, double* grads, double* d2dep, double* d0dep,
             Kernel&& kernel) {
  dravik::detail::say_recovery(name, "  (Smooth-shock-recovery)", "  Using exact gradiant ",
                               *igrad);
  std::fflush(stdout);
  const int np = std::max(*npoin, 0), ne = std::max(*nedge, 0);
  dravik::run_entry([&] {
    dravik::WorkLease<RowHeads> lhead(static_cast<std::size_t>(np) + 1);
    dravik::WorkLease<Rows> lpsup(2 * static_cast<std::size_t>(ne) + 1);
    dravik::WorkLease<RowCounts> lhelp(np);
    const int two = 2, mpsup = 2 * ne + 1;
    int npsup = 0, ierro = 0;
    kr_psupoin(&two, npoin, &np, &ne, &mpsup, &npsup, inpoed, lhead.data(), lpsup.data(),
               lhelp.data(), &ierro);
    if (ierro != 0) {
      (List() << "  ## ERROR: HESSRCVYLSQ: INVALID EDGE LIST ").write();
      std::fflush(stdout);
      dravik_errorexit();
    }
    std::fill(d2dep, d2dep + 6 * np, 0.0);
    std::fill(d0dep, d0dep + np, 0.0);
    auto around = [&](int i, int& n) {
      n = lhead[i] - lhead[i - 1];
      return lpsup.data() + (lhead[i - 1] - 1);
    };
    if (*igrad == 1) {
      std::fill(grads, grads + 3 * np, 0.0);
      for (int i = 1; i <= np; ++i) {
        int n;
        const int* list = around(i, n);
        kernel(1, unkno, i, n, list, grads + 3 * (i - 1));
      }
    }
    for (int i = 1; i <= np; ++i) {
      int n;
      const int* list = around(i, n);
      double jac[9];
      kernel(3, grads, i, n, list, jac);
      dravik::detail::symmetric_part(jac, d2dep + 6 * (i - 1));
    }
  });
  (List() << "  Recovering Gradiants/hessian cpu").write();
  std::fflush(stdout);
}

}  // namespace

extern "C" {

void kro_compgralst(const int* iwei, const int*, const int* npsol, const double* coord,
                    const double* vpoin, const int* is, const int* npvoi, const int* lpvoi,
                    double* grad) {
  const int ns = *npsol, i = *is;
  std::fill(grad, grad + 3 * ns, 0.0);
  if (*npvoi < 1) return;
  const auto crd = dravik::table<3>(coord);
  const auto val = dravik::table(vpoin, ns);
  Normal n;
  for (int q = 0; q < *npvoi; ++q) {
    const int j = lpvoi[q];
    double d[3], w = 0.0;
    const double d2 = offset(*iwei, crd.col(i), crd.col(j), d, &w);
    if (d2 <= 0.0) {
      (List() << "  ** internal : invalid wei in kro_compgralst : " << d2).write();
      (List() << "  point ipoin " << i << " = " << crd(1, i) << crd(2, i) << crd(3, i)).write();
      (List() << "  point ipvoi " << j << " = " << crd(1, j) << crd(2, j) << crd(3, j)).write();
      // A coincident neighbour weighs infinitely and tells nothing of the slope.
      continue;
    }
    const double u[3] = {w * d[0], w * d[1], w * d[2]};
    n.add_row(u);
    for (int k = 1; k <= ns; ++k) n.add_rhs(k - 1, u, w * (val(k, j) - val(k, i)));
  }
  solve(n, ns, grad);
}

void kro_compgralstmap(const int* iwei, const int*, const int* npsol, const double* coord,
                       const double* vpoin, const int* is, const int* npvoi, const int* lpvoi,
                       double* grad, const double* grapw, const double* hespw) {
  const int ns = *npsol, i = *is;
  std::fill(grad, grad + 3 * ns, 0.0);
  if (*npvoi < 1) return;
  const auto crd = dravik::table<3>(coord);
  const auto val = dravik::table(vpoin, ns);
  const double* g = grapw + 3 * (i - 1);
  const double gg = dot3(g, g);
  const bool mapped = gg > 1e-4;
  double frame[9], h22 = 0, h23 = 0, h33 = 0, gn = 0;
  if (mapped) {
    frenet3(g, frame);
    const double* h = hespw + 6 * (i - 1);
    h22 = tumv3(frame + 3, h, frame + 3);
    h23 = tumv3(frame + 3, h, frame + 6);
    h33 = tumv3(frame + 6, h, frame + 6);
    gn = std::sqrt(gg);
  }
  const double *e1 = frame, *e2 = frame + 3, *e3 = frame + 6;
  Normal n;
  for (int q = 0; q < *npvoi; ++q) {
    const int j = lpvoi[q];
    double d[3], w = 0.0;
    if (offset(*iwei, crd.col(i), crd.col(j), d, &w) <= 0.0) continue;
    double e[3] = {d[0], d[1], d[2]};  // x'_j - x_i
    if (mapped) {
      const double a = dot3(e2, d), b = dot3(e3, d), c = dot3(e1, d);
      const double cm = c - dot3(e3, g) * b - dot3(e2, g) * a +
                        (a * (a * h22 + 2.0 * b * h23) + b * b * h33) / (2.0 * gn);
      for (int p = 0; p < 3; ++p) e[p] = a * e2[p] + b * e3[p] + cm * e1[p];
    }
    const double u[3] = {w * e[0], w * e[1], w * e[2]};
    n.add_row(u);
    if (ns == 3) {
      // The neighbour's vector follows its point onto the level set.
      double fj[3];
      turn(d, e, &val(1, j), fj);
      for (int k = 1; k <= 3; ++k) n.add_rhs(k - 1, u, w * (fj[k - 1] - val(k, i)));
    } else {
      for (int k = 1; k <= ns; ++k) n.add_rhs(k - 1, u, w * (val(k, j) - val(k, i)));
    }
  }
  solve(n, ns, grad);
}

void kro_compgralstzz(const int* iwei, const int* nnode, const int* npoin, const int*,
                      const int* npsol, const double* coord, const double* vpoin, const int* intmat,
                      const int* is, const int* npvoi, const int* levoi, double* grad) {
  const int ns = *npsol, i = *is;
  std::fill(grad, grad + 3 * ns, 0.0);
  if (*npvoi < 1) return;
  const auto crd = dravik::table<3>(coord);
  const auto val = dravik::table(vpoin, ns);
  const auto tet = dravik::table(intmat, *nnode);
  Normal n;
  for (int q = 0; q < *npvoi; ++q) {
    const int* v = tet.col(levoi[q]);
    double c[3] = {0, 0, 0}, d[3], w = 0.0;
    for (int k = 0; k < 4; ++k)
      for (int p = 1; p <= 3; ++p) c[p - 1] += 0.25 * crd(p, v[k]);
    if (offset(*iwei, crd.col(i), c, d, &w) <= 0.0) continue;
    const double u[3] = {w * d[0], w * d[1], w * d[2]};
    n.add_row(u);
    double ledge[18], lnorm[12];
    gettetedg(ledge, v, npoin, coord);
    gettetnrm(lnorm, ledge);
    for (int k = 1; k <= ns; ++k) {
      const double sol[4] = {val(k, v[0]), val(k, v[1]), val(k, v[2]), val(k, v[3])};
      double gk[3];
      getelmgra(gk, sol, lnorm);
      // Component by component: the centroid offsets weigh the element gradient.
      for (int p = 0; p < 3; ++p) n.b[p + 3 * (k - 1)] += w * gk[p] * u[p];
    }
  }
  solve(n, ns, grad);
}

void kro_compgralstdist(const int* iwei, const int*, const int* npsol, const double* coord,
                        const double*, const int* is, const int* npvoi, const int* lpvoi,
                        double* grad) {
  const int ns = *npsol, i = *is;
  std::fill(grad, grad + 3 * ns, 0.0);
  if (*npvoi < 1) return;
  const auto crd = dravik::table<3>(coord);
  auto phi = [](double y, double z) { return std::sqrt(y * y + z * z) - 1.0; };
  const double s = 1e-6, phi0 = phi(crd(2, i), crd(3, i));
  Normal n;
  for (int q = 0; q < *npvoi; ++q) {
    const int j = lpvoi[q];
    double d[3], w = 0.0;
    if (offset(*iwei, crd.col(i), crd.col(j), d, &w) <= 0.0) continue;
    const double u[3] = {w * s * d[0], w * s * d[1], w * s * d[2]};
    n.add_row(u);
    const double r = phi(crd(2, i) + u[1], crd(3, i) + u[2]) - phi0;
    for (int k = 0; k < ns; ++k) n.add_rhs(k, u, r);
  }
  solve(n, ns, grad);
}

void kro_meshisosrf(const double*, const double*, const double*) {}

void hessrcvylsq(const int*, const int* igrad, const int*, const int*, const int* npoin,
                 const int* nedge, const int*, const int*, const int* inpoed, const int*,
                 const double* coord, const double* unkno, const int*, double* grads, double* d2dep,
                 double* d0dep, double*) {
  const int iwei = 1;
  recover("  Hessian recovery by Least-square ", igrad, npoin, nedge, inpoed, unkno, grads, d2dep,
          d0dep, [&](int npsol, const double* f, int i, int nv, const int* list, double* g) {
            kro_compgralst(&iwei, npoin, &npsol, coord, f, &i, &nv, list, g);
          });
}

void hessrcvymaplsq(const int*, const int* igrad, const int*, const int*, const int* npoin,
                    const int* nedge, const int*, const int*, const int* inpoed, const int*,
                    const double* coord, const double* unkno, const int*, double* grads,
                    double* d2dep, double* d0dep, double*, const double*, const double* grapw,
                    const double* hespw) {
  const int iwei = 1;
  recover("  Hessian recovery by Least-square ", igrad, npoin, nedge, inpoed, unkno, grads, d2dep,
          d0dep, [&](int npsol, const double* f, int i, int nv, const int* list, double* g) {
            kro_compgralstmap(&iwei, npoin, &npsol, coord, f, &i, &nv, list, g, grapw, hespw);
          });
}

void hessrcvyzz(const int*, const int* igrad, const int*, const int*, const int*, const int*,
                const int*, const int*, const int*, const int*, const double*, const double*,
                const int*, double*, double*, double*, double*) {
  dravik::detail::say_recovery("  Hessian recovery by ZZ ", "  (Smooth-shock-recovery)",
                               "  Using exact gradiant ", *igrad);
  std::fflush(stdout);
  (List() << "  FATAL NOT IMPLEMENTED ").write();
  std::fflush(stdout);
  dravik_invalidusage();
}

}  // extern "C"
