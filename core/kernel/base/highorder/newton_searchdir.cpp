// Damped Newton by reverse communication: an indefinite Hessian of two variables is made
// positive by its eigenvalues, the Newton direction may be blended with a scaled gradient, a
// backtracking line search accepts on sufficient decrease and curvature or on a large relative
// decrease, and in two variables a zig-zagging iteration may be replaced by the mean of its last
// four iterates. All state lives in rwork and iwork.
#include <algorithm>
#include <cmath>

#include "core/foundation/fortran_format.h"
#include "core/foundation/symmetric_eigen.h"
#include "core/kernel/base/highorder/newton_minimisers.h"
#include "core/kernel/base/highorder/small_matrices.h"

namespace {

using dravik::ffmt::List;

constexpr double kEps = 2.220446049250313e-16;
constexpr int kRing = 4;

// The caller's work arrays under the names of their slots (n variables).
struct NewtonState {
  int n;
  double* r;  // rwork, 0-based storage of the 1-based layout
  int* iw;

  double& f0() const { return r[0]; }
  double& alpha() const { return r[1]; }
  double& g0d() const { return r[2]; }
  double* x0() const { return r + 3; }
  double* g0() const { return r + 3 + n; }
  double* d() const { return r + 3 + 2 * n; }
  double* ring_dir(int slot) const { return r + 3 + 3 * n + (slot - 1) * n; }
  double* ring_dirs() const { return ring_dir(1); }
  double* ring_it(int slot) const { return r + 3 + 7 * n + (slot - 1) * n; }
  double* ring_its() const { return ring_it(1); }
  int& latest() const { return iw[0]; }
  int& stored() const { return iw[1]; }
  int& since_correction() const { return iw[2]; }
};

struct Call {
  const int n;
  double* xcur;
  const double fcur;
  const double* gcur;
  double* hess;
  const double xtol, stpmin;
  const int corrtrj;
  const double wlfc1, wlfc2, ratnew;
  const int niter;  // on entry
  const int iprt;
  int& iflag;
  int& ihess;
  NewtonState st;
  int& ierro;
};

void print_hess(const char* label, int n, const double* hess) {
  List line;
  line << label;
  for (int k = 0; k < n * (n + 1) / 2; ++k) line << hess[k];
  line.write();
}

void print_pair(const char* label, const double* v) { (List() << label << v[0] << v[1]).write(); }

// Moves the eigenvalues below eps of a two-variable Hessian to a tenth of the other (or of the
// larger magnitude when both are) and rebuilds it from the eigenvectors.
void correct_hessian2(const Call& c) {
  double val[2], vec[4];
  eigen2(c.hess, val, vec);
  if (val[0] >= kEps && val[1] >= kEps) return;
  if (c.iprt > 0) print_pair(" Hess correction eigval = ", val);
  if (val[0] < kEps && val[1] < kEps) {
    val[0] = val[1] = std::max(std::fabs(val[0]), std::fabs(val[1])) / 10.0;
  } else if (val[0] < kEps) {
    val[0] = val[1] / 10.0;
  } else {
    val[1] = val[0] / 10.0;
  }
  if (c.iprt > 0) print_pair(" correction hess eigvals post ", val);
  getmet2(val, vec, c.hess);
}

// d = -H^-1 g, blended with -g / lambda_max in two variables. False when H is singular (ierro
// set); the caller decides what a singular Hessian means, so its lines are only a trace.
bool newton_direction(const Call& c, double* d) {
  double inv[6];
  int ierr = 0;
  if (c.n == 2) {
    aux_invmat2dsym(c.hess, inv, &ierr);
  } else {
    aux_invmat3dsym(c.hess, inv, &ierr);
  }
  if (ierr > 0) {
    if (c.iprt > 0) {
      (List() << " newton invmat ierro " << ierr).write();
      print_hess(" input -> hess ", c.n, c.hess);
    }
    c.ierro = ierr;
    return false;
  }
  const double* g = c.gcur;
  if (c.n == 2) {
    const double dn[2] = {-(inv[0] * g[0] + inv[1] * g[1]), -(inv[1] * g[0] + inv[2] * g[1])};
    double val[2], vec[4];
    eigen2(c.hess, val, vec);
    const double lmax = std::max(std::fabs(val[0]), std::fabs(val[1]));
    const double r = std::clamp(c.ratnew, 0.0, 1.0);
    for (int i = 0; i < 2; ++i) d[i] = (r * dn[i] - (1.0 - r) * g[i] / lmax) / (r + (1.0 - r));
  } else {
    // inv: (i11, i12, i13, i22, i23, i33)
    d[0] = -(inv[0] * g[0] + inv[1] * g[1] + inv[2] * g[2]);
    d[1] = -(inv[1] * g[0] + inv[3] * g[1] + inv[4] * g[2]);
    d[2] = -(inv[2] * g[0] + inv[4] * g[1] + inv[5] * g[2]);
  }
  return true;
}

void start_line_search(const Call& c) {
  const NewtonState& s = c.st;
  if (c.iprt > 0) (List() << " --> start line search along direction ").write();
  c.iflag = 2;
  s.f0() = c.fcur;
  double g0d = 0.0;
  for (int i = 0; i < c.n; ++i) {
    s.x0()[i] = c.xcur[i];
    s.g0()[i] = c.gcur[i];
    g0d += c.gcur[i] * s.d()[i];
  }
  double a0 = 1.0;
  if (c.corrtrj > 0 && s.since_correction() == 0) {
    if (c.iprt > 0) (List() << " CHANGING INITIAL STEP").write();
    a0 = 8.0;
  }
  s.alpha() = a0;
  s.g0d() = g0d;
  for (int i = 0; i < c.n; ++i) c.xcur[i] = s.x0()[i] + a0 * s.d()[i];
}

// Stores the direction in the rings and, when the iteration has run long enough, replaces the
// point and direction by their means. True when the caller must evaluate at the new point.
bool correct_trajectory(const Call& c) {
  const NewtonState& s = c.st;
  s.since_correction() += 1;
  const int k = s.latest() % kRing;
  for (int i = 0; i < c.n; ++i) {
    s.ring_dir(k + 1)[i] = s.d()[i];
    s.ring_it(k + 1)[i] = c.xcur[i];
  }
  s.latest() = k + 1;
  s.stored() += 1;
  if (c.niter <= 10 || s.stored() < 3 || s.since_correction() < 6) return false;
  const int ifirst = (k + 1) % kRing + 1;
  double itern[2], descn[2];
  int ierr = 0;
  avg_oscillating_descents(&c.n, &ifirst, s.ring_its(), itern, s.ring_dirs(), descn, &ierr);
  if (ierr != 0) {
    if (c.iprt > 0) (List() << " avg_oscillating_descents ERROR !!!").write();
    c.ierro = 0;
    return false;
  }
  for (int i = 0; i < c.n; ++i) {
    c.xcur[i] = itern[i];
    s.d()[i] = descn[i];
  }
  if (c.iprt > 0) (List() << " correction done at iteration " << c.niter).write();
  s.since_correction() = 0;
  c.iflag = 4;
  return true;
}

// A new direction at xcur, then the convergence test and the start of its line search.
void new_direction(const Call& c) {
  double* d = c.st.d();
  if (c.n == 1) {
    const double h = c.hess[0];
    const double g = c.gcur[0];
    if (h < kEps) {
      if (c.iprt > 0) {
        (List() << " Newton hess correction not done (1D)").write();
        (List() << " Instead, -G is used as a descent direction with a small step").write();
      }
      d[0] = -0.001 * g;
      start_line_search(c);
      return;
    }
    if (!(std::fabs(h) > kEps)) {
      c.ierro = 1;
      return;
    }
    d[0] = -g / h;
  } else {
    if (c.n == 2) correct_hessian2(c);
    if (!newton_direction(c, d)) return;
    if (c.n == 2 && c.corrtrj > 0 && correct_trajectory(c)) return;
  }
  double gnorm = 0.0;
  for (int i = 0; i < c.n; ++i) gnorm = std::max(gnorm, std::fabs(d[i]));
  if (c.xtol > gnorm) {
    if (c.iprt > 0) (List() << " debug gnorm termination").write();
    c.iflag = 0;
    return;
  }
  start_line_search(c);
}

void judge_trial(const Call& c) {
  const NewtonState& s = c.st;
  double c1 = c.wlfc1 < kEps ? 1e-4 : c.wlfc1;
  const double c2 = c.wlfc2 < kEps ? 0.9 : c.wlfc2;
  while (c1 > c2) c1 = std::max(c1 / 2.0, c2 - 1e-12);
  double dg = 0.0;
  for (int i = 0; i < c.n; ++i) dg += s.d()[i] * c.gcur[i];
  const double f0 = s.f0();
  const double alpha = s.alpha();
  const double bound = f0 + c1 * alpha * dg;
  const bool first = !(bound < c.fcur);
  const bool second = !(c2 * std::fabs(s.g0d()) < std::fabs(dg));
  const double decrease = (f0 - c.fcur) / f0;
  const bool third = decrease > 0.1;
  if (c.iprt > 1) {
    (List() << " (Newton) first  condition terms" << c.fcur << bound).write();
    (List() << " (Newton) second condition terms" << std::fabs(dg) << c2 * std::fabs(s.g0d()))
        .write();
    (List() << " (Newton) third  condition " << decrease).write();
  }
  if ((first && second) || third) {
    if (c.iprt > 0) (List() << " ++ found step satisfying conditions du Leu Fort").write();
    c.ierro = -1;
    c.iflag = 1;
    if (c.ihess == 1) {
      if (c.iprt > 0) {
        (List() << " ++ since user set ihess to 1, it is assumed hessian is computed").write();
        (List() << "  -> thus going back to 1").write();
      }
      new_direction(c);
    } else {
      c.ihess = 1;
    }
    return;
  }
  if (alpha > 0.7745966692414834) c.ihess = 0;
  const double a = alpha * 0.6;
  s.alpha() = a;
  if (c.stpmin > a) {
    if (c.iprt > 0) (List() << " debug step termination").write();
    c.iflag = 0;
    return;
  }
  for (int i = 0; i < c.n; ++i) c.xcur[i] = s.x0()[i] + a * s.d()[i];
}

}  // namespace

extern "C" {

void avg_oscillating_descents(const int* nvar, const int* ifirst, const double* itero,
                              double* itern, const double* desco, double* descn, int* ierro) {
  const int n = *nvar;
  *ierro = 0;
  if (n < 1) {
    *ierro = 1;
    return;
  }
  for (int i = 0; i < n; ++i) itern[i] = descn[i] = 0.0;
  double smin = 0.0;
  for (int j = 0; j < kRing; ++j) {
    const double* dj = desco + j * n;
    double s = 0.0;
    for (int i = 0; i < n; ++i) s += dj[i] * dj[i];
    if (s < 1e-20) {
      *ierro = 1;
      return;
    }
    smin = j == 0 ? s : std::min(smin, s);
    const double rs = 1.0 / std::sqrt(s);
    for (int i = 0; i < n; ++i) {
      descn[i] += dj[i] * rs;
      itern[i] += itero[j * n + i] / 4.0;
    }
  }
  const double scale = std::sqrt(smin) / 4.0;
  for (int i = 0; i < n; ++i) descn[i] *= scale;
  if (n > 2) return;
  const int i1 = *ifirst;
  const int i4 = ((((i1 % 4) + 1) % 4 + 1) % 4) + 1;
  double dist = 0.0, dnorm = 0.0;
  for (int i = 0; i < n; ++i) {
    const double e = itero[(i4 - 1) * n + i] - itero[(i1 - 1) * n + i];
    dist += e * e;
    dnorm += descn[i] * descn[i];
  }
  // Four unit directions that cancel give no direction to push along: no correction.
  if (!(dnorm > 0.0)) {
    *ierro = 1;
    return;
  }
  const double push = std::sqrt(dist) / std::sqrt(dnorm);
  for (int i = 0; i < n; ++i) itern[i] += descn[i] * push;
}

void optim_newton_drivertype_searchdir(const int* nvar, double* xcur, const double* fcur,
                                       const double* gcur, double* hess, const double* xtol,
                                       const double* stpmin, const int* corrtrj,
                                       const double* wlfc1, const double* wlfc2,
                                       const double* ratnew, int* niter, const int* maxit,
                                       const int* iprt, int* iflag, int* ihess, const int* nrwrk,
                                       double* rwork, const int* niwrk, int* iwork, double* xopt,
                                       double* fopt, int* ierro) {
  (void)niwrk;
  const int n = *nvar;
  if (*iflag == 0) {
    const int need = 11 * n + 3;
    if (*nrwrk < need || n < 1 || n > 3) {
      if (*iprt > 0) (List() << " ## Error nrwrk < " << need).write();
      *ierro = 3;
      return;
    }
    if (*iprt > 0) {
      (List() << " ## Warning : optim_newton_drivertype called with corrhess = 1").write();
      (List() << " ## Will attempt to cancel displacements along hess eigenvectors with < 0 "
                 "eigvals")
          .write();
      (List() << "             -> does not work in 1D").write();
    }
    *ierro = 0;
    iwork[0] = 0;
    iwork[1] = 0;
    iwork[2] = 1;
    *ihess = 1;
    *iflag = 1;
    *fopt = 1e30;
    rwork[1] = 1.0;
    *niter = 0;
  } else {
    *ierro = 0;
    if (*fopt > *fcur) {
      for (int i = 0; i < n; ++i) xopt[i] = xcur[i];
      *fopt = *fcur;
    }
    const Call c{n,      xcur,   *fcur,   gcur,   hess,  *xtol,  *stpmin, *corrtrj,
                 *wlfc1, *wlfc2, *ratnew, *niter, *iprt, *iflag, *ihess,  {n, rwork, iwork},
                 *ierro};
    switch (*iflag) {
      case 1:
        new_direction(c);
        break;
      case 2:
        judge_trial(c);
        break;
      case 4:
        start_line_search(c);
        break;
      default:
        break;
    }
    if (*ierro > 0) return;
  }
  *niter += 1;
  if (*niter > *maxit) *iflag = 0;
}

}  // extern "C"
