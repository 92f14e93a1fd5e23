// The curved surface pass and its driver on the curved square.
#include "core/kernel/curved/curved_adaptation/curved_adaptation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "capture.h"
#include "p2_stage.h"
#include "tests/core/io/work_dir.h"

namespace {

namespace fs = std::filesystem;
constexpr int kNconi = 6;
using dravik::test::capture_stdout;
using dravik::test::kLnoed;
using dravik::test::P2Stage;

// The pass's and the driver's own arrays beside the stage.
struct Road {
  P2Stage p;
  int medge = 0, nsurf = 1, mdomn = 1, ndomn = 1, istra = 0, imem = -1, iprt = 0;
  std::vector<int> inpoed, ledge, ledg1, ledg2, ledg3, bsurf = std::vector<int>(4, 0), tagsrf = {1},
                                                       blref = {0}, fxsurf = {0};
  std::vector<double> vedge, rface;
  double qtol = 2.5, qfma0 = 0, gqmax = 0;
  explicit Road(double h, int medge_ = 0) : p(h) {
    auto& c = p.s.c;
    medge = medge_ > 0 ? medge_ : 4 * c.mface;
    inpoed.assign(4 * static_cast<size_t>(medge), 0);
    vedge.assign(2 * static_cast<size_t>(medge), 0.0);
    ledge.assign(c.mface, 0);
    ledg1 = ledg2 = ledg3 = ledge;
    rface.assign(3 * static_cast<size_t>(c.mface), 0.0);
    p.s.iopt[DRAVIK_IOPT_ADAPT_SURFACE - 1] = 1;
  }
  // As the driver calls it: the worst face quality of the mesh as the bound.
  void pass() {
    qfma0 = 0;
    for (int f = 1; f <= p.s.m().nface; ++f)
      if (p.s.m().face(1, f) > 0) qfma0 = std::max(qfma0, p.quality(f));
    auto& s = p.s;
    auto& c = s.c;
    auto& k = s.m();
    int nunit = 0, ibladp = 0, nline = s.nline, iblmet = 0;
    const int ndimn = 3, nnode = 4;
    p2_adapsurf2d(c.izor(), &nunit, &ibladp, &s.nopt, s.iopt.data(), s.dopt.data(), &ndimn, &nnode,
                  &p.nnodh, &kNconi, &c.nconr, &c.mpoin, &c.melem, &c.mface, &c.mboun, &k.npoin,
                  &k.nelem, &k.nface, &c.d.nboun, k.coord.data(), k.intmat.data(), k.esuel.data(),
                  k.bface.data(), p.bfaho.data(), k.lfasu.data(), k.fsufa.data(), c.d.bconi.data(),
                  c.bconr.data(), &nline, &nsurf, bsurf.data(), tagsrf.data(), blref.data(),
                  fxsurf.data(), s.taglin.data(), &mdomn, &ndomn, s.tagvol.data(), c.d.lpoib.data(),
                  s.base.data(), c.lpoin.data(), c.pmark.data(), c.tmark.data(), c.fmark.data(),
                  &c.mark, c.met.data(), c.velem.data(), c.qelem.data(), c.helem.data(),
                  c.aface.data(), c.qface.data(), &qtol, &qfma0, &gqmax, &iblmet, c.colpoi.data(),
                  c.coltet.data(), &medge, inpoed.data(), ledge.data(), ledg1.data(), ledg2.data(),
                  vedge.data(), &iback, &s.npoib, &s.nboub, &s.nfacb, &s.nedgb, &s.np2ed,
                  s.coorb.data(), s.coorb.data(), s.bfacb.data(), s.lfasb.data(), s.fsufb.data(),
                  s.rfacb.data(), s.inpoeb.data(), s.ledgb.data(), s.hp2ed.data(), s.lp2ed.data(),
                  s.lpobb.data(), s.bboni.data(), s.bbonr.data(), &s.markb, s.pmarb.data(),
                  s.fmarb.data(), s.emarb.data(), s.fbasb.data(), &s.nnoeh, s.inpohb.data(),
                  s.bhacb.data(), &s.npobk, &s.nbobk, &s.nelbk, &s.nfabk, s.coobk.data(),
                  s.lpbbk.data(), s.bcibk.data(), s.bcrbk.data(), s.metbk.data(), s.gerbk.data(),
                  s.intbk.data(), s.esubk.data(), s.bfabk.data(), s.fsubk.data(), s.lfabk.data(),
                  s.rfabk.data(), &s.marbk, s.tmrbk.data(), s.fmrbk.data(), &iprt, &imem);
  }
  void driver() {
    auto& s = p.s;
    auto& c = s.c;
    auto& k = s.m();
    int nunit = 0, ibladp = 0, nline = s.nline, iblmet = 0, facwp = 0;
    const int ndimn = 3, nnode = 4;
    double dispw = 0;
    p2_unitmsh2d(c.izor(), &nunit, &istra, &ibladp, &s.nopt, s.iopt.data(), s.dopt.data(), &ndimn,
                 &nnode, &p.nnodh, &kNconi, &c.nconr, &c.mpoin, &c.melem, &c.mface, &c.mboun,
                 &k.npoin, &k.nelem, &k.nface, &c.d.nboun, k.coord.data(), k.intmat.data(),
                 k.esuel.data(), k.bface.data(), p.bfaho.data(), k.lfasu.data(), k.fsufa.data(),
                 c.d.bconi.data(), c.bconr.data(), &nline, &nsurf, bsurf.data(), tagsrf.data(),
                 blref.data(), fxsurf.data(), s.taglin.data(), &mdomn, &ndomn, s.tagvol.data(),
                 c.d.lpoib.data(), s.base.data(), c.lpoin.data(), c.pmark.data(), c.tmark.data(),
                 c.fmark.data(), &c.mark, c.met.data(), c.met.data(), c.met.data(), c.velem.data(),
                 c.qelem.data(), c.helem.data(), c.aface.data(), c.qface.data(), rface.data(),
                 &iblmet, c.colpoi.data(), c.coltet.data(), &dispw, &facwp, &medge, inpoed.data(),
                 ledge.data(), ledg1.data(), ledg2.data(), ledg3.data(), vedge.data(), &iback,
                 &s.npoib, &s.nboub, &s.nfacb, &s.nedgb, &s.np2ed, s.coorb.data(), s.coorb.data(),
                 s.bfacb.data(), s.lfasb.data(), s.fsufb.data(), s.rfacb.data(), s.inpoeb.data(),
                 s.ledgb.data(), s.hp2ed.data(), s.lp2ed.data(), s.lpobb.data(), s.bboni.data(),
                 s.bbonr.data(), &s.markb, s.pmarb.data(), s.fmarb.data(), s.emarb.data(),
                 s.fbasb.data(), &s.nnoeh, s.inpohb.data(), s.bhacb.data(), &s.npobk, &s.nbobk,
                 &s.nelbk, &s.nfabk, s.coobk.data(), s.lpbbk.data(), s.bcibk.data(), s.bcrbk.data(),
                 s.metbk.data(), s.gerbk.data(), s.intbk.data(), s.esubk.data(), s.bfabk.data(),
                 s.fsubk.data(), s.lfabk.data(), s.rfabk.data(), &s.marbk, s.tmrbk.data(),
                 s.fmrbk.data(), s.dirbk.data(), &iprt, &imem);
  }
  int iback = 1;
};

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The tolerance relaxes by 0.9 towards 1 after each sweep: 2.5, 2.35, 2.215, 2.0935 ...; the
// pass leaves a sound mesh of the same area, and at this level the mesh after each collapse.
TEST(CurvedSurfacePass, SweepsRelaxTheToleranceAndKeepTheMeshSound) {
  Road r(0.04);  // fine enough for three sweeps or more
  r.iprt = 2;
  std::string out;
  {
    dravik::test::WorkDir dir;
    ASSERT_TRUE(dir.entered());
    out = capture_stdout([&] { r.pass(); });
    for (const char* name : {"dbgcollapsep2.meshb", "dbgcollapsep2.solb"})
      EXPECT_TRUE(fs::exists(name)) << name;
  }
  EXPECT_EQ(r.imem, 0);
  const int sweeps = count(out, " qtol =  ");
  ASSERT_GE(sweeps, 3) << out;
  EXPECT_NEAR(r.qtol, 1 + 1.5 * std::pow(0.9, sweeps), 1e-12);
  // The third sweep's value, as printed.
  const std::regex qtol(" qtol = +([0-9.Ee+-]+)");
  std::vector<double> printed;
  for (std::sregex_iterator it(out.begin(), out.end(), qtol), end; it != end; ++it)
    printed.push_back(std::stod((*it)[1]));
  ASSERT_GE(printed.size(), 3u);
  EXPECT_NEAR(printed[2], 2.0935, 1e-12);
  EXPECT_NE(out.find(" on all edges."), std::string::npos);
  EXPECT_EQ(r.p.sound(), "");
  EXPECT_GT(r.p.s.m().nface, 400);
}

// Lists of five edges: the sixth long edge of the first measure sets imem, the first sweep's
// collapse runs, and the pass leaves right after it (no summary, compacted mesh).
TEST(CurvedSurfacePass, FullEdgeListsEndThePass) {
  Road r(0.05, 10);
  r.iprt = 1;
  const std::string out = capture_stdout([&] { r.pass(); });
  EXPECT_EQ(r.imem, 1);
  EXPECT_NE(out.find("  ## ERROR: LONEDGFR: INCREASE MEDGE "), std::string::npos);
  EXPECT_EQ(out.find(" inserted "), std::string::npos);
  EXPECT_NE(out.find(" post comp"), std::string::npos);
  EXPECT_EQ(r.p.sound(), "");
}

// Slot 80 at 0 skips the pass, at -7 runs it; without line adaptation only edges inside one
// reference are measured (the sides of the square are left as they are).
TEST(CurvedSurfacePass, SurfaceSlotAndScope) {
  struct Case {
    int isurf, iadapt;
    bool runs;
    const char* scope;
  } cases[] = {
      {0, 1, false, ""}, {-7, 1, true, " on all edges."}, {1, 0, true, " on surface edges only."}};
  for (const Case& c : cases) {
    Road r(0.05);
    r.iprt = 1;  // the scope is a trace
    r.p.s.iopt[DRAVIK_IOPT_ADAPT_SURFACE - 1] = c.isurf;
    r.p.s.iopt[DRAVIK_IOPT_ADAPT_LINE - 1] = c.iadapt;
    const int nface0 = r.p.s.m().nface;
    const std::string out = capture_stdout([&] { r.pass(); });
    EXPECT_EQ(out.find("  Surface Mesh adaptation skipped ") == std::string::npos, c.runs);
    EXPECT_EQ(r.p.s.m().nface != nface0, c.runs) << c.isurf;
    if (c.runs) {
      EXPECT_NE(out.find(c.scope), std::string::npos);
    }
    EXPECT_EQ(r.p.sound(), "");
  }
}

// The measure: long from sqrt 2, short up to 1 / sqrt 2, unit strictly between 0.71 and 1.41;
// by brute force
// over the straight edges of the square (nodes at their midpoints, constant metric: the curved
// length is the straight one).
TEST(CurvedSurfacePass, EdgeMeasureClassifiesByCurvedLength) {
  for (int itype : {0, 2}) {
    Road r(0.08);
    auto& k = r.p.s.m();
    auto& c = r.p.s.c;
    int want[3] = {0, 0, 0}, edges = 0;
    for (int f = 1; f <= k.nface; ++f)
      for (int e = 1; e <= 3; ++e) {
        const int nb = k.link(e, f);
        if ((nb > 0 && nb < f) || (itype == 2 && nb <= 0)) continue;
        const double len = r.p.s.length(k.face(kLnoed[e - 1][0], f), k.face(kLnoed[e - 1][1], f));
        ++edges;
        want[0] += len >= std::sqrt(2.0);
        want[1] += len <= 1 / std::sqrt(2.0);
        want[2] += len > 0.71 && len < 1.41;
      }
    const int ndimn = 3, nnode = 4, nnmet = 6, maxit = 0, medge = 4 * c.mface;
    int istat[4], nefro = 0, nedge = 0, nquad = 10, nelon = 0, nesho = 0, imem = -1, ierro = 0;
    double rstat[4];
    const double upsiz = std::sqrt(2.0), dosiz = 1 / std::sqrt(2.0);
    int one = 1, nline = 1;
    std::vector<int> lefro(c.mface), ielon(2 * medge), iesho(2 * medge), tagsrf = {1};
    std::vector<double> velon(medge), vesho(medge);
    const int quiet = 0;
    lonedgfrp2(c.izor(), &itype, &ndimn, &nnode, &r.p.nnodh, &nnmet, &one, &one, &nline, &k.npoin,
               &k.nface, &k.nelem, k.coord.data(), c.met.data(), k.bface.data(), r.p.bfaho.data(),
               k.fsufa.data(), k.lfasu.data(), &r.p.s.npobk, &r.p.s.nfabk, r.p.s.coobk.data(),
               r.p.s.metbk.data(), r.p.s.bfabk.data(), r.p.s.lfabk.data(), r.p.s.fsubk.data(),
               &r.p.s.marbk, r.p.s.fmrbk.data(), tagsrf.data(), r.p.s.taglin.data(),
               c.coltet.data(), r.p.s.tagvol.data(), istat, rstat, &nefro, lefro.data(), &c.mark,
               c.fmark.data(), &upsiz, &dosiz, &medge, &nedge, &maxit, &nquad, &nelon, ielon.data(),
               velon.data(), &nesho, iesho.data(), vesho.data(), &quiet, &imem, &ierro);
    EXPECT_EQ(nquad, 2);
    EXPECT_EQ(imem, 0);
    EXPECT_EQ(nedge, edges) << itype;
    EXPECT_EQ(nelon, want[0]);
    EXPECT_EQ(nesho, want[1]);
    EXPECT_EQ(istat[3], want[2]);
    for (int i = 1; i < nelon; ++i) EXPECT_GE(velon[i - 1], velon[i]);
    for (int i = 1; i < nesho; ++i) EXPECT_LE(vesho[i - 1], vesho[i]);
  }
}

// The driver without surface adaptation scales and unscales the metric and says so (its time
// from verbosity 1, its ISTRA trace at debug level 1, neither below); at debug level 1 without
// sources it writes p2_adap1.meshb alone.
TEST(CurvedRemeshingDriver, ScalesAndUnscalesAndWritesOneCycle) {
  for (int level : {0, 1}) {
    Road r(0.05);
    r.iprt = level;
    r.p.s.iopt[DRAVIK_IOPT_VERBOSITY - 1] = level;
    r.p.s.iopt[DRAVIK_IOPT_ADAPT_SURFACE - 1] = 0;
    const std::vector<double> met = r.p.s.c.met;
    const std::vector<double> xyz = r.p.s.m().coord;
    const std::string out = capture_stdout([&] { r.driver(); });
    EXPECT_EQ(out.find("   surface remeshing cpu time ") != std::string::npos, level == 1);
    EXPECT_EQ(out.find(" DEBUG ISTRA SET TO 1 (REMOVE VOLUME ADAPTATION)") != std::string::npos,
              level == 1);
    EXPECT_EQ(r.istra, 1);
    EXPECT_EQ(r.p.s.m().coord, xyz);
    for (size_t i = 0; i < met.size(); ++i) EXPECT_NEAR(r.p.s.c.met[i], met[i], 1e-9 * 400);
  }
  const fs::path dir = dravik::test::temp_dir();
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  {
    Road r(0.1);
    r.iprt = 1;
    capture_stdout([&] { r.driver(); });
    EXPECT_EQ(r.istra, 1);
    EXPECT_TRUE(fs::exists(dir / "p2_adap1.meshb"));
    EXPECT_FALSE(fs::exists(dir / "p2_adap2.meshb"));
    EXPECT_EQ(r.p.sound(), "");
  }
  fs::current_path(here);
  fs::remove_all(dir);
}

}  // namespace
