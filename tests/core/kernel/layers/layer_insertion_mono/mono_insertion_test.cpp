#include "core/kernel/layers/layer_insertion_mono/mono_insertion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "capture.h"
#include "in_folder.h"
#include "layer_fixture.h"

namespace dravik::test {
namespace {

TEST(KrInsmono, SphereGrowsOneLayerAlongEveryNormal) {
  const std::string dir = temp_dir();
  InFolder here(dir);
  LayerFixture x(0.05);
  CavityMesh& c = x.c;
  KernelMesh& k = c.m();
  layer::LayerArrays& la = x.la;
  // A mesh before its first layer: no tetrahedron coloured yet.
  std::fill(c.coltet.begin(), c.coltet.end(), 0);
  const double total = c.volume();
  const int nwall = k.nface;

  std::vector<int> iopt(500, 0), bsurf(8, 0), blpris(8, 0), inpoed(2 * c.mpoin, 0);
  std::vector<int> ledg3(c.mpoin, 0), esup1(1, 0), esup2(1, 0), bfaco(1, 0);
  std::vector<double> dopt(500, 0.0);
  int imono = 1, nopt = 500, ndimn = 3, nnode = 4, nconi = 6, nnmet = 6, irefnew = 0, ndomn = 2;
  int mfaco = 0, nfaco = 0, medge = c.mpoin, mesup = 60000;
  double hmin = 0;
  const std::string out = capture_stdout([&] {
    kr_insmono(c.izor(), &imono, &nopt, iopt.data(), dopt.data(), &ndimn, &nnode, &nconi,
               &c.nconr, &nnmet, &c.mpoin, &c.melem, &c.mface, &c.mboun, &k.npoin, &k.nelem,
               &k.nface, &c.d.nboun, k.coord.data(), k.intmat.data(), k.esuel.data(),
               k.bface.data(), k.lfasu.data(), k.fsufa.data(), la.esufa, c.d.bconi.data(),
               c.bconr.data(), &c.nsurf, bsurf.data(), c.blref.data(), &irefnew, &ndomn,
               x.tagvol.data(), c.d.lpoib.data(), x.base.data(), x.fbase.data(), c.lpoin.data(),
               c.pmark.data(), c.tmark.data(), c.fmark.data(), &c.mark, nullptr, nullptr,
               c.velem.data(), c.helem.data(), c.qelem.data(), c.aface.data(), c.qface.data(),
               &x.itf.nfabo, x.itf.bfabo.data(), x.itf.fsubo.data(), x.itf.lfabo.data(),
               la.bfnor, x.dispw.data(), nullptr, nullptr, nullptr, c.met.data(), &x.nlayer,
               x.sizlay.data(), &x.ilayer, &hmin, &la.mldat, &la.nlcob, &la.mplay, &la.mlnor,
               &mfaco, &la.mpris, la.nplay, la.nlnor, &nfaco, la.npris, la.bldat, la.bllnk,
               la.blnor, la.blcob, bfaco.data(), blpris.data(), la.blnxt, la.blprv, la.blsiz,
               la.blfac, la.rface, c.colpoi.data(), c.coltet.data(), c.colfac.data(), nullptr,
               nullptr, &medge, inpoed.data(), x.ledge.data(), x.ledg1.data(), x.ledg2.data(),
               ledg3.data(), nullptr, nullptr, &mesup, esup1.data(), esup2.data(), nullptr);
  });

  ASSERT_GT(*la.nplay, 10);
  EXPECT_NE(out.find(" inserted "), std::string::npos) << out;
  for (int ipl = 1; ipl <= *la.nplay; ++ipl) {
    const int p = la.point(layer::kPointVertex, ipl);
    const int inor = la.point(layer::kPointFirstNormal, ipl), q = x.new_vertex(inor);
    EXPECT_EQ(la.point(la.mldat, ipl), 2) << "record " << ipl << "\n" << out;
    EXPECT_EQ(c.colpoi[q - 1], x.ilayer + 1) << "record " << ipl;
    EXPECT_EQ(la.blprv[q - 1], p) << "record " << ipl;
    EXPECT_EQ(la.blnxt[p - 1], q) << "record " << ipl;
    EXPECT_EQ(x.ledge[q - 1], inor) << "record " << ipl;
  }
  // Positive tetrahedra, conforming links, volume kept.
  EXPECT_EQ(c.check(), "");
  EXPECT_NEAR(c.volume(), total, 1e-12 * total);

  // The tetrahedron on each wall face, found by brute force over the live ones.
  std::map<std::array<int, 3>, int> owner;
  for (int ie = 1; ie <= k.nelem; ++ie) {
    if (k.tet(1, ie) <= 0) continue;
    for (int j = 0; j < 4; ++j) {
      std::array<int, 3> key;
      for (int s = 0, n = 0; s < 4; ++s)
        if (s != j) key[n++] = k.tet(s + 1, ie);
      std::sort(key.begin(), key.end());
      owner[key] = ie;
    }
  }
  int nseen = 0;
  for (int f = 1; f <= k.nface; ++f) {
    if (k.face(1, f) <= 0) continue;
    std::array<int, 3> key{k.face(1, f), k.face(2, f), k.face(3, f)};
    std::sort(key.begin(), key.end());
    ASSERT_NE(owner.count(key), 0u) << "face " << f;
    EXPECT_EQ(c.coltet[owner[key] - 1], x.ilayer) << "face " << f;
    ++nseen;
  }
  EXPECT_EQ(nseen, nwall);
  EXPECT_EQ(files_in(dir), 0);
}

}  // namespace
}  // namespace dravik::test
