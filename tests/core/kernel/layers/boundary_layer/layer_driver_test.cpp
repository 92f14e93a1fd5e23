// The boundary-layer driver on cube.mesh: it stays silent when no layer is asked for, mends
// wrong options, finds the body faces (directly or by the flood fill from seed surfaces), and
// hands over to the prism generator, which ends a run whose domains cannot hold the layers.
#include "core/kernel/layers/boundary_layer/layer_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/options/option_slots.h"
#include "host_jump.h"
#include "surface_pass_mesh.h"
#include "trellio/trellio.h"

namespace dravik::test {
namespace {

struct Layered {
  SurfacePassMesh s{"cube.mesh", 0.2, 100};
  int nfabo = -1;
  std::vector<int> bfabo;

  Layered() {
    bfabo.assign(4 * static_cast<std::size_t>(s.c.mface), 0);
    std::fill(s.c.colpoi.begin(), s.c.colpoi.end(), 0);
  }
  int& mark(int surf) { return s.bsurf[4 * (surf - 1) + 2]; }

  int run(std::string* out, int nsurf = 0) {
    const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, nnmet = 6;
    int nopt = 500, mdomn = s.ndomn, ns = nsurf > 0 ? nsurf : s.nsurf;
    KernelMesh& k = s.m();
    CavityMesh& c = s.c;
    const std::string name = "wing.meshb";
    int code = 0;
    int no_size = 0;  // no element supports
    *out = capture_stdout([&] {
      code = host_jump([&] {
        kr_blmain(c.izor(), name.c_str(), &nopt, s.iopt.data(), s.dopt.data(), &ndimn, &nnode,
                  &nconi, &nconr, &nnmet, &c.mpoin, &c.melem, &c.mface, &c.mboun, &k.npoin,
                  &k.nelem, &k.nface, &c.d.nboun, k.coord.data(), k.intmat.data(), k.esuel.data(),
                  k.bface.data(), k.lfasu.data(), k.fsufa.data(), c.d.bconi.data(), c.bconr.data(),
                  nullptr, nullptr, &s.nline, nullptr, &ns, &mdomn, &s.ndomn, s.tagvol.data(),
                  nullptr, nullptr, nullptr, nullptr, s.bsurf.data(), c.d.lpoib.data(),
                  s.base.data(), c.lpoin.data(), c.pmark.data(), c.tmark.data(), c.fmark.data(),
                  &c.mark, nullptr, c.met.data(), c.velem.data(), c.qelem.data(), c.helem.data(),
                  c.aface.data(), c.qface.data(), &nfabo, bfabo.data(), nullptr, nullptr, nullptr,
                  nullptr, nullptr, nullptr, c.colpoi.data(), c.coltet.data(), nullptr, nullptr,
                  &s.medge, s.inpoed.data(), s.ledge.data(), s.ledg1.data(), s.ledg2.data(),
                  s.ledg3.data(), s.vedge.data(), nullptr, &no_size, nullptr, nullptr, nullptr,
                  &s.iback, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  static_cast<int>(name.size()));
      });
    });
    return code;
  }
};

TEST(Blmain, NoLayerRequestedDoesNothingAtAll) {
  Layered l;
  l.s.io(DRAVIK_IOPT_BL_KIND) = 0;
  l.s.io(DRAVIK_IOPT_BL_LAYERS) = 0;
  l.s.io(DRAVIK_IOPT_BL_INSERTION) = 7;
  l.mark(1) = 1;
  std::string out;
  EXPECT_EQ(l.run(&out), 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(l.s.io(DRAVIK_IOPT_BL_LAYERS), 0);
  EXPECT_EQ(l.s.io(DRAVIK_IOPT_BL_INSERTION), 7);
  EXPECT_EQ(l.nfabo, -1);
  EXPECT_EQ(std::count(l.s.c.colpoi.begin(), l.s.c.colpoi.end(), 1), 0);
}

TEST(Blmain, WrongOptionsAreMendedAndNoBodyMeansNoLayer) {
  for (int layers : {0, -5, 101}) {
    Layered l;
    l.s.io(DRAVIK_IOPT_BL_KIND) = 1;
    l.s.io(DRAVIK_IOPT_BL_LAYERS) = layers;
    l.s.io(DRAVIK_IOPT_BL_INSERTION) = 3;
    l.mark(2) = 1;
    l.s.bsurf[4 * (2 - 1)] = 10;  // a kind that never carries layers
    std::string out;
    EXPECT_EQ(l.run(&out), 0) << out;
    EXPECT_EQ(out.rfind("  ## WARNING: BL_INSERT: WRONG BL OPTION ", 0), 0u) << out;
    EXPECT_NE(out.find("\n  POSSIBLE OPTIONS ARE {0:recovery,1:global,2:global (with layer) }\n"
                       "  STANDARD OPTION 0 PICKED \n"
                       "  ## WARNING: KR_BLADAP: NBR LAYERS TO BIG MAX OR INVALID = "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("  ## INFO: KR_BLMAIN: NO BODY DEFINED: NO DISTANCE MAP COMPUTED \n"),
              std::string::npos);
    EXPECT_EQ(out.find("cpu time"), std::string::npos);
    EXPECT_EQ(l.s.io(DRAVIK_IOPT_BL_LAYERS), 100);
    EXPECT_EQ(l.s.io(DRAVIK_IOPT_BL_INSERTION), 0);
    EXPECT_EQ(l.nfabo, 0);
    EXPECT_EQ(std::count(l.s.c.colpoi.begin(), l.s.c.colpoi.end(), 1), 0);
  }
  Layered ok;
  ok.s.io(DRAVIK_IOPT_BL_KIND) = 1;
  ok.s.io(DRAVIK_IOPT_BL_LAYERS) = 100;
  ok.s.io(DRAVIK_IOPT_BL_INSERTION) = 2;
  std::string out;
  EXPECT_EQ(ok.run(&out), 0);
  EXPECT_EQ(out, "  ## INFO: KR_BLMAIN: NO BODY DEFINED: NO DISTANCE MAP COMPUTED \n");
}

TEST(Blmain, TooManySurfacesEndWithCode2) {
  Layered l;
  l.s.io(DRAVIK_IOPT_BL_KIND) = 1;
  l.s.io(DRAVIK_IOPT_BL_LAYERS) = 3;
  std::string out;
  EXPECT_EQ(l.run(&out, 6000 + 1), 2);
  EXPECT_EQ(out.rfind("  ## ERROR: KR_BLMAIN: INCREASE MREF ", 0), 0u) << out;
}

TEST(Blmain, BodyFacesAreCollectedAndColouredThenTheGeneratorReservesTheDomains) {
  Layered l;
  l.s.io(DRAVIK_IOPT_BL_KIND) = 1;
  l.s.io(DRAVIK_IOPT_BL_LAYERS) = 3;
  l.s.io(DRAVIK_IOPT_VERBOSITY) = 2;  // the layer road's progress
  l.mark(4) = 2;
  std::string out;
  // The run's domain capacity is its domain count: no room for the three layers.
  EXPECT_EQ(l.run(&out), DRAVIK_EXIT_MEMORY);
  EXPECT_NE(out.find("--- (V) Calling kr_blprism\n"
                     "  ## ERROR: KR_BLPRISM: INCREASE MDOMN "),
            std::string::npos)
      << out;
  KernelMesh& k = l.s.m();
  std::vector<int> body;
  for (int f = 1; f <= k.nface; ++f)
    if (k.face(1, f) > 0 && k.lfasu[f - 1] == 4) body.push_back(f);
  ASSERT_EQ(l.nfabo, static_cast<int>(body.size()));
  for (int i = 1; i <= l.nfabo; ++i) {
    const int f = l.bfabo[4 * (i - 1) + 3];
    EXPECT_EQ(f, body[i - 1]);
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(l.bfabo[4 * (i - 1) + j - 1], k.face(j, f));
      EXPECT_EQ(l.s.c.colpoi[k.face(j, f) - 1], 1);
    }
  }
}

TEST(Blmain, FloodFillSpreadsTheBodyUntilAnExcludedSurface) {
  Layered l;
  l.s.io(DRAVIK_IOPT_BL_KIND) = 1;
  l.s.io(DRAVIK_IOPT_BL_LAYERS) = 3;
  l.s.io(DRAVIK_IOPT_BODY_FILL) = 1;
  l.s.io(DRAVIK_IOPT_VERBOSITY) = 2;  // the layer road's progress
  l.mark(1) = 3;                      // seed
  l.mark(2) = -1;                     // excluded
  std::string out;
  EXPECT_EQ(l.run(&out), DRAVIK_EXIT_MEMORY);
  EXPECT_EQ(out.rfind("  Body definition seed-surface ", 0), 0u) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3) << out;
  EXPECT_EQ(l.mark(1), 1);
  EXPECT_EQ(l.mark(2), -1);
  for (int s = 3; s <= 6; ++s) EXPECT_EQ(l.mark(s), 1) << s;
  EXPECT_EQ(l.nfabo, l.s.m().nface - 42);
}

// Three triangles around the non-manifold edge 1-2 (each linking the next with -g) and one
// apart: the fill from the first goes round the ring, and no further.
TEST(Bdyfrface, FillGoesRoundANonManifoldEdge) {
  const int ndimn = 3, nnode = 4, npoin = 8, nface = 4, mfabo = 4, nsurf = 4, mstack = 16;
  const std::vector<int> bface = {1, 2, 3, 0, 2, 1, 4, 0, 1, 2, 5, 0, 6, 7, 8, 0};
  const std::vector<int> fsufa = {0, 0, -2, 0, 0, 0, -3, 0, 0, 0, -1, 0, 0, 0, 0, 0};
  const std::vector<int> lfasu = {1, 2, 3, 4};
  std::vector<int> bsurf = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<int> fmark(nface, 0), bfabo(4 * mfabo, 0), stack(mstack, 0);
  int mark = 0, nfabo = 0;
  std::vector<double> coord(3 * npoin, 0.0);
  capture_stdout([&] {
    bdyfrface(&ndimn, &nnode, &npoin, &nface, coord.data(), bface.data(), fsufa.data(),
              lfasu.data(), &mark, fmark.data(), &mfabo, &nfabo, bfabo.data(), &nsurf, bsurf.data(),
              &mstack, stack.data());
  });
  EXPECT_EQ(nfabo, 3);
  const int want[4] = {1, 1, 1, 0};
  for (int s = 1; s <= 4; ++s) EXPECT_EQ(bsurf[4 * (s - 1) + 2], want[s - 1]) << s;
}

// After the layers: the mesh written to <input>.bl.meshb holds the mesh's rows, not its
// capacities, and a write that cannot be made ends the run with code 14.
TEST(Blmain, LayeredMeshHoldsTheCountsNotTheCapacities) {
  Layered l;
  KernelMesh& k = l.s.m();
  CavityMesh& c = l.s.c;
  ASSERT_LT(k.npoin, c.mpoin);
  ASSERT_LT(k.nelem, c.melem);
  const int ndimn = 3;
  const std::string dir = temp_dir();
  int nlive = 0;
  for (int e = 1; e <= k.nelem; ++e) nlive += k.tet(1, e) > 0;
  for (const std::string& name : {dir + "/wing.meshb", dir + "/nodir/wing.meshb"}) {
    const bool writable = name.find("nodir") == std::string::npos;
    std::string out;
    int code = -1;
    out = capture_stdout([&] {
      code = host_jump([&] {
        dravik::detail::MeshView v{.opt = {.izor = c.izor()}, .mesh = {.ndimn = ndimn}};
        v.mesh.npoin = &k.npoin, v.mesh.nelem = &k.nelem, v.mesh.nface = &k.nface,
        v.mesh.nboun = &c.d.nboun;
        v.mesh.coord = k.coord.data(), v.bnd.lpoib = c.d.lpoib.data(),
        v.mesh.intmat = k.intmat.data();
        v.mesh.esuel = k.esuel.data(), v.bnd.bface = k.bface.data(), v.bnd.fsufa = k.fsufa.data();
        v.bnd.lfasu = k.lfasu.data(), v.bnd.bconi = c.d.bconi.data(), v.bnd.bconr = c.bconr.data();
        v.meas.colpoi = c.colpoi.data(), v.meas.coltet = c.coltet.data();
        const dravik::detail::LinesSurfaces lines{.ndomn = &l.s.ndomn, .tagvol = l.s.tagvol.data()};
        dravik::detail::finish_layers(v, lines, name.c_str(), static_cast<int>(name.size()),
                                      l.s.ndomn);
      });
    });
    if (!writable) {
      EXPECT_EQ(code, 14) << out;
      continue;
    }
    ASSERT_EQ(code, 0) << out;
    int ver = 0, dim = 0;
    const int64_t h = ZmfOpenMesh((dir + "/wing.bl.meshb").c_str(), ZmfRead, &ver, &dim);
    ASSERT_NE(h, 0) << out;
    EXPECT_EQ(ZmfStatKwd(h, ZmfVertices), k.npoin);
    EXPECT_EQ(ZmfStatKwd(h, ZmfTetrahedra), nlive);
    EXPECT_LE(ZmfStatKwd(h, ZmfTriangles), k.nface);
    ZmfCloseMesh(h);
  }
}

}  // namespace
}  // namespace dravik::test
