#include "core/kernel/base/options/option_block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

#include "core/foundation/exit.h"
#include "core/kernel/base/options/option_slots.h"

extern "C" int c_host_verbosity_after_defaults(int verbose);

namespace {

// A block as the mesh record holds it after sizing: every slot -999.
struct Block {
  int nopt = DRAVIK_NOPT;
  std::vector<int> iopt = std::vector<int>(DRAVIK_NOPT, -999);
  std::vector<double> dopt = std::vector<double>(DRAVIK_NOPT, -999.0);
  int& i(int slot) { return iopt[slot - 1]; }
  double& d(int slot) { return dopt[slot - 1]; }
  void setopt(std::vector<double> coord, int isrf = 0) {
    int ndimn = 3, npoin = static_cast<int>(coord.size() / 3);
    kr_setopt(&ndimn, &npoin, coord.data(), &nopt, iopt.data(), dopt.data(), &isrf);
  }
};

TEST(KernelOptions, DefaultsOfTheKernel) {
  Block b;
  b.setopt({0, 0, 0, 2, 1, 5, 1, -1, 0}, 1);
  const std::pair<int, int> ints[] = {
      {DRAVIK_IOPT_SURFACE_MESH, 1},
      {DRAVIK_IOPT_EXIT_SOURCE, 0},
      {DRAVIK_IOPT_METRIC_FROM_FIELDS, 0},
      {DRAVIK_IOPT_ANISOTROPIC, 1},
      {DRAVIK_IOPT_GRADATION_SWEEPS, 100},
      {DRAVIK_IOPT_GRADATION_LAW, 3},
      {DRAVIK_IOPT_GRADATION_MAPPED, 0},
      {DRAVIK_IOPT_INTERFACE_REF, -1},
      {DRAVIK_IOPT_BDYHESS, 1},
      {DRAVIK_IOPT_HESSIAN_METHOD, 1},
      {DRAVIK_IOPT_BOUNDARY_HESSIAN, 1},
      {DRAVIK_IOPT_BL_KIND, 0},
      {DRAVIK_IOPT_BL_FIXED_LAYERS, 0},
      {DRAVIK_IOPT_INSERT, 1},
      {DRAVIK_IOPT_SMOOTH_STAGE, 1},
      {DRAVIK_IOPT_STEPS, 4},
      {DRAVIK_IOPT_HEIGHT_CONTROL, 0},
      {DRAVIK_IOPT_REPORT_DISTANCE_LAW, 1},
      {DRAVIK_IOPT_FACE_QUALITY_VARIANT, 1},
      {DRAVIK_IOPT_BODY_ONLY, 1},
      {DRAVIK_IOPT_FORCE_HMAX, 1},
      {DRAVIK_IOPT_BL_CHECK, 1},
      {DRAVIK_IOPT_BL_PREPRO, 0},
      {DRAVIK_IOPT_VERBOSITY, 0},
      {DRAVIK_IOPT_PREPROCESSING, 0},
      {DRAVIK_IOPT_RUN_NUMBER, 0},
      {DRAVIK_IOPT_PROPAGATE_SURFACE_METRIC, 0},
      {DRAVIK_IOPT_ADAPT_SURFACE, 1},
      {DRAVIK_IOPT_SURFACE_METRIC_TYPE, 1},
      {DRAVIK_IOPT_SURFACE_METRIC_MODE, 0},
      {DRAVIK_IOPT_SURFACE_FILE_EXTRA, 50},
      {DRAVIK_IOPT_OPTIMISE_ONLY, 2},
      {DRAVIK_IOPT_STEINER, 1},
      {DRAVIK_IOPT_STEINER_STRICT, 1},
      {DRAVIK_IOPT_ADAPT_LINE, 1},
      {DRAVIK_IOPT_ADAPT_VOLUME, 1},
      {DRAVIK_IOPT_ITERATIONS, 5},
      {DRAVIK_IOPT_GENERATE_VOLUME, 0},
      {DRAVIK_IOPT_VOLUME_METHOD, 0},
      {DRAVIK_IOPT_SWAP, 1},
      {DRAVIK_IOPT_SLOT_100, 6},
      {DRAVIK_IOPT_SLOT_101, 0},
      {DRAVIK_IOPT_KEEP_SUBDOMAINS, 0},
      {DRAVIK_IOPT_REEB, 0},
      {DRAVIK_IOPT_VOL_SWAP, 1},
      {DRAVIK_IOPT_VOL_SWAP_STRATEGY, 2},
      {DRAVIK_IOPT_VOL_SMOOTH, 1},
      {DRAVIK_IOPT_VOL_SMOOTH_STRATEGY, 2},
      {DRAVIK_IOPT_SRF_SWAP, 0},
      {DRAVIK_IOPT_SRF_SWAP_STRATEGY, 1},
      {DRAVIK_IOPT_SRF_ON_CAD, 0},
      {DRAVIK_IOPT_SRF_INSERT_GRADATION, 0},
      {DRAVIK_IOPT_SRF_PRE_CAD_PROJECTION, 1},
      {DRAVIK_IOPT_SRF_SMOOTH, 0},
      {DRAVIK_IOPT_SRF_SMOOTH_STRATEGY, 1},
  };
  for (auto [slot, value] : ints) EXPECT_EQ(b.i(slot), value) << "iopt(" << slot << ")";
  const std::pair<int, double> reals[] = {
      {DRAVIK_DOPT_HEIGHT_TARGET2, -1.0},
      {DRAVIK_DOPT_NORM, 2.0},
      {DRAVIK_DOPT_COMPLEXITY, -1000.0},
      {DRAVIK_DOPT_ERROR, -0.01},
      {DRAVIK_DOPT_CORNER_CORRECTION, -1.0},
      {DRAVIK_DOPT_MAX_COMPLEXITY, -1.0},
      {DRAVIK_DOPT_HMAX, 5.0},
      {DRAVIK_DOPT_HMIN, 0.0},
      {DRAVIK_DOPT_GRADATION, -1.0},
      {DRAVIK_DOPT_GRADATION_FACTOR, 0.0},
      {DRAVIK_DOPT_BL_SIZE, 0.0001},
      {DRAVIK_DOPT_BL_GROWTH, 1.2},
      {DRAVIK_DOPT_BL_ACCELERATION, -1.0},
      {DRAVIK_DOPT_BL_MAX_GROWTH, -1.0},
      {DRAVIK_DOPT_TOLERANCE_QUALITY, 1.9},
      {DRAVIK_DOPT_MAX_QUALITY, 1000.0},
      {DRAVIK_DOPT_UNIT_TARGET, 0.95},
      {DRAVIK_DOPT_BL_GRADATION, 1.1},
      {DRAVIK_DOPT_BL_CUTOFF, -1.0},
      {DRAVIK_DOPT_YPLUS, -1.0},
      {DRAVIK_DOPT_BL_HESSIAN_CORRECTION, -1.0},
      {DRAVIK_DOPT_SURFACE_TOLERANCE, 0.01},
      {DRAVIK_DOPT_SURFACE_HMAX, 5.0},
      {DRAVIK_DOPT_SURFACE_HMIN, 1e-6},
      {DRAVIK_DOPT_SURFACE_DEVIATION, 1.5},
      {DRAVIK_DOPT_GEOMETRIC_APPROXIMATION, 0.01},
      {DRAVIK_DOPT_VOL_SWAP_QUALITY, -2.0},
      {DRAVIK_DOPT_VOL_SMOOTH_QUALITY, -2.0},
      {DRAVIK_DOPT_VOL_SMOOTH_TOLERANCE, 0.99},
      {DRAVIK_DOPT_SRF_SWAP_QUALITY, -2.0},
      {DRAVIK_DOPT_SRF_SMOOTH_QUALITY, -2.0},
  };
  for (auto [slot, value] : reals) EXPECT_EQ(b.d(slot), value) << "dopt(" << slot << ")";

  // Slots the kernel leaves to the run options.
  for (int slot : std::initializer_list<int>{
           DRAVIK_IOPT_THREADS, DRAVIK_IOPT_HESSIAN_MAP, DRAVIK_IOPT_SURFACE_METHOD,
           DRAVIK_IOPT_LINE_ONLY, DRAVIK_IOPT_CARTESIAN, DRAVIK_IOPT_EMPTY_MESH,
           DRAVIK_IOPT_SET_LINE_REFS, DRAVIK_IOPT_PK_GEOMETRY, DRAVIK_IOPT_FULL_PK,
           DRAVIK_IOPT_VOL_REINSERT, DRAVIK_NOPT - 1, DRAVIK_NOPT})
    EXPECT_EQ(b.i(slot), -999) << "iopt(" << slot << ")";
  for (int slot = DRAVIK_IOPT_BL_OPTIMISE_INTERFACE; slot <= DRAVIK_IOPT_BL_ANGLE_FREEZE; ++slot)
    EXPECT_EQ(b.i(slot), -999) << "iopt(" << slot << ")";
  for (int slot : std::initializer_list<int>{DRAVIK_DOPT_MAX_RATIO, DRAVIK_DOPT_SIZE_FACTOR,
                                             DRAVIK_DOPT_ANISO_FACTOR, DRAVIK_NOPT})
    EXPECT_EQ(b.d(slot), -999.0) << "dopt(" << slot << ")";
}

TEST(KernelOptions, SizeOfTheBoundingBox) {
  Block one;
  one.setopt({3, 4, 5});
  EXPECT_EQ(one.d(DRAVIK_DOPT_HMAX), -1.0);
  EXPECT_EQ(one.d(DRAVIK_DOPT_SURFACE_HMAX), -1.0);

  Block none;
  none.setopt({});
  EXPECT_EQ(none.d(DRAVIK_DOPT_HMAX), -1.0);

  Block flat;  // the largest extent wins, whatever the axis
  flat.setopt({-4, 0, 0, 3, 0.5, 0, 0, 0, 0.25});
  EXPECT_EQ(flat.d(DRAVIK_DOPT_HMAX), 7.0);
  EXPECT_EQ(flat.d(DRAVIK_DOPT_SURFACE_HMAX), 7.0);
}

TEST(KernelOptions, ShortBlockIsRefused) {
  std::vector<int> iopt(300, -999);
  std::vector<double> dopt(300, -999.0);
  int ndimn = 3, npoin = 0, nopt = 300, isrf = 0;
  double coord[3] = {0, 0, 0};
  int code = dravik::catch_exit(
      [&] { kr_setopt(&ndimn, &npoin, coord, &nopt, iopt.data(), dopt.data(), &isrf); });
  EXPECT_EQ(code, DRAVIK_EXIT_BUFFER);
}

TEST(KernelOptions, SettersAndGettersAddressTheirSlot) {
  using IntAccess = void (*)(const int*, int*, double*, int*);
  struct IntSlot {
    IntAccess set, get;
    int slot;
  };
  const IntSlot ints[] = {
      {kr_setverbosity, kr_getverbosity, DRAVIK_IOPT_VERBOSITY},
      {kr_setadapline, kr_getadapline, DRAVIK_IOPT_ADAPT_LINE},
      {kr_setadapsurf, kr_getadapsurf, DRAVIK_IOPT_ADAPT_SURFACE},
      {kr_setpropasrfmet, kr_getpropasrfmet, DRAVIK_IOPT_PROPAGATE_SURFACE_METRIC},
      {kr_setvolreinsert, kr_getvolreinsert, DRAVIK_IOPT_VOL_REINSERT},
      {kr_setvolswap, kr_getvolswap, DRAVIK_IOPT_VOL_SWAP},
      {kr_setvolswapstra, kr_getvolswapstra, DRAVIK_IOPT_VOL_SWAP_STRATEGY},
      {kr_setvolsmoo, kr_getvolsmoo, DRAVIK_IOPT_VOL_SMOOTH},
      {kr_setvolsmoostra, kr_getvolsmoostra, DRAVIK_IOPT_VOL_SMOOTH_STRATEGY},
      {kr_setsrfswap, kr_getsrfswap, DRAVIK_IOPT_SRF_SWAP},
      {kr_setsrfswapstra, kr_getsrfswapstra, DRAVIK_IOPT_SRF_SWAP_STRATEGY},
      {kr_setsrfoncad, kr_getsrfoncad, DRAVIK_IOPT_SRF_ON_CAD},
      {kr_setsrfinsgrad, kr_getsrfinsgrad, DRAVIK_IOPT_SRF_INSERT_GRADATION},
      {kr_setsrfprecadproj, kr_getsrfprecadproj, DRAVIK_IOPT_SRF_PRE_CAD_PROJECTION},
      {kr_setsrfsmoo, kr_getsrfsmoo, DRAVIK_IOPT_SRF_SMOOTH},
      {kr_setsrfsmoostra, kr_getsrfsmoostra, DRAVIK_IOPT_SRF_SMOOTH_STRATEGY},
  };
  for (const auto& s : ints) {
    Block b;
    int v = 1000 + s.slot;
    s.set(&b.nopt, b.iopt.data(), b.dopt.data(), &v);
    for (int k = 1; k <= DRAVIK_NOPT; ++k) EXPECT_EQ(b.i(k), k == s.slot ? v : -999) << s.slot;
    int got = 0;
    s.get(&b.nopt, b.iopt.data(), b.dopt.data(), &got);
    EXPECT_EQ(got, v);
  }

  using RealAccess = void (*)(const int*, int*, double*, double*);
  struct RealSlot {
    RealAccess set, get;
    int slot;
  };
  const RealSlot reals[] = {
      {kr_setvolswapqunchk, kr_getvolswapqunchk, DRAVIK_DOPT_VOL_SWAP_QUALITY},
      {kr_setvolsmooqunchk, kr_getvolsmooqunchk, DRAVIK_DOPT_VOL_SMOOTH_QUALITY},
      {kr_setvolsmootolqua, kr_getvolsmootolqua, DRAVIK_DOPT_VOL_SMOOTH_TOLERANCE},
      {kr_setsrfswapqunchk, kr_getsrfswapqunchk, DRAVIK_DOPT_SRF_SWAP_QUALITY},
      {kr_setsrfsmooqunchk, kr_getsrfsmooqunchk, DRAVIK_DOPT_SRF_SMOOTH_QUALITY},
  };
  for (const auto& s : reals) {
    Block b;
    double v = 0.5 + s.slot;
    s.set(&b.nopt, b.iopt.data(), b.dopt.data(), &v);
    for (int k = 1; k <= DRAVIK_NOPT; ++k) EXPECT_EQ(b.d(k), k == s.slot ? v : -999.0) << s.slot;
    double got = 0;
    s.get(&b.nopt, b.iopt.data(), b.dopt.data(), &got);
    EXPECT_EQ(got, v);
  }
}

TEST(KernelOptions, SizeBoundSetter) {
  struct Case {
    double hmin, hmax;
    double want_hmax, want_srf_hmax, want_hmin, want_srf_hmin;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {0.1, 2.0, 2.0, 2.0, 0.1, 0.1},       {0.0, 2e30, -999, -999, -999, -999},
      {-1.0, 1e30, 1e30, 1e30, -999, -999}, {nan, nan, -999, -999, -999, -999},
      {1e-3, -5.0, -999, -999, 1e-3, 1e-3},
  };
  for (const auto& c : cases) {
    Block b;
    double hmin = c.hmin, hmax = c.hmax;
    kr_setpar(&hmin, &hmax, &b.nopt, b.iopt.data(), b.dopt.data());
    EXPECT_EQ(b.d(DRAVIK_DOPT_HMAX), c.want_hmax) << c.hmin << " " << c.hmax;
    EXPECT_EQ(b.d(DRAVIK_DOPT_SURFACE_HMAX), c.want_srf_hmax);
    EXPECT_EQ(b.d(DRAVIK_DOPT_HMIN), c.want_hmin);
    EXPECT_EQ(b.d(DRAVIK_DOPT_SURFACE_HMIN), c.want_srf_hmin);
  }
}

TEST(KernelOptions, CHostAddressesSlotsByName) { EXPECT_EQ(c_host_verbosity_after_defaults(4), 4); }

TEST(KernelOptions, IntegerKind) {
  char c = ' ';
  kr_chkkindint(&c);
  EXPECT_EQ(c, '4');
}

}  // namespace
