#include "core/kernel/options/option_block.h"

#include <algorithm>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"

namespace dravik::detail {

// The defaults and the run options reach slot 307: a shorter block would be written past its end.
void require_full_block(int nopt, const char* who) {
  if (nopt >= DRAVIK_NOPT) return;
  printf("  ## ERROR: %s: OPTION BLOCK HOLDS %d SLOTS, %d NEEDED \n", who, nopt, DRAVIK_NOPT);
  dravik::raise_exit(DRAVIK_EXIT_BUFFER);
}

}  // namespace dravik::detail

namespace {

// The largest extent of the vertices over the three axes, -1 for fewer than two vertices.
double bounding_extent(int ndimn, int npoin, const double* coord) {
  if (npoin < 2) return -1.0;
  const int naxes = std::min(ndimn, 3);
  auto crd = dravik::table(coord, ndimn);
  double extent = 0.0;
  for (int k = 1; k <= naxes; ++k) {
    double lo = crd(k, 1), hi = crd(k, 1);
    for (int ip = 2; ip <= npoin; ++ip) {
      lo = std::min(lo, crd(k, ip));
      hi = std::max(hi, crd(k, ip));
    }
    extent = std::max(extent, hi - lo);
  }
  return extent;
}

}  // namespace

extern "C" {

#define DRAVIK_INT_SLOT(name, slot)                                                \
  void kr_set##name(int*, int* iopt, double*, int* val) { iopt[(slot)-1] = *val; } \
  void kr_get##name(int*, int* iopt, double*, int* val) { *val = iopt[(slot)-1]; }
#define DRAVIK_REAL_SLOT(name, slot)                                                  \
  void kr_set##name(int*, int*, double* dopt, double* val) { dopt[(slot)-1] = *val; } \
  void kr_get##name(int*, int*, double* dopt, double* val) { *val = dopt[(slot)-1]; }

DRAVIK_INT_SLOT(verbosity, 71)
DRAVIK_INT_SLOT(adapline, 87)
DRAVIK_INT_SLOT(adapsurf, 80)
DRAVIK_INT_SLOT(propasrfmet, 78)
DRAVIK_INT_SLOT(volreinsert, 225)
DRAVIK_INT_SLOT(volswap, 200)
DRAVIK_INT_SLOT(volswapstra, 201)
DRAVIK_INT_SLOT(volsmoo, 210)
DRAVIK_INT_SLOT(volsmoostra, 211)
DRAVIK_INT_SLOT(srfswap, 220)
DRAVIK_INT_SLOT(srfswapstra, 221)
DRAVIK_INT_SLOT(srfoncad, 222)
DRAVIK_INT_SLOT(srfinsgrad, 223)
DRAVIK_INT_SLOT(srfprecadproj, 224)
DRAVIK_INT_SLOT(srfsmoo, 230)
DRAVIK_INT_SLOT(srfsmoostra, 231)
DRAVIK_REAL_SLOT(volswapqunchk, 200)
DRAVIK_REAL_SLOT(volsmooqunchk, 210)
DRAVIK_REAL_SLOT(volsmootolqua, 211)
DRAVIK_REAL_SLOT(srfswapqunchk, 220)
DRAVIK_REAL_SLOT(srfsmooqunchk, 230)

#undef DRAVIK_INT_SLOT
#undef DRAVIK_REAL_SLOT

void kr_setopt(int* ndimn, int* npoin, double* coord, int* nopt, int* iopt, double* dopt,
               int* isrf) {
  dravik::detail::require_full_block(*nopt, "KR_SETOPT");
  auto io = dravik::vec(iopt);
  auto dp = dravik::vec(dopt);
  const double bbox = bounding_extent(*ndimn, *npoin, coord);

  io(1) = *isrf;
  io(2) = 0;
  io(10) = 0;
  io(11) = 1;
  io(20) = 100;
  io(21) = 3;
  io(22) = 0;
  io(25) = -1;
  io(30) = 1;
  io(31) = 1;
  io(32) = 0;
  io(33) = 0;
  io(34) = 0;
  io(35) = 1;
  io(36) = 0;
  io(40) = 0;
  io(41) = 0;
  io(42) = 0;
  io(43) = 0;
  io(44) = 0;
  io(46) = 0;
  io(50) = 1;
  io(51) = 1;
  io(52) = 1;
  io(53) = 1;
  io(54) = 4;
  io(55) = 1;
  io(56) = 0;
  io(57) = 1;
  io(58) = 1;
  io(60) = 1;
  io(61) = 0;
  io(62) = 1;
  io(63) = 1;
  io(64) = 0;
  io(65) = 0;
  io(66) = 0;
  io(67) = 0;
  io(70) = 0;
  io(71) = 0;
  io(72) = 0;
  io(73) = 0;
  io(74) = 0;
  io(75) = 0;
  io(76) = 0;
  io(77) = 0;
  io(78) = 0;
  io(80) = 1;
  io(81) = 1;
  io(82) = 0;
  io(83) = 50;
  io(84) = 2;
  io(85) = 1;
  io(86) = 1;
  io(87) = 1;
  io(90) = 1;
  io(91) = 5;
  io(92) = 0;
  io(93) = 0;
  io(94) = 0;
  io(95) = 0;
  io(98) = 1;
  io(100) = 6;
  io(101) = 0;
  io(110) = 0;
  io(120) = 0;

  dp(1) = -1.0;
  dp(10) = 2.0;
  dp(11) = -1000.0;
  dp(12) = -0.01;
  dp(13) = -1.0;
  dp(14) = -1.0;
  dp(20) = bbox;
  dp(21) = 0.0;
  dp(22) = -1.0;
  dp(23) = 0.0;
  dp(40) = 0.0001;
  dp(41) = 1.2;
  dp(42) = -1.0;
  dp(43) = -1.0;
  dp(50) = 1.9;
  dp(51) = 1000.0;
  dp(52) = 0.95;
  dp(60) = 1.1;
  dp(61) = -1.0;
  dp(62) = -1.0;
  dp(63) = -1.0;
  dp(64) = -1.0;
  dp(65) = -1.0;
  dp(66) = -1.0;
  dp(80) = 0.01;
  dp(81) = bbox;
  dp(82) = 1e-6;
  dp(83) = 1.5;
  dp(84) = 0.01;

  auto seti = [&](void (*set)(int*, int*, double*, int*), int v) { set(nopt, iopt, dopt, &v); };
  auto setd = [&](void (*set)(int*, int*, double*, double*), double v) {
    set(nopt, iopt, dopt, &v);
  };
  seti(kr_setvolswap, 1);
  seti(kr_setvolswapstra, 2);
  setd(kr_setvolswapqunchk, -2.0);
  seti(kr_setvolsmoo, 1);
  seti(kr_setvolsmoostra, 2);
  setd(kr_setvolsmooqunchk, -2.0);
  setd(kr_setvolsmootolqua, 0.99);
  seti(kr_setsrfsmoo, 0);
  seti(kr_setsrfsmoostra, 1);
  setd(kr_setsrfsmooqunchk, -2.0);
  seti(kr_setsrfswap, 0);
  seti(kr_setsrfswapstra, 1);
  setd(kr_setsrfswapqunchk, -2.0);
  seti(kr_setsrfoncad, 0);
  seti(kr_setsrfinsgrad, 0);
  seti(kr_setsrfprecadproj, 1);
}

void kr_setpar(double* hmin, double* hmax, int*, int*, double* dopt) {
  auto dp = dravik::vec(dopt);
  if (*hmax > 0.0 && *hmax <= 1e30) {
    dp(20) = *hmax;
    dp(81) = *hmax;
  }
  if (*hmin > 0.0) {
    dp(21) = *hmin;
    dp(82) = *hmin;
  }
}

void kr_chkkindint(char* c) { *c = static_cast<char>('0' + sizeof(int)); }

}  // extern "C"
