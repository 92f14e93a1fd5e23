#include "core/kernel/services/metric_algebra/log_exp.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/metric_algebra/metric_detail.h"
#include "core/kernel/services/metric_algebra/metric_print.h"
#include "core/kernel/services/metric_algebra/spectral.h"

namespace {

using dravik::ffmt::List;

// Bisection steps of interpmetdx: past about 53 halvings the parameter no longer moves.
constexpr int kMaxBisections = 64;

const double* column(const double* d2dep, int ip) {
  return d2dep + 6 * static_cast<std::ptrdiff_t>(ip - 1);
}

// Exponential of one packed symmetric matrix, in place.
void exp_in_place(double* m) {
  static constexpr int six = 6, one = 1;
  getexpmet(&six, &one, m);
}

[[noreturn]] void invalid_metric(int ip, const double* m, const double* val) {
  (List() << " ## ERROR: INTERPMET: INVALID METRIC:"
          << " NULL OR NEGATIVE EIGEN-VAL")
      .write();
  (List() << "  POINT = " << ip).write();
  printmetric("MET ", m, 4);
  (List() << "  EIGENVALUES = [" << val[0] << val[1] << val[2] << "]").write();
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_METRIC);
}

}  // namespace

namespace dravik::detail {

// A metric that cannot be decomposed or is not positive definite ends the run, as nothing
// meaningful can be interpolated from it.
void vertex_log(int ip, const double* m, double* logm) {
  double val[3], vec[9];
  int ierro = 0;
  eigen3e(m, val, vec, &ierro);
  if (ierro != 0) {
    (List() << "  ## error : invalid metric point " << ip).write();
    (List() << " metrtic " << m[0] << m[1] << m[2] << m[3] << m[4] << m[5]).write();
    std::fflush(stdout);
    dravik::raise_exit(DRAVIK_EXIT_METRIC);
  }
  for (int k = 0; k < 3; ++k)
    if (!(val[k] > 0.0)) invalid_metric(ip, m, val);
  for (double& l : val) l = std::log(l);
  getmet3(val, vec, logm);
}

}  // namespace dravik::detail

namespace {

using dravik::detail::vertex_log;

// Logarithm of every column; `clamp` replaces non-positive eigenvalues (with a report), else
// they are left as they are.
void field_log(int nnmet, int npoin, double* met, bool clamp) {
  for (int ip = 1; ip <= npoin; ++ip) {
    double* m = met + static_cast<std::ptrdiff_t>(nnmet) * (ip - 1);
    double val[3], vec[9];
    eigen3(m, val, vec);
    for (double& l : val) {
      if (l <= 0.0) {
        if (!clamp) continue;
        (List() << "  ## ERROR: GETLOGMET: INVALID METRIC FIELD " << ip).write();
        (List() << "            EIG-VAL < 0 " << l).write();
        l = std::max(std::fabs(l), 1e-12);
      }
      l = std::log(l);
    }
    getmet3(val, vec, m);
  }
}

}  // namespace

extern "C" {

void getlogmet(const int* nnmet, const int* npoin, double* met) {
  field_log(*nnmet, *npoin, met, true);
}

void getlogmet2(const int* nnmet, const int* npoin, double* met) {
  field_log(*nnmet, *npoin, met, false);
}

void interpmet(const int* /*npoin*/, const int* ni, const int* idxpoi, const double* d2dep,
               const double* bary, double* imet) {
  // The logarithms are summed as they come: no per-point storage, hence no bound on ni.
  double acc[6] = {0, 0, 0, 0, 0, 0};
  for (int j = 0; j < *ni; ++j) {
    double logm[6];
    vertex_log(idxpoi[j], column(d2dep, idxpoi[j]), logm);
    for (int s = 0; s < 6; ++s) acc[s] += bary[j] * logm[s];
  }
  double val[3], vec[9];
  int ierro = 0;
  eigen3e(acc, val, vec, &ierro);
  if (ierro != 0) {
    {
      List line;
      line << " bary ";
      for (int j = 0; j < *ni; ++j) line << bary[j];
      (List() << "  ## error : log metric invalid ! ").write();
      line.write();
    }
    std::fflush(stdout);
    dravik::raise_exit(DRAVIK_EXIT_METRIC);
  }
  for (double& l : val) l = std::exp(l);
  getmet3(val, vec, imet);
}

void interpmetlog(const int* npoin, const int* ni, const int* idxpoi, const double* d2dep,
                  const double* bary, double* imet) {
  interpmetcheap(npoin, ni, idxpoi, d2dep, bary, imet);
  exp_in_place(imet);
}

void interpmetcheap(const int* /*npoin*/, const int* ni, const int* idxpoi, const double* d2dep,
                    const double* bary, double* imet) {
  double acc[6] = {0, 0, 0, 0, 0, 0};
  for (int j = 0; j < *ni; ++j) {
    const double* m = column(d2dep, idxpoi[j]);
    for (int s = 0; s < 6; ++s) acc[s] += bary[j] * m[s];
  }
  for (int s = 0; s < 6; ++s) imet[s] = acc[s];
}

void interpmetdx(const int* /*npoin*/, const double* a, const double* b, const int* idxpoi,
                 const double* d2dep, double* bary, double* imet, const double* dx) {
  const double* m1 = column(d2dep, idxpoi[0]);
  double l1[6], l2[6];
  vertex_log(idxpoi[0], m1, l1);
  vertex_log(idxpoi[1], column(d2dep, idxpoi[1]), l2);
  const int law = 1;
  double lo = 0.0, hi = 1.0;
  // Bounded: a target out of reach drives t to one end without meeting the tolerance, and the
  // last trial point (that end) is returned.
  for (int step = 0; step < kMaxBisections; ++step) {
    const double t = 0.5 * (lo + hi);
    bary[0] = 1.0 - t;
    bary[1] = t;
    const double x[3] = {t * (b[0] - a[0]), t * (b[1] - a[1]), t * (b[2] - a[2])};
    for (int s = 0; s < 6; ++s) imet[s] = (1.0 - t) * l1[s] + t * l2[s];
    exp_in_place(imet);
    const double len = getlenedg(x, m1, imet, &law);
    (List() << " log-met t,len =  " << t << len).write();
    if (std::fabs(len - *dx) <= 1e-4 * *dx) return;
    if (len > *dx)
      hi = t;
    else
      lo = t;
  }
}

}  // extern "C"
