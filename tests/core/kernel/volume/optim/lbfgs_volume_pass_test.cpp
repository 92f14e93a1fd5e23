// The L-BFGS volume optimisation pass on the jittered lattice: its cycles and fixed-width lines,
// the mesh it leaves (positive, linked, same volume, same boundary), and what it does with an
// empty mesh, small work arrays, no tagged domain, unset thresholds, switched-off operators and
// the debug dumps.
#include "core/kernel/volume/optim/lbfgs_volume_pass.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/options/option_slots.h"
#include "in_folder.h"
#include "lattice_fixture.h"

namespace dravik::test {
namespace {

// The pass on the lattice; mpoin and medge as given (0: the lattice's own). Its output.
std::string run_lbfgs_pass(Lattice& l, int mpoin = 0, int medge = 0,
                           std::vector<double>* stat = nullptr) {
  KernelMesh& k = l.k();
  CavityMesh& c = l.c();
  SurfacePassMesh& s = l.o.s;
  int nopt = 500, ndimn = 3, nnode = 4, nconi = 6, nconr = 5;
  int mp = mpoin > 0 ? mpoin : c.mpoin, me = medge > 0 ? medge : s.medge;
  int nstat_qua = 5, nstat_len = 4;
  std::vector<double> stat_qua(5, -1.0), stat_len(4, -1.0);
  const std::string out = capture_stdout([&] {
    kr_optimvol_lbfgs(
        c.izor(), &nopt, s.iopt.data(), s.dopt.data(), &ndimn, &nnode, &nconi, &nconr, &mp,
        &c.melem, &c.mface, &c.mboun, &k.npoin, &k.nelem, &k.nface, &c.d.nboun, k.coord.data(),
        k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(), k.fsufa.data(),
        c.d.bconi.data(), c.bconr.data(), &s.nsurf, s.bsurf.data(), &s.ndomn, s.tagvol.data(),
        c.d.lpoib.data(), s.base.data(), c.pmark.data(), c.tmark.data(), c.fmark.data(), &c.mark,
        c.met.data(), c.velem.data(), c.qelem.data(), c.helem.data(), c.aface.data(),
        c.qface.data(), l.o.rface.data(), &s.iblmet, c.colpoi.data(), c.coltet.data(), &s.npobk,
        &s.nbobk, &s.nelbk, &s.nfabk, s.coobk.data(), s.lpbbk.data(), s.bcibk.data(),
        s.bcrbk.data(), s.metbk.data(), s.gerbk.data(), s.intbk.data(), s.esubk.data(),
        s.bfabk.data(), s.fsubk.data(), s.lfabk.data(), s.rfabk.data(), &s.marbk, s.tmrbk.data(),
        s.fmrbk.data(), &me, s.inpoed.data(), s.ledge.data(), s.ledg1.data(), s.ledg2.data(),
        s.ledg3.data(), s.vedge.data(), l.o.vedg1.data(), c.lpoin.data(), &nstat_qua,
        stat_qua.data(), &nstat_len, stat_len.data());
  });
  if (stat != nullptr) *stat = stat_qua;
  return out;
}

double worst_tagged(Lattice& l) {
  double q = 0;
  for (int ie = 1; ie <= l.k().nelem; ++ie)
    if (l.tagged_tet(ie)) q = std::max(q, l.c().qelem[ie - 1] / kRegularTet);
  return q;
}

std::vector<std::string> output_lines(const std::string& out) {
  std::vector<std::string> v;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) v.push_back(line);
  return v;
}

TEST(LbfgsVolumePass, FiveCyclesImproveTheLatticeAndKeepItSound) {
  Lattice l(4);
  const double volume = l.volume(), worst0 = worst_tagged(l);
  ASSERT_GT(worst0, 1.5);
  const auto boundary = l.o.boundary_triangles();
  std::vector<double> stat;
  const std::string out = run_lbfgs_pass(l, 0, 0, &stat);
  const auto lines = output_lines(out);

  EXPECT_NE(out.find(" --------------------------------------- \n"
                     " |                                       |\n"
                     " |         VOLUME OPTIMIZATION           |\n"),
            std::string::npos);
  EXPECT_NE(out.find("  ---------------------------------------\n"
                     " |                                       |\n"
                     " |         END VOLUME OPTIMIZATION       |\n"
                     " |                                       |\n"
                     "  ---------------------------------------\n"),
            std::string::npos);
  // The blob counts of the five cycles, in order, each cycle's own.
  const std::regex power_line(
      R"(^ -------------------------------------using power, nbalo +-?\d+ +(\d+)$)");
  std::vector<int> counts;
  int iterations = 0, progress = 0, times = 0;
  const std::regex iteration(
      R"(^    Iteration [ \d]{4}      [ \d]{10} swap performed [ \d]{10} swap rejected [ \d]{10} removed [ \d]{10} smoothed $)");
  const std::regex progress_line(R"(^average progress: [ \d.]{5} ; max Q decrease: [ \d.]{5}$)");
  const std::regex time_line(R"(^t\(lBFGS\) =       [ \d.]{5} s t\(swap\) =       [ \d.]{5} s$)");
  for (const std::string& line : lines) {
    std::smatch m;
    if (std::regex_match(line, m, power_line)) {
      const int n = std::stoi(m[1]);
      if (counts.empty() || counts.back() != n) counts.push_back(n);
    }
    iterations += std::regex_match(line, iteration);
    progress += std::regex_match(line, progress_line);
    times += std::regex_match(line, time_line);
  }
  EXPECT_EQ(counts, (std::vector<int>{1, 15, 25, 35, 45}));
  EXPECT_EQ(progress, times);
  EXPECT_GE(progress, 5);
  EXPECT_GE(iterations, progress);
  EXPECT_EQ(occurrences(out, "   Breaking constrained elements        "), 5);
  EXPECT_EQ(occurrences(out, "           smoothing/swap out           "), 5);

  EXPECT_LE(stat[1], worst0);
  EXPECT_GE(stat[1], 1.0);
  EXPECT_GT(l.o.smallest_volume(), 0.0);
  EXPECT_EQ(l.c().check(), "");
  EXPECT_NEAR(l.volume(), volume, 1e-12);
  EXPECT_EQ(l.o.boundary_triangles(), boundary);
}

TEST(LbfgsVolumePass, EdgeCases) {
  struct Case {
    const char* name;
    int nelem;         // -1: the lattice's own
    int mpoin, medge;  // 0: the lattice's own
    std::vector<int> tags;
    const char* printed;  // a line the output holds ("" for no output at all)
    bool cycles, reports;
  };
  const std::vector<Case> cases = {
      {"empty mesh", 0, 0, 0, {1}, "", false, false},
      {"nelem above mpoin", -1, 40, 0, {1}, "  mpoin, nelem, medge ", false, true},
      {"nelem above medge", -1, 0, 40, {1}, "  mpoin, nelem, medge ", false, true},
      {"no tagged domain",
       -1,
       0,
       0,
       {0},
       "  ## WARNING: NO DOMAIN SET FOR OPTIMIZATION \n"
       "  ... OPTIMIZATION SKIPPED \n",
       false,
       true},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    Lattice l(2);
    l.o.s.tagvol = t.tags;
    if (t.nelem >= 0) l.k().nelem = t.nelem;
    const std::vector<double> coord = l.k().coord;
    const std::vector<int> intmat = l.k().intmat;
    const std::string out = run_lbfgs_pass(l, t.mpoin, t.medge);
    if (std::string(t.printed).empty()) {
      EXPECT_EQ(out, "");
    } else {
      EXPECT_NE(out.find(t.printed), std::string::npos) << out;
    }
    EXPECT_EQ(out.find("using power, nbalo") != std::string::npos, t.cycles);
    EXPECT_EQ(out.find("           FINAL QUALITY              ") != std::string::npos, t.reports);
    EXPECT_EQ(out.find("|         END VOLUME OPTIMIZATION       |") != std::string::npos,
              t.reports);
    if (!t.cycles) {
      EXPECT_EQ(l.k().coord, coord);
      EXPECT_EQ(l.k().intmat, intmat);
    }
  }
}

TEST(LbfgsVolumePass, UnsetThresholdsAndSwitchedOffOperators) {
  Lattice l(2);
  l.o.dp(DRAVIK_DOPT_VOL_SWAP_QUALITY) = 0;
  l.o.dp(DRAVIK_DOPT_VOL_SMOOTH_QUALITY) = 0;
  l.o.io(DRAVIK_IOPT_VOL_SWAP) = 0;
  l.o.io(DRAVIK_IOPT_VOL_SMOOTH) = 0;
  const std::string out = run_lbfgs_pass(l);
  EXPECT_EQ(l.o.dp(DRAVIK_DOPT_VOL_SWAP_QUALITY), 2.0);
  EXPECT_EQ(l.o.dp(DRAVIK_DOPT_VOL_SMOOTH_QUALITY), 0.0);
  // Neither swaps nor smoothing: the smoothing and swap phase returns at once.
  EXPECT_EQ(occurrences(out, " global front "), 0);
  EXPECT_EQ(occurrences(out, "           smoothing/swap out           "), 5);
  EXPECT_EQ(l.c().check(), "");
}

TEST(LbfgsVolumePass, DumpsOnlyWhenAsked) {
  for (int verbosity : {1, 2}) {
    SCOPED_TRACE(verbosity);
    const std::string dir = temp_dir();
    InFolder here(dir);
    Lattice l(2);
    l.o.io(DRAVIK_IOPT_VERBOSITY) = verbosity;
    run_lbfgs_pass(l);
    for (const char* f : {"dbg_optvol_in.meshb", "dbg_optvol_in.solb", "dbg_optvol_out.meshb",
                          "dbg_optvol_out.solb"})
      EXPECT_EQ(std::filesystem::exists(f), verbosity >= 2) << f;
  }
}

}  // namespace
}  // namespace dravik::test

namespace dravik::test {
namespace {

struct SmoothSwapRun {
  std::string out;
  int niter, nefro = -5;
};

SmoothSwapRun smoswap_call(Lattice& l, int dosmo, int doswa, int niter) {
  KernelMesh& k = l.k();
  CavityMesh& c = l.c();
  SurfacePassMesh& s = l.o.s;
  int nopt = 500, ndimn = 3, nnode = 4, nconi = 6, nconr = 5, ifro = 0, nstat = 20;
  const int mefro = s.medge;
  std::vector<int> fxsurf(std::max(s.nsurf, 1), 0), stat_move(20, -1), stat_swap(20, -1);
  const double qswa = 1.2, qsmo = 1.5;
  SmoothSwapRun r;
  r.niter = niter;
  r.out = capture_stdout([&] {
    std_smoswap(c.izor(), &nopt, s.iopt.data(), s.dopt.data(), &ndimn, &nnode, &nconi, &nconr,
                &c.mpoin, &c.melem, &c.mface, &c.mboun, &k.npoin, &k.nelem, &k.nface, &c.d.nboun,
                k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(),
                k.fsufa.data(), c.d.bconi.data(), c.bconr.data(), &s.nsurf, s.bsurf.data(),
                fxsurf.data(), &s.ndomn, s.tagvol.data(), c.d.lpoib.data(), s.base.data(),
                c.pmark.data(), c.tmark.data(), c.fmark.data(), &c.mark, c.met.data(),
                c.velem.data(), c.qelem.data(), c.helem.data(), c.aface.data(), c.qface.data(),
                &s.iblmet, c.colpoi.data(), c.coltet.data(), &s.npobk, &s.nbobk, &s.nelbk, &s.nfabk,
                s.coobk.data(), s.lpbbk.data(), s.bcibk.data(), s.bcrbk.data(), s.metbk.data(),
                s.gerbk.data(), s.intbk.data(), s.esubk.data(), s.bfabk.data(), s.fsubk.data(),
                s.lfabk.data(), s.rfabk.data(), &s.marbk, s.tmrbk.data(), s.fmrbk.data(), &s.medge,
                s.inpoed.data(), s.ledge.data(), s.ledg1.data(), s.ledg2.data(), s.vedge.data(),
                l.o.vedg1.data(), c.lpoin.data(), &ifro, &mefro, &r.nefro, s.ledg3.data(), &nstat,
                stat_move.data(), &nstat, stat_swap.data(), &qswa, &qsmo, &dosmo, &doswa, &r.niter);
  });
  return r;
}

TEST(SmoothingAndSwapPhase, SwitchesAndIterationBudget) {
  struct Case {
    int dosmo, doswa, niter_in, niter_out;
    bool runs;
  };
  for (const Case& t : {Case{0, 0, 0, 0, false}, Case{1, 0, 0, 20, true}, Case{0, 1, -3, 20, true},
                        Case{1, 1, 3, 3, true}}) {
    SCOPED_TRACE(std::to_string(t.dosmo) + std::to_string(t.doswa) + std::to_string(t.niter_in));
    Lattice l(3);
    l.o.io(DRAVIK_IOPT_VOL_SWAP) = t.doswa;
    l.o.io(DRAVIK_IOPT_VOL_SMOOTH) = t.dosmo;
    const double volume = l.volume();
    const std::vector<double> coord = l.k().coord;
    const SmoothSwapRun r = smoswap_call(l, t.dosmo, t.doswa, t.niter_in);
    EXPECT_EQ(r.niter, t.niter_out);
    EXPECT_EQ(r.out.find(" global front ") != std::string::npos, t.runs);
    if (!t.runs) {
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.nefro, -5);
      EXPECT_EQ(l.k().coord, coord);
    } else {
      // At most niter iterations, one iteration line each.
      EXPECT_GE(occurrences(r.out, "    Iteration "), 1);
      EXPECT_LE(occurrences(r.out, "    Iteration "), t.niter_out);
    }
    EXPECT_EQ(l.c().check(), "");
    EXPECT_NEAR(l.volume(), volume, 1e-12);
  }
}

}  // namespace
}  // namespace dravik::test
