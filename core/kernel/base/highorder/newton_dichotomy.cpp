// Plain Newton (full steps, with a cost routine or by reverse communication) and coordinate-wise
// bisection in a box, for one to three variables, with their self-tests.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <random>
#include <vector>

#include "core/foundation/fortran_format.h"
#include "core/foundation/symmetric_eigen.h"
#include "core/kernel/base/highorder/newton_minimisers.h"
#include "core/kernel/base/highorder/small_matrices.h"

namespace {

using dravik::ffmt::List;

constexpr double kNewtonEps = 2.220446049250313e-16;

// inv (packed like the Hessian) times g.
void packed_times(int n, const double* inv, const double* g, double* out) {
  if (n == 1) {
    out[0] = inv[0] * g[0];
  } else if (n == 2) {
    out[0] = inv[0] * g[0] + inv[1] * g[1];
    out[1] = inv[1] * g[0] + inv[2] * g[1];
  } else {
    out[0] = inv[0] * g[0] + inv[1] * g[1] + inv[2] * g[2];
    out[1] = inv[1] * g[0] + inv[3] * g[1] + inv[4] * g[2];
    out[2] = inv[2] * g[0] + inv[4] * g[1] + inv[5] * g[2];
  }
}

void invert_packed(int n, const double* hess, double* inv, int* ierro) {
  if (n == 2) {
    aux_invmat2dsym(hess, inv, ierro);
  } else {
    aux_invmat3dsym(hess, inv, ierro);
  }
}

void print_values(const char* label, int n, const double* v) {
  List line;
  line << label;
  for (int k = 0; k < n; ++k) line << v[k];
  line.write();
}

}  // namespace

extern "C" {

void optim_newton(const int* nvar, double* xopt, const double* xtol, const int* maxit,
                  newton_cost_fn fcost, const int64_t* data, double* fopt, int* iflag, int* ierro) {
  if (*nvar < 1 || *nvar > 3) {
    (List() << " optim_newton called with nvar > 0, not implemented (replace manual inversion "
               "with lapack call)")
        .write();
    return;
  }
  optim_newton_maninv(nvar, xopt, xtol, maxit, fcost, data, fopt, iflag, ierro);
}

void optim_newton_maninv(const int* nvar, double* xopt, const double* xtol, const int* maxit,
                         newton_cost_fn fcost, const int64_t* data, double* fopt, int* iflag,
                         int* ierro) {
  const int n = *nvar;
  *iflag = 0;
  *ierro = 0;
  double g[3], hess[6], inv[6], d[3];
  for (int niter = 1;; ++niter) {
    if (niter > *maxit) return;
    fcost(nvar, xopt, fopt, g, hess, data, ierro);
    (List() << " iter " << niter << *fopt).write();
    if (*ierro > 0) return;
    if (n == 1) {
      if (std::fabs(hess[0]) <= kNewtonEps) {
        *ierro = 1;
        return;
      }
      d[0] = -g[0] / hess[0];
    } else {
      invert_packed(n, hess, inv, ierro);
      if (*ierro > 0) return;
      packed_times(n, inv, g, d);
      for (int i = 0; i < n; ++i) d[i] = -d[i];
    }
    double big = 0.0;
    for (int i = 0; i < n; ++i) {
      xopt[i] += d[i];
      big = std::max(big, std::fabs(d[i]));
    }
    if (big <= *xtol) {
      *iflag = 1;
      return;
    }
  }
}

void optim_newton_drivertype(const int* nvar, double* xcur, const double* fcur, const double* gopt,
                             const double* hess, const double* xtol, int* niter, const int* maxit,
                             int* iflag, const int* iprt, double* xopt, double* fopt, int* ierro) {
  const int n = *nvar;
  *ierro = 0;
  if (*iflag == 0) {
    if (*iprt >= 1) {
      (List() << " ## Warning : optim_newton_drivertype called with corrhess = 1").write();
      (List() << " ## Will attempt to cancel displacements along hess eigenvectors with < 0 "
                 "eigvals")
          .write();
      (List() << "             -> does not work in 1D").write();
    }
    *niter = 0;
    *iflag = 1;
    *fopt = 1e30;
    return;
  }
  if (*fcur < *fopt) {
    for (int i = 0; i < n; ++i) xopt[i] = xcur[i];
    *fopt = *fcur;
  }
  double d[3] = {0.0, 0.0, 0.0}, inv[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  double gnorm = 0.0;
  if (n == 1) {
    if (hess[0] < kNewtonEps) {
      if (*iprt >= 1) {
        (List() << " Newton hess correction not done (1D)").write();
        (List() << " Instead, -G is used as a descent direction with a small step").write();
      }
      d[0] = -0.001 * gopt[0];
      gnorm = std::fabs(d[0]);
    } else if (!(std::fabs(hess[0]) > kNewtonEps)) {
      *ierro = 1;
      return;
    } else {
      inv[0] = 1.0 / hess[0];
      d[0] = -gopt[0] / hess[0];
      gnorm = std::fabs(d[0]);
    }
  } else {
    double val[3], vec[9];
    if (n == 2) {
      eigen2(hess, val, vec);
    } else {
      eigen3(hess, val, vec);
    }
    invert_packed(n, hess, inv, ierro);
    if (*ierro > 0) {
      if (*iprt >= 1) {
        (List() << " ## aux_invmat2dsym error " << *ierro).write();
        print_values(" matrix ", n * (n + 1) / 2, hess);
      }
      return;
    }
    packed_times(n, inv, gopt, d);
    for (int i = 0; i < n; ++i) {
      d[i] = -d[i];
      gnorm = std::max(gnorm, std::fabs(d[i]));
    }
    int nneg = 0;
    for (int k = 0; k < n; ++k) nneg += val[k] < kNewtonEps ? 1 : 0;
    if (nneg > 0) {
      if (*iprt >= 1) (List() << " ~~ Neg eigval -> correction").write();
      if (*iprt >= 2) print_values(" got eivals ", n, val);
      if (nneg == n) {
        if (*iprt >= 1) print_values(" ## ALL EIGENVALUES < 0 !", n, val);
        *ierro = n == 2 ? 4 : 5;
        return;
      }
      double kept[3] = {0.0, 0.0, 0.0};
      for (int k = 0; k < n; ++k) {
        if (val[k] < kNewtonEps) continue;
        const double* e = vec + k * n;
        double ck = 0.0;
        for (int i = 0; i < n; ++i) ck += d[i] * e[i];
        for (int i = 0; i < n; ++i) kept[i] += ck * e[i];
      }
      for (int i = 0; i < n; ++i) d[i] = kept[i];
    }
  }
  if (*iprt >= 1) {
    List line;
    line << "newton_drivertype iter,grad,gnorm" << *niter;
    for (int i = 0; i < n; ++i) line << gopt[i];
    line << gnorm;
    line.write();
    print_values("    hess", n * (n + 1) / 2, hess);
    print_values("     inv", n * (n + 1) / 2, inv);
    print_values("    desc", n, d);
  }
  for (int i = 0; i < n; ++i) xcur[i] += d[i];
  if (gnorm <= *xtol) *iflag = 0;
  *niter += 1;
  if (*niter > *maxit) *iflag = 0;
}

void optim_dichondseq_drivertype(const int* nvar, const double* domn, const double* xtol,
                                 int* niter, const int* maxit, int* ivar, double* x, double* x0,
                                 double* x1, double* f0, double* f1, double* xcur,
                                 const double* fcur, double* xopt, double* fopt, int* iflag,
                                 int* ierro) {
  const int n = *nvar;
  auto keep_best = [&]() {
    if (*fcur < *fopt) {
      for (int i = 0; i < n; ++i) xopt[i] = xcur[i];
      *fopt = *fcur;
    }
  };
  auto start_pass = [&]() {
    *niter += 1;
    if (*niter > *maxit) {
      *iflag = 0;
      return;
    }
    *ivar = *ivar % n + 1;
    *x0 = domn[2 * (*ivar - 1)];
    *x1 = domn[2 * (*ivar - 1) + 1];
    xcur[*ivar - 1] = *x0;
    *iflag = 2;
  };
  auto place_midpoint = [&]() {
    *x = 0.5 * (*x0 + *x1);
    xcur[*ivar - 1] = *x;
    *iflag = 5;
  };
  switch (*iflag) {
    case 0:
      // A bisection down to a non-positive width would never end.
      if (!(*xtol > 0.0)) {
        *ierro = 1;
        return;
      }
      *ierro = 0;
      *fopt = 1e30;
      for (int i = 0; i < n; ++i) xcur[i] = std::clamp(xopt[i], domn[2 * i], domn[2 * i + 1]);
      *niter = 0;
      *ivar = 0;
      start_pass();
      break;
    case 1:
      start_pass();
      break;
    case 2:
      *f0 = *fcur;
      keep_best();
      xcur[*ivar - 1] = *x1;
      *iflag = 3;
      break;
    case 3:
      *f1 = *fcur;
      keep_best();
      place_midpoint();
      break;
    case 4:
      place_midpoint();
      break;
    case 5: {
      const double f = *fcur;
      keep_best();
      if (f > *f0 && f > *f1) {
        start_pass();
        break;
      }
      const bool lower_goes = (f < *f0 && f < *f1) ? !(*f1 > *f0) : !(f > *f0);
      if (lower_goes) {
        *x0 = *x;
        *f0 = f;
      } else {
        *x1 = *x;
        *f1 = f;
      }
      if (std::fabs(*x1 - *x0) > *xtol) {
        place_midpoint();
      } else {
        start_pass();
      }
      break;
    }
    default:
      break;
  }
}

void optim_dichondseq(const int* nvar, double* xopt, const double* domn, const double* xtol,
                      const int* maxit, dicho_cost_fn fcost, const int64_t* data, double* fopt,
                      int* iflag, int* ierro) {
  std::vector<double> xcur(std::max(*nvar, 1));
  int niter = 0, ivar = 0, flag = 0;
  double x = 0.0, x0 = 0.0, x1 = 0.0, f0 = 0.0, f1 = 0.0, fcur = 0.0;
  for (;;) {
    optim_dichondseq_drivertype(nvar, domn, xtol, &niter, maxit, &ivar, &x, &x0, &x1, &f0, &f1,
                                xcur.data(), &fcur, xopt, fopt, &flag, ierro);
    if (*ierro > 0) return;
    if (flag <= 0) break;
    int ierr = 0;
    fcur = fcost(nvar, xcur.data(), data, &ierr);
    // A failure at a bound ends the run; the midpoints' codes are not looked at.
    if ((flag == 2 || flag == 3) && ierr > 0) {
      *ierro = ierr;
      return;
    }
  }
  *iflag = 0;
}

void guess_next(const int* nvar, const int* nsamp, const int* ifirst, const double* xiter,
                double* xnext) {
  if (*nsamp != 3 || *ifirst < 1 || *ifirst > 3) return;
  const int n = *nvar;
  const int i1 = *ifirst;
  const int i2 = i1 % 3 + 1;
  const int i3 = (i1 + 1) % 3 + 1;
  (List() << " dbg i1,i2,i3" << i1 << i2 << i3).write();
  for (int k = 0; k < n; ++k) {
    const double p1 = xiter[(i1 - 1) * n + k];
    const double p2 = xiter[(i2 - 1) * n + k];
    const double p3 = xiter[(i3 - 1) * n + k];
    const double a = (p3 - 2.0 * p2 + p1) / 2.0;
    const double b = p2 - p1 - a;
    xnext[k] = p1 + 3.0 * b + 9.0 * a;
  }
}

double fopt_testdicho(const int* nvar, const double* x, const int64_t* data, int* ierro) {
  (void)data;
  double s = 0.0;
  for (int i = 0; i < *nvar; ++i) s += x[i] * x[i];
  *ierro = 0;
  return s;
}

void fopt_testnewton(const int* nvar, const double* x, double* f, double* g, double* hess,
                     const int64_t* data, int* ierro) {
  (void)nvar;
  (void)data;
  const double a = 1.0 - x[0];
  const double b = x[1] - x[0] * x[0];
  *f = a * a + 100.0 * b * b;
  g[0] = -2.0 * a - 400.0 * x[0] * b;
  g[1] = 200.0 * b;
  hess[0] = 2.0 - 400.0 * (x[1] - 3.0 * x[0] * x[0]);
  hess[1] = -400.0 * x[0];
  hess[2] = 200.0;
  *ierro = 0;
}

}  // extern "C"

namespace {

// The Rosenbrock function seen by the bisection.
double rosenbrock_value(const int* nvar, const double* x, const int64_t* data, int* ierro) {
  double f, g[2], h[3];
  fopt_testnewton(nvar, x, &f, g, h, data, ierro);
  return f;
}

void dicho_runs(const char* title, dicho_cost_fn fcost) {
  (List() << title).write();
  const int nvar = 2, maxit = 10;
  const double domn[4] = {-1.0, 1.0, -1.0, 1.0};
  const double xtol = 1e-12;
  const int64_t data = 0;
  double xopt[2] = {0.25, 0.5}, fopt = 0.0;
  int iflag = 0, ierro = 0;
  optim_dichondseq(&nvar, xopt, domn, &xtol, &maxit, fcost, &data, &fopt, &iflag, &ierro);
  print_values(" (1) final xopt ", 2, xopt);
  (List() << " (1) final fopt " << fopt).write();
  int niter = 0, ivar = 0;
  double x = 0, x0 = 0, x1 = 0, f0 = 0, f1 = 0, xcur[2] = {0.0, 0.0}, fcur = 0.0;
  iflag = 0;
  for (;;) {
    optim_dichondseq_drivertype(&nvar, domn, &xtol, &niter, &maxit, &ivar, &x, &x0, &x1, &f0, &f1,
                                xcur, &fcur, xopt, &fopt, &iflag, &ierro);
    if (iflag <= 0 || ierro > 0) break;
    fcur = fcost(&nvar, xcur, &data, &ierro);
  }
  print_values(" (2) final xopt ", 2, xopt);
  (List() << " (2) final fopt " << fopt).write();
}

void newton_maninv_run(double* xopt) {
  const int nvar = 2, maxit = 1000;
  const double xtol = 1e-12;
  const int64_t data = 0;
  double fopt = 0.0;
  int iflag = 0, ierro = 0;
  optim_newton_maninv(&nvar, xopt, &xtol, &maxit, fopt_testnewton, &data, &fopt, &iflag, &ierro);
  print_values(" final xopt ", 2, xopt);
  (List() << " final fopt " << fopt).write();
}

}  // namespace

extern "C" {

void dichotest(void) {
  dicho_runs(" ---- Sphere function ", fopt_testdicho);
  dicho_runs(" ---- Function 2 (ill cond 2d) optimum at 0", rosenbrock_value);
}

void newtontest(void) {
  double xopt[2] = {0.25, 0.5};
  newton_maninv_run(xopt);
  const int nvar = 2, maxit = 1000, iprt = 0;
  const double xtol = 1e-12;
  const int64_t data = 0;
  double xcur[2] = {0.25, 0.5}, fcur = 0.0, g[2] = {0.0, 0.0}, h[3] = {1.0, 0.0, 1.0}, fopt = 0;
  int niter = 0, iflag = 0, ierro = 0;
  for (;;) {
    optim_newton_drivertype(&nvar, xcur, &fcur, g, h, &xtol, &niter, &maxit, &iflag, &iprt, xopt,
                            &fopt, &ierro);
    if (ierro > 0 || iflag <= 0) break;
    fopt_testnewton(&nvar, xcur, &fcur, g, h, &data, &ierro);
  }
  print_values(" final xopt ", 2, xopt);
  (List() << " final fopt " << fopt).write();
}

void newtontest2(void) {
  (List() << " t0" << static_cast<double>(std::clock()) / CLOCKS_PER_SEC).write();
  // A fixed seed: the same call prints the same run.
  std::mt19937 gen(20260107u);
  std::uniform_real_distribution<double> draw(-2.5, 2.5);
  double start[2] = {draw(gen), draw(gen)};
  (List() << " x1, x2" << start[0] << start[1]).write();
  double xopt[2] = {start[0], start[1]};
  newton_maninv_run(xopt);
  (List() << "---------").write();
  const int nvar = 2, corrtrj = 1, maxit = 100, iprt = 0, nwrk = 100;
  const double tol = 1e-12, wlf = -1.0, ratnew = 1.0;
  const int64_t data = 0;
  double xcur[2] = {start[0], start[1]}, fcur = 0.0, g[2] = {0.0, 0.0}, h[3] = {1.0, 0.0, 1.0};
  double rwork[100], fopt = 0.0;
  int iwork[100], niter = 0, iflag = 0, ihess = 0, ierro = 0;
  for (;;) {
    optim_newton_drivertype_searchdir(&nvar, xcur, &fcur, g, h, &tol, &tol, &corrtrj, &wlf, &wlf,
                                      &ratnew, &niter, &maxit, &iprt, &iflag, &ihess, &nwrk, rwork,
                                      &nwrk, iwork, xopt, &fopt, &ierro);
    if (ierro > 0) {
      (List() << " #### warning ierro " << ierro).write();
      break;
    }
    if (iflag < 1) break;
    fopt_testnewton(&nvar, xcur, &fcur, g, h, &data, &ierro);
    (List() << " iter fcur" << niter << xcur[0] << xcur[1] << fcur).write();
  }
  print_values(" final xopt ", 2, xopt);
  (List() << " final fopt " << fopt).write();
}

}  // extern "C"
