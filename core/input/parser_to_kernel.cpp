#include "core/input/parser_to_kernel.h"

#include "core/foundation/table.h"
#include "core/kernel/options/option_block.h"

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
    dp(20) = p.hmax;
    dp(81) = p.hmax;
  }
  if (p.rmax >= 1.0) dp(27) = p.rmax;

  // Geometry.
  dp(84) = p.GeoApp;
  io(81) = 2;
  dp(80) = p.GeoTol;
  io(78) = p.SrfMetVol;
  dp(83) = p.GeoDev;

  // Height target, then the minimal size.
  if (p.htar > 0) {
    dp(1) = -1.0;
    if (p.htarVal > 0.0) {
      io(56) = 2;
      dp(1) = p.htarVal * p.htarVal;
    } else {
      io(56) = 1;
    }
  }
  if (p.hmin > 0.0) {
    dp(21) = p.hmin;
    dp(82) = p.hmin;
  }

  if (p.Verbose > 0) io(71) = p.Verbose;

  // Gradation.
  if (p.hgra >= 1.0) {
    io(20) = 50;
    io(21) = 3;
    dp(22) = p.hgra;
    dp(23) = 0.05;
    if (p.hgraMap == 1) io(22) = 1;
  }

  if (p.SurfTyp > 0) io(82) = p.SurfTyp;
  if ((p.SolNam != nullptr || p.Fun > 0) && msh != nullptr && msh->nuref > 0) io(10) = 1;

  // Metric scaling.
  if (p.cfac > 0.0) dp(85) = p.cfac;
  if (p.cfacaniso > 0.0) dp(86) = p.cfacaniso;
  if (p.nrm > 0.0) dp(10) = p.nrm;
  if (p.cmp > 0.0) dp(11) = p.cmp;
  if (p.err > 0.0) dp(12) = p.err;
  if (p.cmpMax > 0.0) dp(14) = p.cmpMax;

  // Phases.
  if (p.SkipSrf == 1) io(80) = -1;
  if (p.SkipLin == 1) io(87) = -1;
  if (p.SkipLin == 2) io(89) = 1;
  io(84) = p.Optim == 2 || p.Optim == 3 ? 1 : 0;
  io(53) = p.Smoo == 1 ? 1 : 0;
  if (p.Aniso == 0) io(11) = 0;

  // Boundary layer.
  if (p.BlTyp != 0) io(40) = 3;
  if (p.DravikFile != 0) io(76) = 1;
  if (p.DravikRun != 0) io(77) = p.DravikRun;
  if (p.blSiz > 0.0) {
    dp(61) = p.cutOff;
    dp(62) = p.blSiz;
    dp(41) = p.blFac;
    dp(64) = p.blHgra;
    io(40) = 3;
    io(66) = 1;
    if (p.blAccFac > 1.0) dp(42) = p.blAccFac;
    if (p.blMaxFac > 1.0) dp(43) = p.blMaxFac;
    if (p.blNbrLay > 0) io(41) = p.blNbrLay;
    if (p.blNbrFixLay > 0) io(46) = p.blNbrFixLay;
  }
  if (p.Yplus > 0.0) dp(64) = p.Yplus;
  if (p.DisHessYplus > 0.0) dp(65) = p.DisHessYplus;
  if (p.BlHessCor > 0.0) dp(66) = p.BlHessCor;
  if (p.BLPrepo > 0) io(67) = p.BLPrepo;

  io(90) = p.Vol == -1 ? -1 : 1;
  if (p.Swap == -1) io(98) = -1;
  io(91) = p.nunit;
  dp(52) = p.tunit;
  if (p.nohopt == 1) io(92) = 1;
  if (p.ucad == 1) io(93) = 1;
  if (p.GenVol == 1 || p.GenVol == 2) io(94) = p.GenVol;

  // Quality operators, through the kernel's setters.
  auto seti = [&](void (*set)(int*, int*, double*, int*), int v) { set(&nopt, iopt, dopt, &v); };
  auto setd = [&](void (*set)(int*, int*, double*, double*), double v) {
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

  io(95) = p.VolNew == 1 ? 1 : 0;
  io(88) = p.SrfNew == 1 ? 1 : 0;

  io(85) = p.Steiner;
  io(86) = p.hStrict;
  io(96) = p.Cart3d;
  // The surface maximal size: a requested normal size wins, else the maximal size (written
  // above), else the kernel's own default. The record's default hnor is no request.
  if (p.HnorSet == 1 || p.hnor != -1.0) dp(81) = p.hnor;
  io(97) = p.EmptyMesh;

  io(70) = p.GenPk > 1 ? p.GenPk : 0;
  if (p.ExitSrc == 1) io(2) = 1;

  // Hessian and parallel settings.
  io(31) = p.HesTyp;
  io(35) = p.bdryHes;
  io(36) = p.bdryHesMap;
  io(37) = p.HesMap;
  io(25) = p.itfref;
  io(26) = p.nproc;

  if (p.Fun > 0) io(32) = p.Fun;
  if (p.ExactGra > 0) io(33) = 1;
  if (p.ExactHes > 0) io(34) = 1;

  io(120) = p.Reeb;
  if (p.Sd == 1) io(110) = 1;
  io(111) = p.SetRefLin == 1 ? 1 : 0;
  if (p.PkGeom == 1) io(115) = 1;
  if (p.FullPk == 1) io(116) = 1;

  // Boundary-layer switches.
  auto flag = [](int v) { return v == 1 ? 1 : 0; };
  io(300) = flag(p.BLOptbllay);
  io(301) = flag(p.BLSwapbllay);
  io(302) = p.BLFreeze;
  io(303) = flag(p.BLUpdateNormal);
  io(304) = flag(p.BLReport);
  io(305) = flag(p.BLNorSmo);
  io(306) = p.BLMetFreeze;
  io(307) = flag(p.BLAngFreeze);
}
