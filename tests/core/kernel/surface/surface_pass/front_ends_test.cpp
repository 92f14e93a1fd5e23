// The stand-alone front ends: a refused front type changes nothing; the test driver writes its
// front dump only when the verbosity asks for it and never waits for a key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "capture.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/surface/surface_pass/adaptation_front_ends.h"
#include "surface_fixture.h"
#include "surface_pass_calls.h"
#include "surface_pass_mesh.h"

namespace dravik::test {
namespace {

// Runs kr_adapsurfmain on s.
std::string adapsurfmain(SurfacePassMesh& s) {
  KernelMesh& k = s.m();
  CavityMesh& c = s.c;
  DravikBackMesh& b = s.bak;
  const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5;
  int nopt = 500, nunit = 0;
  std::vector<int> lffro(c.mface, 0), lfwrk(c.mface, 0);
  return capture_stdout([&] {
    kr_adapsurfmain(
        c.izor(), &nunit, &nopt, s.iopt.data(), s.dopt.data(), lffro.data(), lfwrk.data(), &s.medge,
        s.inpoed.data(), s.ledg1.data(), s.vedge.data(), &ndimn, &nnode, &nconi, &nconr, &c.mpoin,
        &c.melem, &c.mface, &c.mboun, &k.npoin, &k.nelem, &k.nface, &c.d.nboun, k.coord.data(),
        k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(), k.fsufa.data(),
        c.d.bconi.data(), c.bconr.data(), &s.nline, &s.nsurf, &s.ndomn, s.bsurf.data(),
        s.tagsrf.data(), s.blref.data(), s.fxsurf.data(), s.taglin.data(), s.tagvol.data(),
        c.d.lpoib.data(), s.base.data(), c.lpoin.data(), c.pmark.data(), c.tmark.data(),
        c.fmark.data(), &c.mark, c.met.data(), c.velem.data(), c.qelem.data(), c.helem.data(),
        c.aface.data(), c.qface.data(), &s.iblmet, c.colpoi.data(), c.coltet.data(), &s.iback,
        &b.npoib, &b.nboub, &b.nfacb, &b.nedgb, &b.np2ed, b.coorb[0], b.met[0], b.bfacb[0], b.lfasb,
        b.fsufb[0], b.rface[0], b.inpoeb[0], b.ledgb, b.hp2ed, b.lp2ed, b.lpobb, b.bboni[0],
        b.bbonr[0], &b.mark, b.pmark, b.fmark, b.emark, b.base, &b.nnodh, &b.nnoeh, b.inpohb[0],
        b.bhacb, &s.npobk, &s.nbobk, &s.nelbk, &s.nfabk, s.coobk.data(), s.lpbbk.data(),
        s.bcibk.data(), s.bcrbk.data(), s.metbk.data(), s.gerbk.data(), s.intbk.data(),
        s.esubk.data(), s.bfabk.data(), s.fsubk.data(), s.lfabk.data(), s.rfabk.data(), &s.marbk,
        s.tmrbk.data(), s.fmrbk.data(), &s.imem);
  });
}

TEST(AdapsurffrontUnused, AnInvalidTypeIsRefusedAndReported) {
  SurfacePassMesh s("cube.mesh", 0.2, 50);
  s.io(DRAVIK_IOPT_VERBOSITY) = 1;
  const MeshSnapshot before(s.c);
  std::string out;
  ASSERT_EQ(run_adapsurffront_unused(s, 3, &out), 0);
  EXPECT_NE(out.find("  ## ERROR: INVALID TYPE : ADAPTATION SKIPPED "), std::string::npos);
  EXPECT_NE(out.find(" valid choices are  (0=all, 1=line, 2=surface only) "), std::string::npos);
  EXPECT_NE(out.find("  -- Geometric deviation  "), std::string::npos);
  EXPECT_TRUE(MeshSnapshot(s.c) == before);
}

TEST(Adapsurfmain, NoFrontDumpUnlessAskedAndNoPause) {
  SurfacePassMesh s("cube.mesh", 0.25, 400);
  const std::string dir = temp_dir();
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  const std::string out = adapsurfmain(s);
  FILE* dump = std::fopen("front.meshb", "r");
  const bool dumped = dump != nullptr;
  if (dump != nullptr) std::fclose(dump);
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_FALSE(dumped);
  EXPECT_EQ(out.find("Press enter"), std::string::npos);
  EXPECT_NE(out.find(" new number of faces for surface iref "), std::string::npos);
  EXPECT_EQ(s.c.check(), "");
  EXPECT_NEAR(s.c.volume(), 1.0, 1e-12);
  // Asked for by the verbosity: the front of surface 6 is written.
  s.io(DRAVIK_IOPT_VERBOSITY) = 3;
  ASSERT_EQ(chdir(dir.c_str()), 0);
  adapsurfmain(s);
  dump = std::fopen("front.meshb", "r");
  long size = 0;
  if (dump != nullptr) {
    std::fseek(dump, 0, SEEK_END);
    size = std::ftell(dump);
    std::fclose(dump);
  }
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_GT(size, 0);
}

}  // namespace
}  // namespace dravik::test
