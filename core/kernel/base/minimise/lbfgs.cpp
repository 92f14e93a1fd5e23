// Limited-memory BFGS by reverse communication: the last m steps and gradient differences
// build each direction by the two-loop recursion; steps come from the Moré-Thuente search.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/foundation/fortran_format.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/minimise/blas.h"
#include "core/kernel/base/minimise/minimise.h"
#include "core/kernel/base/minimise/report_schedule.h"

namespace {

namespace ffmt = dravik::ffmt;
using dravik::detail::axpy;
using dravik::detail::dot;

constexpr int kMaxFev = 200;
constexpr double kFtol = 1e-4;

// What one minimisation keeps between its returns to the caller.
struct Lbfgs {
  int iter = 0, nfun = 0, point = 0, npt = 0, ispt = 0, iypt = 0;
  int bound = 0, info = 0, nfev = 0;
  double stp = 0, stp1 = 0, ys = 0, yy = 0, gnorm = 0;
  bool finish = false;
};

const char* const kStars = "*************************************************";

std::string dval(double v) { return ffmt::D1P(v, 10, 3); }

void print_vector(const double* v, int n) {
  for (int i = 0; i < n; i += 6) {
    std::string line;
    for (int j = i; j < std::min(n, i + 6); ++j) line += "  " + dval(v[j]);
    std::printf("%s\n", line.c_str());
  }
}

void print_heading() { std::printf("\n   I   NFN    FUNC        GNORM       STEPLENGTH\n\n"); }

void report_error(int code, int detail) {
  switch (code) {
    case -1:
      std::printf(
          "\n IFLAG= -1 \n LINE SEARCH FAILED. SEE DOCUMENTATION OF ROUTINE MCSRCH\n"
          " ERROR RETURN OF LINE SEARCH: INFO=%s\n"
          " POSSIBLE CAUSES: FUNCTION OR GRADIENT ARE INCORRECT\n"
          " OR INCORRECT TOLERANCES\n",
          ffmt::I(detail, 2).c_str());
      break;
    case -2:
      std::printf(
          "\n IFLAG= -2\n THE%s-TH DIAGONAL ELEMENT OF THE\n"
          " INVERSE HESSIAN APPROXIMATION IS NOT POSITIVE\n",
          ffmt::I(detail, 5).c_str());
      break;
    default:
      std::printf("\n IFLAG= -3\n IMPROPER INPUT PARAMETERS (N OR M ARE NOT POSITIVE)\n");
      break;
  }
}

// Fails with -2 on the first diagonal entry that is not positive.
bool diag_positive(int n, const double* diag, int* iflag, bool talk) {
  for (int i = 0; i < n; ++i) {
    if (diag[i] <= 0.0) {
      *iflag = -2;
      if (talk) report_error(-2, i + 1);
      return false;
    }
  }
  return true;
}

void report(const int* iprint, int n, int m, const double* x, const double* f, const double* g,
            const int* mp, const int* lp, const double* gtol, const double* stpmin,
            const double* stpmax) {
  const Lbfgs& state = dravik::thread_record<Lbfgs>();
  const int finish = state.finish ? 1 : 0;
  lb1(iprint, &state.iter, &state.nfun, &state.gnorm, &n, &m, x, f, g, &state.stp, &finish, mp, lp,
      gtol, stpmin, stpmax);
}

}  // namespace

int dravik::detail::lbfgs_iterations() { return dravik::thread_record<Lbfgs>().iter; }

extern "C" {

void lbfgs(const int* n, const int* m, double* x, const double* f, const double* g,
           const int* diagco, double* diag, const int* iprint, const double* eps,
           const double* xtol, double* w, int* iflag, const int* mp, const int* lp, double* gtol,
           const double* stpmin, const double* stpmax) {
  Lbfgs& s = dravik::thread_record<Lbfgs>();
  const int nn = *n, mm = *m;
  const bool talk = *lp > 0 && iprint[0] >= 0;
  // Where this call takes up the minimisation.
  enum { kNewIteration, kCheckDiag, kResumeSearch } entry = kNewIteration;
  if (*iflag == 1) {
    entry = kResumeSearch;
  } else if (*iflag == 2) {
    entry = kCheckDiag;
  } else {
    s.iter = 0;
    if (nn <= 0 || mm <= 0) {
      *iflag = -3;
      if (talk) report_error(-3, 0);
      return;
    }
    if (*gtol <= 1e-4) {
      if (*lp > 0)
        std::printf("\n  GTOL IS LESS THAN OR EQUAL TO 1.D-04\n IT HAS BEEN RESET TO 9.D-01\n");
      *gtol = 0.9;
    }
    s.nfun = 1;
    s.point = 0;
    s.finish = false;
    if (*diagco) {
      if (!diag_positive(nn, diag, iflag, talk)) return;
    } else {
      std::fill(diag, diag + nn, 1.0);
    }
    s.ispt = nn + 2 * mm;
    s.iypt = s.ispt + nn * mm;
    for (int i = 0; i < nn; ++i) w[s.ispt + i] = -g[i] * diag[i];
    s.gnorm = std::sqrt(dot(nn, g, g));
    s.stp1 = 1.0 / s.gnorm;
    if (iprint[0] >= 0) report(iprint, nn, mm, x, f, g, mp, lp, gtol, stpmin, stpmax);
  }

  for (;;) {
    if (entry != kResumeSearch) {
      if (entry == kNewIteration) {
        ++s.iter;
        s.info = 0;
        s.bound = s.iter - 1;
        if (s.iter != 1) {
          if (s.iter > mm) s.bound = mm;
          s.ys = dot(nn, w + s.iypt + s.npt, w + s.ispt + s.npt);
          if (!*diagco) {
            s.yy = dot(nn, w + s.iypt + s.npt, w + s.iypt + s.npt);
            std::fill(diag, diag + nn, s.ys / s.yy);
          } else {
            *iflag = 2;
            return;
          }
        }
      }
      if (s.iter != 1) {
        if (*diagco && !diag_positive(nn, diag, iflag, talk)) return;
        // Two-loop recursion over the stored pairs, latest first, then oldest first.
        int cp = s.point == 0 ? mm : s.point;
        w[nn + cp - 1] = 1.0 / s.ys;
        for (int i = 0; i < nn; ++i) w[i] = -g[i];
        cp = s.point;
        for (int k = 0; k < s.bound; ++k) {
          cp = cp - 1 < 0 ? mm - 1 : cp - 1;
          const double sq = dot(nn, w + s.ispt + cp * nn, w);
          const double alpha = w[nn + cp] * sq;
          w[nn + mm + cp] = alpha;
          axpy(nn, -alpha, w + s.iypt + cp * nn, w);
        }
        for (int i = 0; i < nn; ++i) w[i] *= diag[i];
        for (int k = 0; k < s.bound; ++k) {
          const double yr = dot(nn, w + s.iypt + cp * nn, w);
          const double beta = w[nn + mm + cp] - w[nn + cp] * yr;
          axpy(nn, beta, w + s.ispt + cp * nn, w);
          cp = cp + 1 == mm ? 0 : cp + 1;
        }
        std::copy(w, w + nn, w + s.ispt + s.point * nn);
        s.stp = 1.0;
      } else {
        s.stp = s.stp1;
      }
      s.nfev = 0;
      std::copy(g, g + nn, w);
    }
    entry = kNewIteration;

    int maxfev = kMaxFev;
    double ftol = kFtol;
    mcsrch(n, x, f, g, w + s.ispt + s.point * nn, &s.stp, &ftol, xtol, &maxfev, &s.info, &s.nfev,
           diag, mp, lp, gtol, stpmin, stpmax);
    if (s.info == -1) {
      *iflag = 1;
      return;
    }
    if (s.info != 1) {
      *iflag = -1;
      if (talk) report_error(-1, s.info);
      return;
    }
    // The accepted step and the gradient change become the newest pair.
    s.nfun += s.nfev;
    s.npt = s.point * nn;
    for (int i = 0; i < nn; ++i) {
      w[s.ispt + s.npt + i] *= s.stp;
      w[s.iypt + s.npt + i] = g[i] - w[i];
    }
    s.point = s.point + 1 == mm ? 0 : s.point + 1;

    s.gnorm = std::sqrt(dot(nn, g, g));
    const double xnorm = std::max(1.0, std::sqrt(dot(nn, x, x)));
    s.finish = s.gnorm / xnorm <= *eps;
    if (iprint[0] >= 0) report(iprint, nn, mm, x, f, g, mp, lp, gtol, stpmin, stpmax);
    if (s.finish) {
      *iflag = 0;
      return;
    }
  }
}

void lb1(const int* iprint, const int* iter, const int* nfun, const double* gnorm, const int* n,
         const int* m, const double* x, const double* f, const double* g, const double* stp,
         const int* finish, const int* mp, const int* lp, const double* gtol, const double* stpmin,
         const double* stpmax) {
  (void)lp;
  (void)gtol;
  (void)stpmin;
  (void)stpmax;
  if (*mp <= 0) return;
  if (*iter == 0) {
    std::printf("%s\n", kStars);
    std::printf("  N=%s   NUMBER OF CORRECTIONS=%s\n       INITIAL VALUES\n",
                ffmt::I(*n, 5).c_str(), ffmt::I(*m, 2).c_str());
    std::printf(" F= %s   GNORM= %s\n", dval(*f).c_str(), dval(*gnorm).c_str());
    if (iprint[1] >= 1) {
      std::printf(" VECTOR X= \n");
      print_vector(x, *n);
      std::printf(" GRADIENT VECTOR G= \n");
      print_vector(g, *n);
    }
    std::printf("%s\n", kStars);
    print_heading();
    return;
  }
  const auto due = dravik::detail::report_line(iprint, *iter, *finish != 0);
  if (due == dravik::detail::ReportLine::kNone) return;
  if (due == dravik::detail::ReportLine::kHeadAndLine) print_heading();
  std::printf("%s %s    %s  %s  %s  \n", ffmt::I(*iter, 4).c_str(), ffmt::I(*nfun, 4).c_str(),
              dval(*f).c_str(), dval(*gnorm).c_str(), dval(*stp).c_str());
  if (iprint[1] == 2 || iprint[1] == 3) {
    std::printf(*finish ? " FINAL POINT X= \n" : " VECTOR X= \n");
    print_vector(x, *n);
    if (iprint[1] == 3) {
      std::printf(" GRADIENT VECTOR G= \n");
      print_vector(g, *n);
    }
  }
  if (*finish)
    std::printf("\n THE MINIMIZATION TERMINATED WITHOUT DETECTING ERRORS.\n IFLAG = 0\n");
}

}  // extern "C"
