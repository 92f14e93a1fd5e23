// The costs of point placement in a ball: the sum of the element terms L^(3/2) / V in the mean
// metric (inverted elements penalised), or its mean-and-spread variant, optionally turned into
// -1/cost, with gradients in the free points.
#include <cmath>
#include <cstdio>

#include "core/kernel/base/common/list_line.h"
#include "core/kernel/volume/placement/placement.h"
#include "core/kernel/volume/placement/tet_term.h"

namespace {

using dravik::detail::TetTerm;

struct Blob {
  int ndimn, nnode;
  const double *coord, *met;
  const int* intmat;
  int neopt;
  const int* leopt;
  int npopt;
  const int* opmat;
  const double *xopt, *metop;
};

// Term of cost element e with penalty factor pen for V <= 0, its volume, and (scale times)
// its gradient added into gopt when gopt is given.
struct Term {
  double q, v;
};
Term element_term(const Blob& b, int e, double pen, double scale, double* gopt) {
  const double* p[4];
  const double* mv[4];
  dravik::detail::blob_vertices(e, b.opmat, b.leopt, b.intmat, b.nnode, b.coord, b.ndimn, b.met,
                                b.xopt, b.metop, p, mv);
  const TetTerm t = dravik::detail::tet_term(p, mv, gopt != nullptr);
  const double v = t.sdet * t.t / 6.0;
  const double mul = v > 0.0 ? 1.0 : pen;
  const double l32 = t.l * std::sqrt(t.l);
  if (gopt != nullptr && scale != 0.0) {
    const double cl = scale * mul * 1.5 * std::sqrt(t.l) / v;
    const double ct = -scale * mul * l32 / (v * v) * t.sdet / 6.0;
    for (int j = 0; j < 4; ++j) {
      const int k = b.opmat[4 * (e - 1) + j];
      if (k < 1) continue;
      for (int i = 0; i < 3; ++i) gopt[3 * (k - 1) + i] += cl * t.dl[j][i] + ct * t.dt[j][i];
    }
  }
  return {mul * l32 / v, v};
}

void zero_gradient(int npopt, double* gopt) {
  for (int i = 0; i < 3 * npopt; ++i) gopt[i] = 0.0;
}

// -1/cost, whose minimum is the cost's, with the gradient to match.
void invert(int npopt, double* fopt, double* gopt, bool igrad) {
  *fopt = -1.0 / *fopt;
  if (!igrad) return;
  const double f2 = *fopt * *fopt;
  for (int i = 0; i < 3 * npopt; ++i) gopt[i] *= f2;
}

}  // namespace

extern "C" {

void avgquaopt(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
               const double* coord, const int* intmat, const double* met, const int* neopt,
               const int* leopt, const int* npopt, const int* lpopt, const int* opmat,
               const double* xopt, const double* metop, double* volop, double* fopt, double* gopt,
               const int* igrad, const int* ivol, const int* iqua, const int* doinv, int* ierro) {
  (void)npoin;
  (void)nelem;
  (void)lpopt;
  (void)iqua;
  const Blob b{*ndimn, *nnode, coord, met, intmat, *neopt, leopt, *npopt, opmat, xopt, metop};
  const double pen = 100000.0 * b.npopt;
  const bool stop_inverted = *ierro == -1;
  *fopt = 0.0;
  zero_gradient(b.npopt, gopt);
  for (int e = 1; e <= b.neopt; ++e) {
    const Term t = element_term(b, e, pen, 1.0, *igrad ? gopt : nullptr);
    if (*ivol) volop[e - 1] = t.v;
    if (t.v <= 0.0 && stop_inverted) {
      *ierro = 1;
      return;
    }
    *fopt += t.q;
  }
  if (*doinv) invert(b.npopt, fopt, gopt, *igrad);
}

void avgsdqopt(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
               const double* coord, const int* intmat, const double* met, const int* neopt,
               const int* leopt, const int* npopt, const int* lpopt, const int* opmat,
               const double* xopt, const double* metop, double* volop, double* fopt, double* gopt,
               const int* igrad, const double* a, const double* b, const int* doinv, int* ierro) {
  (void)npoin;
  (void)nelem;
  (void)lpopt;
  const Blob bl{*ndimn, *nnode, coord, met, intmat, *neopt, leopt, *npopt, opmat, xopt, metop};
  const double pen = 100.0 * bl.npopt;
  const bool stop_inverted = *ierro == -1;
  const double n = bl.neopt;
  // First pass: the terms, their sum S and the sum of their deviations from S.
  double s = 0.0, dev = 0.0, dev2 = 0.0;
  *fopt = 0.0;
  if (*igrad) zero_gradient(bl.npopt, gopt);
  for (int e = 1; e <= bl.neopt; ++e) {
    const Term t = element_term(bl, e, pen, 0.0, nullptr);
    volop[e - 1] = t.v;
    if (t.v <= 0.0 && stop_inverted) {
      *ierro = 1;
      return;
    }
    s += t.q;
  }
  if (bl.neopt > 0) {
    for (int e = 1; e <= bl.neopt; ++e) {
      const double d = element_term(bl, e, pen, 0.0, nullptr).q - s;
      dev += d;
      dev2 += d * d;
    }
    *fopt = *a * s / n + (*b / (2.0 * n * n)) * dev2;
    // Second pass: d fopt = (a/n - b dev / n^2) dS + (b / n^2) sum_e (q_e - S) dq_e.
    if (*igrad) {
      const double common = *a / n - *b * dev / (n * n);
      for (int e = 1; e <= bl.neopt; ++e) {
        const double qe = element_term(bl, e, pen, 0.0, nullptr).q;
        element_term(bl, e, pen, common + (*b / (n * n)) * (qe - s), gopt);
      }
    }
  }
  if (*doinv) invert(bl.npopt, fopt, gopt, *igrad);
  (dravik::detail::say("fopt avgsd") << *fopt).write();
}

void optimcostgrad(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                   const double* coord, const int* intmat, const double* met, const int* neopt,
                   const int* leopt, const int* npopt, const int* lpopt, const int* opmat,
                   const double* xopt, const double* metop, double* volop, double* quaop,
                   double* fopt, double* gopt, const int* igrad, const int* ivol, const int* iqua,
                   const int* doinv, const int* dostd, const double* asum, const double* bstdv,
                   int* ierro) {
  (void)quaop;
  if (!*dostd) {
    avgquaopt(ndimn, nnode, npoin, nelem, coord, intmat, met, neopt, leopt, npopt, lpopt, opmat,
              xopt, metop, volop, fopt, gopt, igrad, ivol, iqua, doinv, ierro);
    return;
  }
  (dravik::detail::say("Computing cost func with std div a,b") << *asum << *bstdv).write();
  avgsdqopt(ndimn, nnode, npoin, nelem, coord, intmat, met, neopt, leopt, npopt, lpopt, opmat, xopt,
            metop, volop, fopt, gopt, igrad, asum, bstdv, doinv, ierro);
}

}  // extern "C"
