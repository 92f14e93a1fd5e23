// The option record of the blob minimiser: fixed slots of two parallel arrays, each set through
// a rule that refuses or replaces values the minimiser cannot use. The accessors never read the
// record length: the caller owns the arrays.
#include <algorithm>

#include "core/kernel/volume/blobs/blobs.h"

namespace {

// 1-based slots.
enum IntSlot { kMaxit = 1, kDoinv, kDostd, kIverb, kMhess, kPower, kDoupdt };
enum RealSlot { kGtol = 1, kFtol, kAsum, kBstdv, kHtar2, kYtol };

void set_if(bool ok, int* slot, int val) {
  if (ok) *slot = val;
}
void set_positive(double* slot, double val) {
  if (val > 0.0) *slot = val;
}

}  // namespace

extern "C" {

#define DRAVIK_LBFGS_GET_INT(field, slot)                                                   \
  void lbfgsopget_##field(const int* nopt, const int* iopt, const double* dopt, int* val) { \
    (void)nopt;                                                                             \
    (void)dopt;                                                                             \
    *val = iopt[slot - 1];                                                                  \
  }
#define DRAVIK_LBFGS_GET_REAL(field, slot)                                                     \
  void lbfgsopget_##field(const int* nopt, const int* iopt, const double* dopt, double* val) { \
    (void)nopt;                                                                                \
    (void)iopt;                                                                                \
    *val = dopt[slot - 1];                                                                     \
  }
DRAVIK_LBFGS_GET_INT(maxit, kMaxit)
DRAVIK_LBFGS_GET_INT(doinv, kDoinv)
DRAVIK_LBFGS_GET_INT(dostd, kDostd)
DRAVIK_LBFGS_GET_INT(iverb, kIverb)
DRAVIK_LBFGS_GET_INT(mhess, kMhess)
DRAVIK_LBFGS_GET_INT(power, kPower)
DRAVIK_LBFGS_GET_INT(doupdt, kDoupdt)
DRAVIK_LBFGS_GET_REAL(gtol, kGtol)
DRAVIK_LBFGS_GET_REAL(ftol, kFtol)
DRAVIK_LBFGS_GET_REAL(asum, kAsum)
DRAVIK_LBFGS_GET_REAL(bstdv, kBstdv)
DRAVIK_LBFGS_GET_REAL(htar2, kHtar2)
DRAVIK_LBFGS_GET_REAL(ytol, kYtol)
#undef DRAVIK_LBFGS_GET_INT
#undef DRAVIK_LBFGS_GET_REAL

void lbfgsopset_maxit(const int*, int* iopt, double*, const int* val) {
  set_if(*val > 0, &iopt[kMaxit - 1], *val);
}
void lbfgsopset_doinv(const int*, int* iopt, double*, const int* val) {
  set_if(*val >= 0, &iopt[kDoinv - 1], *val);
}
void lbfgsopset_dostd(const int*, int* iopt, double*, const int* val) {
  set_if(*val >= 0, &iopt[kDostd - 1], *val);
}
void lbfgsopset_iverb(const int*, int* iopt, double*, const int* val) {
  iopt[kIverb - 1] = std::max(*val, 0);
}
void lbfgsopset_mhess(const int*, int* iopt, double*, const int* val) {
  iopt[kMhess - 1] = *val > 0 ? *val : 7;
}
void lbfgsopset_power(const int*, int* iopt, double*, const int* val) {
  set_if(*val != 0, &iopt[kPower - 1], *val);
}
void lbfgsopset_doupdt(const int*, int* iopt, double*, const int* val) { iopt[kDoupdt - 1] = *val; }
// The real fields refuse zero and below alike.
#define DRAVIK_LBFGS_SET_REAL(field, slot)                                     \
  void lbfgsopset_##field(const int*, int*, double* dopt, const double* val) { \
    set_positive(&dopt[slot - 1], *val);                                       \
  }
DRAVIK_LBFGS_SET_REAL(gtol, kGtol)
DRAVIK_LBFGS_SET_REAL(ftol, kFtol)
DRAVIK_LBFGS_SET_REAL(asum, kAsum)
DRAVIK_LBFGS_SET_REAL(bstdv, kBstdv)
DRAVIK_LBFGS_SET_REAL(htar2, kHtar2)
DRAVIK_LBFGS_SET_REAL(ytol, kYtol)
#undef DRAVIK_LBFGS_SET_REAL

void lbfgsopset_std(const int* nopt, int* iopt, double* dopt) {
  // Through the setters, so their rules apply: bstdv 0 and htar2 -1 are refused and the
  // caller's values stay.
  const double gtol = 0.01, ftol = 1e-12, asum = 1.0, bstdv = 0.0, htar2 = -1.0, ytol = 0.001;
  const int maxit = 100, doinv = 1, dostd = 0, iverb = 0, mhess = 7, power = 1, doupdt = 1;
  lbfgsopset_gtol(nopt, iopt, dopt, &gtol);
  lbfgsopset_ftol(nopt, iopt, dopt, &ftol);
  lbfgsopset_asum(nopt, iopt, dopt, &asum);
  lbfgsopset_bstdv(nopt, iopt, dopt, &bstdv);
  lbfgsopset_htar2(nopt, iopt, dopt, &htar2);
  lbfgsopset_ytol(nopt, iopt, dopt, &ytol);
  lbfgsopset_maxit(nopt, iopt, dopt, &maxit);
  lbfgsopset_doinv(nopt, iopt, dopt, &doinv);
  lbfgsopset_dostd(nopt, iopt, dopt, &dostd);
  lbfgsopset_iverb(nopt, iopt, dopt, &iverb);
  lbfgsopset_mhess(nopt, iopt, dopt, &mhess);
  lbfgsopset_power(nopt, iopt, dopt, &power);
  lbfgsopset_doupdt(nopt, iopt, dopt, &doupdt);
}

void lbfgsopcpy(const int* nopts, const int* noptd, const int* iopts, const double* dopts,
                int* ioptd, double* doptd) {
  const int n = std::min(*nopts, *noptd);
  for (int i = 0; i < n; ++i) {
    ioptd[i] = iopts[i];
    doptd[i] = dopts[i];
  }
}

}  // extern "C"
