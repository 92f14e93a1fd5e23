// Adaptation of the sphere's new layer: interface splits, collapses and swaps, and swaps between
// the wall level and the new level, checked against the mesh database, volumes, a brute-force
// interface and altitudes computed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/layers/layer_adaptation/layer_adaptation.h"
#include "core/kernel/layers/layer_insertion/layer_insertion.h"
#include "host_jump.h"
#include "in_folder.h"
#include "layer_fixture.h"
#include "tet_measures.h"

namespace dravik::test {
namespace {

// The background wall distance of the driver: gradient (0.3, 0.4, 1.2), of length 1.3.
constexpr double kDistGrad[3] = {0.3, 0.4, 1.2};
double linear_distance(const double* x) {
  return 2.0 + kDistGrad[0] * x[0] + kDistGrad[1] * x[1] + kDistGrad[2] * x[2];
}

// The layer driver's calls on the fixture's whole state.
struct Driver {
  LayerFixture& x;
  std::vector<int> iopt = std::vector<int>(500, 0);
  std::vector<double> dopt = std::vector<double>(500, 0.0);
  std::vector<int> bsurf = std::vector<int>(8, 0), inpoed, blpris = std::vector<int>(8, 0);
  std::vector<int> ledg3;
  std::vector<double> vpoin, vedge;
  int nopt = 500, ndimn = 3, nnode = 4, nconi = 6, nnmet = 6, irefnew = 0, ndomn;
  double hmin = 0;
  Driver(LayerFixture& f, int domains) : x(f), ndomn(domains) {
    iopt[DRAVIK_IOPT_VERBOSITY - 1] = 2;  // the passes' counts are read from their reports
    inpoed.assign(2 * x.c.mpoin, 0);
    ledg3.assign(x.c.mpoin, 0);
    vpoin.assign(x.c.mpoin, 0.0);
    vedge.assign(x.c.mpoin, 0.0);
  }

  void grow() {
    CavityMesh& c = x.c;
    KernelMesh& k = c.m();
    layer::LayerArrays& la = x.la;
    std::vector<int> normals;
    for (int inor = 1; inor <= *la.nlnor; ++inor) normals.push_back(inor);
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

  // The mesh before growth as its own background, with the metric a I everywhere.
  struct Background {
    KernelMesh m;
    std::vector<double> logs, rfabk, disbk;
    std::vector<int> gerbk, tmrbk, fmrbk;
    int marbk = 1;
  } bk;

  // Every operation appends its columns: room for many passes.
  void set_metric(double a) {
    CavityMesh& c = x.c;
    x.itf.mfabo = 60000;
    x.itf.bfabo.resize(4 * 60000, 0);
    x.itf.fsubo.resize(4 * 60000, 0);
    x.itf.lfabo.resize(60000, 0);
    // Interface columns are stamped in fmark too.
    if (c.fmark.size() < 60000) c.fmark.resize(60000, 0);
    for (int p = 0; p < c.mpoin; ++p) {
      const double v[6] = {a, 0, 0, a, 0, a};
      std::copy(v, v + 6, c.met.begin() + 6 * p);
    }
    bk.m = c.m();
    bk.logs.assign(6 * static_cast<size_t>(bk.m.npoin), 0.0);
    for (int p = 0; p < bk.m.npoin; ++p)
      bk.logs[6 * p] = bk.logs[6 * p + 3] = bk.logs[6 * p + 5] = std::log(a);
    bk.rfabk.assign(3 * static_cast<size_t>(bk.m.nface), 0.0);
    // A linear wall distance: any point of a background tetrahedron reads it back exactly.
    bk.disbk.resize(bk.m.npoin);
    for (int p = 1; p <= bk.m.npoin; ++p) bk.disbk[p - 1] = linear_distance(bk.m.xyz(p));
    bk.gerbk.assign(c.mpoin, 1);
    bk.tmrbk.assign(bk.m.nelem, 0);
    bk.fmrbk.assign(bk.m.nface, 0);
  }

  void optimise() {
    CavityMesh& c = x.c;
    KernelMesh& k = c.m();
    layer::LayerArrays& la = x.la;
    int zero = 0, medge = c.mpoin;
    int* z = &zero;
    int* n = nullptr;
    double* dn = nullptr;
    kr_optbllay(c.izor(), &nopt, iopt.data(), dopt.data(), &ndimn, &nnode, &nconi, &c.nconr, &nnmet,
                &c.mpoin, &c.melem, &c.mface, &c.mboun, z, z, z, &k.npoin, &k.nelem, &k.nface,
                &c.d.nboun, k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(),
                k.lfasu.data(), k.fsufa.data(), la.esufa, c.d.bconi.data(), c.bconr.data(),
                &c.nsurf, bsurf.data(), c.blref.data(), &irefnew, &ndomn, x.tagvol.data(),
                c.d.lpoib.data(), x.base.data(), x.fbase.data(), c.lpoin.data(), c.pmark.data(),
                c.tmark.data(), c.fmark.data(), &c.mark, c.met.data(), c.velem.data(),
                c.helem.data(), c.qelem.data(), c.aface.data(), c.qface.data(), &x.itf.mfabo,
                &x.itf.nfabo, x.itf.bfabo.data(), x.itf.fsubo.data(), x.itf.lfabo.data(), la.bfnor,
                &x.nlayer, x.sizlay.data(), x.reflay.data(), &x.ilayer, &hmin, &la.mldat, &la.nlcob,
                &la.mplay, &la.mlnor, la.nplay, la.nlnor, la.bldat, la.bllnk, la.blnor, la.blcob,
                la.blnxt, la.blprv, la.blsiz, la.blfac, la.rface, x.bldno.data(), x.dispw.data(),
                c.colpoi.data(), c.coltet.data(), c.colfac.data(), vpoin.data(), vpoin.data(),
                &medge, inpoed.data(), x.ledge.data(), x.ledg1.data(), x.ledg2.data(), ledg3.data(),
                vedge.data(), vedge.data(), n, n, n, n, n, n, dn, n, n, n, dn, n, n, n, n, n, n, dn,
                n, n, n, n, n, n, n, n, n, &bk.m.npoin, &bk.m.nelem, &bk.m.nface, bk.m.coord.data(),
                bk.logs.data(), bk.gerbk.data(), bk.m.intmat.data(), bk.m.esuel.data(),
                bk.m.bface.data(), bk.m.fsufa.data(), bk.m.lfasu.data(), bk.rfabk.data(),
                bk.disbk.data(), &bk.marbk, bk.tmrbk.data(), bk.fmrbk.data());
  }

  void swap() {
    CavityMesh& c = x.c;
    KernelMesh& k = c.m();
    layer::LayerArrays& la = x.la;
    int zero = 0, medge = c.mpoin;
    int* z = &zero;
    double dz = 0;
    kr_swapbllay(
        c.izor(), &nopt, iopt.data(), dopt.data(), &ndimn, &nnode, &nconi, &c.nconr, &nnmet,
        &c.mpoin, &c.melem, &c.mface, &c.mboun, z, z, z, &k.npoin, &k.nelem, &k.nface, &c.d.nboun,
        k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(),
        k.fsufa.data(), la.esufa, c.d.bconi.data(), c.bconr.data(), &c.nsurf, bsurf.data(),
        c.blref.data(), &irefnew, &ndomn, x.tagvol.data(), c.d.lpoib.data(), x.base.data(),
        x.fbase.data(), c.lpoin.data(), c.pmark.data(), c.tmark.data(), c.fmark.data(), &c.mark,
        c.met.data(), c.velem.data(), c.helem.data(), c.qelem.data(), c.aface.data(),
        c.qface.data(), &x.itf.mfabo, &x.itf.nfabo, x.itf.bfabo.data(), x.itf.fsubo.data(),
        x.itf.lfabo.data(), la.bfnor, &x.nlayer, x.sizlay.data(), x.reflay.data(), &x.ilayer, &hmin,
        &la.mldat, &la.nlcob, &la.mplay, &la.mlnor, la.nplay, la.nlnor, la.bldat, la.bllnk,
        la.blnor, la.blcob, la.blnxt, la.blprv, la.blsiz, la.blfac, la.rface, c.colpoi.data(),
        c.coltet.data(), c.colfac.data(), vpoin.data(), vpoin.data(), &medge, inpoed.data(),
        x.ledge.data(), x.ledg1.data(), x.ledg2.data(), ledg3.data(), vedge.data(), vedge.data(), z,
        z, z, z, z, z, &dz, z, z, z, &dz, z, z, z, z, z, z, &dz, z, z, z, z, z, z, z, z, z, z, z, z,
        &dz, &dz, z, z, z, z, z, z, &dz, z, z, z);
  }
};

// Smallest squared altitude over the live tetrahedra of colour c, and the smallest 6V of all.
std::pair<double, double> layer_altitude(const LayerFixture& x, int colour) {
  const KernelMesh& k = x.c.d.m;
  double h = 1e30, vmin = 1e30;
  for (int e = 1; e <= k.nelem; ++e) {
    if (k.tet(1, e) <= 0) continue;
    const double *a = k.xyz(k.tet(1, e)), *b = k.xyz(k.tet(2, e)), *c = k.xyz(k.tet(3, e)),
                 *d = k.xyz(k.tet(4, e));
    vmin = std::min(vmin, triple(a, b, c, d));
    if (x.c.coltet[e - 1] == colour) h = std::min(h, squared_altitude(a, b, c, d));
  }
  return {h, vmin};
}

// Volume enclosed by the live interface faces (divergence theorem).
double enclosed_volume(const LayerFixture& x) {
  const KernelMesh& k = x.c.d.m;
  double v = 0;
  for (int f = 1; f <= x.itf.nfabo; ++f) {
    if (x.itf.b(1, f) <= 0) continue;
    const double o[3] = {0, 0, 0};
    v += triple(o, k.xyz(x.itf.b(1, f)), k.xyz(x.itf.b(2, f)), k.xyz(x.itf.b(3, f)));
  }
  return v / 6.0;
}

bool has_edge(const KernelMesh& k, int p, int q) {
  for (int e = 1; e <= k.nelem; ++e) {
    if (k.tet(1, e) <= 0) continue;
    int hit = 0;
    for (int s = 1; s <= 4; ++s) hit += k.tet(s, e) == p || k.tet(s, e) == q;
    if (hit == 2) return true;
  }
  return false;
}

int done_swaps(const std::string& out) {
  std::regex done("insblcavity done\\. ierro +0\\b");
  return static_cast<int>(
      std::distance(std::sregex_iterator(out.begin(), out.end(), done), std::sregex_iterator()));
}

// What every adapted layer must satisfy: a valid mesh of the same volume, every column sound,
// the columns exactly the interface of the layer, enclosing the free volume.
void expect_sound_layer(LayerFixture& x, double total, int ndomn, const char* name) {
  EXPECT_EQ(x.c.check(), "") << name;
  const auto after = x.volumes_by_tag();
  EXPECT_NEAR(after[0] + after[1], total, 1e-12 * total) << name;
  KernelMesh& m = x.m();
  for (int f = 1; f <= x.itf.nfabo; ++f) {
    int ierro = -1;
    const int nd = 3, nn = 4;
    const std::string msg = capture_stdout([&] {
      chkitffa("test", &nd, &nn, &m.npoin, &m.nelem, &x.itf.nfabo, m.coord.data(), m.intmat.data(),
               m.esuel.data(), x.c.coltet.data(), x.itf.bfabo.data(), x.itf.fsubo.data(),
               x.itf.lfabo.data(), &ndomn, x.tagvol.data(), &f, &ierro, 4);
    });
    EXPECT_EQ(ierro, 0) << name << " column " << f << "\n" << msg;
  }
  const Interface brute = brute_interface(m, x.c.coltet, x.tagvol, x.clayer, 8 * m.nelem);
  EXPECT_EQ(x.itf.live_triples(), brute.live_triples()) << name;
  EXPECT_NEAR(enclosed_volume(x), after[0], 1e-12 * total) << name;
}

// The sum of the first counts of the report lines holding `text`; -1 when there is none.
int report_count(const std::string& out, const std::string& text) {
  int sum = -1;
  for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) {
    const size_t start = out.rfind('\n', at);
    sum = std::max(sum, 0) + std::atoi(out.c_str() + (start == std::string::npos ? 0 : start + 1));
  }
  return sum;
}

TEST(InterfaceAdaptation, SphereLayerThenLevelSwaps) {
  struct Case {
    const char* name;
    double metric;  // a I
    bool inserts, removes;
  };
  // With one layer every interface point is the first of its column, which gives the wall vertex
  // below it its height: coarsening may not remove any of them.
  const std::vector<Case> cases = {{"refining, 100 I", 100.0, true, false},
                                   {"coarsening, I", 1.0, false, false}};
  auto columns = [](LayerFixture& x) {
    std::set<int> tops;
    for (int e = 1; e <= x.m().nelem; ++e)
      for (int v = 1; v <= 4 && x.m().tet(1, e) > 0; ++v) {
        const int p = x.m().tet(v, e);
        if (x.c.colpoi[p - 1] == 2 && x.la.blprv[p - 1] > 0) tops.insert(p);
      }
    return tops.size();
  };
  for (const Case& k : cases) {
    const std::string dir = temp_dir();
    InFolder here(dir);
    LayerFixture x(0.05);
    Driver d(x, 1);
    capture_stdout([&] { d.grow(); });
    const auto before = x.volumes_by_tag();
    const double total = before[0] + before[1];
    const int npoin0 = x.m().npoin;
    const size_t columns0 = columns(x);
    d.set_metric(k.metric);
    int code = -1;
    const std::string out = capture_stdout([&] { code = host_jump([&] { d.optimise(); }); });
    ASSERT_EQ(code, 0) << k.name << out.substr(out.size() > 4000 ? out.size() - 4000 : 0);
    const int ins = report_count(out, " points inserted. in BL");
    const int rem = report_count(out, " points removed   in BL");
    EXPECT_EQ(ins > 0, k.inserts) << k.name << " " << ins;
    EXPECT_EQ(rem > 0, k.removes) << k.name << " " << rem;
    if (k.inserts) {
      EXPECT_GT(x.m().npoin, npoin0) << k.name;
    }
    expect_sound_layer(x, total, 1, k.name);
    EXPECT_GE(columns(x), columns0) << k.name;
    const auto alt0 = layer_altitude(x, x.clayer);
    code = -1;
    capture_stdout([&] { code = host_jump([&] { d.swap(); }); });
    ASSERT_EQ(code, 0) << k.name;
    expect_sound_layer(x, total, 1, k.name);
    EXPECT_GE(layer_altitude(x, x.clayer).first, alt0.first) << k.name;
    // Points a collapse removed are in no live tetrahedron any more.
    std::set<int> live;
    for (int e = 1; e <= x.m().nelem; ++e)
      for (int v = 1; v <= 4 && x.m().tet(1, e) > 0; ++v) live.insert(x.m().tet(v, e));
    for (int p : live) {
      if (x.c.colpoi[p - 1] == 2 && x.la.blprv[p - 1] > 0) {
        EXPECT_TRUE(has_edge(x.m(), p, x.la.blprv[p - 1])) << k.name << " column of " << p;
      }
    }
    EXPECT_EQ(files_in(dir), 0) << k.name;
  }
}

TEST(InterfaceAdaptation, SplitsEndWhenNoPointSlotIsLeft) {
  const std::string dir = temp_dir();
  InFolder here(dir);
  LayerFixture x(0.05);
  Driver d(x, 1);
  capture_stdout([&] { d.grow(); });
  const auto before = x.volumes_by_tag();
  d.set_metric(100.0);
  x.c.mpoin = x.m().npoin;  // the arrays are larger: a write past mpoin would go unnoticed
  int code = -1;
  const std::string out = capture_stdout([&] { code = host_jump([&] { d.optimise(); }); });
  ASSERT_EQ(code, 0) << out.substr(out.size() > 4000 ? out.size() - 4000 : 0);
  EXPECT_LE(x.m().npoin, x.c.mpoin);
  EXPECT_NE(out.find("  ## WARNING: KR_BLADAP: NO ROOM FOR MORE POINTS, SPLITS END "),
            std::string::npos);
  EXPECT_EQ(report_count(out, " points inserted. in BL"), 0);
  expect_sound_layer(x, before[0] + before[1], 1, "no room");
}

TEST(InterfaceAdaptation, SplitPointsTakeTheBackgroundWallDistance) {
  const std::string dir = temp_dir();
  InFolder here(dir);
  LayerFixture x(0.05);
  Driver d(x, 1);
  capture_stdout([&] { d.grow(); });
  d.set_metric(100.0);
  const int npoin0 = x.m().npoin;
  std::fill(x.dispw.begin() + npoin0, x.dispw.end(), -1.0);
  std::fill(x.bldno.begin() + 3 * npoin0, x.bldno.end(), -1.0);
  int code = -1;
  const std::string out = capture_stdout([&] { code = host_jump([&] { d.optimise(); }); });
  ASSERT_EQ(code, 0) << out.substr(out.size() > 4000 ? out.size() - 4000 : 0);
  std::set<int> live;
  for (int e = 1; e <= x.m().nelem; ++e)
    for (int v = 1; v <= 4 && x.m().tet(1, e) > 0; ++v) live.insert(x.m().tet(v, e));
  int checked = 0;
  for (int q : live) {
    if (q <= npoin0) continue;
    ++checked;
    EXPECT_NEAR(x.dispw[q - 1], linear_distance(x.m().xyz(q)), 1e-9) << "point " << q;
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(x.bldno[3 * (q - 1) + i], kDistGrad[i] / 1.3, 1e-9) << "point " << q;
  }
  EXPECT_GT(checked, 0);
}

TEST(LevelSwaps, SphereLayerOneAndTwoDomains) {
  struct Case {
    const char* name;
    int domains;  // the layer's colour is the domain count plus one
  };
  int swaps_one = -1;
  for (const Case& k : {Case{"one domain", 1}, Case{"two domains", 2}}) {
    const std::string dir = temp_dir();
    InFolder here(dir);
    LayerFixture x(0.05);
    if (k.domains == 2) {
      x.tagvol = {1, 1, 2};
      x.reflay = {3};
      x.clayer = 3;
    }
    Driver d(x, k.domains);
    capture_stdout([&] { d.grow(); });
    const auto before = x.volumes_by_tag();
    const auto alt0 = layer_altitude(x, x.clayer);
    ASSERT_GT(alt0.second, 0.0) << k.name;
    // With the volume flag the columns stay: same numbers, vertices and references.
    auto columns = [&] {
      std::vector<std::array<int, 5>> out;
      for (int f = 1; f <= x.itf.nfabo; ++f) {
        if (x.itf.b(1, f) <= 0) continue;
        std::array<int, 5> c{f, x.itf.b(1, f), x.itf.b(2, f), x.itf.b(3, f), x.itf.lfabo[f - 1]};
        std::sort(c.begin() + 1, c.begin() + 4);
        out.push_back(c);
      }
      return out;
    };
    const auto columns0 = columns();
    const int nfabo0 = x.itf.nfabo;
    // The swaps are counted from the tracing of each one, which verbosity 3 prints.
    d.iopt[DRAVIK_IOPT_VERBOSITY - 1] = 3;
    const std::string out = capture_stdout([&] { d.swap(); });
    EXPECT_EQ(x.itf.nfabo, nfabo0) << k.name;
    EXPECT_EQ(columns(), columns0) << k.name;
    const int swaps = done_swaps(out);
    EXPECT_GT(swaps, 0) << k.name;
    if (swaps_one < 0) swaps_one = swaps;
    EXPECT_EQ(swaps, swaps_one) << k.name << ": the levels do not depend on the domains";

    EXPECT_EQ(x.c.check(), "") << k.name;
    const auto after = x.volumes_by_tag();
    const double total = before[0] + before[1];
    EXPECT_NEAR(after[0] + after[1], total, 1e-12 * total) << k.name;
    const auto alt1 = layer_altitude(x, x.clayer);
    EXPECT_GT(alt1.second, 0.0) << k.name;
    EXPECT_GE(alt1.first, alt0.first) << k.name;

    KernelMesh& m = x.m();
    for (int f = 1; f <= x.itf.nfabo; ++f) {
      int ierro = -1;
      const int nd = 3, nn = 4, ndomn = k.domains;
      const std::string msg = capture_stdout([&] {
        chkitffa("test", &nd, &nn, &m.npoin, &m.nelem, &x.itf.nfabo, m.coord.data(),
                 m.intmat.data(), m.esuel.data(), x.c.coltet.data(), x.itf.bfabo.data(),
                 x.itf.fsubo.data(), x.itf.lfabo.data(), &ndomn, x.tagvol.data(), &f, &ierro, 4);
      });
      EXPECT_EQ(ierro, 0) << k.name << " column " << f << "\n" << msg;
    }
    const Interface brute = brute_interface(m, x.c.coltet, x.tagvol, x.clayer, 8 * m.nelem);
    EXPECT_EQ(x.itf.live_triples(), brute.live_triples()) << k.name;
    EXPECT_NEAR(enclosed_volume(x), after[0], 1e-12 * total) << k.name;
    for (int p = 1; p <= m.npoin; ++p) {
      if (x.c.colpoi[p - 1] == 2 && x.la.blprv[p - 1] > 0) {
        EXPECT_TRUE(has_edge(m, p, x.la.blprv[p - 1])) << k.name << " column of " << p;
      }
    }
    EXPECT_EQ(files_in(dir), 0) << k.name;
  }
}

}  // namespace
}  // namespace dravik::test
