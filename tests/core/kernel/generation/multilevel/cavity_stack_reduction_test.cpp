// The cavity reduction by a stack of positions on cube.mesh under the unit metric: its codes,
// its stamps, and the cavities it returns, checked by signed volumes computed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "cavity_mesh.h"
#include "core/kernel/generation/multilevel/front_operators.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "front_fixture.h"
#include "host_jump.h"
#include "topology_fixture.h"

namespace stack_reduction_test {
namespace {

using dravik::test::CavityMesh;
using dravik::test::KernelMesh;
using dravik::test::front::vol6;

const int ndimn = 3, nnode = 4, niopt = 500;
// Vertices of face j (opposite vertex j) in the kernel's order.
const int kFace[4][3] = {{3, 2, 4}, {1, 3, 4}, {2, 1, 4}, {1, 2, 3}};

struct Reduction {
  // cube.mesh under the unit metric; the reduction reads its own option record.
  dravik::test::front::Front f{4, 1};
  CavityMesh& c = f.c;
  std::vector<int> iiopt = std::vector<int>(niopt);
  std::vector<double> diopt = std::vector<double>(niopt);
  std::vector<int> lesup, stack, esumar;
  int ipnew = 0;

  Reduction() {
    inssetopt(&niopt, iiopt.data(), diopt.data());
    c.mark = 10;
  }
  KernelMesh& m() { return c.m(); }
  void point(double x, double y, double z) {
    const double p[3] = {x, y, z};
    ipnew = c.add_point(p);
  }
  // Runs the reduction on `cav`; returns ierro, the list in `cav`.
  int run(std::vector<int>& cav, int nemin, int mstack = -1) {
    KernelMesh& k = m();
    int nesup = static_cast<int>(cav.size()), mesup = std::max(nesup, 1);
    if (mstack < 0) mstack = mesup;
    std::vector<int> elsup(cav);
    elsup.resize(mesup);
    lesup.assign(mesup, -7);
    stack.assign(std::max(mstack, 1), 0);
    esumar.assign(mesup, 5);
    int ierro = -1, mfsup = 1, nfsup = 0, fasup = 0;
    double htar2 = -1;
    kr_vredcav_stack(&niopt, iiopt.data(), diopt.data(), &ndimn, &nnode, &k.npoin, &k.nface,
                     &k.nelem, k.coord.data(), c.met.data(), c.d.lpoib.data(), c.colpoi.data(),
                     k.intmat.data(), k.esuel.data(), k.bface.data(), k.fsufa.data(),
                     k.lfasu.data(), c.velem.data(), c.qelem.data(), c.helem.data(), &c.mark,
                     c.pmark.data(), c.fmark.data(), c.tmark.data(), &ipnew, &htar2, &mfsup, &nfsup,
                     &fasup, &mesup, &nemin, &nesup, elsup.data(), lesup.data(), &mstack,
                     stack.data(), esumar.data(), &ierro);
    cav.assign(elsup.begin(), elsup.begin() + nesup);
    return ierro;
  }
  // The ball of vertex v, by brute force, in increasing order.
  std::vector<int> ball(int v) {
    std::vector<int> b;
    for (int e = 1; e <= m().nelem; ++e)
      for (int j = 1; j <= 4; ++j)
        if (m().tet(j, e) == v) b.push_back(e);
    return b;
  }
  // Faces of the cavity `cav` not shared with another member and without ipnew, joined to
  // ipnew: the smallest six-fold volume.
  double smallest_joined(const std::vector<int>& cav) {
    const std::set<int> in(cav.begin(), cav.end());
    double vmin = 1e30;
    for (int e : cav)
      for (int j = 1; j <= 4; ++j) {
        if (in.count(m().vois(j, e)) != 0) continue;
        int f[3];
        for (int k = 0; k < 3; ++k) f[k] = m().tet(kFace[j - 1][k], e);
        if (f[0] == ipnew || f[1] == ipnew || f[2] == ipnew) continue;
        vmin = std::min(vmin, vol6(m().xyz(f[0]), m().xyz(f[1]), m().xyz(f[2]), m().xyz(ipnew)));
      }
    return vmin;
  }
  int interior_vertex() {
    for (int ip = 1; ip <= m().npoin; ++ip)
      if (c.d.lpoib[ip - 1] == 0) return ip;
    return 0;
  }
  std::array<double, 3> centroid(int e) {
    std::array<double, 3> g{0, 0, 0};
    for (int j = 1; j <= 4; ++j)
      for (int a = 0; a < 3; ++a) g[a] += 0.25 * m().xyz(m().tet(j, e))[a];
    return g;
  }
};

TEST(StackReduction, EmptyCavityAdvancesMarkByOne) {
  Reduction r;
  r.point(0.5, 0.5, 0.5);
  std::vector<int> cav;
  EXPECT_EQ(r.run(cav, 0), 0);
  EXPECT_TRUE(cav.empty());
  EXPECT_EQ(r.c.mark, 11);
}

TEST(StackReduction, ValidBallIsReturnedAsItWas) {
  Reduction r;
  const int v = r.interior_vertex();
  ASSERT_GT(v, 0);
  const double* x = r.m().xyz(v);
  r.point(x[0] + 1e-3, x[1] - 2e-3, x[2] + 1e-3);
  const std::vector<int> ball = r.ball(v);
  std::vector<int> cav = ball;
  EXPECT_GT(r.smallest_joined(cav), 0);
  EXPECT_EQ(r.run(cav, 1), 0);
  EXPECT_EQ(cav, ball);
  for (size_t i = 0; i < ball.size(); ++i) EXPECT_EQ(r.lesup[i], static_cast<int>(i) + 1);
  EXPECT_EQ(r.c.mark, 10 + static_cast<int>(ball.size()) + 1);
  // Members keep position stamps no later stamp can equal.
  for (int e : cav) EXPECT_LE(r.c.tmark[e - 1], r.c.mark);
}

// Cavities of two rings around a vertex with the point off-centre: what remains is a subset
// holding the kept entries, every open face sees the point, and what was taken out is unstamped.
TEST(StackReduction, ReducedCavitiesSeeThePoint) {
  for (const std::array<double, 3>& off :
       {std::array<double, 3>{0.2, 0.1, -0.05}, {-0.15, 0.2, 0.1}, {0.05, -0.22, 0.2}}) {
    Reduction r;
    const int v = r.interior_vertex();
    std::set<int> ring;
    for (int e : r.ball(v))
      for (int j = 1; j <= 4; ++j) {
        ring.insert(e);
        if (r.m().vois(j, e) > 0) ring.insert(r.m().vois(j, e));
      }
    // The tetrahedron holding the point goes first.
    const double* x = r.m().xyz(v);
    r.point(x[0] + off[0], x[1] + off[1], x[2] + off[2]);
    const int home = r.c.locate(r.m().xyz(r.ipnew));
    ASSERT_GT(home, 0);
    std::vector<int> cav{home};
    for (int e : ring)
      if (e != home) cav.push_back(e);
    const std::vector<int> before = cav;
    const int m0 = r.c.mark;
    ASSERT_EQ(r.run(cav, 1), 0);
    ASSERT_FALSE(cav.empty());
    EXPECT_EQ(cav[0], home);
    EXPECT_GT(r.smallest_joined(cav), 0);
    const std::set<int> kept(cav.begin(), cav.end());
    EXPECT_EQ(kept.size(), cav.size());
    for (int e : before) {
      if (kept.count(e) == 0) {
        EXPECT_EQ(r.c.tmark[e - 1], 0) << e;
      } else {
        EXPECT_GT(r.c.tmark[e - 1], m0);
      }
    }
    EXPECT_EQ(r.c.mark, m0 + static_cast<int>(before.size()) + 1);
  }
}

// With norempts, a vertex inside the cavity costs its tetrahedron at the highest position, and
// only that one when the point sees the faces it opens.
TEST(StackReduction, KeptVertexTakesOutItsLastTetrahedron) {
  Reduction r;
  const int on = 1;
  inssetnorempts(&niopt, r.iiopt.data(), r.diopt.data(), &on);
  const int v = r.interior_vertex();
  std::vector<int> cav = r.ball(v);
  const int last = cav.back();
  const std::array<double, 3> g = r.centroid(last);
  const double* x = r.m().xyz(v);
  r.point(x[0] - 0.05 * (g[0] - x[0]), x[1] - 0.05 * (g[1] - x[1]), x[2] - 0.05 * (g[2] - x[2]));
  std::vector<int> expect(cav.begin(), cav.end() - 1);
  EXPECT_EQ(r.run(cav, 1), 0);
  EXPECT_EQ(cav, expect);
  EXPECT_EQ(r.c.tmark[last - 1], 0);
}

TEST(StackReduction, CodesOfTheTable) {
  {  // an entry <= 0 on entry
    Reduction r;
    r.point(0.5, 0.5, 0.5);
    std::vector<int> cav{3, 0};
    EXPECT_EQ(r.run(cav, 1), 1);
    EXPECT_EQ(r.c.mark, 10 + 2 + 1);
  }
  {  // a kept vertex inside the first nemin
    Reduction r;
    const int on = 1;
    inssetnorempts(&niopt, r.iiopt.data(), r.diopt.data(), &on);
    const int v = r.interior_vertex();
    r.point(r.m().xyz(v)[0], r.m().xyz(v)[1], r.m().xyz(v)[2] + 1e-3);
    std::vector<int> cav = r.ball(v);
    const int n = static_cast<int>(cav.size());
    EXPECT_EQ(r.run(cav, n), 1);
  }
  {  // a kept tetrahedron would have to go: the point lies outside it
    Reduction r;
    r.point(2, 2, 2);
    std::vector<int> cav{1};
    EXPECT_EQ(r.run(cav, 1), 3);
    EXPECT_EQ(cav, std::vector<int>{1});
  }
  {  // more open tetrahedra than the stack holds
    Reduction r;
    r.point(0.5, 0.5, 0.5);
    std::vector<int> cav{1, 2, 3};
    EXPECT_EQ(r.run(cav, 1, 2), 5);
  }
}

// The stack full while neighbours are pushed: the whole mesh as cavity, the point beyond the
// face x = 0, and a tetrahedron on that face with two neighbours on no boundary at the top.
TEST(StackReduction, FullStackWhilePushing) {
  Reduction r;
  KernelMesh& k = r.m();
  r.point(-0.5, 0.5, 0.5);
  auto open = [&](int e) {
    for (int j = 1; j <= 4; ++j)
      if (k.vois(j, e) <= 0) return true;
    return false;
  };
  auto on_x0 = [&](int e) {
    for (int j = 1; j <= 4; ++j) {
      if (k.vois(j, e) > 0) continue;
      bool all = true;
      for (int q = 0; q < 3; ++q) all = all && k.xyz(k.tet(kFace[j - 1][q], e))[0] == 0;
      if (all) return true;
    }
    return false;
  };
  int top = 0, nopen = 0;
  std::vector<int> cav;
  for (int e = 1; e <= k.nelem; ++e) {
    nopen += open(e);
    int inner = 0;
    for (int j = 1; j <= 4; ++j) inner += k.vois(j, e) > 0 && !open(k.vois(j, e));
    if (top == 0 && on_x0(e) && inner >= 2) {
      top = e;
      continue;
    }
    cav.push_back(e);
  }
  ASSERT_GT(top, 0);
  cav.push_back(top);
  std::string out;
  out = dravik::test::capture_stdout([&] { EXPECT_EQ(r.run(cav, 0, nopen), 6); });
  EXPECT_NE(out.find("INCREASE MSTACK IN VREDCAV"), std::string::npos);
}

// A list naming one tetrahedron twice leaves the stack pointing at a position whose
// tetrahedron has gone: the run ends with code 4 after "err 3".
TEST(StackReductionDeathTest, StackOutOfStepEndsTheRunWithCode4) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Reduction r;
        r.point(2, 2, 2);
        std::vector<int> cav(2, 1);
        std::_Exit(dravik::test::front::code_echoing([&] { r.run(cav, 0); }));
      },
      testing::ExitedWithCode(4), "err 3");
}

}  // namespace
}  // namespace stack_reduction_test
