// Nonlinear conjugate gradients (Fletcher-Reeves, Polak-Ribiere, Polak-Ribiere-plus) by
// reverse communication, with the conjugate-gradient variant of the Moré-Thuente search.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/foundation/fortran_format.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/minimise/blas.h"
#include "core/kernel/base/minimise/minimise.h"
#include "core/kernel/base/minimise/report_schedule.h"

namespace dravik::detail {

CgRunInfo& cg_runinf() { return dravik::thread_record<CgRunInfo>(); }

CgUnits& cg_units() { return dravik::thread_record<CgUnits>(); }

}  // namespace dravik::detail

namespace {

namespace ffmt = dravik::ffmt;
using dravik::detail::dot;

// What one minimisation keeps between its returns to the caller.
struct Cg {
  double gnorm = 0, stp1 = 0, stp = 0, dg = 0, dgold = 0, dg0 = 0, dgout = 0, gg = 0;
  double betafr = 0, betapr = 0, beta = 0;
  double ftol = 0, gtol = 0, xtol = 0, stpmin = 0, stpmax = 0;
  int maxfev = 0, nrst = 0, im = 0, ndes = 0, ides = 0, info = 0, nfev = 0;
  bool fresh = true;  // after a start or a restart: the trial step is 1
};

const char* const kStars = "*************************************************";

void print_column(const double* v, int n) {
  for (int i = 0; i < n; ++i) std::printf("  %s\n", ffmt::D1P(v[i], 10, 3).c_str());
}

void print_head() {
  std::printf(
      "\n   I  NFN    FUNC       GNORM      STEPLEN    BETA\n"
      " ----------------------------------------------------\n");
}

void report(const int* iprint, int n, const double* x, const double* f, const double* g,
            bool finish) {
  auto& r = dravik::detail::cg_runinf();
  const int fin = finish ? 1 : 0;
  Cg& state = dravik::thread_record<Cg>();
  cgbd(iprint, &r.iter, &r.nfun, &state.gnorm, &n, x, f, g, &state.stp, &fin, &state.ndes,
       &state.im, &state.betafr, &state.betapr, &state.beta);
}

}  // namespace

extern "C" {

void cgcd(void) {}

void cgfam(const int* n, double* x, const double* f, const double* g, double* d, double* gold,
           const int* iprint, const double* eps, double* w, int* iflag, const int* irest,
           const int* method, const int* finish) {
  (void)eps;
  Cg& s = dravik::thread_record<Cg>();
  auto& run = dravik::detail::cg_runinf();
  dravik::detail::cg_units().lp = 0;  // error reports stay silent
  const int nn = *n;
  bool resume_search = false;
  if (*iflag == 1) {
    resume_search = true;
  } else if (*iflag == 2) {
    if (iprint[0] >= 0) report(iprint, nn, x, f, g, *finish != 0);
    if (*finish) {
      *iflag = 0;
      return;
    }
  } else {
    run.iter = 0;
    if (nn <= 0) {
      *iflag = -3;
      return;
    }
    run.nfun = 1;
    s.fresh = true;
    s.nrst = s.im = s.ndes = 0;
    for (int i = 0; i < nn; ++i) d[i] = -g[i];
    s.gnorm = std::sqrt(dot(nn, g, g));
    s.stp1 = 1.0 / s.gnorm;
    s.ftol = 1e-4;
    s.gtol = 0.1;
    s.xtol = 1e-17;
    s.stpmin = 1e-15;
    s.stpmax = 1e20;
    s.maxfev = 400;
    s.beta = s.betafr = s.betapr = 0;
    if (iprint[0] >= 0) report(iprint, nn, x, f, g, false);
  }

  if (!resume_search) {
    ++run.iter;
    ++s.nrst;
    s.info = 0;
    s.nfev = 0;
    std::copy(g, g + nn, gold);
    s.dg = dot(nn, d, g);
    s.dgold = s.dg;
    s.stp = s.fresh ? 1.0 : s.dg0 / s.dg;
    if (run.iter == 1) s.stp = s.stp1;
    s.ides = 0;
    s.fresh = false;
  }

  for (;;) {
    cvsmod(n, x, f, g, d, &s.stp, &s.ftol, &s.gtol, &s.xtol, &s.stpmin, &s.stpmax, &s.maxfev,
           &s.info, &s.nfev, w, &s.dg, &s.dgout);
    if (s.info == -1) {
      *iflag = 1;
      return;
    }
    if (s.info != 1) {
      *iflag = -1;
      return;
    }
    s.gg = dot(nn, g, g);
    s.betapr = (s.gg - dot(nn, g, gold)) / (s.gnorm * s.gnorm);
    if (*irest == 1 && s.nrst > nn) {
      s.nrst = 0;
      s.fresh = true;
      break;
    }
    if (*method == 1) break;
    // The Polak-Ribiere direction must descend from the new point.
    if (-s.gg + s.betapr * s.dgout < 0.0) break;
    if (iprint[0] >= 0) std::printf("no descent\n");
    if (++s.ides > 5) {
      *iflag = -2;
      return;
    }
  }

  run.nfun += s.nfev;
  s.ndes += s.ides;
  s.betafr = s.gg / (s.gnorm * s.gnorm);
  if (s.nrst == 0) {
    s.beta = 0.0;
  } else if (*method == 1) {
    s.beta = s.betafr;
  } else if (*method == 2) {
    s.beta = s.betapr;
    if (s.betapr < 0.0) ++s.im;
  } else {
    if (s.betapr < 0.0) ++s.im;
    s.beta = std::max(0.0, s.betapr);
  }
  for (int i = 0; i < nn; ++i) d[i] = -g[i] + s.beta * d[i];
  s.dg0 = s.dgold * s.stp;
  s.gnorm = std::sqrt(dot(nn, g, g));
  *iflag = 2;
}

void cgbd(const int* iprint, const int* iter, const int* nfun, const double* gnorm, const int* n,
          const double* x, const double* f, const double* g, const double* stp, const int* finish,
          const int* ndes, const int* im, const double* betafr, const double* betapr,
          const double* beta) {
  (void)ndes;
  (void)im;
  (void)betafr;
  (void)betapr;
  if (dravik::detail::cg_units().mp <= 0) return;
  if (*iter == 0) {
    std::printf("\n%s\n N=%s\n\nINITIAL VALUES:\n", kStars, ffmt::I(*n, 5).c_str());
    std::printf(" F= %s   GNORM= %s\n", ffmt::D1P(*f, 10, 3).c_str(),
                ffmt::D1P(*gnorm, 10, 3).c_str());
    if (iprint[1] >= 1) {
      std::printf("\n VECTOR X= \n");
      print_column(x, *n);
      std::printf(" GRADIENT VECTOR G= \n");
      print_column(g, *n);
    }
    std::printf("%s\n", kStars);
    print_head();
    return;
  }
  const auto due = dravik::detail::report_line(iprint, *iter, *finish != 0);
  if (due == dravik::detail::ReportLine::kNone) return;
  if (due == dravik::detail::ReportLine::kHeadAndLine) print_head();
  std::printf("%s %s  %s  %s  %s  %s\n", ffmt::I(*iter, 4).c_str(), ffmt::I(*nfun, 3).c_str(),
              ffmt::D1P(*f, 10, 3).c_str(), ffmt::D1P(*gnorm, 10, 3).c_str(),
              ffmt::D1P(*stp, 8, 1).c_str(), ffmt::D1P(*beta, 8, 1).c_str());
  if (iprint[1] == 2 || iprint[1] == 3) {
    std::printf(" VECTOR X= \n");
    print_column(x, *n);
    if (iprint[1] == 3) {
      std::printf(" GRADIENT VECTOR G= \n");
      print_column(g, *n);
    }
  }
  if (*finish) std::printf("\n SUCCESSFUL CONVERGENCE (NO ERRORS).\n IFLAG = 0\n");
}

}  // extern "C"
