#include "core/input/parser_to_kernel.h"

#include "core/foundation/table.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/base/options/option_slots.h"

extern "C" void dravik_Parser2Opt(DravikParser* par, DravikMesh* msh, int nopt, int* iopt,
                                  double* dopt) {
  if (par == nullptr || iopt == nullptr || dopt == nullptr) return;
  dravik::detail::require_full_block(nopt, "DRAVIK_PARSER2OPT");
  const DravikParser& p = *par;
  auto io = dravik::vec(iopt);
  auto dp = dravik::vec(dopt);

  // Sizes.
  const bool hmax_given = p.hmax > 0.0 && p.hmax < 1e30;
  if (hmax_given) {
    dp(DRAVIK_DOPT_HMAX) = p.hmax;
    dp(DRAVIK_DOPT_SURFACE_HMAX) = p.hmax;
  }
  if (p.rmax >= 1.0) dp(DRAVIK_DOPT_MAX_RATIO) = p.rmax;

  // Geometry.
  dp(DRAVIK_DOPT_GEOMETRIC_APPROXIMATION) = p.GeoApp;
  io(DRAVIK_IOPT_SURFACE_METRIC_TYPE) = 2;
  dp(DRAVIK_DOPT_SURFACE_TOLERANCE) = p.GeoTol;
  io(DRAVIK_IOPT_PROPAGATE_SURFACE_METRIC) = p.SrfMetVol;
  dp(DRAVIK_DOPT_SURFACE_DEVIATION) = p.GeoDev;

  // Height target, then the minimal size.
  if (p.htar > 0) {
    dp(DRAVIK_DOPT_HEIGHT_TARGET2) = -1.0;
    if (p.htarVal > 0.0) {
      io(DRAVIK_IOPT_HEIGHT_CONTROL) = 2;
      dp(DRAVIK_DOPT_HEIGHT_TARGET2) = p.htarVal * p.htarVal;
    } else {
      io(DRAVIK_IOPT_HEIGHT_CONTROL) = 1;
    }
  }
  if (p.hmin > 0.0) {
    dp(DRAVIK_DOPT_HMIN) = p.hmin;
    dp(DRAVIK_DOPT_SURFACE_HMIN) = p.hmin;
  }

  if (p.Verbose > 0) io(DRAVIK_IOPT_VERBOSITY) = p.Verbose;

  // Gradation.
  if (p.hgra >= 1.0) {
    io(DRAVIK_IOPT_GRADATION_SWEEPS) = 50;
    io(DRAVIK_IOPT_GRADATION_LAW) = 3;
    dp(DRAVIK_DOPT_GRADATION) = p.hgra;
    dp(DRAVIK_DOPT_GRADATION_FACTOR) = 0.05;
    if (p.hgraMap == 1) io(DRAVIK_IOPT_GRADATION_MAPPED) = 1;
  }

  if (p.SurfTyp > 0) io(DRAVIK_IOPT_SURFACE_METRIC_MODE) = p.SurfTyp;
  if ((p.SolNam != nullptr || p.Fun > 0) && msh != nullptr && msh->nuref > 0)
    io(DRAVIK_IOPT_METRIC_FROM_FIELDS) = 1;

  // Metric scaling.
  if (p.cfac > 0.0) dp(DRAVIK_DOPT_SIZE_FACTOR) = p.cfac;
  if (p.cfacaniso > 0.0) dp(DRAVIK_DOPT_ANISO_FACTOR) = p.cfacaniso;
  if (p.nrm > 0.0) dp(DRAVIK_DOPT_NORM) = p.nrm;
  if (p.cmp > 0.0) dp(DRAVIK_DOPT_COMPLEXITY) = p.cmp;
  if (p.err > 0.0) dp(DRAVIK_DOPT_ERROR) = p.err;
  if (p.cmpMax > 0.0) dp(DRAVIK_DOPT_MAX_COMPLEXITY) = p.cmpMax;

  // Phases.
  if (p.SkipSrf == 1) io(DRAVIK_IOPT_ADAPT_SURFACE) = -1;
  if (p.SkipLin == 1) io(DRAVIK_IOPT_ADAPT_LINE) = -1;
  if (p.SkipLin == 2) io(DRAVIK_IOPT_LINE_ONLY) = 1;
  // -q-surf-optim (bit 1) and -q-vol-optim (bit 2) each ask for optimisation without remeshing.
  io(DRAVIK_IOPT_OPTIMISE_ONLY) = p.Optim > 0 ? 1 : 0;
  io(DRAVIK_IOPT_SMOOTH_STAGE) = p.Smoo == 1 ? 1 : 0;
  if (p.Aniso == 0) io(DRAVIK_IOPT_ANISOTROPIC) = 0;

  // Boundary layer.
  if (p.BlTyp != 0) io(DRAVIK_IOPT_BL_KIND) = 3;
  if (p.DravikFile != 0) io(DRAVIK_IOPT_DOMAIN_FILE) = 1;
  if (p.DravikRun != 0) io(DRAVIK_IOPT_RUN_NUMBER) = p.DravikRun;
  if (p.blSiz > 0.0) {
    dp(DRAVIK_DOPT_BL_CUTOFF) = p.cutOff;
    dp(DRAVIK_DOPT_BL_FIRST_HEIGHT) = p.blSiz;
    // A growth factor not given keeps the block's own: the unset -1 would flip every other layer.
    if (p.blFac >= 1.0) dp(DRAVIK_DOPT_BL_GROWTH) = p.blFac;
    dp(DRAVIK_DOPT_YPLUS) = p.blHgra;
    io(DRAVIK_IOPT_BL_KIND) = 3;
    io(DRAVIK_IOPT_BL_SIZES) = 1;
    if (p.blAccFac > 1.0) dp(DRAVIK_DOPT_BL_ACCELERATION) = p.blAccFac;
    if (p.blMaxFac > 1.0) dp(DRAVIK_DOPT_BL_MAX_GROWTH) = p.blMaxFac;
    if (p.blNbrLay > 0) io(DRAVIK_IOPT_BL_LAYERS) = p.blNbrLay;
    if (p.blNbrFixLay > 0) io(DRAVIK_IOPT_BL_FIXED_LAYERS) = p.blNbrFixLay;
  }
  if (p.Yplus > 0.0) dp(DRAVIK_DOPT_YPLUS) = p.Yplus;
  if (p.DisHessYplus > 0.0) dp(DRAVIK_DOPT_YPLUS_HESSIAN_DISTANCE) = p.DisHessYplus;
  if (p.BlHessCor > 0.0) dp(DRAVIK_DOPT_BL_HESSIAN_CORRECTION) = p.BlHessCor;
  if (p.BLPrepo > 0) io(DRAVIK_IOPT_BL_PREPRO) = p.BLPrepo;

  io(DRAVIK_IOPT_ADAPT_VOLUME) = p.Vol == -1 ? -1 : 1;
  if (p.Swap == -1) io(DRAVIK_IOPT_SWAP) = -1;
  io(DRAVIK_IOPT_ITERATIONS) = p.nunit;
  dp(DRAVIK_DOPT_UNIT_TARGET) = p.tunit;
  if (p.nohopt == 1) io(DRAVIK_IOPT_NO_HOPT) = 1;
  if (p.ucad == 1) io(DRAVIK_IOPT_USER_CAD) = 1;
  if (p.GenVol == 1 || p.GenVol == 2) io(DRAVIK_IOPT_GENERATE_VOLUME) = p.GenVol;

  // Quality operators, through the kernel's setters.
  auto seti = [&](void (*set)(const int*, int*, double*, int*), int v) {
    set(&nopt, iopt, dopt, &v);
  };
  auto setd = [&](void (*set)(const int*, int*, double*, double*), double v) {
    set(&nopt, iopt, dopt, &v);
  };
  seti(kr_setvolswapstra, p.VolSwpCav);
  seti(kr_setvolsmoo, p.VolSmo);
  seti(kr_setvolswap, p.VolSwp);
  seti(kr_setvolreinsert, p.VolReinsert);
  if (p.VolCritSmo >= 1.0) setd(kr_setvolsmooqunchk, p.VolCritSmo);
  if (p.VolCritSwa >= 1.0) setd(kr_setvolswapqunchk, p.VolCritSwa);
  if (p.VolTolSmo > 0.0) setd(kr_setvolsmootolqua, p.VolTolSmo);
  if (p.SrfCritSmo >= 1.0) setd(kr_setsrfsmooqunchk, p.SrfCritSmo);
  if (p.SrfCritSwa >= 1.0) setd(kr_setsrfswapqunchk, p.SrfCritSwa);
  seti(kr_setsrfsmoo, p.SrfSmo);
  seti(kr_setsrfswap, p.SrfSwp);
  // An optimisation of the surface alone leaves the volume as it is; one that names neither
  // surface operator runs both, since both are off by default.
  const bool surface_optim = (p.Optim & 1) != 0, volume_optim = (p.Optim & 2) != 0;
  if (surface_optim && p.SrfSmo == 0 && p.SrfSwp == 0) {
    seti(kr_setsrfsmoo, 1);
    seti(kr_setsrfswap, 1);
  }
  if (surface_optim && !volume_optim) {
    seti(kr_setvolsmoo, 0);
    seti(kr_setvolswap, 0);
  }
  // -noswap: no swap of any stage, the remeshing's nor the optimisation's, surface or volume.
  if (p.Swap == -1) {
    io(DRAVIK_IOPT_SWAP_STAGE) = 0;
    seti(kr_setvolswap, 0);
    seti(kr_setsrfswap, 0);
  }

  io(DRAVIK_IOPT_VOLUME_METHOD) = p.VolNew == 1 ? 1 : 0;
  io(DRAVIK_IOPT_SURFACE_METHOD) = p.SrfNew == 1 ? 1 : 0;

  io(DRAVIK_IOPT_STEINER) = p.Steiner;
  io(DRAVIK_IOPT_STEINER_STRICT) = p.hStrict;
  io(DRAVIK_IOPT_CARTESIAN) = p.Cart3d;
  // The surface maximal size: a requested normal size wins, else the maximal size (written
  // above), else the kernel's own default. The record's default hnor is no request.
  if (p.HnorSet == 1 || p.hnor != -1.0) dp(DRAVIK_DOPT_SURFACE_HMAX) = p.hnor;
  io(DRAVIK_IOPT_EMPTY_MESH) = p.EmptyMesh;

  // One second-order road serves every degree from 2 up: the door refuses degrees above 2.
  io(DRAVIK_IOPT_CURVED_ORDER) = p.GenPk > 1 ? p.GenPk : 0;
  if (p.ExitSrc == 1) io(DRAVIK_IOPT_EXIT_SOURCE) = 1;

  // Hessian and parallel settings.
  io(DRAVIK_IOPT_HESSIAN_METHOD) = p.HesTyp;
  io(DRAVIK_IOPT_BOUNDARY_HESSIAN) = p.bdryHes;
  io(DRAVIK_IOPT_BOUNDARY_HESSIAN_MAP) = p.bdryHesMap;
  io(DRAVIK_IOPT_HESSIAN_MAP) = p.HesMap;
  io(DRAVIK_IOPT_INTERFACE_REF) = p.itfref;
  io(DRAVIK_IOPT_THREADS) = p.nproc;

  if (p.Fun > 0) io(DRAVIK_IOPT_ANALYTIC_FUNCTION) = p.Fun;
  if (p.ExactGra > 0) io(DRAVIK_IOPT_EXACT_GRADIENT) = 1;
  if (p.ExactHes > 0) io(DRAVIK_IOPT_EXACT_HESSIAN) = 1;

  io(DRAVIK_IOPT_REEB) = p.Reeb;
  if (p.Sd == 1) io(DRAVIK_IOPT_KEEP_SUBDOMAINS) = 1;
  io(DRAVIK_IOPT_SET_LINE_REFS) = p.SetRefLin == 1 ? 1 : 0;
  if (p.PkGeom == 1) io(DRAVIK_IOPT_PK_GEOMETRY) = 1;
  if (p.FullPk == 1) io(DRAVIK_IOPT_FULL_PK) = 1;

  // Boundary-layer switches.
  auto flag = [](int v) { return v == 1 ? 1 : 0; };
  io(DRAVIK_IOPT_BL_OPTIMISE_INTERFACE) = flag(p.BLOptbllay);
  io(DRAVIK_IOPT_BL_SWAP) = flag(p.BLSwapbllay);
  io(DRAVIK_IOPT_BL_FREEZE) = p.BLFreeze;
  io(DRAVIK_IOPT_BL_UPDATE_NORMAL) = flag(p.BLUpdateNormal);
  io(DRAVIK_IOPT_BL_REPORT) = flag(p.BLReport);
  io(DRAVIK_IOPT_BL_NORMAL_SMOOTHING) = flag(p.BLNorSmo);
  io(DRAVIK_IOPT_BL_METRIC_FREEZE) = p.BLMetFreeze;
  io(DRAVIK_IOPT_BL_ANGLE_FREEZE) = flag(p.BLAngFreeze);
}
