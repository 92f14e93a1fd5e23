// The pass sequencer on cube.mesh set up as a default run: which stages run for which stage
// argument and switches, what they print, and the runs it refuses.
#include "core/kernel/driver/sequencer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/metric/sources/sources.h"
#include "core/kernel/services/local/checkers.h"
#include "host_jump.h"
#include "surface_pass_mesh.h"

namespace dravik::test {
namespace {

// The arrays kr_unitmsh takes besides those of the surface passes.
struct Sequenced {
  SurfacePassMesh s;
  std::vector<double> metsrf, metlin, rface, dispw, vedg1, dirbk;
  std::vector<int> facwp;
  int nunit = 0, ibladp = 0;

  Sequenced(double h, int points) : s("cube.mesh", h, points) {
    metsrf = s.c.met;
    metlin = s.c.met;
    rface.assign(3 * static_cast<std::size_t>(s.c.mface), 0.0);
    dispw.assign(s.c.mpoin, 0.0);
    facwp.assign(s.c.mpoin, 0);
    vedg1.assign(s.medge, 0.0);
    dirbk.assign(6 * static_cast<std::size_t>(s.npobk), 0.0);
    s.io(DRAVIK_IOPT_VERBOSITY) = 0;
    s.io(DRAVIK_IOPT_ADAPT_SURFACE) = 1;
    s.io(DRAVIK_IOPT_SURFACE_METHOD) = 0;
    s.io(DRAVIK_IOPT_ADAPT_VOLUME) = 1;
    s.io(DRAVIK_IOPT_VOLUME_METHOD) = 1;
    s.io(DRAVIK_IOPT_OPTIMISE_ONLY) = 0;
  }

  // kr_unitmsh (its local-work-space twin when locwk) with stage istra: the exit code (0 when
  // it returned) and what it printed.
  int run(int istra, std::string* out, int* nelem = nullptr, bool locwk = false) {
    const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5;
    int nopt = 500, mdomn = s.ndomn;
    KernelMesh& k = s.m();
    CavityMesh& c = s.c;
    DravikBackMesh& b = s.bak;
    int code = 0;
    *out = capture_stdout([&] {
      code = host_jump([&] {
        if (locwk) {
          kr_unitmsh_locwk(
              c.izor(), &nunit, &istra, &ibladp, &nopt, s.iopt.data(), s.dopt.data(), &ndimn,
              &nnode, &nconi, &nconr, &c.mpoin, &c.melem, &c.mface, &c.mboun, &k.npoin,
              nelem != nullptr ? nelem : &k.nelem, &k.nface, &c.d.nboun, k.coord.data(),
              k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(), k.fsufa.data(),
              c.d.bconi.data(), c.bconr.data(), &s.nline, &s.nsurf, s.bsurf.data(), s.tagsrf.data(),
              s.blref.data(), s.fxsurf.data(), s.taglin.data(), &mdomn, &s.ndomn, s.tagvol.data(),
              c.d.lpoib.data(), s.base.data(), c.lpoin.data(), c.pmark.data(), c.tmark.data(),
              c.fmark.data(), &c.mark, c.met.data(), metsrf.data(), metlin.data(), c.velem.data(),
              c.qelem.data(), c.helem.data(), c.aface.data(), c.qface.data(), rface.data(),
              &s.iblmet, c.colpoi.data(), c.coltet.data(), dispw.data(), facwp.data(), &s.medge,
              s.inpoed.data(), s.ledge.data(), s.ledg1.data(), s.ledg2.data(), s.ledg3.data(),
              s.vedge.data(), &s.iback, &b.npoib, &b.nboub, &b.nfacb, &b.nedgb, &b.np2ed,
              b.coorb[0], b.met[0], b.bfacb[0], b.lfasb, b.fsufb[0], b.rface[0], b.inpoeb[0],
              b.ledgb, b.hp2ed, b.lp2ed, b.lpobb, b.bboni[0], b.bbonr[0], &b.mark, b.pmark, b.fmark,
              b.emark, b.base, &b.nnodh, &b.nnoeh, b.inpohb[0], b.bhacb, &s.npobk, &s.nbobk,
              &s.nelbk, &s.nfabk, s.coobk.data(), s.lpbbk.data(), s.bcibk.data(), s.bcrbk.data(),
              s.metbk.data(), s.gerbk.data(), s.intbk.data(), s.esubk.data(), s.bfabk.data(),
              s.fsubk.data(), s.lfabk.data(), s.rfabk.data(), &s.marbk, s.tmrbk.data(),
              s.fmrbk.data(), dirbk.data(), &s.imem);
          return;
        }
        kr_unitmsh(c.izor(), &nunit, &istra, &ibladp, &nopt, s.iopt.data(), s.dopt.data(), &ndimn,
                   &nnode, &nconi, &nconr, &c.mpoin, &c.melem, &c.mface, &c.mboun, &k.npoin,
                   nelem != nullptr ? nelem : &k.nelem, &k.nface, &c.d.nboun, k.coord.data(),
                   k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(), k.fsufa.data(),
                   c.d.bconi.data(), c.bconr.data(), &s.nline, &s.nsurf, s.bsurf.data(),
                   s.tagsrf.data(), s.blref.data(), s.fxsurf.data(), s.taglin.data(), &mdomn,
                   &s.ndomn, s.tagvol.data(), c.d.lpoib.data(), s.base.data(), c.lpoin.data(),
                   c.pmark.data(), c.tmark.data(), c.fmark.data(), &c.mark, c.met.data(),
                   metsrf.data(), metlin.data(), c.velem.data(), c.qelem.data(), c.helem.data(),
                   c.aface.data(), c.qface.data(), rface.data(), &s.iblmet, c.colpoi.data(),
                   c.coltet.data(), dispw.data(), facwp.data(), &s.medge, s.inpoed.data(),
                   s.ledge.data(), s.ledg1.data(), s.ledg2.data(), s.ledg3.data(), s.vedge.data(),
                   vedg1.data(), &s.iback, &b.npoib, &b.nboub, &b.nfacb, &b.nedgb, &b.np2ed,
                   b.coorb[0], b.met[0], b.bfacb[0], b.lfasb, b.fsufb[0], b.rface[0], b.inpoeb[0],
                   b.ledgb, b.hp2ed, b.lp2ed, b.lpobb, b.bboni[0], b.bbonr[0], &b.mark, b.pmark,
                   b.fmark, b.emark, b.base, &b.nnodh, &b.nnoeh, b.inpohb[0], b.bhacb, &s.npobk,
                   &s.nbobk, &s.nelbk, &s.nfabk, s.coobk.data(), s.lpbbk.data(), s.bcibk.data(),
                   s.bcrbk.data(), s.metbk.data(), s.gerbk.data(), s.intbk.data(), s.esubk.data(),
                   s.bfabk.data(), s.fsubk.data(), s.lfabk.data(), s.rfabk.data(), &s.marbk,
                   s.tmrbk.data(), s.fmrbk.data(), dirbk.data(), &s.imem);
      });
    });
    return code;
  }
};

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

void expect_valid(SurfacePassMesh& s) {
  KernelMesh& k = s.m();
  EXPECT_EQ(s.c.check(), "");
  const int ndimn = 3, nnode = 4, itet = 0;
  int ierro = 0;
  chkvoi("test", &ndimn, &nnode, &k.npoin, &k.nelem, &k.nface, k.coord.data(), k.intmat.data(),
         k.esuel.data(), k.bface.data(), k.fsufa.data(), k.lfasu.data(), &itet, &ierro, 4);
  EXPECT_EQ(ierro, 0);
  EXPECT_NEAR(s.c.volume(), 1.0, 1e-9);
}

// Switch settings under which the call has nothing to do.
struct Idle {
  const char* name;
  int istra, slot, value;
  bool no_elements;
};

TEST(Unitmsh, StagesThatAreOffRunNothingAndPrintNothing) {
  const Idle cases[] = {{"volume stage, iopt(90) 0", 2, 90, 0, false},
                        {"volume stage, no tetrahedra", 2, 90, 1, true},
                        {"volume stage, optimisation only", 2, 84, 1, false},
                        {"surface stage, iopt(80) 0", 1, 80, 0, false}};
  for (const Idle& c : cases) {
    Sequenced q(0.2, 400);
    q.s.io(DRAVIK_IOPT_VERBOSITY) = 3;
    q.s.io(c.slot) = c.value;
    q.s.io(DRAVIK_IOPT_EMPTY_MESH) = 1;
    q.s.imem = 1;
    const auto coord = q.s.m().coord;
    const int npoin = q.s.m().npoin, nface = q.s.m().nface;
    int zero = 0;
    std::string out;
    EXPECT_EQ(q.run(c.istra, &out, c.no_elements ? &zero : nullptr), 0) << c.name;
    EXPECT_EQ(out, "") << c.name;
    EXPECT_EQ(q.s.m().coord, coord) << c.name;
    EXPECT_EQ(q.s.m().npoin, npoin) << c.name;
    EXPECT_EQ(q.s.m().nface, nface) << c.name;
    EXPECT_EQ(q.s.io(DRAVIK_IOPT_EMPTY_MESH), 1) << c.name;
    EXPECT_EQ(q.s.imem, 0) << c.name;
  }
}

TEST(Unitmsh, SurfaceStageWithoutSourcesRunsOneSurfacePass) {
  Sequenced q(0.2, 2000);
  q.s.io(DRAVIK_IOPT_VERBOSITY) = 1;
  q.s.io(DRAVIK_IOPT_EMPTY_MESH) = 1;
  q.s.io(DRAVIK_IOPT_HEIGHT_CONTROL) = 1;
  q.s.dp(DRAVIK_DOPT_HEIGHT_TARGET2) = 0.123;
  const int nelem = q.s.m().nelem;
  std::string out;
  ASSERT_EQ(q.run(1, &out), 0) << out;
  EXPECT_EQ(out.rfind(" --------------------------------------- \n"
                      "|                                       |\n"
                      "|         SURFACE MESH ADAPTATION       |\n"
                      "|                                       |\n"
                      " --------------------------------------- \n",
                      0),
            0u)
      << out;
  EXPECT_EQ(count(out, " number of correction(s) "), 1) << out;
  EXPECT_EQ(count(out, "   surface remeshing cpu time "), 1) << out;
  EXPECT_EQ(count(out, "VOLUME MESH ADAPTATION"), 0) << out;
  // No correction: the height target is left as it was.
  EXPECT_EQ(q.s.dp(DRAVIK_DOPT_HEIGHT_TARGET2), 0.123);
  // The caller's empty-mesh switch outlives the stage's collapse-only pass.
  EXPECT_EQ(q.s.io(DRAVIK_IOPT_EMPTY_MESH), 1);
  EXPECT_EQ(q.s.imem, 0);
  EXPECT_GT(q.s.m().nface, 12);
  EXPECT_NE(q.s.m().nelem, nelem);
  expect_valid(q.s);
}

TEST(Unitmsh, ASourceThatCorrectsTheMetricRunsAnotherCycleAndResetsTheHeightTarget) {
  Sequenced q(0.2, 3000);
  q.s.io(DRAVIK_IOPT_VERBOSITY) = 1;
  q.s.io(DRAVIK_IOPT_HEIGHT_CONTROL) = 1;
  q.s.dp(DRAVIK_DOPT_HEIGHT_TARGET2) = 0.123;
  // A surface source of size 0.1 everywhere, seen through the mesh record as in a run.
  DravikSource src;
  dravik_inisource(&src);
  src.type = DRAVIK_SRC_SURFACE;
  src.active = 1;
  src.h[0] = src.h[1] = src.h[2] = 0.1;
  KernelMesh& k = q.s.m();
  DravikMesh& rec = q.s.c.d.rec;
  rec.npoin = k.npoin;
  rec.nface = k.nface;
  rec.nboun = q.s.c.d.nboun;
  rec.coord = reinterpret_cast<kro_double3*>(k.coord.data());
  rec.bconi = reinterpret_cast<kro_int6*>(q.s.c.d.bconi.data());
  rec.bface = reinterpret_cast<kro_int4*>(k.bface.data());
  rec.fsufa = reinterpret_cast<kro_int4*>(k.fsufa.data());
  rec.lfasu = k.lfasu.data();
  rec.usrmet1 = reinterpret_cast<kro_double6*>(q.s.c.met.data());
  rec.nsrc = 1;
  rec.src = &src;
  std::string out;
  const int code = q.run(1, &out);
  rec.nsrc = 0;
  rec.src = nullptr;
  rec.coord = nullptr, rec.bconi = nullptr, rec.bface = nullptr, rec.fsufa = nullptr;
  rec.lfasu = nullptr, rec.usrmet1 = nullptr;
  dravik_freesource(&src);
  ASSERT_EQ(code, 0) << out;
  // The first cycle corrects the boundary vertices; the cycles go on until one finds them all
  // corrected already (a later one corrects only the points the previous one inserted).
  EXPECT_GE(count(out, " number of correction(s) "), 2) << out;
  const auto last = out.rfind(" number of correction(s) ");
  ASSERT_NE(last, std::string::npos) << out;
  EXPECT_EQ(std::stoi(out.substr(last + 25)), 0) << out;
  const auto p = out.find("  correction of htar ");
  ASSERT_NE(p, std::string::npos) << out;
  const double htar = std::stod(out.substr(p + 21));
  EXPECT_NEAR(q.s.dp(DRAVIK_DOPT_HEIGHT_TARGET2), htar * htar, 1e-6 * htar * htar);
  EXPECT_LT(htar, 0.2);
  expect_valid(q.s);
}

TEST(Unitmsh, BothStagesRemeshTheCubeQuietlyAtVerbosityZero) {
  Sequenced q(0.25, 3000);
  std::string out;
  ASSERT_EQ(q.run(0, &out), 0) << out;
  // Verbosity 0: no banner, no timer line.
  EXPECT_EQ(count(out, "MESH ADAPTATION"), 0) << out;
  EXPECT_EQ(count(out, "   surface remeshing cpu time "), 0) << out;
  EXPECT_EQ(count(out, "   volume remeshing cpu time "), 0) << out;
  EXPECT_EQ(q.s.imem, 0);
  expect_valid(q.s);
  // The volume stage filled the inside: live tetrahedra on interior vertices.
  KernelMesh& k = q.s.m();
  std::vector<char> interior(k.npoin + 1, 0);
  for (int ie = 1; ie <= k.nelem; ++ie)
    if (k.tet(1, ie) > 0)
      for (int j = 1; j <= 4; ++j) interior[k.tet(j, ie)] = q.s.c.d.lpoib[k.tet(j, ie) - 1] == 0;
  EXPECT_GT(std::count(interior.begin(), interior.end(), 1), 0);
}

TEST(Unitmsh, OldVolumeAdaptationIsRefused) {
  Sequenced q(0.2, 400);
  q.s.io(DRAVIK_IOPT_VOLUME_METHOD) = 0;
  const int nelem = q.s.m().nelem;
  std::string out;
  EXPECT_EQ(q.run(2, &out), 15);
  EXPECT_EQ(out, "  ## INFO: OLD VOLUME ADAPTATION \n  NO MORE MAINTAINED \n");
  EXPECT_EQ(q.s.m().nelem, nelem);
}

TEST(Unitmsh, EdgeCapacityBelowPointsPlusElementsEndsWithCode2) {
  Sequenced q(0.2, 400);
  q.s.io(DRAVIK_IOPT_VERBOSITY) = 1;
  q.s.medge = q.s.c.mpoin + q.s.c.melem - 1;
  const auto coord = q.s.m().coord;
  std::string out;
  EXPECT_EQ(q.run(2, &out), 2);
  EXPECT_EQ(out,
            " --------------------------------------- \n"
            "|                                       |\n"
            "|         VOLUME MESH ADAPTATION        |\n"
            "|                                       |\n"
            " --------------------------------------- \n"
            "  ## FATAL ERROR: WRONG ALLOCATION => REALLOCATE MEDGE \n"
            "  RE-COMPILATION NEEDED \n");
  EXPECT_EQ(q.s.m().coord, coord);
  // The collapse-only pass of the surface stage keeps its fronts there too.
  Sequenced p(0.2, 400);
  p.s.medge = std::max(p.s.c.mpoin, p.s.c.melem) - 1;
  EXPECT_EQ(p.run(1, &out), 2);
  EXPECT_EQ(out,
            "  ## FATAL ERROR: WRONG ALLOCATION => REALLOCATE MEDGE \n"
            "  RE-COMPILATION NEEDED \n");
  EXPECT_EQ(p.s.io(DRAVIK_IOPT_EMPTY_MESH), 0);
}

TEST(Unitmsh, LineRoadRestoresTheSurfaceSwitchesAndRunsTheGlobalSurfacePass) {
  Sequenced q(0.2, 2000);
  q.s.io(DRAVIK_IOPT_SURFACE_METHOD) = 1;
  q.s.io(DRAVIK_IOPT_INSERT) = 1, q.s.io(DRAVIK_IOPT_COLLAPSE) = 1,
  q.s.io(DRAVIK_IOPT_SWAP_STAGE) = 1, q.s.io(DRAVIK_IOPT_SMOOTH_STAGE) = 1;
  std::string out;
  EXPECT_EQ(q.run(1, &out), 0) << out.substr(0, 3000);
  EXPECT_NE(out.find("  Surface Mesh adaptation (NEW) "), std::string::npos) << out.substr(0, 3000);
  EXPECT_EQ(out.find("IS NOT AVAILABLE IN THIS BUILD"), std::string::npos);
  for (int slot = 50; slot <= 53; ++slot) EXPECT_EQ(q.s.io(slot), 1) << slot;
  EXPECT_EQ(q.s.io(DRAVIK_IOPT_EMPTY_MESH), 0);
  EXPECT_EQ(q.s.c.check(), "");
}

// The twin adapts the surface in the boundary metric scaled to each vertex's surface frame and
// puts the background metric back afterwards; it prints no banner, but its surface timer
// whatever the verbosity.
TEST(UnitmshLocwk, SurfaceStageRestoresTheBackgroundMetric) {
  Sequenced q(0.2, 2000);
  const auto metbk = q.s.metbk;
  std::string out;
  ASSERT_EQ(q.run(1, &out, nullptr, true), 0) << out;
  EXPECT_EQ(q.s.metbk, metbk);
  EXPECT_EQ(count(out, "   surface remeshing cpu time "), 1) << out;
  EXPECT_EQ(count(out, "MESH ADAPTATION"), 0) << out;
  EXPECT_GT(q.s.m().nface, 12);
  expect_valid(q.s);
}

TEST(UnitmshLocwk, BothStagesAdaptTheCube) {
  Sequenced q(0.2, 3000);
  std::string out;
  const int nelem = q.s.m().nelem;
  ASSERT_EQ(q.run(0, &out, nullptr, true), 0) << out;
  EXPECT_NE(q.s.m().nelem, nelem);
  EXPECT_EQ(q.s.imem, 0);
  expect_valid(q.s);
}

}  // namespace
}  // namespace dravik::test
