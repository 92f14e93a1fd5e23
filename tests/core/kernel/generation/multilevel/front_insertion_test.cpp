// The front-driven insertion on cube.mesh under 100 I: a jittered lattice of candidates 0.05
// apart inserted in rounds from coarse to fine, each round's list keeping its points apart and
// away from the mesh vertices as the multilevel filter does. The mesh stays valid (signed
// volumes computed here, the neighbour checkers), fills the cube, keeps its boundary; the
// faults of the insertion end the run with their codes before anything changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/kernel/generation/multilevel/multilevel.h"
#include "core/kernel/services/local/checkers.h"
#include "core/kernel/volume/volume_services/point_filter.h"
#include "front_fixture.h"
#include "host_jump.h"

namespace {

using dravik::test::KernelMesh;
using dravik::test::front::Counts;
using dravik::test::front::Front;
namespace ft = dravik::test::front;
using ft::vol6;

TEST(FrontInsertion, LatticeInRoundsKeepsTheCubeValid) {
  Front f(7000, 100);
  // No height target and no distance kept from the walls: the lists keep their points apart.
  f.htar2 = -1;
  KernelMesh& k = f.m();
  const auto faces = f.boundary();
  const auto range = f.add_lattice(0.05, 0.01, 11);
  int total = 0, rounds = 0;
  for (double r : {0.15, 0.1, 0.071, 0.071, 0.071}) {
    const std::vector<int> list = f.round_list(range, r);
    if (list.empty()) continue;
    Counts n;
    dravik::test::capture_stdout([&] { n = f.insert(list); });
    ++rounds;
    EXPECT_EQ(f.imem, 0);
    EXPECT_EQ(f.icomp, 0);
    EXPECT_EQ(f.iback, 1);
    EXPECT_EQ(n.nins, n.nop);
    // Every listed point ends inserted in a tetrahedron that holds it, rejected for good
    // within the boundary distance, or waiting: the last sweep's rejections among them.
    int inserted = 0, walled = 0, waiting = 0;
    for (int ip : list) {
      const int b = k.base[ip - 1];
      if (b > 0) {
        ++inserted;
        ASSERT_GT(k.tet(1, b), 0);
        EXPECT_TRUE(std::find(&k.intmat[4 * (b - 1)], &k.intmat[4 * b], ip) != &k.intmat[4 * b]);
        EXPECT_EQ(f.c.lpoin[ip - 1], ip);
      } else if (b < 0) {
        ++walled;
        const double* x = k.xyz(ip);
        double d = 1;
        for (int a = 0; a < 3; ++a) d = std::min({d, x[a], 1 - x[a]});
        // 0.5 in the metric of size 0.1 is 0.05 from a wall.
        EXPECT_LT(d, 0.05 + 1e-12) << ip;
      } else {
        ++waiting;
      }
    }
    EXPECT_EQ(inserted, n.nins);
    EXPECT_LE(n.nrej, waiting);
    total += n.nins;
    ft::expect_valid(f);
    // The element front holds the live tetrahedra created, each once.
    std::set<int> front;
    for (int i = 0; i < f.nefro; ++i)
      if (f.lefro[i] <= k.nelem && k.tet(1, f.lefro[i]) > 0) front.insert(f.lefro[i]);
    EXPECT_GT(front.size(), 0u);
  }
  EXPECT_GE(rounds, 3);
  // At least a point per cell of the size the metric asks for away from the walls.
  EXPECT_GT(total, 500);
  EXPECT_EQ(f.boundary(), faces);
  EXPECT_TRUE(f.guard_clean());
  EXPECT_TRUE(f.list_kept);
}

// The multilevel generator's alternation: the level filter, its octree seeded with the boundary
// vertices, picks candidates of the lattice kept apart in a coarsened metric, and the insertion
// puts them in, until the filter reports the uncoarsened metric. The filter's result checks
// clean at the first level and never shows a kept point close to the walls or to another kept
// one; at the end the mesh is valid and the boundary as it was.
TEST(FrontInsertion, FilterLevelsAndInsertionsAlternate) {
  Front f(7000, 100);
  f.htar2 = -1;
  KernelMesh& k = f.m();
  const auto faces = f.boundary();
  f.add_lattice(0.05, 0.01, 11);
  const int npoin = k.npoin, ndimn = 3, npoci = 11, npocr = 6, mocta = 40000;
  std::vector<double> eigval, eigvec, metd(6 * npoin), eigvad(3 * npoin), rocta(6 * mocta),
      ocmet(18 * mocta);
  for (int ip = 0; ip < npoin; ++ip) {
    eigval.insert(eigval.end(), {100, 100, 100});
    eigvec.insert(eigvec.end(), {1, 0, 0, 0, 1, 0, 0, 0, 1});
  }
  std::vector<int> pmark(std::max(npoin, mocta), 0), anisopt(npoin), locta(npoci * mocta),
      anisoct(9 * mocta), work(mocta), lpfro(npoin), lchk(npoin);
  int mark = 0, nocta = 0, ierro = 0;
  const double bb[6] = {0, 1, 0, 1, 0, 1};
  emptypoifilter(&ndimn, &npoci, &npocr, &mocta, &nocta, locta.data(), rocta.data(), bb, &ierro);
  for (int ip = 1; ip <= f.npoi0; ++ip)
    if (f.c.d.lpoib[ip - 1] > 0)
      inspoifilter(&ndimn, &npoci, &npocr, &mocta, &nocta, &npoin, &ip, k.coord.data(),
                   locta.data(), rocta.data(), &ierro);
  ASSERT_EQ(ierro, 0);
  const double facm = 1e5, fael = 2, dentar = 1;
  const int istras = 1, istrad = 5, idiag = 0;
  double fac = -1, dens1 = 0;
  int npins = 0, levels = 0, ilast = 0, total = 0;
  while (ilast != 1) {
    int npfro = 0;
    dravik::test::capture_stdout([&] {
      enmetfil(&npoin, &k.nelem, &k.nface, k.coord.data(), k.im(), k.bf(), k.lfasu.data(),
               pmark.data(), &mark, f.c.d.lpoib.data(), k.base.data(), f.lgerm.data(),
               eigvec.data(), eigval.data(), f.c.met.data(), &facm, &fael, &dens1, &dentar, &fac,
               metd.data(), eigvad.data(), &f.npoi0, &npins, &npoin, &npfro, lpfro.data(), &npoci,
               &npocr, &mocta, &nocta, locta.data(), rocta.data(), ocmet.data(), anisopt.data(),
               anisoct.data(), &mocta, work.data(), &idiag, &ilast, &istras, &istrad, &ierro);
    });
    ASSERT_EQ(ierro, 0);
    if (ilast != 1) {
      int nchk = 0, ichk = -1;
      dravik::test::capture_stdout([&] {
        verifyfro(&npoin, &f.npoi0, k.base.data(), f.c.d.lpoib.data(), metd.data(), k.coord.data(),
                  &npfro, lpfro.data(), pmark.data(), &mark, &npoin, &nchk, lchk.data(), &ichk);
      });
      if (levels == 0) {
        EXPECT_EQ(ichk, 0);
      }
      EXPECT_NE(ichk, 1) << "level " << levels;
      EXPECT_NE(ichk, 2) << "level " << levels;
    }
    ++levels;
    Counts n;
    const std::vector<int> list(lpfro.begin(), lpfro.begin() + npfro);
    dravik::test::capture_stdout([&] { n = f.insert(list); });
    EXPECT_EQ(f.imem, 0);
    total += n.nins;
    npins += n.nins;
    ASSERT_LT(levels, 20);
  }
  EXPECT_GE(levels, 3);
  EXPECT_GT(total, 1000);
  ft::expect_valid(f);
  EXPECT_EQ(f.boundary(), faces);
  EXPECT_TRUE(f.guard_clean());
  EXPECT_TRUE(f.list_kept);
}

// Within the distance htar2 (metric length) of a wall of the tetrahedron holding it a point is
// rejected for good, counted under the filter's code and stage 998.
TEST(FrontInsertion, PointsNearTheWallsAreRejectedForGood) {
  Front f(10, 100);
  KernelMesh& k = f.m();
  // 0.02 inside the tetrahedron of a boundary triangle on x = 0, off its centroid.
  int face = 0;
  for (int fc = 1; fc <= k.nface && face == 0; ++fc)
    if (k.xyz(k.face(1, fc))[0] == 0 && k.xyz(k.face(2, fc))[0] == 0 &&
        k.xyz(k.face(3, fc))[0] == 0)
      face = fc;
  ASSERT_GT(face, 0);
  double x[3] = {0.02, 0, 0};
  for (int j = 1; j <= 3; ++j)
    for (int a = 1; a < 3; ++a) x[a] += k.xyz(k.face(j, face))[a] / 3;
  const int ip = f.add_candidate(x);
  Counts n;
  dravik::test::capture_stdout([&] { n = f.insert({ip}); });
  EXPECT_EQ(k.base[ip - 1], -1);
  EXPECT_EQ(n.nins, 0);
  EXPECT_EQ(n.nrej, 0);
  EXPECT_EQ(f.table[0], 1);
  EXPECT_EQ(f.table[997], 1);
  ft::expect_valid(f);
}

TEST(FrontInsertion, EmptyListPrintsOnlyTheReports) {
  Front f(10, 100);
  const int nelem = f.m().nelem;
  Counts n;
  const std::string out = dravik::test::capture_stdout([&] { n = f.insert({}); });
  EXPECT_EQ(n.nins, 0);
  EXPECT_EQ(n.nrej, 0);
  EXPECT_EQ(f.m().nelem, nelem);
  EXPECT_NE(out.find("points to be inserted"), std::string::npos);
  EXPECT_NE(out.find("insvolpoin1 cycled through"), std::string::npos);
  EXPECT_EQ(out.find("here 2"), std::string::npos);
  EXPECT_EQ(f.icrit, 1);
  EXPECT_EQ(f.iback, 1);
}

// lenselvo2 grows the cavity of a point by the balls of the free vertices of its boundary
// faces within metric length 1/sqrt(2), as brute force finds them.
TEST(FrontInsertion, CloseVerticesBringTheirBalls) {
  Front f(10, 100);
  KernelMesh& k = f.m();
  int v = 0;
  for (int ip = 1; ip <= k.npoin && v == 0; ++ip)
    if (f.c.d.lpoib[ip - 1] == 0) v = ip;
  ASSERT_GT(v, 0);
  const double x[3] = {k.xyz(v)[0] + 0.03, k.xyz(v)[1] - 0.02, k.xyz(v)[2] + 0.01};
  const int ip = f.add_candidate(x);
  const int home = f.c.locate(x);
  ASSERT_GT(home, 0);
  auto ball = [&](int w) {
    std::set<int> b;
    for (int e = 1; e <= k.nelem; ++e)
      for (int j = 1; j <= 4; ++j)
        if (k.tet(j, e) == w) b.insert(e);
    return b;
  };
  std::set<int> expect{home};
  for (int j = 1; j <= 4; ++j) {
    if (k.vois(j, home) <= 0) continue;
    for (int q = 1; q <= 4; ++q) {
      const int w = k.tet(q, home);
      if (q == j || f.c.d.lpoib[w - 1] != 0 || f.c.colpoi[w - 1] > 0) continue;
      const double* y = k.xyz(w);
      const double d = std::sqrt((x[0] - y[0]) * (x[0] - y[0]) + (x[1] - y[1]) * (x[1] - y[1]) +
                                 (x[2] - y[2]) * (x[2] - y[2]));
      if (10 * d <= 0.7071067811865475)
        for (int e : ball(w)) expect.insert(e);
    }
  }
  ASSERT_GT(expect.size(), 1u);
  f.elsup[0] = home;
  int nesup = 1, ierro = -1, idiag = 0, iwarn = 0, npadd = 0;
  auto grow = [&] {
    lenselvo2(&ft::niopt, f.iiopt.data(), f.diopt.data(), &ft::ndimn, &ft::nnode, &k.npoin,
              &k.nelem, k.coord.data(), k.intmat.data(), k.esuel.data(), f.c.d.lpoib.data(),
              f.c.met.data(), f.c.colpoi.data(), f.c.pmark.data(), f.c.tmark.data(), &f.c.mark,
              f.c.velem.data(), f.c.helem.data(), f.c.qelem.data(), f.c.coltet.data(), &f.mesup,
              &nesup, f.elsup.data(), f.ilsup.data(), &ip, &idiag, &iwarn, &npadd, &ierro);
  };
  grow();
  EXPECT_EQ(ierro, 0);
  const std::set<int> got(f.elsup.begin(), f.elsup.begin() + nesup);
  EXPECT_EQ(static_cast<int>(got.size()), nesup);
  EXPECT_EQ(got, expect);
  // A deleted tetrahedron in the cavity is refused.
  nesup = 2;
  f.elsup[1] = k.nelem + 1;
  grow();
  EXPECT_EQ(ierro, 1);
}

// A point of a domain that is not filled is passed over without a count.
TEST(FrontInsertion, DomainNotFilledIsSkipped) {
  Front f(10, 100);
  const double x[3] = {0.5, 0.5, 0.5};
  const int ip = f.add_candidate(x);
  f.tagvol[0] = 0;
  Counts n;
  dravik::test::capture_stdout([&] { n = f.insert({ip}); });
  EXPECT_EQ(n.nins, 0);
  EXPECT_EQ(n.nrej, 0);
  EXPECT_EQ(f.m().base[ip - 1], 0);
  EXPECT_TRUE(std::all_of(f.table.begin(), f.table.end(), [](int v) { return v == 0; }));
}

// A point whose walk is refused a tetrahedron stamped ahead of it, while the stack search
// lands in a slot beyond nelem that a broken neighbour entry names: an impossible result. The
// point lies in the neighbour n of an interior tetrahedron t0; n's copy sits in the first free
// slot, named by t0 across face 1.
int ghost_point(Front& f) {
  KernelMesh& k = f.m();
  int t0 = 0;
  for (int e = 1; e <= k.nelem && t0 == 0; ++e) {
    bool inner = true;
    for (int j = 1; j <= 4; ++j) inner = inner && k.vois(j, e) > 0;
    if (inner) t0 = e;
  }
  if (t0 == 0) return 0;
  const int n = k.vois(1, t0);
  double x[3] = {0, 0, 0};
  for (int j = 1; j <= 4; ++j)
    for (int a = 0; a < 3; ++a) x[a] += 0.25 * k.xyz(k.tet(j, n))[a];
  const int ip = f.add_candidate(x);
  const int g = k.tet(2, t0);
  f.lgerm[ip - 1] = g;
  k.base[g - 1] = t0;
  const int ghost = k.nelem + 1;
  for (int j = 1; j <= 4; ++j) {
    k.tet(j, ghost) = k.tet(j, n);
    k.vois(j, ghost) = 0;
  }
  k.vois(1, t0) = ghost;
  f.c.mark = 50;
  f.c.tmark[ghost - 1] = 51;
  return ip;
}

// The faults that end the run, each in a process of its own (a run that ends jumps over the
// test's own frames): a list entry that names no vertex, work memory without room for the
// reduction's stack, both before anything changes, and a stack search that lands beyond nelem.
// A library that ended the process itself with status 0 would fail these.
TEST(FrontInsertionDeathTest, FaultsEndTheRunWithTheirCodes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const double x[3] = {0.5, 0.47, 0.52};
  EXPECT_EXIT(
      {
        Front f(10, 100);
        const int ip = f.add_candidate(x);
        const std::vector<int> intmat = f.m().intmat;
        const int code = ft::code_echoing([&] { f.insert({ip, -2}); });
        // Nothing may have changed before the run ended.
        std::_Exit(f.m().intmat == intmat && f.m().base[ip - 1] == 0 ? code : 99);
      },
      testing::ExitedWithCode(4), "GRAVE ERROR, \\+NEG VERTEX IN FRONT");
  EXPECT_EXIT(
      {
        Front f(10, 100);
        const int ip = f.add_candidate(x);
        f.mesup = (f.wksiz - 16) / 2 + 1;
        f.elsup.resize(f.mesup);
        f.ilsup.resize(f.mesup);
        const std::vector<int> intmat = f.m().intmat;
        const int code = ft::code_echoing([&] { f.insert({ip}); });
        std::_Exit(f.m().intmat == intmat && f.m().base[ip - 1] == 0 ? code : 99);
      },
      testing::ExitedWithCode(2), "bricolage, work insufficient:");
  EXPECT_EXIT(
      {
        Front f(10, 100);
        const int ip = ghost_point(f);
        std::_Exit(ft::code_echoing([&] { f.insert({ip}); }));
      },
      testing::ExitedWithCode(8), "SEARCHSTACK GAVE");
}

}  // namespace
