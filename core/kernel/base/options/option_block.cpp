#include "core/kernel/base/options/option_block.h"

#include <algorithm>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"

namespace dravik::detail {

// The defaults and the run options reach the last boundary-layer slot: a shorter block would be
// written past its end.
static_assert(DRAVIK_IOPT_BL_ANGLE_FREEZE <= DRAVIK_NOPT);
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

#define DRAVIK_INT_SLOT(name, slot)                                                      \
  void kr_set##name(const int*, int* iopt, double*, int* val) { iopt[(slot)-1] = *val; } \
  void kr_get##name(const int*, int* iopt, double*, int* val) { *val = iopt[(slot)-1]; }
#define DRAVIK_REAL_SLOT(name, slot)                                                        \
  void kr_set##name(const int*, int*, double* dopt, double* val) { dopt[(slot)-1] = *val; } \
  void kr_get##name(const int*, int*, double* dopt, double* val) { *val = dopt[(slot)-1]; }

DRAVIK_INT_SLOT(verbosity, DRAVIK_IOPT_VERBOSITY)
DRAVIK_INT_SLOT(adapline, DRAVIK_IOPT_ADAPT_LINE)
DRAVIK_INT_SLOT(adapsurf, DRAVIK_IOPT_ADAPT_SURFACE)
DRAVIK_INT_SLOT(propasrfmet, DRAVIK_IOPT_PROPAGATE_SURFACE_METRIC)
DRAVIK_INT_SLOT(volreinsert, DRAVIK_IOPT_VOL_REINSERT)
DRAVIK_INT_SLOT(volswap, DRAVIK_IOPT_VOL_SWAP)
DRAVIK_INT_SLOT(volswapstra, DRAVIK_IOPT_VOL_SWAP_STRATEGY)
DRAVIK_INT_SLOT(volsmoo, DRAVIK_IOPT_VOL_SMOOTH)
DRAVIK_INT_SLOT(volsmoostra, DRAVIK_IOPT_VOL_SMOOTH_STRATEGY)
DRAVIK_INT_SLOT(srfswap, DRAVIK_IOPT_SRF_SWAP)
DRAVIK_INT_SLOT(srfswapstra, DRAVIK_IOPT_SRF_SWAP_STRATEGY)
DRAVIK_INT_SLOT(srfoncad, DRAVIK_IOPT_SRF_ON_CAD)
DRAVIK_INT_SLOT(srfinsgrad, DRAVIK_IOPT_SRF_INSERT_GRADATION)
DRAVIK_INT_SLOT(srfprecadproj, DRAVIK_IOPT_SRF_PRE_CAD_PROJECTION)
DRAVIK_INT_SLOT(srfsmoo, DRAVIK_IOPT_SRF_SMOOTH)
DRAVIK_INT_SLOT(srfsmoostra, DRAVIK_IOPT_SRF_SMOOTH_STRATEGY)
DRAVIK_REAL_SLOT(volswapqunchk, DRAVIK_DOPT_VOL_SWAP_QUALITY)
DRAVIK_REAL_SLOT(volsmooqunchk, DRAVIK_DOPT_VOL_SMOOTH_QUALITY)
DRAVIK_REAL_SLOT(volsmootolqua, DRAVIK_DOPT_VOL_SMOOTH_TOLERANCE)
DRAVIK_REAL_SLOT(srfswapqunchk, DRAVIK_DOPT_SRF_SWAP_QUALITY)
DRAVIK_REAL_SLOT(srfsmooqunchk, DRAVIK_DOPT_SRF_SMOOTH_QUALITY)

#undef DRAVIK_INT_SLOT
#undef DRAVIK_REAL_SLOT

void kr_setopt(int* ndimn, int* npoin, double* coord, int* nopt, int* iopt, double* dopt,
               int* isrf) {
  dravik::detail::require_full_block(*nopt, "KR_SETOPT");
  auto io = dravik::vec(iopt);
  auto dp = dravik::vec(dopt);
  const double bbox = bounding_extent(*ndimn, *npoin, coord);

  io(DRAVIK_IOPT_SURFACE_MESH) = *isrf;
  io(DRAVIK_IOPT_EXIT_SOURCE) = 0;
  io(DRAVIK_IOPT_METRIC_FROM_FIELDS) = 0;
  io(DRAVIK_IOPT_ANISOTROPIC) = 1;
  io(DRAVIK_IOPT_GRADATION_SWEEPS) = 100;
  io(DRAVIK_IOPT_GRADATION_LAW) = 3;
  io(DRAVIK_IOPT_GRADATION_MAPPED) = 0;
  io(DRAVIK_IOPT_INTERFACE_REF) = -1;
  io(DRAVIK_IOPT_BDYHESS) = 1;
  io(DRAVIK_IOPT_HESSIAN_METHOD) = 1;
  io(DRAVIK_IOPT_ANALYTIC_FUNCTION) = 0;
  io(DRAVIK_IOPT_EXACT_GRADIENT) = 0;
  io(DRAVIK_IOPT_EXACT_HESSIAN) = 0;
  io(DRAVIK_IOPT_BOUNDARY_HESSIAN) = 1;
  io(DRAVIK_IOPT_BOUNDARY_HESSIAN_MAP) = 0;
  io(DRAVIK_IOPT_BL_KIND) = 0;
  io(DRAVIK_IOPT_BL_LAYERS) = 0;
  io(DRAVIK_IOPT_BL_MAX_COLOUR) = 0;
  io(DRAVIK_IOPT_BL_INSERTION) = 0;
  io(DRAVIK_IOPT_BL_FILE_EXTRA) = 0;
  io(DRAVIK_IOPT_BL_FIXED_LAYERS) = 0;
  io(DRAVIK_IOPT_INSERT) = 1;
  io(DRAVIK_IOPT_COLLAPSE) = 1;
  io(DRAVIK_IOPT_SWAP_STAGE) = 1;
  io(DRAVIK_IOPT_SMOOTH_STAGE) = 1;
  io(DRAVIK_IOPT_STEPS) = 4;
  io(DRAVIK_IOPT_QUALITY_CRITERION) = 1;
  io(DRAVIK_IOPT_HEIGHT_CONTROL) = 0;
  io(DRAVIK_IOPT_REPORT_DISTANCE_LAW) = 1;
  io(DRAVIK_IOPT_FACE_QUALITY_VARIANT) = 1;
  io(DRAVIK_IOPT_BODY_ONLY) = 1;
  io(DRAVIK_IOPT_USE_MNOR) = 0;
  io(DRAVIK_IOPT_FORCE_HMAX) = 1;
  io(DRAVIK_IOPT_BL_CHECK) = 1;
  io(DRAVIK_IOPT_BODY_FILL) = 0;
  io(DRAVIK_IOPT_DISTANCE_LAW) = 0;
  io(DRAVIK_IOPT_BL_SIZES) = 0;
  io(DRAVIK_IOPT_BL_PREPRO) = 0;
  io(DRAVIK_IOPT_CURVED_ORDER) = 0;
  io(DRAVIK_IOPT_VERBOSITY) = 0;
  io(DRAVIK_IOPT_BACKUP) = 0;
  io(DRAVIK_IOPT_METRIC_INPUT) = 0;
  io(DRAVIK_IOPT_BACKGROUND_METRIC) = 0;
  io(DRAVIK_IOPT_PREPROCESSING) = 0;
  io(DRAVIK_IOPT_DOMAIN_FILE) = 0;
  io(DRAVIK_IOPT_RUN_NUMBER) = 0;
  io(DRAVIK_IOPT_PROPAGATE_SURFACE_METRIC) = 0;
  io(DRAVIK_IOPT_ADAPT_SURFACE) = 1;
  io(DRAVIK_IOPT_SURFACE_METRIC_TYPE) = 1;
  io(DRAVIK_IOPT_SURFACE_METRIC_MODE) = 0;
  io(DRAVIK_IOPT_SURFACE_FILE_EXTRA) = 50;
  io(DRAVIK_IOPT_OPTIMISE_ONLY) = 2;
  io(DRAVIK_IOPT_STEINER) = 1;
  io(DRAVIK_IOPT_STEINER_STRICT) = 1;
  io(DRAVIK_IOPT_ADAPT_LINE) = 1;
  io(DRAVIK_IOPT_ADAPT_VOLUME) = 1;
  io(DRAVIK_IOPT_ITERATIONS) = 5;
  io(DRAVIK_IOPT_NO_HOPT) = 0;
  io(DRAVIK_IOPT_USER_CAD) = 0;
  io(DRAVIK_IOPT_GENERATE_VOLUME) = 0;
  io(DRAVIK_IOPT_VOLUME_METHOD) = 0;
  io(DRAVIK_IOPT_SWAP) = 1;
  io(DRAVIK_IOPT_SLOT_100) = 6;
  io(DRAVIK_IOPT_SLOT_101) = 0;
  io(DRAVIK_IOPT_KEEP_SUBDOMAINS) = 0;
  io(DRAVIK_IOPT_REEB) = 0;

  dp(DRAVIK_DOPT_HEIGHT_TARGET2) = -1.0;
  dp(DRAVIK_DOPT_NORM) = 2.0;
  dp(DRAVIK_DOPT_COMPLEXITY) = -1000.0;
  dp(DRAVIK_DOPT_ERROR) = -0.01;
  dp(DRAVIK_DOPT_CORNER_CORRECTION) = -1.0;
  dp(DRAVIK_DOPT_MAX_COMPLEXITY) = -1.0;
  dp(DRAVIK_DOPT_HMAX) = bbox;
  dp(DRAVIK_DOPT_HMIN) = 0.0;
  dp(DRAVIK_DOPT_GRADATION) = -1.0;
  dp(DRAVIK_DOPT_GRADATION_FACTOR) = 0.0;
  dp(DRAVIK_DOPT_BL_SIZE) = 0.0001;
  dp(DRAVIK_DOPT_BL_GROWTH) = 1.2;
  dp(DRAVIK_DOPT_BL_ACCELERATION) = -1.0;
  dp(DRAVIK_DOPT_BL_MAX_GROWTH) = -1.0;
  dp(DRAVIK_DOPT_TOLERANCE_QUALITY) = 1.9;
  dp(DRAVIK_DOPT_MAX_QUALITY) = 1000.0;
  dp(DRAVIK_DOPT_UNIT_TARGET) = 0.95;
  dp(DRAVIK_DOPT_BL_GRADATION) = 1.1;
  dp(DRAVIK_DOPT_BL_CUTOFF) = -1.0;
  dp(DRAVIK_DOPT_BL_FIRST_HEIGHT) = -1.0;
  dp(DRAVIK_DOPT_SLOT_63) = -1.0;
  dp(DRAVIK_DOPT_YPLUS) = -1.0;
  dp(DRAVIK_DOPT_YPLUS_HESSIAN_DISTANCE) = -1.0;
  dp(DRAVIK_DOPT_BL_HESSIAN_CORRECTION) = -1.0;
  dp(DRAVIK_DOPT_SURFACE_TOLERANCE) = 0.01;
  dp(DRAVIK_DOPT_SURFACE_HMAX) = bbox;
  dp(DRAVIK_DOPT_SURFACE_HMIN) = 1e-6;
  dp(DRAVIK_DOPT_SURFACE_DEVIATION) = 1.5;
  dp(DRAVIK_DOPT_GEOMETRIC_APPROXIMATION) = 0.01;

  auto seti = [&](void (*set)(const int*, int*, double*, int*), int v) {
    set(nopt, iopt, dopt, &v);
  };
  auto setd = [&](void (*set)(const int*, int*, double*, double*), double v) {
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
    dp(DRAVIK_DOPT_HMAX) = *hmax;
    dp(DRAVIK_DOPT_SURFACE_HMAX) = *hmax;
  }
  if (*hmin > 0.0) {
    dp(DRAVIK_DOPT_HMIN) = *hmin;
    dp(DRAVIK_DOPT_SURFACE_HMIN) = *hmin;
  }
}

void kr_chkkindint(char* c) { *c = static_cast<char>('0' + sizeof(int)); }

}  // extern "C"
