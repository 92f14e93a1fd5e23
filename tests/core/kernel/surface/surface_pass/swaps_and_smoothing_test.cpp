// The quality-driven swap passes and the frontal smoothing on cube.mesh: which faces optsrfedge
// treats, an empty front, the sweep order of the smoothing, its switches, and smoothing that
// keeps the points on their faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/surface/surface_pass/edge_swap_passes.h"
#include "core/kernel/surface/surface_pass/frontal_optimisation.h"
#include "surface_fixture.h"
#include "surface_pass_calls.h"

namespace dravik::test {
namespace {

// A metric ten times finer along x than across: many faces of the cube turn bad in it.
void stretch(SurfacePassMesh& s) {
  for (int ip = 0; ip < s.c.mpoin; ++ip) s.c.met[6 * ip] = 100 / (s.h * s.h);
  s.measure();
}

struct Optsrfedge {
  int nrem = 0, nop = 0, nrej = 0;
  std::vector<int> lheel, lhelp;
  std::vector<double> rheel;
};

std::string optsrfedge_on(SurfacePassMesh& s, double qunck0) {
  KernelMesh& k = s.m();
  CavityMesh& c = s.c;
  DravikBackMesh& b = s.bak;
  const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5;
  int nopt = 500, memspa[8] = {0, 100000, 0, 50000, 0, 600000, 0, 250000};
  Optsrfedge w;
  w.lheel.assign(c.mface, 0);
  w.lhelp.assign(c.mface, 0);
  w.rheel.assign(c.mface, 0);
  return capture_stdout([&] {
    optsrfedge(c.izor(), &nopt, s.iopt.data(), s.dopt.data(), &ndimn, &nnode, &nconi, &nconr,
               &c.mpoin, &c.melem, &c.mface, &c.mboun, &k.npoin, &k.nelem, &k.nface, &c.d.nboun,
               k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(),
               k.fsufa.data(), c.d.bconi.data(), c.bconr.data(), c.d.lpoib.data(), s.base.data(),
               c.lpoin.data(), c.pmark.data(), c.tmark.data(), c.fmark.data(), &c.mark,
               c.met.data(), c.velem.data(), c.qelem.data(), c.helem.data(), c.aface.data(),
               c.qface.data(), &s.nsurf, s.fxsurf.data(), s.blref.data(), &s.ndomn, s.tagvol.data(),
               &s.iblmet, c.colpoi.data(), c.coltet.data(), &s.iback, &b.npoib, &b.nboub, &b.nfacb,
               &b.nedgb, b.coorb[0], b.met[0], b.bfacb[0], b.lfasb, b.fsufb[0], b.rface[0],
               b.inpoeb[0], b.ledgb, b.lpobb, b.bboni[0], b.bbonr[0], &b.mark, b.pmark, b.fmark,
               b.emark, b.base, &b.nnodh, &b.nnoeh, b.inpohb[0], b.bhacb, s.gerbk.data(), &w.nrem,
               &w.nop, &w.nrej, w.lheel.data(), w.lhelp.data(), w.rheel.data(), &qunck0, memspa,
               &s.imem);
  });
}

TEST(Optsrfedge, TreatsTheFacesAtOrAboveTheThreshold) {
  SurfacePassMesh s("cube.mesh", 0.2, 100);
  stretch(s);
  s.io(DRAVIK_IOPT_VERBOSITY) = 1;
  const double raw = 4 / 0.28867513459481287;
  EXPECT_NEAR(raw, 13.8564, 1e-4);
  int want = 0;
  for (int f = 1; f <= s.m().nface; ++f) want += s.c.qface[f - 1] >= raw;
  ASSERT_GT(want, 0);
  const double v0 = s.c.volume();
  const std::string out = optsrfedge_on(s, 4.0);
  std::istringstream in(out.substr(out.find("  ## info: number of faces ") + 27));
  int first = -1;
  in >> first;
  EXPECT_EQ(first, want);
  EXPECT_EQ(s.c.check(), "");
  EXPECT_NEAR(s.c.volume(), v0, 1e-12);
  // Without verbosity nothing is printed.
  s.io(DRAVIK_IOPT_VERBOSITY) = 0;
  EXPECT_EQ(optsrfedge_on(s, 4.0), "");
}

// swpsrfedge with its front lists and counts.
struct Swpsrfedge {
  int icrit = 0, nswa = 0, nop = 0, nrej = 0, nffro = 0, nfwrk = 0;
  std::vector<int> swper = std::vector<int>(1100, 0), lffro, lfwrk;
  explicit Swpsrfedge(const CavityMesh& c) : lffro(c.mface, 0), lfwrk(c.mface, 0) {}

  void run(SurfacePassMesh& s) {
    KernelMesh& k = s.m();
    CavityMesh& c = s.c;
    DravikBackMesh& b = s.bak;
    const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, merror = 1100, ufro = 1;
    int nopt = 500, memspa[8] = {0, 100000, 0, 50000, 0, 600000, 0, 250000};
    const double dosiz = 0.7, upsiz = 1.4, htar2 = -1, tolqua = -1, gqmax = -1, solqua = -1,
                 sqmax = -1;
    swpsrfedge(
        c.izor(), &nopt, s.iopt.data(), s.dopt.data(), &ndimn, &nnode, &nconi, &nconr, &c.mpoin,
        &c.melem, &c.mface, &c.mboun, &k.npoin, &k.nelem, &k.nface, &c.d.nboun, k.coord.data(),
        k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(), k.fsufa.data(),
        c.d.bconi.data(), c.bconr.data(), c.d.lpoib.data(), s.base.data(), c.lpoin.data(),
        c.pmark.data(), c.tmark.data(), c.fmark.data(), &c.mark, c.met.data(), c.velem.data(),
        c.qelem.data(), c.helem.data(), c.aface.data(), c.qface.data(), &s.nsurf, s.fxsurf.data(),
        s.blref.data(), &s.ndomn, s.tagvol.data(), &icrit, &dosiz, &upsiz, &htar2, &tolqua, &gqmax,
        &solqua, &sqmax, &s.iblmet, c.colpoi.data(), c.coltet.data(), &s.iback, &b.npoib, &b.nboub,
        &b.nfacb, &b.nedgb, b.coorb[0], b.met[0], b.bfacb[0], b.lfasb, b.fsufb[0], b.rface[0],
        b.inpoeb[0], b.ledgb, b.lpobb, b.bboni[0], b.bbonr[0], &b.mark, b.pmark, b.fmark, b.emark,
        b.base, &b.nnodh, &b.nnoeh, b.inpohb[0], b.bhacb, s.gerbk.data(), &nswa, &nop, &nrej,
        &merror, swper.data(), &ufro, &nffro, lffro.data(), &nfwrk, lfwrk.data(), memspa, &s.imem);
  }
};

TEST(Swpsrfedge, AnEmptyFrontSwapsNothing) {
  SurfacePassMesh s("cube.mesh", 0.2, 50);
  stretch(s);
  Swpsrfedge w(s.c);
  const MeshSnapshot before(s.c);
  w.run(s);
  EXPECT_EQ(w.icrit, 1);
  EXPECT_EQ(w.nswa, 0);
  EXPECT_EQ(w.nrej, 0);
  EXPECT_TRUE(MeshSnapshot(s.c) == before);
}

TEST(Swpsrfedge, AFullFrontIsOutOfRoom) {
  // The work front filled up to its capacity with faces of a fixed side of the cube, which no
  // swap removes: compaction frees nothing there, and the faces of the first swap find no room.
  SurfacePassMesh s("cube.mesh", 0.2, 50);
  stretch(s);
  KernelMesh& k = s.m();
  const int fixed = 1;
  s.fxsurf[fixed - 1] = 1;
  Swpsrfedge w(s.c);
  std::vector<int> kept;
  for (int f = 1; f <= k.nface; ++f) {
    if (k.face(1, f) <= 0) continue;
    if (k.lfasu[f - 1] == fixed)
      kept.push_back(f);
    else
      w.lffro[w.nffro++] = f;
  }
  ASSERT_FALSE(kept.empty());
  for (int i = 0; i < s.c.mface; ++i) w.lfwrk[i] = kept[i % kept.size()];
  w.nfwrk = s.c.mface;
  s.imem = 0;
  w.run(s);
  EXPECT_EQ(w.nswa, 1);
  EXPECT_EQ(s.imem, 1);
  EXPECT_EQ(w.nfwrk, s.c.mface);
  EXPECT_EQ(s.c.check(), "");
  EXPECT_NEAR(s.c.volume(), 1.0, 1e-12);
}

// Every swap deletes two faces and appends two: a face table that fills up before the sweeps are
// done is packed, the fronts follow the faces that moved, and the sweeps go on. With room for a
// few of the swaps the stretched metric asks for, the pass ends where it ends with room to spare:
// a second pass swaps nothing, the mesh is sound, and no shortage marks the run.
TEST(Swpsrfedge, AFullFaceTableIsPackedAndTheSweepsGoOn) {
  SurfacePassMesh s("cube.mesh", 0.2, 50);
  stretch(s);
  KernelMesh& k = s.m();
  const int nface = k.nface, room = s.c.mface;
  const double v0 = s.c.volume();
  s.c.mface = nface + 24;
  Swpsrfedge w(s.c);
  for (int f = 1; f <= nface; ++f) w.lffro[w.nffro++] = f;
  s.imem = 0;
  bool short_of_room = true;
  const std::string out = capture_stdout([&] {
    dravik::catch_exit([&] {
      w.run(s);
      short_of_room = dravik::detail::short_of_room();
    });
  });
  EXPECT_GT(w.nswa, 12);
  EXPECT_EQ(s.imem, 0);
  EXPECT_FALSE(short_of_room);
  EXPECT_EQ(out.find("INCREASE MFACE"), std::string::npos) << out;
  EXPECT_LE(k.nface, s.c.mface);
  for (int i = 0; i < w.nffro; ++i) EXPECT_TRUE(w.lffro[i] >= 0 && w.lffro[i] <= k.nface) << i;
  for (int i = 0; i < w.nfwrk; ++i) EXPECT_TRUE(w.lfwrk[i] >= 1 && w.lfwrk[i] <= k.nface) << i;
  EXPECT_EQ(s.c.check(), "");
  EXPECT_NEAR(s.c.volume(), v0, 1e-12);

  s.c.mface = room;
  Swpsrfedge again(s.c);
  for (int f = 1; f <= k.nface; ++f)
    if (k.face(1, f) > 0) again.lffro[again.nffro++] = f;
  again.run(s);
  EXPECT_EQ(again.nswa, 0) << "the first pass stopped short";
}

TEST(Optimsurf, SwitchedOffPrintsTheSkipLineOnly) {
  SurfacePassMesh s("cube.mesh", 0.2, 50);
  s.io(DRAVIK_IOPT_SMOOTH_STAGE) = 0;
  s.tolqua = s.gqmax = 7;
  s.imem = 3;
  const MeshSnapshot before(s.c);
  std::string out;
  ASSERT_EQ(run_optimsurf(s, &out), 0);
  EXPECT_EQ(out, "  Frontal Surface Mesh optimisation skipped \n");
  EXPECT_EQ(s.tolqua, -1);
  EXPECT_EQ(s.gqmax, -1);
  EXPECT_EQ(s.imem, 0);
  EXPECT_TRUE(MeshSnapshot(s.c) == before);
}

TEST(Frtopolen, LevelsGrowFromTheRidgesOverEveryBoundaryVertex) {
  SurfacePassMesh s("cube.mesh", 0.2, 50);
  KernelMesh& k = s.m();
  const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, mfsup = 2054;
  std::vector<int> fasup(mfsup), ifsup(mfsup), ledg1(k.npoin), ledg2(k.npoin);
  int nfro = 0;
  kr_frtopolen(&ndimn, &nnode, &nconi, &nconr, &k.npoin, &k.nelem, &k.nface, &s.c.d.nboun,
               k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(),
               k.fsufa.data(), s.c.d.bconi.data(), s.c.bconr.data(), s.c.d.lpoib.data(),
               s.base.data(), &mfsup, fasup.data(), ifsup.data(), s.c.lpoin.data(),
               s.c.pmark.data(), s.c.tmark.data(), s.c.fmark.data(), &s.c.mark, &nfro, ledg1.data(),
               ledg2.data());
  ASSERT_EQ(nfro, s.c.d.nboun);
  EXPECT_EQ(std::set<int>(ledg2.begin(), ledg2.begin() + nfro).size(), size_t(nfro));
  for (int k2 = 0; k2 < nfro; ++k2) {
    const int ip = ledg2[k2];
    if (s.kind(ip) <= 1) {
      EXPECT_EQ(ledg1[ip - 1], 1);
      continue;
    }
    // The cube's faces all touch a ridge: every surface vertex is reached, one level further
    // than a neighbour, and listed after the lower levels.
    EXPECT_GT(ledg1[ip - 1], 1);
    EXPECT_GE(ledg1[ip - 1], ledg1[ledg2[k2 > 0 ? k2 - 1 : 0] - 1]);
  }
}

// A ball that does not fit the face list stops the level construction: the vertices left
// unlisted are never smoothed, so the run is marked as one whose operator failed.
TEST(Frtopolen, ABallBeyondTheFaceListMarksTheRunFailed) {
  for (const int mfsup : {2054, 3}) {
    SurfacePassMesh s("cube.mesh", 0.2, 50);
    KernelMesh& k = s.m();
    const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5;
    std::vector<int> fasup(mfsup), ifsup(mfsup), ledg1(k.npoin), ledg2(k.npoin);
    int nfro = 0;
    bool failed = false;
    std::string out;
    dravik::catch_exit([&] {
      out = dravik::test::capture_stdout([&] {
        kr_frtopolen(&ndimn, &nnode, &nconi, &nconr, &k.npoin, &k.nelem, &k.nface, &s.c.d.nboun,
                     k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(),
                     k.lfasu.data(), k.fsufa.data(), s.c.d.bconi.data(), s.c.bconr.data(),
                     s.c.d.lpoib.data(), s.base.data(), &mfsup, fasup.data(), ifsup.data(),
                     s.c.lpoin.data(), s.c.pmark.data(), s.c.tmark.data(), s.c.fmark.data(),
                     &s.c.mark, &nfro, ledg1.data(), ledg2.data());
      });
      failed = dravik::detail::operator_failed();
    });
    const bool fits = mfsup == 2054;
    // Every cube vertex has fewer than ten faces around it.
    EXPECT_EQ(nfro == s.c.d.nboun, fits) << mfsup;
    EXPECT_EQ(failed, !fits) << mfsup << out;
    EXPECT_EQ(out.find("  ## ERROR: EDGEFR FAILS IN KR_FRTOPOLEN ") != std::string::npos, !fits);
  }
}

TEST(Optimsurf, SmoothingKeepsThePointsOnTheirFaces) {
  SurfacePassMesh s("cube.mesh", 0.15, 200);
  s.io(DRAVIK_IOPT_VERBOSITY) = 1;
  std::string out;
  ASSERT_EQ(run_optimsurf(s, &out), 0) << out;
  EXPECT_NE(out.find(" moved     surface"), std::string::npos) << out;
  EXPECT_EQ(s.c.check(), "");
  EXPECT_NEAR(s.c.volume(), 1.0, 1e-12);
  EXPECT_LT(s.worst_off_geometry(), 1e-12);
  // fxsurf follows the tags.
  EXPECT_EQ(s.fxsurf, std::vector<int>(s.nsurf, 0));
}

}  // namespace
}  // namespace dravik::test
