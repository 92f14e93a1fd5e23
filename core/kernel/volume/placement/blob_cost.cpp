// The quality cost of a blob of tetrahedra around moving vertices, and its gradient.
#include <cmath>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/volume/placement/placement.h"
#include "core/kernel/volume/placement/tet_term.h"

namespace {

using dravik::detail::TetTerm;

// A flat tetrahedron has no finite quality: it scores this, with the inverted penalty.
constexpr double kFlatQuality = 1e30;

double ipow(double x, int p) {
  double r = 1.0;
  for (int i = 0; i < p; ++i) r *= x;
  return r;
}

// gopt of opt_quaelfdif, or null for the cost alone.
void blob_cost(const double* coord, const int* intmat, const double* met, int neopt,
               const int* leopt, int npopt, const int* opmat, const double* weigh,
               const double* xopt, const double* metop, double* volop, double* qualop, double* fopt,
               double* gopt, int power, int* ierro) {
  if (power == 0) {
    std::printf("POWER = 0 IN opt_quaelfdif\n");
    std::fflush(stdout);
    dravik::raise_exit(DRAVIK_EXIT_USAGE);
  }
  if (gopt != nullptr) {
    const int n = 3 * npopt;
    const double zero = 0.0;
    rfilvc(&n, gopt, &zero);
  }
  const double negpen = -1000.0 * npopt;
  const int q = power > 0 ? power : -power;
  *fopt = 0.0;
  for (int e = 1; e <= neopt; ++e) {
    const double* p[4];
    const double* mv[4];
    dravik::detail::blob_vertices(e, opmat, leopt, intmat, 4, coord, 3, met, xopt, metop, p, mv);
    const TetTerm t = dravik::detail::tet_term(p, mv, gopt != nullptr);
    const double v = t.sdet * t.t;
    const double l32 = t.l * std::sqrt(t.l);
    volop[e - 1] = v;
    double w = power > 0 ? weigh[e - 1] : -weigh[e - 1];
    if (v <= 0.0) {
      // Inverted: the term turns positive and 1000 npopt times larger.
      const int sign_exp = power > 0 ? power - 1 : power;
      w *= (sign_exp % 2 == 0 ? 1.0 : -1.0) * negpen;
      if (gopt != nullptr) *ierro = 17;
    }
    if (v == 0.0) {
      qualop[e - 1] = kFlatQuality;
      *fopt += std::fabs(w) * kFlatQuality;
      continue;
    }
    const double r = l32 / v;
    qualop[e - 1] = r;
    const double rho = 1.0 / r;
    *fopt += power > 0 ? w * ipow(r, q) : w * ipow(rho, q);
    if (gopt == nullptr) continue;
    // Scale of dL and of s dT in the derivative of the term.
    double cl, ct;
    if (power > 0) {
      const double c = w * power * ipow(r, q - 1) * 1.5 * std::sqrt(t.l) / v;
      cl = c;
      ct = -c * (2.0 * t.l / (3.0 * v)) * t.sdet;
    } else {
      const double c = w * power * ipow(rho, q - 1) * 1.5 / (t.l * t.l * std::sqrt(t.l));
      cl = c * v;
      ct = -c * (2.0 * t.l / 3.0) * t.sdet;
    }
    for (int j = 0; j < 4; ++j) {
      const int k = opmat[4 * (e - 1) + j];
      if (k < 1) continue;
      for (int i = 0; i < 3; ++i) gopt[3 * (k - 1) + i] += cl * t.dl[j][i] + ct * t.dt[j][i];
    }
  }
}

}  // namespace

extern "C" {

void opt_quaelfunc(const int* npoin, const int* nelem, const double* coord, const int* intmat,
                   const double* met, const int* neopt, const int* leopt, const int* npopt,
                   const int* lpopt, const int* opmat, const double* weigh, const double* xopt,
                   const double* metop, double* volop, double* qualop, double* fopt,
                   const int* power, int* ierro) {
  (void)npoin;
  (void)nelem;
  (void)lpopt;
  blob_cost(coord, intmat, met, *neopt, leopt, *npopt, opmat, weigh, xopt, metop, volop, qualop,
            fopt, nullptr, *power, ierro);
}

void opt_quaelfdif(const int* npoin, const int* nelem, const double* coord, const int* intmat,
                   const double* met, const int* neopt, const int* leopt, const int* npopt,
                   const int* lpopt, const int* opmat, const double* weigh, const double* xopt,
                   const double* metop, double* volop, double* qualop, double* fopt, double* gopt,
                   const int* power, int* ierro) {
  (void)npoin;
  (void)nelem;
  (void)lpopt;
  blob_cost(coord, intmat, met, *neopt, leopt, *npopt, opmat, weigh, xopt, metop, volop, qualop,
            fopt, gopt, *power, ierro);
}

}  // extern "C"
