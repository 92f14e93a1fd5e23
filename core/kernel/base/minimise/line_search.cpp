// The Moré-Thuente line search, in the two variants the minimisers use: the L-BFGS one takes
// its starting slope itself and refuses a non-descent direction with a message; the
// conjugate-gradient one is handed the slope, returns the final one and never accepts the
// first trial. One safeguarded step rule serves both.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/foundation/work_storage.h"
#include "core/kernel/base/minimise/blas.h"
#include "core/kernel/base/minimise/minimise.h"

namespace {

constexpr double kBisect = 0.5;
constexpr double kShrink = 0.66;
constexpr double kExtrapolate = 4.0;

// What a search keeps between its returns to the caller.
struct Search {
  int infoc = 1;
  int brackt = 0;
  bool stage1 = true;
  double finit = 0, dginit = 0, dgtest = 0, width = 0, width1 = 0;
  double stx = 0, fx = 0, dgx = 0, sty = 0, fy = 0, dgy = 0;
  double stmin = 0, stmax = 0, dg = 0;
};

// The two minimisers search independently of each other.
struct LbfgsSearch : Search {};
struct CgSearch : Search {};

bool bad_input(int n, double stp, double ftol, double gtol, double xtol, double stpmin,
               double stpmax, int maxfev) {
  return n <= 0 || stp <= 0 || ftol < 0 || gtol < 0 || xtol < 0 || stpmin < 0 || stpmax < stpmin ||
         maxfev <= 0;
}

void start(Search& s, int n, const double* x, double f, double* wa, double dginit, double ftol,
           double stpmin, double stpmax, int* nfev) {
  s.brackt = 0;
  s.stage1 = true;
  *nfev = 0;
  s.finit = f;
  s.dginit = dginit;
  s.dgtest = ftol * dginit;
  s.width = stpmax - stpmin;
  s.width1 = 2 * s.width;
  std::copy(x, x + n, wa);
  s.stx = s.sty = 0;
  s.fx = s.fy = f;
  s.dgx = s.dgy = dginit;
}

// Sets the next trial point x = wa + stp s and asks for its evaluation.
void next_trial(Search& s, int n, double* x, const double* wa, const double* dir, double* stp,
                double xtol, double stpmin, double stpmax, int maxfev, int nfev, int* info) {
  if (s.brackt) {
    s.stmin = std::min(s.stx, s.sty);
    s.stmax = std::max(s.stx, s.sty);
  } else {
    s.stmin = s.stx;
    s.stmax = *stp + kExtrapolate * (*stp - s.stx);
  }
  *stp = std::min(std::max(*stp, stpmin), stpmax);
  // No further progress is possible: the best step so far is the last trial.
  if ((s.brackt && (*stp <= s.stmin || *stp >= s.stmax)) || nfev >= maxfev - 1 || s.infoc == 0 ||
      (s.brackt && s.stmax - s.stmin <= xtol * s.stmax))
    *stp = s.stx;
  for (int j = 0; j < n; ++j) x[j] = wa[j] + *stp * dir[j];
  *info = -1;
}

// The tests of an evaluated trial, each later one overriding an earlier one.
int judge(const Search& s, double f, double stp, double gtol, double xtol, double stpmin,
          double stpmax, int maxfev, int nfev, int min_evals) {
  const double ftest1 = s.finit + stp * s.dgtest;
  int info = 0;
  if ((s.brackt && (stp <= s.stmin || stp >= s.stmax)) || s.infoc == 0) info = 6;
  if (stp == stpmax && f <= ftest1 && s.dg <= s.dgtest) info = 5;
  if (stp == stpmin && (f > ftest1 || s.dg >= s.dgtest)) info = 4;
  if (nfev >= maxfev) info = 3;
  if (s.brackt && s.stmax - s.stmin <= xtol * s.stmax) info = 2;
  if (f <= ftest1 && std::fabs(s.dg) <= gtol * (-s.dginit) && nfev >= min_evals) info = 1;
  return info;
}

// Narrows the interval of uncertainty around the evaluated trial and picks the next step.
void update(Search& s, double f, double* stp, double ftol, double gtol) {
  const double ftest1 = s.finit + *stp * s.dgtest;
  if (s.stage1 && f <= ftest1 && s.dg >= std::min(ftol, gtol) * s.dginit) s.stage1 = false;
  if (s.stage1 && f <= s.fx && f > ftest1) {
    // A lower value that misses sufficient decrease: step on the function less its
    // sufficient-decrease line, which has the same minimiser but better slopes.
    double fm = f - *stp * s.dgtest;
    double fxm = s.fx - s.stx * s.dgtest, fym = s.fy - s.sty * s.dgtest;
    double dgm = s.dg - s.dgtest, dgxm = s.dgx - s.dgtest, dgym = s.dgy - s.dgtest;
    mcstep(&s.stx, &fxm, &dgxm, &s.sty, &fym, &dgym, stp, &fm, &dgm, &s.brackt, &s.stmin, &s.stmax,
           &s.infoc);
    s.fx = fxm + s.stx * s.dgtest;
    s.fy = fym + s.sty * s.dgtest;
    s.dgx = dgxm + s.dgtest;
    s.dgy = dgym + s.dgtest;
  } else {
    mcstep(&s.stx, &s.fx, &s.dgx, &s.sty, &s.fy, &s.dgy, stp, &f, &s.dg, &s.brackt, &s.stmin,
           &s.stmax, &s.infoc);
  }
  if (s.brackt) {
    // Force enough shrinkage of the interval over two trials: bisect otherwise.
    if (std::fabs(s.sty - s.stx) >= kShrink * s.width1) *stp = s.stx + kBisect * (s.sty - s.stx);
    s.width1 = s.width;
    s.width = std::fabs(s.sty - s.stx);
  }
}

// The cubic minimiser of the interpolant through (a, fa, da) and (b, fb, db), with theta and
// gamma as the step rule needs them; clamp_root takes max(0, .) under the root.
struct Cubic {
  double gamma, theta;
};
Cubic cubic_terms(double a, double fa, double da, double b, double fb, double db, bool clamp_root) {
  const double theta = 3 * (fa - fb) / (b - a) + da + db;
  const double sc = std::max({std::fabs(theta), std::fabs(da), std::fabs(db)});
  double rad = (theta / sc) * (theta / sc) - (da / sc) * (db / sc);
  if (clamp_root) rad = std::max(0.0, rad);
  return {sc * std::sqrt(rad), theta};
}

}  // namespace

extern "C" {

void mcstep(double* stx, double* fx, double* dx, double* sty, double* fy, double* dy, double* stp,
            const double* fp, const double* dp, int* brackt, const double* stpmin,
            const double* stpmax, int* info) {
  *info = 0;
  if ((*brackt && (*stp <= std::min(*stx, *sty) || *stp >= std::max(*stx, *sty))) ||
      *dx * (*stp - *stx) >= 0.0 || *stpmax < *stpmin)
    return;
  const double sgnd = *dp * (*dx / std::fabs(*dx));
  bool bound;
  double stpf;
  if (*fp > *fx) {
    // Higher value: the minimum is bracketed; the cubic step unless it strays far beyond the
    // quadratic one.
    *info = 1;
    bound = true;
    Cubic c = cubic_terms(*stx, *fx, *dx, *stp, *fp, *dp, false);
    if (*stp < *stx) c.gamma = -c.gamma;
    const double p = (c.gamma - *dx) + c.theta;
    const double q = ((c.gamma - *dx) + c.gamma) + *dp;
    const double stpc = *stx + (p / q) * (*stp - *stx);
    const double stpq = *stx + ((*dx / ((*fx - *fp) / (*stp - *stx) + *dx)) / 2) * (*stp - *stx);
    stpf = std::fabs(stpc - *stx) < std::fabs(stpq - *stx) ? stpc : stpc + (stpq - stpc) / 2;
    *brackt = 1;
  } else if (sgnd < 0.0) {
    // Slopes of opposite sign: bracketed; the step farther from stp of cubic and secant.
    *info = 2;
    bound = false;
    Cubic c = cubic_terms(*stx, *fx, *dx, *stp, *fp, *dp, false);
    if (*stp > *stx) c.gamma = -c.gamma;
    const double p = (c.gamma - *dp) + c.theta;
    const double q = ((c.gamma - *dp) + c.gamma) + *dx;
    const double stpc = *stp + (p / q) * (*stx - *stp);
    const double stpq = *stp + (*dp / (*dp - *dx)) * (*stx - *stp);
    stpf = std::fabs(stpc - *stp) > std::fabs(stpq - *stp) ? stpc : stpq;
    *brackt = 1;
  } else if (std::fabs(*dp) < std::fabs(*dx)) {
    // Same sign, smaller slope: the cubic step only when it tends to infinity the right way.
    *info = 3;
    bound = true;
    Cubic c = cubic_terms(*stx, *fx, *dx, *stp, *fp, *dp, true);
    if (*stp > *stx) c.gamma = -c.gamma;
    const double p = (c.gamma - *dp) + c.theta;
    const double q = (c.gamma + (*dx - *dp)) + c.gamma;
    const double r = p / q;
    double stpc;
    if (r < 0.0 && c.gamma != 0.0)
      stpc = *stp + r * (*stx - *stp);
    else
      stpc = *stp > *stx ? *stpmax : *stpmin;
    const double stpq = *stp + (*dp / (*dp - *dx)) * (*stx - *stp);
    if (*brackt)
      stpf = std::fabs(*stp - stpc) < std::fabs(*stp - stpq) ? stpc : stpq;
    else
      stpf = std::fabs(*stp - stpc) > std::fabs(*stp - stpq) ? stpc : stpq;
  } else {
    // Same sign, larger slope: the cubic through stp and sty when bracketed, else a bound.
    *info = 4;
    bound = false;
    if (*brackt) {
      Cubic c = cubic_terms(*sty, *fy, *dy, *stp, *fp, *dp, false);
      if (*stp > *sty) c.gamma = -c.gamma;
      const double p = (c.gamma - *dp) + c.theta;
      const double q = ((c.gamma - *dp) + c.gamma) + *dy;
      stpf = *stp + (p / q) * (*sty - *stp);
    } else {
      stpf = *stp > *stx ? *stpmax : *stpmin;
    }
  }
  if (*fp > *fx) {
    *sty = *stp;
    *fy = *fp;
    *dy = *dp;
  } else {
    if (sgnd < 0.0) {
      *sty = *stx;
      *fy = *fx;
      *dy = *dx;
    }
    *stx = *stp;
    *fx = *fp;
    *dx = *dp;
  }
  stpf = std::max(*stpmin, std::min(*stpmax, stpf));
  *stp = stpf;
  if (*brackt && bound) {
    const double lim = *stx + kShrink * (*sty - *stx);
    *stp = *sty > *stx ? std::min(lim, *stp) : std::max(lim, *stp);
  }
}

void cstepm(double* stx, double* fx, double* dx, double* sty, double* fy, double* dy, double* stp,
            const double* fp, const double* dp, int* brackt, const double* stpmin,
            const double* stpmax, int* info) {
  mcstep(stx, fx, dx, sty, fy, dy, stp, fp, dp, brackt, stpmin, stpmax, info);
}

void mcsrch(const int* n, double* x, const double* f, const double* g, const double* s, double* stp,
            const double* ftol, const double* xtol, const int* maxfev, int* info, int* nfev,
            double* wa, const int* mp, const int* lp, const double* gtol, const double* stpmin,
            const double* stpmax) {
  (void)mp;
  Search& st = dravik::thread_record<LbfgsSearch>();
  if (*info != -1) {
    st.infoc = 1;
    if (bad_input(*n, *stp, *ftol, *gtol, *xtol, *stpmin, *stpmax, *maxfev)) return;
    const double dginit = dravik::detail::dot(*n, g, s);
    if (dginit >= 0.0) {
      if (*lp > 0) std::printf("\n  THE SEARCH DIRECTION IS NOT A DESCENT DIRECTION\n");
      return;
    }
    start(st, *n, x, *f, wa, dginit, *ftol, *stpmin, *stpmax, nfev);
  } else {
    *info = 0;
    ++*nfev;
    st.dg = dravik::detail::dot(*n, g, s);
    *info = judge(st, *f, *stp, *gtol, *xtol, *stpmin, *stpmax, *maxfev, *nfev, 1);
    if (*info != 0) return;
    update(st, *f, stp, *ftol, *gtol);
  }
  next_trial(st, *n, x, wa, s, stp, *xtol, *stpmin, *stpmax, *maxfev, *nfev, info);
}

void cvsmod(const int* n, double* x, const double* f, const double* g, const double* s, double* stp,
            const double* ftol, const double* gtol, const double* xtol, const double* stpmin,
            const double* stpmax, const int* maxfev, int* info, int* nfev, double* wa,
            const double* dginit, double* dgout) {
  Search& st = dravik::thread_record<CgSearch>();
  if (*info == -1) {
    ++*nfev;
    st.dg = dravik::detail::dot(*n, g, s);
    // A step is accepted from the second evaluation on.
    *info = judge(st, *f, *stp, *gtol, *xtol, *stpmin, *stpmax, *maxfev, *nfev, 2);
    if (*info != 0) {
      *dgout = st.dg;
      return;
    }
    update(st, *f, stp, *ftol, *gtol);
  } else if (*info == 1) {
    update(st, *f, stp, *ftol, *gtol);
  } else {
    st.infoc = 1;
    if (bad_input(*n, *stp, *ftol, *gtol, *xtol, *stpmin, *stpmax, *maxfev) || *dginit >= 0.0)
      return;
    start(st, *n, x, *f, wa, *dginit, *ftol, *stpmin, *stpmax, nfev);
  }
  next_trial(st, *n, x, wa, s, stp, *xtol, *stpmin, *stpmax, *maxfev, *nfev, info);
}

}  // extern "C"
