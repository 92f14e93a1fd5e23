// One conjugate-gradient minimisation of the placement cost over the free points, and the
// backtracking search from the points' mesh positions towards its result, located in the
// background mesh with the metric interpolated there.
#include <cmath>
#include <cstdio>
#include <string>

#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/minimise/blas.h"
#include "core/kernel/base/minimise/minimise.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/volume/placement/placement.h"
#include "core/kernel/volume/placement/placement_forms.h"

namespace {

using dravik::detail::say;

struct Direction : dravik::WorkUse<double> {
  static constexpr char name[] = "OPTPOINTS DIRECTION";
};
struct OldGradient : dravik::WorkUse<double> {
  static constexpr char name[] = "OPTPOINTS OLD GRADIENT";
};
struct Iterate : dravik::WorkUse<double> {
  static constexpr char name[] = "OPTPOINTS ITERATE";
};
struct Qualities : dravik::WorkUse<double> {
  static constexpr char name[] = "OPTPOINTS QUALITIES";
};

const std::string kDashes72(72, '-');

}  // namespace

extern "C" {

void kr_optpoints(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                  const double* coord, const int* intmat, const double* met, const double* vol,
                  const double* qelem, const int* neopt, const int* leopt, const int* npopt,
                  const int* lpopt, const int* opmat, double* xopt, const double* metop,
                  double* volop, double* fopt, double* gopt, double* gnorm, int* maxit,
                  double* optol, const int* doinv, const int* dostd, const double* asum,
                  const double* bstdv, int* ierro) {
  (void)vol;
  (void)qelem;
  const int verbose = *ierro;
  *ierro = 0;
  if (*optol <= 0.0) *optol = 0.01;
  const int n = 3 * *npopt;
  dravik::WorkLease<Direction> d(n);
  dravik::WorkLease<OldGradient> gold(n);
  dravik::WorkLease<Iterate> w(n);
  dravik::WorkLease<Qualities> quaop(*neopt);
  const int iprint[2] = {-1, 0}, method = 1, irest = 0, finish = 0, igrad = 1, off = 0;
  const double eps = 0.0;
  int iflag = 0;
  double g0 = 0.0, fopt0 = 0.0;
  for (int icall = 1;; ++icall) {
    optimcostgrad(ndimn, nnode, npoin, nelem, coord, intmat, met, neopt, leopt, npopt, lpopt, opmat,
                  xopt, metop, volop, quaop.data(), fopt, gopt, &igrad, &off, &off, doinv, dostd,
                  asum, bstdv, ierro);
    *ierro = 0;
    const double g = std::sqrt(dravik::detail::dot(n, gopt, gopt));
    if (icall == 1) {
      g0 = g;
      fopt0 = *fopt;
    }
    if (verbose >= 1) {
      say(kDashes72.c_str()).write();
      auto line = say("Currently fopt, xopt, gopt") << *fopt;
      if (*npopt < 3) {
        for (int i = 0; i < n; ++i) line << xopt[i];
        for (int i = 0; i < n; ++i) line << gopt[i];
        line << "D:";
        for (int i = 0; i < n; ++i) line << d[i];
      }
      line.write();
    }
    cgfam(&n, xopt, fopt, gopt, d.data(), gold.data(), iprint, &eps, w.data(), &iflag, &irest,
          &method, &finish);
    *gnorm = g / g0;
    if (*gnorm <= *optol) {
      if (verbose >= 1) (say("GREAT SUCCESS ") << *fopt << fopt0 << icall).write();
      *maxit = icall;
      return;
    }
    if (icall > *maxit) {
      *ierro = 1;
      *maxit = icall;
      (say("maxit reached with norm, eps") << g / g0 << *optol << g0).write();
      return;
    }
    if (iflag == -1) {
      *ierro = 2;
      *maxit = icall;
      return;
    }
  }
}

}  // extern "C"

namespace dravik::detail {

void line_search(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Metric>& metric,
                 const ReadOnly<BackgroundMesh>& bkm, const OptimisedBall& ball,
                 const LinePoints& line, const LineSteps& steps, double fopt0, double* fopt,
                 double* linstp, int* ierro) {
  if (steps.stpmax <= 0.0 || steps.stpmin <= 0.0 || steps.stpstp <= 0.0) {
    *ierro = 1;
    return;
  }
  const int np = *ball.npopt, nd = mesh.ndimn;
  *linstp = steps.stpmax;
  *ierro = 0;
  double disp = 2.0 * steps.xtol;
  for (int k = 1; k <= np; ++k) {
    line.gblin[k - 1] = ball.gbkop[k - 1];
    if (line.gblin[k - 1] < 1) (say("neg germ ipopt") << k << line.gblin[k - 1]).write();
  }
  const int no = 0, yes = 1, four = 4;
  for (;;) {
    if (*linstp < steps.stpmin) {
      *ierro = 2;
      return;
    }
    if (disp < steps.xtol) {
      *ierro = 3;
      return;
    }
    disp = 0.0;
    for (int k = 1; k <= np; ++k) {
      const double* x0 = mesh.coord + static_cast<long>(nd) * (ball.lpopt[k - 1] - 1);
      for (int i = 0; i < 3; ++i) {
        const double x = x0[i] + *linstp * (ball.xopt[3 * (k - 1) + i] - x0[i]);
        line.xlin[3 * (k - 1) + i] = x;
        disp += (x - x0[i]) * (x - x0[i]);
      }
    }
    bool located = true;
    for (int k = 1; k <= np && located; ++k) {
      int inear = 0, ibdry = 0, ierr = 0;
      double bary[4];
      kr_search2(&mesh.ndimn, &mesh.nnode, &ball.lpopt[k - 1], &line.xlin[3 * (k - 1)],
                 &line.gblin[k - 1], bkm.npobk, bkm.nfabk, bkm.nelbk, bkm.coobk, bkm.bfabk,
                 bkm.fsubk, bkm.intbk, bkm.esubk, bkm.tmrbk, bkm.marbk, &inear, bary, &ibdry,
                 &ierr);
      if (ierr != 0 || ibdry != 0) {
        located = false;
        break;
      }
      const double bsum =
          std::fabs(bary[0]) + std::fabs(bary[1]) + std::fabs(bary[2]) + std::fabs(bary[3]);
      for (double& b : bary) b = std::fabs(b) / bsum;
      line.gblin[k - 1] = inear;
      interpmetlog(bkm.npobk, &four, bkm.intbk + 4L * (inear - 1), bkm.metbk, bary,
                   &line.melin[6 * (k - 1)]);
    }
    if (!located) {
      *linstp *= 0.5;
      continue;
    }
    // Its own settings: the inverted cost, no spread term; stop at an inverted element.
    int ierr = -1;
    const double asum = 1.0, bstdv = 0.0;
    optimcostgrad(&mesh.ndimn, &mesh.nnode, mesh.npoin, mesh.nelem, mesh.coord, mesh.intmat,
                  metric.met, ball.neopt, ball.leopt, ball.npopt, ball.lpopt, ball.opmat, line.xlin,
                  line.melin, ball.volop, ball.quaop, fopt, ball.gopt, &no, &no, &no, &yes, &no,
                  &asum, &bstdv, &ierr);
    if (*fopt <= fopt0 && ierr < 1) {
      *ierro = -1;
      return;
    }
    *linstp *= steps.stpstp;
    *ierro = 0;
  }
}

}  // namespace dravik::detail

extern "C" {

void opt_linesearch(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                    const double* coord, const int* intmat, const double* met,
                    const double* /*velem*/, const double* /*qelem*/, const int* npobk,
                    const int* nfabk, const int* nelbk, const double* coobk, const int* bfabk,
                    const int* fsubk, const int* intbk, const int* esubk, const double* metbk,
                    int* tmrbk, int* marbk, const int* neopt, const int* leopt, const int* npopt,
                    const int* lpopt, const int* opmat, const double* xopt, double* volop,
                    const int* gbkop, double* quaop, double* gopt, double* xlin, double* melin,
                    int* gblin, const double* fopt0, double* fopt, double* linstp,
                    const double* stpmax, const double* stpmin, const double* stpstp,
                    const double* /*ftol*/, const double* xtol, const int* /*maxit*/, int* ierro) {
  dravik::detail::line_search(
      {.ndimn = *ndimn,
       .nnode = *nnode,
       .npoin = npoin,
       .nelem = nelem,
       .coord = coord,
       .intmat = intmat},
      {.met = met},
      dravik::detail::move_background_of(npobk, nfabk, nelbk, coobk, bfabk, fsubk, intbk, esubk,
                                         metbk, tmrbk, marbk),
      {.neopt = neopt,
       .leopt = leopt,
       .npopt = npopt,
       .lpopt = lpopt,
       .opmat = opmat,
       .xopt = xopt,
       .gbkop = gbkop,
       .volop = volop,
       .quaop = quaop,
       .gopt = gopt},
      {.xlin = xlin, .melin = melin, .gblin = gblin},
      {.stpmax = *stpmax, .stpmin = *stpmin, .stpstp = *stpstp, .xtol = *xtol}, *fopt0, fopt,
      linstp, ierro);
}

}  // extern "C"
