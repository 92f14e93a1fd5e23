#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/layers/layer_insertion/layer_insertion.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "host_jump.h"
#include "layer_fixture.h"

namespace dravik::test {
namespace {

constexpr int kHoleEnds[3][2] = {{2, 3}, {3, 1}, {1, 2}};

// insnormal on the fixture for chain head inor, with the pass's list capacities.
struct One {
  LayerFixture& x;
  std::vector<int> iiopt = std::vector<int>(500, 0), elsup = std::vector<int>(60000),
                   ilsup = std::vector<int>(60000), fasup = std::vector<int>(300),
                   ifsup = std::vector<int>(300);
  std::vector<double> diopt = std::vector<double>(500, 0.0);
  int mfsup = 300, ierro = -1, icode = -1, imem = 0;
  std::string out;
  explicit One(LayerFixture& f) : x(f) {
    const int niopt = 500;
    inssetopt(&niopt, iiopt.data(), diopt.data());
  }
  void run(int inor, int npoi1, bool quiet = true) {
    CavityMesh& c = x.c;
    KernelMesh& k = c.m();
    layer::LayerArrays& la = x.la;
    const int niopt = 500, iblnd = 0, icol = 0, nd = 3, nn = 4, nconi = 6, ndomn = 2,
              ip = la.normal(layer::kNormalBase, inor), iebas = 0, mesup = 60000, iprt = 0;
    int nesup = 0, nfsup = 0;
    auto call = [&] {
      insnormal(c.izor(), &niopt, iiopt.data(), diopt.data(), &iblnd, &icol, &x.ilayer, &x.clayer,
                &nd, &nn, &nconi, &c.nconr, &c.mpoin, &c.mboun, &c.melem, &c.mface, &k.npoin,
                &c.d.nboun, &k.nelem, &k.nface, &c.nsurf, &ndomn, k.coord.data(), c.met.data(),
                c.d.lpoib.data(), c.lpoin.data(), c.d.bconi.data(), c.bconr.data(), &ip, &iebas,
                &npoi1, &inor, la.blnor, la.nlnor, &la.nlcob, la.blcob, k.bface.data(),
                k.fsufa.data(), k.lfasu.data(), c.blref.data(), x.tagvol.data(), k.intmat.data(),
                k.esuel.data(), c.coltet.data(), c.colfac.data(), c.colpoi.data(), c.velem.data(),
                c.helem.data(), c.qelem.data(), c.aface.data(), c.qface.data(), &x.itf.mfabo,
                &x.itf.nfabo, x.itf.bfabo.data(), x.itf.fsubo.data(), x.itf.lfabo.data(),
                x.fbase.data(), x.base.data(), x.itf.fbabo.data(), &c.mark, c.pmark.data(),
                c.fmark.data(), c.tmark.data(), la.nplay, &la.mldat, la.bldat, la.bllnk, &mesup,
                &nesup, elsup.data(), ilsup.data(), &mfsup, &nfsup, fasup.data(), ifsup.data(),
                &iprt, &imem, &icode, &ierro);
    };
    if (quiet)
      out = capture_stdout(call);
    else
      call();
  }
};

int normal_at(LayerFixture& x, int p) {
  return x.la.point(layer::kPointFirstNormal, x.la.bllnk[p - 1]);
}

struct Counts {
  int npoin, nelem, nface, nfabo;
  explicit Counts(LayerFixture& x)
      : npoin(x.m().npoin), nelem(x.m().nelem), nface(x.m().nface), nfabo(x.itf.nfabo) {}
  bool operator==(const Counts& o) const {
    return npoin == o.npoin && nelem == o.nelem && nface == o.nface && nfabo == o.nfabo;
  }
};

TEST(Insnormal, ANewPointThatDoesNotSeeItsPatch) {
  struct Case {
    const char* name;
    int kind;  // row 1 of the normal: 0 a volume normal, 1 a surface one
    int verbosity;
    int messages;  // lines of the switched-off revalidation: a trace
  };
  for (const Case& c : std::vector<Case>{{"volume normal", 0, 3, 1},
                                         {"volume normal, default verbosity", 0, 0, 0},
                                         {"surface normal", 1, 3, 0}}) {
    LayerFixture x(-0.05);  // outward: the new point is outside the wall
    const int inor = normal_at(x, x.front[5]);
    x.la.normal(layer::kNormalKind, inor) = c.kind;
    const Counts before(x);
    One one(x);
    one.iiopt[DRAVIK_IOPT_VERBOSITY - 1] = c.verbosity;
    one.run(inor, x.new_vertex(inor));
    EXPECT_EQ(one.ierro, 2000) << c.name;
    EXPECT_EQ(occurrences(one.out, "   ** internal reval normal deactivated "), c.messages)
        << c.name;
    EXPECT_TRUE(Counts(x) == before) << c.name;
  }
}

TEST(Insnormal, ANewPointNumberBelowOneIsAnExit) {
  LayerFixture x(0.05);
  const int inor = normal_at(x, x.front[5]);
  One one(x);
  int code = 0;
  const std::string out =
      capture_stdout([&] { code = host_jump([&] { one.run(inor, 0, false); }); });
  EXPECT_EQ(code, 4);
  EXPECT_NE(out.find("  attention npoi1 "), std::string::npos);
}

TEST(Insnormal, MoreBoundaryFacesThanTheListHoldRefusesTheNormal) {
  LayerFixture x(0.05);
  const int inor = normal_at(x, x.front[5]);
  const Counts before(x);
  One one(x);
  one.mfsup = 2;  // the wall fan of a point has five or six faces
  one.run(inor, x.new_vertex(inor));
  EXPECT_EQ(one.ierro, 1001);
  EXPECT_TRUE(Counts(x) == before);
  EXPECT_EQ(x.c.check(), "");
}

TEST(Insnormal, MoreBorderEdgesThanTheListHoldRefusesTheNormal) {
  LayerFixture x(0.05);
  Interface& itf = x.itf;
  // A hole in the wall: the faces around a few neighbouring points.
  std::set<int> cluster{x.front[20]};
  std::set<int> hole, ring;
  std::map<std::pair<int, int>, int> uses;
  for (int grow = 0; grow < 4; ++grow) {
    hole.clear();
    for (int f = 1; f <= itf.nfabo; ++f)
      for (int s = 1; s <= 3; ++s)
        if (cluster.count(itf.b(s, f))) hole.insert(f);
    std::set<int> next = cluster;
    for (int f : hole)
      for (int s = 1; s <= 3; ++s) next.insert(itf.b(s, f));
    uses.clear();
    for (int f : hole)
      for (auto& e : kHoleEnds) {
        const int a = itf.b(e[0], f), b = itf.b(e[1], f);
        ++uses[{std::min(a, b), std::max(a, b)}];
      }
    int border = 0;
    for (const auto& [edge, n] : uses) border += n == 1;
    if (border > 10) break;
    cluster = next;
  }
  ring.clear();
  for (int f : hole)
    for (int s = 1; s <= 3; ++s)
      if (!cluster.count(itf.b(s, f))) ring.insert(itf.b(s, f));
  for (int h : hole) {
    for (int k = 1; k <= 3; ++k) {
      const int g = itf.s(k, h);
      for (int kk = 1; g > 0 && kk <= 3; ++kk)
        if (itf.s(kk, g) == h) itf.s(kk, g) = 0;
    }
  }
  for (int h : hole) itf.b(1, h) = 0;
  for (int f = 1; f <= itf.nfabo; ++f)
    if (itf.b(1, f) > 0)
      for (int s = 1; s <= 3; ++s) itf.fbabo[itf.b(s, f) - 1] = f;
  // The ring's normals as one merge chain, growing one point deep inside.
  std::vector<int> chain(ring.begin(), ring.end());
  for (size_t i = 0; i + 1 < chain.size(); ++i) {
    const int a = normal_at(x, chain[i]), b = normal_at(x, chain[i + 1]);
    x.la.normal(layer::kNormalNext, a) = b;
    x.la.normal(layer::kNormalPrev, b) = a;
  }
  const int head = normal_at(x, chain[0]), q = x.new_vertex(head);
  double* y = &x.m().coord[3 * (q - 1)];
  for (int d = 0; d < 3; ++d) y[d] = 0.5 * x.m().xyz(chain[0])[d];
  const Counts before(x);
  One one(x);
  one.run(head, q);
  EXPECT_EQ(one.ierro, 1002) << one.out;
  EXPECT_TRUE(Counts(x) == before);
  EXPECT_EQ(x.c.check(), "");
}

}  // namespace
}  // namespace dravik::test
