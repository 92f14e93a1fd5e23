// The best position of one vertex of one tetrahedron: conjugate gradients on the inverse of
// the element's metric quality, the metric of the vertex's old position held fixed.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/base/minimise/blas.h"
#include "core/kernel/base/minimise/minimise.h"
#include "core/kernel/volume/placement/placement.h"
#include "core/kernel/volume/placement/tet_term.h"

namespace {

using dravik::detail::say;

const std::string kDashes72(72, '-');

}  // namespace

extern "C" {

void avgqualop0(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                const double* coord, const int* intmat, const double* met, const int* ieopt,
                const int* ipopt, const double* xopt, double* volop, double* qualop, double* hopt,
                const double* htar2, double* fopt, double* gopt, int* doinv, const int* igrad,
                int* iroff, int* ierro) {
  (void)npoin;
  (void)nelem;
  *doinv = 1;
  *iroff = 0;
  const int* tet = intmat + static_cast<long>(*nnode) * (*ieopt - 1);
  int ive = 0;
  for (int j = 1; j <= 4; ++j)
    if (tet[j - 1] == *ipopt) ive = j;
  if (ive == 0) {
    *ierro = 1;
    return;
  }
  auto xyz = [&](int ip) { return coord + static_cast<long>(*ndimn) * (ip - 1); };
  auto metric = [&](int ip) { return met + 6L * (ip - 1); };
  const int* f = dravik::kernel::lnofa[ive - 1];
  const int a = tet[f[0] - 1], b = tet[f[1] - 1], c = tet[f[2] - 1];
  const double* p[4] = {xyz(a), xyz(b), xyz(c), xopt};
  const double* mv[4] = {metric(a), metric(b), metric(c), metric(*ipopt)};
  const dravik::detail::TetTerm t = dravik::detail::tet_term(p, mv, *igrad != 0);
  const double v = t.sdet * t.t;
  const double mul = v > 0.0 ? 1.0 : -1000.0;
  const double l32 = t.l * std::sqrt(t.l);
  *volop = v;
  *qualop = l32 / v;
  *fopt = mul * l32 / v;
  if (*igrad) {
    for (int i = 0; i < 3; ++i)
      gopt[i] = mul * (1.5 * std::sqrt(t.l) / v * t.dl[3][i] - l32 / (v * v) * t.sdet * t.dt[3][i]);
  }
  const dravik::detail::TetFrame fr = dravik::detail::tet_frame(p[0], p[1], p[2], p[3]);
  *hopt = t.sdet * t.sdet * dravik::detail::tet_squared_height(fr);
  if (*htar2 > *hopt) {
    (say("hopt, htar2") << *hopt << *htar2).write();
    *iroff = 2;
  }
  *fopt = -1.0 / *fopt;
  if (*igrad)
    for (int i = 0; i < 3; ++i) gopt[i] *= *fopt * *fopt;
}

void cgqualop0(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
               const double* coord, const int* intmat, const double* met, const int* ieopt,
               const int* ipopt, double* xopt, double* volop, double* qualop, double* hopt,
               int* maxit, double* optol, int* doinv, const int* iverb, const double* htar2,
               int* iroff, int* ierro) {
  *ierro = 0;
  *doinv = 1;
  if (*optol <= 0.0) *optol = 0.01;
  const int n = 3, method = 1, irest = 0, iprint[2] = {-1, 0}, finish = 0, igrad = 1;
  const double eps = 0.0;
  double d[3], gold[3], w[3], gopt[3], fopt = 0.0, g0 = 0.0, fopt0 = 0.0;
  int iflag = 0;
  if (*iverb > 0) (say("Entering cgqualop0; maxit, doinv :") << *maxit << "T").write();
  // The last point the minimiser accepted, with its measures: the start, then each new
  // iterate. Convergence is judged there only, and a failure hands it back, so that the
  // position returned is one that was evaluated and is no worse than the start.
  struct Accepted {
    double x[3], volop, qualop, hopt;
    int iroff;
  } kept{};
  auto keep = [&] { kept = {{xopt[0], xopt[1], xopt[2]}, *volop, *qualop, *hopt, *iroff}; };
  auto restore = [&] {
    if (iflag == 2) return;  // x is the iterate just accepted, measured before the call
    std::copy(kept.x, kept.x + 3, xopt);
    *volop = kept.volop;
    *qualop = kept.qualop;
    *hopt = kept.hopt;
    *iroff = kept.iroff;
  };
  bool at_iterate = true;
  for (int icall = 0;;) {
    avgqualop0(ndimn, nnode, npoin, nelem, coord, intmat, met, ieopt, ipopt, xopt, volop, qualop,
               hopt, htar2, &fopt, gopt, doinv, &igrad, iroff, ierro);
    // Not a vertex of the element: there is no cost to minimise.
    if (*ierro == 1) return;
    *ierro = 0;
    const double g = std::sqrt(dravik::detail::dot(n, gopt, gopt));
    if (icall == 0) {
      g0 = g;
      fopt0 = fopt;
      if (*iverb > 0) (say("cgqualop0 first iteration fopt, ||grad||") << fopt0 << g0).write();
    }
    if (at_iterate) keep();
    const double ratio = g / g0;
    if (*iverb > 0) {
      say(kDashes72.c_str()).write();
      (say("cgqualop0 fopt, gnorm, icall, iflag") << fopt << ratio << icall << iflag).write();
    }
    if (at_iterate && ratio <= *optol) {
      if (*iverb > 0)
        (say("cgqualop0 convergence achieved fopt, fopt0, icall") << fopt << fopt0 << icall)
            .write();
      *maxit = icall;
      return;
    }
    cgfam(&n, xopt, &fopt, gopt, d, gold, iprint, &eps, w, &iflag, &irest, &method, &finish);
    ++icall;
    (say(" FINISH ") << "F").write();
    at_iterate = iflag == 2;
    if (icall > *maxit) {
      *ierro = 1;
      *maxit = icall;
      if (*iverb >= 1)
        (say("cgqualop0 maxit reached with grad norm, tol, g0") << g << *optol << g0).write();
      restore();
      return;
    }
    if (iflag == -1) {
      *ierro = 2;
      *maxit = icall;
      if (*iverb >= 1) (say("cgqualop0 line search failure from cgfam") << -1).write();
      restore();
      return;
    }
  }
}

void kr_bestposel(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                  const double* coord, const int* intmat, const double* met, const double* velem,
                  const double* qelem, const double* helem, const int* ieopt, const int* ipopt,
                  double* xopt, double* volop, double* qualop, double* hopt, const int* iverb,
                  const double* htar2, int* iroff, int* ierro) {
  (void)velem;
  (void)qelem;
  (void)helem;
  double optol = 0.01;
  int maxit = 200, doinv = 0;
  const double* x = coord + static_cast<long>(*ndimn) * (*ipopt - 1);
  std::copy(x, x + 3, xopt);
  cgqualop0(ndimn, nnode, npoin, nelem, coord, intmat, met, ieopt, ipopt, xopt, volop, qualop, hopt,
            &maxit, &optol, &doinv, iverb, htar2, iroff, ierro);
}

}  // extern "C"
