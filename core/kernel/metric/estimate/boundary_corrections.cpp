#include "core/kernel/metric/estimate/boundary_corrections.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/metric/estimate/recovery_detail.h"
#include "core/kernel/services/metric_algebra/metric_print.h"
#include "core/kernel/services/metric_algebra/surface_frames.h"

namespace {

using dravik::ffmt::List;

constexpr int kMaxPasses = 50;
// The layers of tetrahedra beyond the vertices next to the interior whose boundary vertices the
// front rebuilds too, when not every one is.
constexpr int kReach = 2;

// The front flags: done (or not concerned) and still to be rebuilt.
constexpr double kDone = -1.0, kPending = 1.0;
// A one-sided recovery misses a vertex's Hessian by a factor of order one. A front average this
// many times larger or smaller than the vertex's own comes from neighbours where the field is
// another one: the tail of a front sampled by the long edges of an earlier cycle's mesh, the far
// side of a thin part. The vertex keeps its own Hessian then.
constexpr double kFrontSpread = 10.0;

// Marks v pending (once); returns 1 when it was not yet.
int make_pending(double* flag, int v) {
  if (flag[v - 1] > 0.0) return 0;
  flag[v - 1] = kPending;
  return 1;
}

struct TakeMean {
  void operator()(int, double*) const {}
};

// Front passes over the edge list: every pending vertex next to done ones gets the mean of
// their contributions (contribute(done, pending, out) writes N values), which settle(v, mean)
// may still replace, and is done in turn. values(N, *), flag and count per vertex; n pending
// vertices, all with cleared values.
template <int N, class Contribute, class Settle = TakeMean>
void run_front(int npoin, int nedge, const int* inpoed, double* values, double* flag, double* count,
               int n, Contribute&& contribute, Settle&& settle = Settle{}) {
  const auto edge = dravik::table<2>(inpoed);
  auto val = dravik::table<N>(values);
  for (int pass = 1; pass <= kMaxPasses && n > 0; ++pass) {
    for (int e = 1; e <= nedge; ++e) {
      int a = edge(1, e), b = edge(2, e);
      if (flag[a - 1] > 0.0 && flag[b - 1] < 0.0) std::swap(a, b);
      if (!(flag[b - 1] > 0.0 && flag[a - 1] < 0.0)) continue;
      double c[N];
      contribute(a, b, c);
      for (int s = 1; s <= N; ++s) val(s, b) += c[s - 1];
      count[b - 1] += 1.0;
    }
    for (int v = 1; v <= npoin; ++v) {
      if (!(count[v - 1] > 0.0)) continue;
      for (int s = 1; s <= N; ++s) val(s, v) /= count[v - 1];
      settle(v, val.col(v));
      count[v - 1] = 0.0;
      flag[v - 1] = kDone;
      --n;
    }
    (List() << " " << n << " nodes left").write();
  }
}

// The pending vertices' values cleared, then the front.
template <int N, class Contribute, class Settle = TakeMean>
void rebuild(int npoin, int nedge, const int* inpoed, double* values, double* flag, double* count,
             int n, Contribute&& contribute, Settle&& settle = Settle{}) {
  for (int v = 0; v < npoin; ++v)
    if (flag[v] > 0.0) std::fill(values + N * v, values + N * (v + 1), 0.0);
  run_front<N>(npoin, nedge, inpoed, values, flag, count, n, contribute, settle);
}

double length3(const double* g) { return std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]); }

}  // namespace

namespace dravik::detail {

void rebuild_boundary_hessians(int imap, bool every, int nelem, int npoin, int nedge,
                               const int* intmat, const int* inpoed, const int* lpoib,
                               const double* grads, double* d2dep, double* d0dep, double* d2dea) {
  if (nedge == 0) {
    (List() << "  ## WARNING: HESSRECOVERY: NO EDGE => NO HESSIAN ").write();
    (List() << "              BOUNDARY CORRECTION ").write();
    return;
  }
  (List() << "  Hessian boundary correction ").write();
  std::fflush(stdout);
  const int np = std::max(npoin, 0);
  std::fill(d0dep, d0dep + np, kDone);
  const auto tet = dravik::table<4>(intmat);
  int n = 0;
  bool inner = false;
  // Deleted slots hold stale vertex numbers: only live tetrahedra count.
  dravik::kernel::for_each_live_tet(tet, nelem, [&](int ie) {
    const int* is = tet.col(ie);
    bool in = false, out = false;
    for (int k = 0; k < 4; ++k) (lpoib[is[k] - 1] == 0 ? in : out) = true;
    inner = inner || in;
    if (!every && !(in && out)) return;
    for (int k = 0; k < 4; ++k)
      if (lpoib[is[k] - 1] != 0) n += make_pending(d0dep, is[k]);
  });
  // The corners and ridges of a part a few tetrahedra thick lie within kReach tetrahedra of a
  // vertex next to the interior: they are rebuilt too. Further out the part is thinner than
  // its tetrahedra (an acute edge, a thin layer), and the front would carry Hessians from far.
  std::vector<char> near;
  for (int level = 0; !every && level < kReach && n > 0; ++level) {
    near.assign(static_cast<std::size_t>(np), 0);
    for (int v = 0; v < np; ++v) near[v] = d0dep[v] > 0.0;
    dravik::kernel::for_each_live_tet(tet, nelem, [&](int ie) {
      const int* is = tet.col(ie);
      if (!(near[is[0] - 1] || near[is[1] - 1] || near[is[2] - 1] || near[is[3] - 1])) return;
      for (int k = 0; k < 4; ++k)
        if (lpoib[is[k] - 1] != 0) n += make_pending(d0dep, is[k]);
    });
  }
  // Without an interior vertex there is nothing to rebuild from.
  if (!inner) {
    std::fill(d0dep, d0dep + np, kDone);
    n = 0;
  }
  std::fill(d2dea, d2dea + np, 0.0);
  (List() << "    Number of boundary points " << n).write();
  if (n == 0) return;
  const auto hes = dravik::table<6>(d2dep);
  // The vertices' own Hessians, to judge the front's averages by; the Green formula's mean
  // nothing at the boundary.
  std::vector<double> own;
  if (!every) own.assign(d2dep, d2dep + 6 * static_cast<std::size_t>(np));
  auto settle = [&](int v, double* h) {
    if (own.empty()) return;
    const double* o = own.data() + 6 * static_cast<std::size_t>(v - 1);
    const double a2 = dravik::detail::packed_frobenius2(h);
    const double b2 = dravik::detail::packed_frobenius2(o);
    const double f2 = kFrontSpread * kFrontSpread;
    if (a2 <= f2 * b2 && b2 <= f2 * a2) return;
    std::copy(o, o + 6, h);
  };
  auto carry = [&](int done, int pending, double* c) {
    const double* h = hes.col(done);
    const double *gd = grads + 3 * (done - 1), *gp = grads + 3 * (pending - 1);
    const double ld = length3(gd), lp = length3(gp);
    if (imap != 1 || !(ld > 1e-12) || !(lp > 1e-12)) {
      std::copy(h, h + 6, c);
      return;
    }
    const double ud[3] = {gd[0] / ld, gd[1] / ld, gd[2] / ld};
    const double up[3] = {gp[0] / lp, gp[1] / lp, gp[2] / lp};
    int ierro = 0;
    kr_alignsurfmet2(ud, up, h, c, &ierro);
  };
  rebuild<6>(np, nedge, inpoed, d2dep, d0dep, d2dea, n, carry, settle);
}

}  // namespace dravik::detail

extern "C" {

// Every boundary vertex is rebuilt, also those whose tetrahedra hold no interior vertex: the
// Green formula leaves them one-sided Hessians that would feed the front.
void hessrbdry(const int* imap, const int*, const int* nelem, const int* npoin, const int* nedge,
               const int*, const int* intmat, const int* inpoed, const int*, const double*,
               const double*, const int* lpoib, const double* grads, double* d2dep, double* d0dep,
               double* d2dea) {
  dravik::detail::rebuild_boundary_hessians(*imap, true, *nelem, *npoin, *nedge, intmat, inpoed,
                                            lpoib, grads, d2dep, d0dep, d2dea);
}

void gradrcvy(const int*, const int* nelem, const int* npoin, const int*, const int* intmat,
              const int*, const double* coord, const double* unkno, double* grads, double* d0dep) {
  (List() << "  Gradient recovery ").write();
  const int np = std::max(*npoin, 0);
  std::fill(grads, grads + 3 * np, 0.0);
  std::fill(d0dep, d0dep + np, 0.0);
  dravik::detail::sum_element_gradients(*nelem, npoin, intmat, coord, unkno, true, grads, d0dep);
  dravik::detail::invert_weights(np, d0dep, [](int) {});
  dravik::detail::scale_columns(np, 3, 3, grads, d0dep);
  (List() << "  Recovering Gradiants").write();
  std::fflush(stdout);
}

void hessbrdy(const int* npoin, const int*, const int* nedge, const int* nface, const int*,
              const int* inpoed, const int* bface, double* d2dep, double* d0dep, double* d2dea) {
  (List() << "  Hessian boundery correction ").write();
  std::fflush(stdout);
  const int np = std::max(*npoin, 0);
  std::fill(d0dep, d0dep + np, kDone);
  std::fill(d2dea, d2dea + np, 0.0);
  const auto fac = dravik::table<4>(bface);
  int n = 0;
  dravik::kernel::for_each_live_face(fac, *nface, [&](int f) {
    for (int k = 1; k <= 3; ++k) n += make_pending(d0dep, fac(k, f));
  });
  (List() << "    Number of boundary points " << n).write();
  if (n == 0) return;
  const auto hes = dravik::table<6>(d2dep);
  rebuild<6>(np, std::max(*nedge, 0), inpoed, d2dep, d0dep, d2dea, n,
             [&](int done, int, double* c) { std::copy(hes.col(done), hes.col(done) + 6, c); });
}

void gradcorr(const int* imet, const int*, const int*, const int* npoin, const int* nface,
              const int* nedge, const int*, const int* bface, const int* inpoed, const int* lpoib,
              const double*, double* grads, double* d0dep, double* d2dea) {
  (List() << "  Gradiant boundary correction ").write();
  std::fflush(stdout);
  const int np = std::max(*npoin, 0);
  std::fill(d0dep, d0dep + np, kDone);
  std::fill(d2dea, d2dea + np, 0.0);
  auto gra = dravik::table<3>(grads);
  int n = 0;
  if (*imet == 1) {
    (List() << "  correcting all boundary gradiants ").write();
    const auto fac = dravik::table<4>(bface);
    dravik::kernel::for_each_live_face(fac, *nface, [&](int f) {
      for (int k = 1; k <= 3; ++k) n += make_pending(d0dep, fac(k, f));
    });
  } else if (*imet == 2) {
    (List() << "  correcting only null-norm distance gradiants ").write();
    for (int v = 1; v <= np; ++v) {
      double* g = gra.col(v);
      const double e = length3(g);
      if (e < 0.1 && lpoib[v - 1] != 0) {
        n += make_pending(d0dep, v);
      } else if (e < 1e-6) {
        (List() << "  ## ERROR: GRADCORR: NULL DISTANCE GRADIANT ").write();
        (List() << "            IN THE VOLUME ").write();
        (List() << "  POINT " << v << " LPOIB " << lpoib[v - 1]).write();
        printcoord("GRAD", g, 4);
        std::fflush(stdout);
        dravik_errorexit();
      } else {
        for (int s = 0; s < 3; ++s) g[s] /= e;
      }
    }
  } else {
    (List() << "  ## ERROR: GRADCORR: INVALID METHOD CHOICE " << *imet).write();
    (List() << "  VALID CHOICES ARE 1 {all boudary} ").write();
    (List() << "  OR 2 {null distance gradiants}").write();
    std::fflush(stdout);
    dravik_invalidusage();
  }
  (List() << "    Number of boundary points " << n).write();
  if (n == 0) return;
  rebuild<3>(np, std::max(*nedge, 0), inpoed, grads, d0dep, d2dea, n,
             [&](int done, int, double* c) { std::copy(gra.col(done), gra.col(done) + 3, c); });
}

void ana_hessian(const double* lambda, const double* x, const double* y, double* v) {
  const double l = *lambda, r2 = *x * *x + *y * *y, r = std::sqrt(r2), r3 = r2 * r;
  const double e = std::exp(-l * (r - 1.0));
  v[0] = -l * e * (l * *x * *x / r2 - *y * *y / r3);
  v[1] = -l * e * *x * *y * (l / r2 + 1.0 / r3);
  v[2] = -l * e * (l * *y * *y / r2 - *x * *x / r3);
  for (int k = 0; k < 3; ++k)
    if (std::fabs(v[k]) <= 1e-30) v[k] = 0.0;
}

}  // extern "C"
