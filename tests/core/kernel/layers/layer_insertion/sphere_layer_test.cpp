// One layer grown on the sphere: the new point of every wall normal inserted through the
// cavity operator, checked against the mesh database and volumes computed independently.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/layers/layer_insertion/layer_insertion.h"
#include "in_folder.h"
#include "layer_fixture.h"

namespace dravik::test {
namespace {
namespace sphere_layer_test {

// The pass on the fixture's whole state, as the layer driver calls it.
struct Pass {
  LayerFixture& x;
  std::vector<int> iopt = std::vector<int>(500, 0);
  std::vector<double> dopt = std::vector<double>(500, 0.0);
  std::vector<int> bsurf = std::vector<int>(8, 0), inpoed, blpris = std::vector<int>(8, 0);
  int nopt = 500, ndimn = 3, nnode = 4, nconi = 6, nnmet = 6, irefnew = 0, ndomn = 2;
  double hmin = 0;
  explicit Pass(LayerFixture& f) : x(f) {
    inpoed.assign(2 * x.c.mpoin, 0);
    iopt[DRAVIK_IOPT_VERBOSITY - 1] = 2;  // the pass's counts are read from its report
  }

  void run(std::vector<int> normals) {
    CavityMesh& c = x.c;
    KernelMesh& k = c.m();
    layer::LayerArrays& la = x.la;
    int nnins = static_cast<int>(normals.size()), medge = c.mpoin;
    kr_insmulti(c.izor(), &nopt, iopt.data(), dopt.data(), &ndimn, &nnode, &nconi, &c.nconr, &nnmet,
                &c.mpoin, &c.melem, &c.mface, &c.mboun, &k.npoin, &k.nelem, &k.nface, &c.d.nboun,
                k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(),
                k.fsufa.data(), la.esufa, c.d.bconi.data(), c.bconr.data(), &c.nsurf, bsurf.data(),
                c.blref.data(), &irefnew, &ndomn, x.tagvol.data(), c.d.lpoib.data(), x.base.data(),
                x.fbase.data(), c.lpoin.data(), c.pmark.data(), c.tmark.data(), c.fmark.data(),
                &c.mark, c.met.data(), c.velem.data(), c.helem.data(), c.qelem.data(),
                c.aface.data(), c.qface.data(), &x.itf.mfabo, &x.itf.nfabo, x.itf.bfabo.data(),
                x.itf.fsubo.data(), x.itf.lfabo.data(), la.bfnor, &x.nlayer, x.sizlay.data(),
                x.reflay.data(), &x.ilayer, &hmin, &la.mldat, &la.nlcob, &la.mplay, &la.mlnor,
                &la.mpris, la.nplay, la.nlnor, la.npris, la.bldat, la.bllnk, la.blnor, la.blcob,
                blpris.data(), la.blnxt, la.blprv, la.blsiz, la.blfac, la.rface, x.bldno.data(),
                x.dispw.data(), c.colpoi.data(), c.coltet.data(), c.colfac.data(), &medge,
                inpoed.data(), x.ledge.data(), x.ledg1.data(), &nnins, normals.data());
  }
};

std::vector<int> list_kind(LayerFixture& x, int kind) {
  layer::LayerArrays& la = x.la;
  std::vector<int> out(static_cast<size_t>(*la.nlnor) + 1, 0);
  int n = -1, idiag = 0, npoin = x.m().npoin;
  kr_norlist(&kind, &la.mldat, &npoin, la.nplay, la.bldat, &la.nlcob, la.nlnor, la.blcob, &n,
             out.data(), &idiag);
  out.resize(std::max(n, 0));
  return out;
}

// Volume enclosed by the live interface faces, by the divergence theorem: their orientation
// (as the layer tetrahedron lists its face) points out of the free volume.
double enclosed_volume(const LayerFixture& x) {
  const KernelMesh& k = x.c.d.m;
  double v = 0;
  for (int f = 1; f <= x.itf.nfabo; ++f) {
    if (x.itf.b(1, f) <= 0) continue;
    const double* a = k.xyz(x.itf.b(1, f));
    const double* b = k.xyz(x.itf.b(2, f));
    const double* c = k.xyz(x.itf.b(3, f));
    v += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
         a[2] * (b[0] * c[1] - b[1] * c[0]);
  }
  return v / 6.0;
}

TEST(SphereLayer, EveryWallNormalInsertsItsPoint) {
  const std::string dir = temp_dir();
  InFolder here(dir);
  LayerFixture x(0.05);
  const auto before = x.volumes_by_tag();
  const double total = before[0] + before[1];
  ASSERT_GT(total, 3.5);
  const std::vector<int> normals = list_kind(x, 0);
  ASSERT_EQ(normals.size(), x.front.size());
  Pass pass(x);
  const std::string out = capture_stdout([&] { pass.run(normals); });

  for (int inor : normals) {
    const int q = x.new_vertex(inor), ip = x.la.normal(layer::kNormalBase, inor);
    EXPECT_EQ(x.ledge[q - 1], 0) << "normal " << inor;
    EXPECT_EQ(x.c.colpoi[q - 1], 2) << "normal " << inor;
    EXPECT_EQ(x.la.blprv[q - 1], ip) << "normal " << inor;
  }
  EXPECT_NE(out.find(" inserted "), std::string::npos) << out;
  EXPECT_EQ(x.c.check(), "");
  const auto after = x.volumes_by_tag();
  EXPECT_NEAR(after[0] + after[1], total, 1e-12 * total);
  EXPECT_GT(after[1], 0.0);

  int live = 0;
  for (int f = 1; f <= x.itf.nfabo; ++f) {
    int ierro = -1;
    const int nd = 3, nn = 4, ndomn = 2;
    KernelMesh& k = x.m();
    const std::string msg = capture_stdout([&] {
      chkitffa("test", &nd, &nn, &k.npoin, &k.nelem, &x.itf.nfabo, k.coord.data(), k.intmat.data(),
               k.esuel.data(), x.c.coltet.data(), x.itf.bfabo.data(), x.itf.fsubo.data(),
               x.itf.lfabo.data(), &ndomn, x.tagvol.data(), &f, &ierro, 4);
    });
    EXPECT_EQ(ierro, 0) << "column " << f << "\n" << msg;
    if (x.itf.b(1, f) <= 0) continue;
    ++live;
    for (int s = 1; s <= 3; ++s)
      EXPECT_NE(x.c.colpoi[x.itf.b(s, f) - 1], 1) << "column " << f << " keeps a wall point";
    EXPECT_GT(x.itf.b(4, f), 0) << "column " << f;
  }
  EXPECT_GT(live, 0);
  EXPECT_NEAR(enclosed_volume(x), after[0], 1e-12 * total);
  EXPECT_EQ(files_in(dir), 0);
}

TEST(SphereLayer, SweepsStopAndSkip) {
  struct Case {
    const char* name;
    double height;  // negative: every new point outside the wall, none sees its patch
    int lists;      // normals listed: 0 none, 1 kind 0
    int runs;
    int sweep_lines;  // lines of the last run
    int code;         // ledge of every new point after the last run
  };
  const std::vector<Case> cases = {
      {"empty list", 0.05, 0, 1, 0, -1},
      {"nothing inserted stops after one sweep", -0.05, 1, 1, 1, 2000},
      {"points of an earlier run are skipped", 0.05, 1, 2, 1, 0},
  };
  for (const Case& c : cases) {
    const std::string dir = temp_dir();
    InFolder here(dir);
    LayerFixture x(c.height);
    std::fill(x.ledge.begin(), x.ledge.end(), -1);
    const std::vector<int> normals = c.lists ? list_kind(x, 0) : std::vector<int>{};
    Pass pass(x);
    std::string out;
    int nelem = 0;
    for (int r = 0; r < c.runs; ++r) {
      nelem = x.m().nelem;
      out = capture_stdout([&] { pass.run(normals); });
    }
    EXPECT_EQ(occurrences(out, " inserted "), c.sweep_lines) << c.name << "\n" << out;
    if (c.runs > 1) {
      EXPECT_NE(out.find(" 0  inserted "), std::string::npos) << c.name << "\n" << out;
      EXPECT_EQ(x.m().nelem, nelem) << c.name;
    }
    for (int inor : list_kind(x, 0)) EXPECT_EQ(x.ledge[x.new_vertex(inor) - 1], c.code) << c.name;
    EXPECT_EQ(files_in(dir), 0) << c.name;
    EXPECT_EQ(x.c.check(), "") << c.name;
  }
}

}  // namespace sphere_layer_test
}  // namespace
}  // namespace dravik::test
