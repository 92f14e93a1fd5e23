#include "core/input/parser_to_kernel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/foundation/exit.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/mesh/mesh_record.h"
#include "parse_helper.h"

namespace {

using dravik::test::parse;

// The block of a unit-cube mesh after the kernel defaults and the run options of `words`.
struct KernelRun {
  int nopt = DRAVIK_NOPT;
  std::vector<int> iopt = std::vector<int>(DRAVIK_NOPT, -999);
  std::vector<double> dopt = std::vector<double>(DRAVIK_NOPT, -999.0);
  int i(int slot) const { return iopt[slot - 1]; }
  double d(int slot) const { return dopt[slot - 1]; }

  explicit KernelRun(const std::vector<std::string>& words, bool kernel_defaults = true,
                     int nuref = 0) {
    double coord[6] = {0, 0, 0, 1, 1, 1};
    int ndimn = 3, npoin = 2, isrf = 0;
    if (kernel_defaults) kr_setopt(&ndimn, &npoin, coord, &nopt, iopt.data(), dopt.data(), &isrf);
    auto r = parse(words);
    DravikMesh msh;
    dravik_NullifyMesh(&msh);
    msh.nuref = nuref;
    dravik_Parser2Opt(&r->p, &msh, nopt, iopt.data(), dopt.data());
  }
};

TEST(ParserToKernel, FreshRecord) {
  KernelRun run({});
  const std::pair<int, int> ints[] = {
      {DRAVIK_IOPT_OPTIMISE_ONLY, 0},
      {DRAVIK_IOPT_SMOOTH_STAGE, 1},
      {DRAVIK_IOPT_ADAPT_VOLUME, 1},
      {DRAVIK_IOPT_VOLUME_METHOD, 1},
      {DRAVIK_IOPT_SURFACE_METHOD, 0},
      {DRAVIK_IOPT_CURVED_ORDER, 0},
      {DRAVIK_IOPT_SURFACE_METRIC_TYPE, 2},
      {DRAVIK_IOPT_VOL_SWAP_STRATEGY, 2},
      {DRAVIK_IOPT_VOL_SMOOTH, 1},
      {DRAVIK_IOPT_VOL_SWAP, 1},
      {DRAVIK_IOPT_VOL_REINSERT, 0},
      {DRAVIK_IOPT_SRF_SMOOTH, 0},
      {DRAVIK_IOPT_SRF_SWAP, 0},
      {DRAVIK_IOPT_HEIGHT_CONTROL, 1},
      {DRAVIK_IOPT_VERBOSITY, 1},
      {DRAVIK_IOPT_SURFACE_METRIC_MODE, 3},
      {DRAVIK_IOPT_STEINER, 2},
      {DRAVIK_IOPT_STEINER_STRICT, 1},
      {DRAVIK_IOPT_ITERATIONS, 1},
      {DRAVIK_IOPT_INTERFACE_REF, -1},
      {DRAVIK_IOPT_THREADS, 0},
      {DRAVIK_IOPT_HESSIAN_METHOD, 1},
      {DRAVIK_IOPT_BOUNDARY_HESSIAN, 1},
      {DRAVIK_IOPT_BOUNDARY_HESSIAN_MAP, 0},
      {DRAVIK_IOPT_HESSIAN_MAP, 0},
      {DRAVIK_IOPT_CARTESIAN, 0},
      {DRAVIK_IOPT_EMPTY_MESH, 0},
      {DRAVIK_IOPT_SET_LINE_REFS, 0},
      {DRAVIK_IOPT_REEB, 0},
      {DRAVIK_IOPT_BL_OPTIMISE_INTERFACE, 1},
      {DRAVIK_IOPT_BL_SWAP, 1},
      {DRAVIK_IOPT_BL_FREEZE, 0},
      {DRAVIK_IOPT_BL_UPDATE_NORMAL, 1},
      {DRAVIK_IOPT_BL_REPORT, 0},
      {DRAVIK_IOPT_BL_NORMAL_SMOOTHING, 1},
      {DRAVIK_IOPT_BL_METRIC_FREEZE, 0},
      {DRAVIK_IOPT_BL_ANGLE_FREEZE, 0},
      {DRAVIK_IOPT_METRIC_FROM_FIELDS, 0},
      {DRAVIK_IOPT_BL_KIND, 0},
      {DRAVIK_IOPT_EXIT_SOURCE, 0},
  };
  for (auto [slot, value] : ints) EXPECT_EQ(run.i(slot), value) << "iopt(" << slot << ")";
  EXPECT_EQ(run.d(DRAVIK_DOPT_HEIGHT_TARGET2), -1.0);
  EXPECT_EQ(run.d(DRAVIK_DOPT_GEOMETRIC_APPROXIMATION), 0.8);
  EXPECT_EQ(run.d(DRAVIK_DOPT_UNIT_TARGET), 0.94);
  EXPECT_EQ(run.d(DRAVIK_DOPT_SURFACE_TOLERANCE), -1.0);
  EXPECT_EQ(run.d(DRAVIK_DOPT_SURFACE_DEVIATION), -1.0);
  // hmax 1e30 and no -hnor: the kernel keeps its own maximal sizes (the box extent).
  EXPECT_EQ(run.d(DRAVIK_DOPT_HMAX), 1.0);
  EXPECT_EQ(run.d(DRAVIK_DOPT_SURFACE_HMAX), 1.0);
  EXPECT_EQ(run.d(DRAVIK_DOPT_VOL_SMOOTH_QUALITY), -2.0);
  EXPECT_EQ(run.d(DRAVIK_DOPT_GRADATION), -1.0);
  EXPECT_EQ(run.i(DRAVIK_IOPT_LINE_ONLY), -999);
  EXPECT_EQ(run.d(DRAVIK_DOPT_MAX_RATIO), -999.0);
}

TEST(ParserToKernel, SlotsWrittenOnEveryCall) {
  KernelRun run({}, /*kernel_defaults=*/false);
  for (int slot : {DRAVIK_IOPT_INTERFACE_REF,
                   DRAVIK_IOPT_THREADS,
                   DRAVIK_IOPT_HESSIAN_METHOD,
                   DRAVIK_IOPT_BOUNDARY_HESSIAN,
                   DRAVIK_IOPT_BOUNDARY_HESSIAN_MAP,
                   DRAVIK_IOPT_HESSIAN_MAP,
                   DRAVIK_IOPT_SMOOTH_STAGE,
                   DRAVIK_IOPT_CURVED_ORDER,
                   DRAVIK_IOPT_PROPAGATE_SURFACE_METRIC,
                   DRAVIK_IOPT_SURFACE_METRIC_TYPE,
                   DRAVIK_IOPT_OPTIMISE_ONLY,
                   DRAVIK_IOPT_STEINER,
                   DRAVIK_IOPT_STEINER_STRICT,
                   DRAVIK_IOPT_SURFACE_METHOD,
                   DRAVIK_IOPT_ADAPT_VOLUME,
                   DRAVIK_IOPT_ITERATIONS,
                   DRAVIK_IOPT_VOLUME_METHOD,
                   DRAVIK_IOPT_CARTESIAN,
                   DRAVIK_IOPT_EMPTY_MESH,
                   DRAVIK_IOPT_SET_LINE_REFS,
                   DRAVIK_IOPT_REEB,
                   DRAVIK_IOPT_VOL_SWAP,
                   DRAVIK_IOPT_VOL_SWAP_STRATEGY,
                   DRAVIK_IOPT_VOL_SMOOTH,
                   DRAVIK_IOPT_SRF_SWAP,
                   DRAVIK_IOPT_VOL_REINSERT,
                   DRAVIK_IOPT_SRF_SMOOTH})
    EXPECT_NE(run.i(slot), -999) << "iopt(" << slot << ")";
  for (int slot = DRAVIK_IOPT_BL_OPTIMISE_INTERFACE; slot <= DRAVIK_IOPT_BL_ANGLE_FREEZE; ++slot)
    EXPECT_NE(run.i(slot), -999) << "iopt(" << slot << ")";
  for (int slot : {DRAVIK_DOPT_UNIT_TARGET, DRAVIK_DOPT_SURFACE_TOLERANCE,
                   DRAVIK_DOPT_SURFACE_DEVIATION, DRAVIK_DOPT_GEOMETRIC_APPROXIMATION})
    EXPECT_NE(run.d(slot), -999.0) << "dopt(" << slot << ")";
}

TEST(ParserToKernel, RunOptionsReachTheirSlots) {
  {
    KernelRun run({"-htar", "0.2"});
    EXPECT_EQ(run.i(DRAVIK_IOPT_HEIGHT_CONTROL), 2);
    EXPECT_DOUBLE_EQ(run.d(DRAVIK_DOPT_HEIGHT_TARGET2), 0.04);
  }
  {
    KernelRun run({"-nohtar"});
    EXPECT_EQ(run.i(DRAVIK_IOPT_HEIGHT_CONTROL), 0);  // kernel default kept
    EXPECT_EQ(run.d(DRAVIK_DOPT_HEIGHT_TARGET2), -1.0);
  }
  {
    KernelRun run({"-hgrad", "1.3", "-hgrad-map"});
    EXPECT_EQ(run.i(DRAVIK_IOPT_GRADATION_SWEEPS), 50);
    EXPECT_EQ(run.i(DRAVIK_IOPT_GRADATION_LAW), 3);
    EXPECT_EQ(run.d(DRAVIK_DOPT_GRADATION), 1.3);
    EXPECT_EQ(run.d(DRAVIK_DOPT_GRADATION_FACTOR), 0.05);
    EXPECT_EQ(run.i(DRAVIK_IOPT_GRADATION_MAPPED), 1);
  }
  {
    KernelRun run({"-bl-initial-spacing", "1e-5", "-yplus", "2e-6", "-bl-grow-factor", "1.2",
                   "-bl-max-layer", "30", "-blgrad", "1.4"});
    EXPECT_EQ(run.d(DRAVIK_DOPT_BL_FIRST_HEIGHT), 1e-5);
    EXPECT_EQ(run.d(DRAVIK_DOPT_YPLUS), 2e-6);
    EXPECT_EQ(run.d(DRAVIK_DOPT_BL_GROWTH), 1.2);
    EXPECT_EQ(run.i(DRAVIK_IOPT_BL_KIND), 3);
    EXPECT_EQ(run.i(DRAVIK_IOPT_BL_SIZES), 1);
    EXPECT_EQ(run.i(DRAVIK_IOPT_BL_LAYERS), 30);
  }
  {
    // No growth factor: the block's own stays (the unset -1 would alternate the layers' sign).
    KernelRun run({"-bl-initial-spacing", "1e-3"});
    EXPECT_EQ(run.d(DRAVIK_DOPT_BL_FIRST_HEIGHT), 1e-3);
    EXPECT_EQ(run.d(DRAVIK_DOPT_BL_GROWTH), 1.2);
    KernelRun faster({"-bl-initial-spacing", "1e-3", "-bl-grow-factor", "1.5"});
    EXPECT_EQ(faster.d(DRAVIK_DOPT_BL_GROWTH), 1.5);
  }
  {
    KernelRun run(
        {"-qunchk-vol-smoothing", "0.5", "-qunchk-swap", "3", "-qtolqua-smoothing", "0.5"});
    EXPECT_EQ(run.d(DRAVIK_DOPT_VOL_SMOOTH_QUALITY), -2.0);  // below 1: not passed on
    EXPECT_EQ(run.d(DRAVIK_DOPT_VOL_SWAP_QUALITY), 3.0);
    EXPECT_EQ(run.d(DRAVIK_DOPT_VOL_SMOOTH_TOLERANCE), 0.5);
  }
  {
    KernelRun run({"-hmin", "0.01", "-rmax",  "50", "-c",       "5000", "-p", "2",
                   "-err",  "0.1",  "-cmax",  "9",  "-cfac",    "2",    "-v", "3",
                   "-surf", "1",    "-nproc", "6",  "-itf-ref", "4"});
    EXPECT_EQ(run.d(DRAVIK_DOPT_HMIN), 0.01);
    EXPECT_EQ(run.d(DRAVIK_DOPT_SURFACE_HMIN), 0.01);
    EXPECT_EQ(run.d(DRAVIK_DOPT_MAX_RATIO), 50.0);
    EXPECT_EQ(run.d(DRAVIK_DOPT_COMPLEXITY), 5000.0);
    EXPECT_EQ(run.d(DRAVIK_DOPT_NORM), 2.0);
    EXPECT_EQ(run.d(DRAVIK_DOPT_ERROR), 0.1);
    EXPECT_EQ(run.d(DRAVIK_DOPT_MAX_COMPLEXITY), 9.0);
    EXPECT_EQ(run.d(DRAVIK_DOPT_SIZE_FACTOR), 2.0);
    EXPECT_EQ(run.i(DRAVIK_IOPT_VERBOSITY), 3);
    EXPECT_EQ(run.i(DRAVIK_IOPT_SURFACE_METRIC_MODE), 1);
    EXPECT_EQ(run.i(DRAVIK_IOPT_THREADS), 6);
    EXPECT_EQ(run.i(DRAVIK_IOPT_INTERFACE_REF), 4);
  }
  {
    KernelRun run({"-nosurf", "-noline", "-q-vol-optim", "-nosmoothing", "-iso", "-novol",
                   "-noswap", "-gen2d", "-pk", "2", "-exit-source", "-bl-freeze", "4",
                   "-qreinsert"});
    EXPECT_EQ(run.i(DRAVIK_IOPT_ADAPT_SURFACE), -1);
    EXPECT_EQ(run.i(DRAVIK_IOPT_ADAPT_LINE), -1);
    EXPECT_EQ(run.i(DRAVIK_IOPT_OPTIMISE_ONLY), 1);
    EXPECT_EQ(run.i(DRAVIK_IOPT_SMOOTH_STAGE), 0);
    EXPECT_EQ(run.i(DRAVIK_IOPT_ANISOTROPIC), 0);
    EXPECT_EQ(run.i(DRAVIK_IOPT_ADAPT_VOLUME), -1);
    EXPECT_EQ(run.i(DRAVIK_IOPT_SWAP), -1);
    EXPECT_EQ(run.i(DRAVIK_IOPT_SWAP_STAGE), 0);
    EXPECT_EQ(run.i(DRAVIK_IOPT_VOL_SWAP), 0);
    EXPECT_EQ(run.i(DRAVIK_IOPT_SRF_SWAP), 0);
    EXPECT_EQ(run.i(DRAVIK_IOPT_GENERATE_VOLUME), 2);
    EXPECT_EQ(run.i(DRAVIK_IOPT_CURVED_ORDER), 2);
    EXPECT_EQ(run.i(DRAVIK_IOPT_EXIT_SOURCE), 1);
    EXPECT_EQ(run.i(DRAVIK_IOPT_BL_FREEZE), 4);
    EXPECT_EQ(run.i(DRAVIK_IOPT_VOL_REINSERT), 1);
  }
  // -q-surf-optim optimises the surface alone, with both its operators unless one is named;
  // with -q-vol-optim the volume too.
  const struct {
    std::vector<std::string> words;
    int srf_smooth, srf_swap, vol_smooth, vol_swap;
  } optim[] = {
      {{"-line-only", "-q-surf-optim"}, 1, 1, 0, 0},
      {{"-q-surf-optim", "-q-surf-smoothing"}, 1, 0, 0, 0},
      {{"-q-surf-optim", "-q-vol-optim"}, 1, 1, 1, 1},
      {{"-q-vol-optim"}, 0, 0, 1, 1},
      {{"-q-surf-optim", "-q-surf-optim"}, 1, 1, 0, 0},
  };
  for (const auto& c : optim) {
    KernelRun run(c.words);
    EXPECT_EQ(run.i(DRAVIK_IOPT_OPTIMISE_ONLY), 1) << c.words[0];
    EXPECT_EQ(run.i(DRAVIK_IOPT_SRF_SMOOTH), c.srf_smooth) << c.words[0];
    EXPECT_EQ(run.i(DRAVIK_IOPT_SRF_SWAP), c.srf_swap) << c.words[0];
    EXPECT_EQ(run.i(DRAVIK_IOPT_VOL_SMOOTH), c.vol_smooth) << c.words[0];
    EXPECT_EQ(run.i(DRAVIK_IOPT_VOL_SWAP), c.vol_swap) << c.words[0];
  }
  // -line-only remeshes the ridge lines and skips the global surface pass: the lines' own
  // adaptation stays on, also when -q-surf-optim adds the surface's optimisation.
  for (const auto& words : {std::vector<std::string>{"-line-only"},
                            std::vector<std::string>{"-line-only", "-q-surf-optim"}}) {
    KernelRun run(words);
    EXPECT_EQ(run.i(DRAVIK_IOPT_LINE_ONLY), 1) << words.size();
    EXPECT_EQ(run.i(DRAVIK_IOPT_ADAPT_LINE), 1) << words.size();
  }
}

TEST(ParserToKernel, SolutionFieldsNeedReferences) {
  EXPECT_EQ(KernelRun({"-sol", "s.solb"}, true, 0).i(DRAVIK_IOPT_METRIC_FROM_FIELDS), 0);
  EXPECT_EQ(KernelRun({"-sol", "s.solb"}, true, 2).i(DRAVIK_IOPT_METRIC_FROM_FIELDS), 1);
  EXPECT_EQ(KernelRun({"-fun", "3"}, true, 1).i(DRAVIK_IOPT_METRIC_FROM_FIELDS), 1);
  EXPECT_EQ(KernelRun({"-fun", "3"}, true, 1).i(DRAVIK_IOPT_ANALYTIC_FUNCTION), 3);
  EXPECT_EQ(KernelRun({}, true, 2).i(DRAVIK_IOPT_METRIC_FROM_FIELDS), 0);
}

TEST(ParserToKernel, SurfaceMaximalSize) {
  struct Case {
    std::vector<std::string> words;
    double want_hmax, want_srf_hmax;
  };
  const Case cases[] = {
      {{}, 1.0, 1.0},                              // kernel default kept
      {{"-hmax", "3"}, 3.0, 3.0},                  // the maximal size reaches both slots
      {{"-hnor", "0.5"}, 1.0, 0.5},                // a normal size: surface slot only
      {{"-hmax", "3", "-hnor", "0.5"}, 3.0, 0.5},  // the normal size wins
      {{"-hnor-min"}, 1.0, -1.0},                  // a rule asked for, though equal to the default
      {{"-hmax", "3", "-hnor-mean"}, 3.0, -3.0},
      {{"-hmax", "1e30"}, 1.0, 1.0},
  };
  for (const auto& c : cases) {
    KernelRun run(c.words);
    EXPECT_EQ(run.d(DRAVIK_DOPT_HMAX), c.want_hmax) << c.words.size();
    EXPECT_EQ(run.d(DRAVIK_DOPT_SURFACE_HMAX), c.want_srf_hmax) << c.words.size();
  }
  // A host that fills the record by hand and sets a normal size gets it through.
  double coord[6] = {0, 0, 0, 1, 1, 1};
  int ndimn = 3, npoin = 2, isrf = 0, nopt = DRAVIK_NOPT;
  std::vector<int> iopt(DRAVIK_NOPT, -999);
  std::vector<double> dopt(DRAVIK_NOPT, -999.0);
  kr_setopt(&ndimn, &npoin, coord, &nopt, iopt.data(), dopt.data(), &isrf);
  dravik::test::Record r;
  r.p.hnor = 0.75;
  dravik_Parser2Opt(&r.p, nullptr, nopt, iopt.data(), dopt.data());
  EXPECT_EQ(dopt[DRAVIK_DOPT_SURFACE_HMAX - 1], 0.75);
}

TEST(ParserToKernel, ShortBlockIsRefused) {
  dravik::test::Record r;
  std::vector<int> iopt(100);
  std::vector<double> dopt(100);
  EXPECT_EQ(
      dravik::catch_exit([&] { dravik_Parser2Opt(&r.p, nullptr, 100, iopt.data(), dopt.data()); }),
      DRAVIK_EXIT_BUFFER);
}

}  // namespace
