// The volume operators on cube.mesh with the option records of the volume pass: Delaunay
// insertion of random points, and collapse sweeps until nothing is removed. After each the
// database is sound, the volume and the boundary are those of the cube, and every point is
// accounted for.
#include "core/kernel/volume/volume_operators/volume_operators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "cavity_mesh.h"
#include "core/foundation/sort.h"
#include "core/kernel/services/local/checkers.h"
#include "core/kernel/services/meshdb/hole_filling.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/work_sizes.h"
#include "core/kernel/volume/volume_services/delaunay.h"
#include "host_jump.h"
#include "topology_fixture.h"
#include "volume_pass_setup.h"

namespace {

using dravik::test::CavityMesh;
using dravik::test::KernelMesh;

const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, niopt = 500, merror = 1024;

KernelMesh cube_file() {
  KernelMesh m;
  EXPECT_TRUE(dravik::test::topo::read_mesh(dravik::test::data_path("cube.mesh").c_str(), m));
  return m;
}

// A cavity-ready mesh with what the pass hands the operators: both option records as the
// volume pass sets them, colours (one domain; boundary points constrained), the front and free
// lists, germs, error tables and work-space counters.
struct Pass {
  CavityMesh c;
  std::vector<int> isopt = std::vector<int>(niopt), iiopt = std::vector<int>(niopt);
  std::vector<double> dsopt = std::vector<double>(niopt), diopt = std::vector<double>(niopt);
  std::vector<int> iopt = std::vector<int>(500, 0), lefro, lfree, conel, lgerm, tagvol{1};
  std::vector<int> errors = std::vector<int>(merror, 0);
  std::vector<int> memspa = {0, 1 << 30, 0, 1 << 30, 0, 1 << 30, 0, 1 << 30};
  int nefro = 0, nfree = 0, ndomn = 1, icrit = 0, icomp = 0, imem = 0, iback = 0;
  double htar2 = -1;
  // The forms of the work-memory pass, with the cavity operator's memory they take.
  bool locwk = false;
  int wksiz = 0, mcsrf = 0, mcnew = 0, mchsh = 0, mhash = 0;
  std::vector<int> lcsrf, lcnew, lchsh, work;
  void lend_work_memory(int multsize) {
    locwk = true;
    work.assign(16, 0);
    deflocwksize(&wksiz, &mcsrf, &mcnew, &mchsh, &mhash, &multsize, work.data());
    work.resize(wksiz);
    lcsrf.assign(mcsrf, 0);
    lcnew.assign(mcnew, 0);
    lchsh.assign(mchsh, 0);
  }

  Pass(KernelMesh mesh, int points, double lambda) : c(std::move(mesh), points) {
    dravik::test::set_volume_pass_mesh(c, lambda);
    lefro.assign(c.melem, 0);
    lfree.assign(c.melem, 0);
    conel.assign(c.melem, 0);
    lgerm.assign(c.mpoin, 0);
    dravik::test::set_volume_pass_options(niopt, isopt.data(), dsopt.data(), iiopt.data(),
                                          diopt.data());
  }
  KernelMesh& m() { return c.m(); }

  std::set<std::array<int, 4>> boundary() { return dravik::test::live_boundary(m()); }
  // The vertices of live tetrahedra that are not boundary points.
  int interior_vertices() {
    std::set<int> v;
    for (int e = 1; e <= m().nelem; ++e)
      if (m().tet(1, e) > 0)
        for (int j = 1; j <= 4; ++j)
          if (c.d.lpoib[m().tet(j, e) - 1] == 0) v.insert(m().tet(j, e));
    return static_cast<int>(v.size());
  }
  // The database as the operator's fixture and the neighbour checkers see it.
  void expect_sound() {
    EXPECT_EQ(c.check(), "");
    for (int e = 1; e <= m().nelem; ++e) {
      if (m().tet(1, e) <= 0) continue;
      int ierro = 0;
      chkvoi("test", &ndimn, &nnode, &m().npoin, &m().nelem, &m().nface, m().coord.data(),
             m().intmat.data(), m().esuel.data(), m().bface.data(), m().fsufa.data(),
             m().lfasu.data(), &e, &ierro, 4);
      ASSERT_EQ(ierro, 0) << e;
    }
    EXPECT_NEAR(c.volume(), 1.0, 1e-12);
  }

  void insert(int npoi0, int& nins, int& nop, int& nrej) {
    KernelMesh& k = m();
    int nopt = 500, nel00 = k.nelem, nsurf = 0, iblmet = 0, zero = 0;
    double dzero = 0;
    // Both forms take the same list; the work-memory form the memory after it.
    auto call = [&](auto form, auto... memory) {
      form(&nopt, iopt.data(), c.izor(), &niopt, iiopt.data(), diopt.data(), isopt.data(),
           dsopt.data(), &ndimn, &nnode, &nconi, &nconr, &c.mpoin, &c.melem, &c.mface, &c.mboun,
           &npoi0, &k.npoin, &nel00, &k.nelem, &k.nface, &c.d.nboun, k.coord.data(),
           k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(), k.fsufa.data(),
           c.d.bconi.data(), c.bconr.data(), c.d.lpoib.data(), k.base.data(), c.lpoin.data(),
           c.pmark.data(), c.tmark.data(), c.fmark.data(), &c.mark, c.met.data(), c.velem.data(),
           c.qelem.data(), c.helem.data(), c.aface.data(), c.qface.data(), &nsurf, c.blref.data(),
           &ndomn, tagvol.data(), &icrit, &htar2, &iblmet, c.colpoi.data(), c.coltet.data(),
           conel.data(), lgerm.data(), &nefro, lefro.data(), &nfree, lfree.data(), &iback, &zero,
           &zero, &zero, &dzero, &dzero, &zero, &zero, &zero, &zero, &zero, &zero, &dzero, &zero,
           &zero, &zero, &nins, &nop, &nrej, &merror, errors.data(), memspa.data(), &icomp, &imem,
           memory...);
    };
    if (locwk)
      call(insvolpoin0_locwk, &mcsrf, &mcnew, lcsrf.data(), lcnew.data(), &mchsh, &mhash,
           lchsh.data(), work.data(), &wksiz);
    else
      call(insvolpoin0);
  }

  // One collapse sweep over lefro(1:nefro) with short edges below lnsho; returns nrem.
  int collapse(double lnsho, int chklen = 1) {
    KernelMesh& k = m();
    const int medge = 4 * c.melem, medg2 = medge / 2;
    std::vector<int> inpoed(2 * medge), lhelp(c.mpoin), lhel2(c.mpoin), lprem(c.mpoin);
    std::vector<double> vedge(medge);
    int nedge = 0, nesho = 0, ierro = 0, nprem = 0;
    int64_t* izor = c.izor();
    shodge3_el(izor, &ndimn, &nnode, &k.npoin, &k.nelem, k.coord.data(), c.d.lpoib.data(),
               c.met.data(), k.intmat.data(), k.esuel.data(), &c.mark, c.pmark.data(), &nefro,
               lefro.data(), &lnsho, &medg2, &nedge, &inpoed[2 * medg2], &nesho, inpoed.data(),
               vedge.data(), lhelp.data(), lhel2.data(), &ierro);
    EXPECT_EQ(ierro, 0);
    qsortrii(&nesho, vedge.data(), inpoed.data());
    edge2prem(&nnode, &k.npoin, &k.nelem, &nesho, c.d.lpoib.data(), inpoed.data(), k.intmat.data(),
              &c.mark, c.pmark.data(), k.base.data(), &nprem, lprem.data());
    return remove(nprem, lprem, chklen);
  }
  // The removal of lprem(1:nprem), their bases set; returns nrem.
  int remove(int nprem, std::vector<int>& lprem, int chklen) {
    KernelMesh& k = m();
    int nrem = 0, nop = 0, nrej = 0, nsurf = 0, iblmet = 0, zero = 0;
    int64_t* izor = c.izor();
    auto call = [&](auto form, auto... memory) {
      form(&chklen, izor, &niopt, iiopt.data(), diopt.data(), isopt.data(), dsopt.data(), &ndimn,
           &nnode, &nconi, &nconr, &c.mpoin, &c.melem, &c.mface, &c.mboun, &k.npoin, &k.nelem,
           &k.nface, &c.d.nboun, k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(),
           k.lfasu.data(), k.fsufa.data(), c.d.bconi.data(), c.bconr.data(), c.d.lpoib.data(),
           k.base.data(), c.lpoin.data(), c.pmark.data(), c.tmark.data(), c.fmark.data(), &c.mark,
           c.met.data(), c.velem.data(), c.qelem.data(), c.helem.data(), c.aface.data(),
           c.qface.data(), &nsurf, c.blref.data(), &ndomn, tagvol.data(), &icrit, &htar2, &nprem,
           lprem.data(), &iblmet, c.colpoi.data(), c.coltet.data(), &nefro, lefro.data(), &nfree,
           lfree.data(), &nrem, &nop, &nrej, &merror, errors.data(), &zero, memspa.data(), &icomp,
           &imem, memory...);
    };
    if (locwk)
      call(remvolpoin0_locwk, &mcsrf, &mcnew, lcsrf.data(), lcnew.data(), &mchsh, &mhash,
           lchsh.data(), work.data(), &wksiz);
    else
      call(remvolpoin0);
    return nrem;
  }
  // Adds n random points of the cube with the nearest initial vertex as germ and inserts them.
  void insert_random(int n, unsigned seed, int& nins, int& nrej) {
    KernelMesh& k = m();
    const int npoi0 = k.npoin;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int i = 0; i < n; ++i) {
      const double x[3] = {u(rng), u(rng), u(rng)};
      const int ip = c.add_point(x);
      lgerm[ip - 1] = dravik::test::nearest_vertex(k, npoi0, x);
    }
    int nop = 0;
    dravik::test::capture_stdout([&] { insert(npoi0, nins, nop, nrej); });
  }
  // The Delaunay cavity of point ip grown from the tetrahedron start.
  std::set<int> grow(int ip, int start, int icrit) {
    KernelMesh& k = m();
    std::vector<int> elsup(k.nelem + 1, 0), ilsup(k.nelem + 1, 0);
    elsup[0] = start;
    int nesup = 1, mesup = k.nelem, iopen = 0, iwarn = -1, ierro = -1;
    double h = -1;
    delselvo(&niopt, iiopt.data(), diopt.data(), &ndimn, &nnode, &nconi, &nconr, &k.npoin,
             &c.d.nboun, &k.nelem, &k.nface, k.coord.data(), c.d.bconi.data(), c.bconr.data(),
             c.d.lpoib.data(), k.intmat.data(), k.esuel.data(), k.bface.data(), k.fsufa.data(),
             k.lfasu.data(), c.met.data(), &ip, c.lpoin.data(), c.colpoi.data(), c.pmark.data(),
             c.fmark.data(), c.tmark.data(), &c.mark, c.velem.data(), c.helem.data(),
             c.qelem.data(), c.aface.data(), c.qface.data(), nullptr, c.coltet.data(), &icrit, &h,
             &mesup, &nesup, elsup.data(), ilsup.data(), &iopen, &iwarn, &ierro);
    EXPECT_EQ(ierro, 0);
    return std::set<int>(elsup.begin(), elsup.begin() + nesup);
  }
  void all_tets_in_front() {
    nefro = 0;
    for (int e = 1; e <= m().nelem; ++e)
      if (m().tet(1, e) > 0) lefro[nefro++] = e;
  }
};

// Both forms: from the initial cavity, and (the work-memory pass's) from the located
// tetrahedron alone.
TEST(InsVolPoin0, TwoThousandRandomPointsInTheCube) {
  for (bool locwk : {false, true}) {
    SCOPED_TRACE(locwk);
    const int npts = 2000;
    Pass p(cube_file(), npts, 100);
    if (locwk) p.lend_work_memory(1000);
    KernelMesh& k = p.m();
    const auto faces = p.boundary();
    const int npoi0 = k.npoin;
    int nins = -1, nrej = -1;
    p.insert_random(npts, 7, nins, nrej);
    EXPECT_EQ(p.imem, 0);
    EXPECT_EQ(p.icomp, 0);
    int walled = 0, failed = 0;
    for (int ip = npoi0 + 1; ip <= k.npoin; ++ip) {
      const int b = k.base[ip - 1];
      if (b == -1) {
        ++walled;
        const double* x = k.xyz(ip);
        double d = 1;
        for (int a = 0; a < 3; ++a) d = std::min({d, x[a], 1 - x[a]});
        EXPECT_LE(d, 0.07 + 1e-12) << ip;
      } else if (b == 0) {
        ++failed;
      } else {
        // Measured against every wall near it, not only those of its own tetrahedron: at least
        // half the wall distance (0.35 under 100 I) off all of them.
        const double* x = k.xyz(ip);
        double d = 1;
        for (int a = 0; a < 3; ++a) d = std::min({d, x[a], 1 - x[a]});
        EXPECT_GT(d, 0.035) << ip;
        ASSERT_GT(k.tet(1, b), 0) << ip;
        EXPECT_TRUE(std::find(&k.intmat[4 * (b - 1)], &k.intmat[4 * b], ip) != &k.intmat[4 * b]);
        EXPECT_EQ(p.c.lpoin[ip - 1], ip);
      }
    }
    EXPECT_EQ(nins + walled + nrej, npts);
    EXPECT_EQ(failed, nrej);
    EXPECT_GT(nins, npts / 2);
    EXPECT_GT(walled, 0);
    EXPECT_EQ(p.boundary(), faces);
    p.expect_sound();
    // The front holds exactly the live tetrahedra that were created.
    int live = 0;
    for (int i = 0; i < p.nefro; ++i) live += k.tet(1, p.lefro[i]) > 0;
    EXPECT_GT(live, 4 * nins);
  }
}

TEST(InsVolPoin0, SmallBatches) {
  Pass p(cube_file(), 4, 100);
  KernelMesh& k = p.m();
  const int npoi0 = k.npoin;
  int nins = -1, nop = -1, nrej = -1;
  // Nothing to insert, and at verbosity 0 nothing said.
  std::string out = dravik::test::capture_stdout([&] { p.insert(npoi0, nins, nop, nrej); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(nins + nop + nrej, 0);
  // One point near the wall, one inside: the first never counts, the second goes in at once.
  const double wall[3] = {0.5, 0.5, 0.02}, mid[3] = {0.41, 0.52, 0.47};
  const int a = p.c.add_point(wall), b = p.c.add_point(mid);
  p.lgerm[a - 1] = p.lgerm[b - 1] = 1;
  dravik::test::capture_stdout([&] { p.insert(npoi0, nins, nop, nrej); });
  EXPECT_EQ(k.base[a - 1], -1);
  EXPECT_GT(k.base[b - 1], 0);
  EXPECT_EQ(nins, 1);
  EXPECT_EQ(nrej, 0);
  // A domain that is not remeshed: nothing happens, nothing is counted.
  p.tagvol[0] = 0;
  const int c = p.c.add_point(mid);
  p.lgerm[c - 1] = 1;
  const int nelem = k.nelem;
  dravik::test::capture_stdout([&] { p.insert(b, nins, nop, nrej); });
  EXPECT_EQ(k.base[c - 1], 0);
  EXPECT_EQ(nins + nrej, 0);
  EXPECT_EQ(k.nelem, nelem);
}

// Points near a surface edge or a corner, where the tetrahedron holding them may touch the walls
// by an edge or a vertex only: within 0.35 of the walls, so refused for good.
TEST(InsVolPoin0, NoPointNearAnEdgeOrACorner) {
  const std::vector<std::array<double, 3>> near = {
      {0.5, 0.01, 0.01},  {0.3, 0.0, 0.0},     {0.02, 0.03, 0.01}, {0.99, 0.5, 0.98},
      {0.6, 0.005, 0.97}, {0.125, 0.02, 0.02}, {0.97, 0.97, 0.97}, {0.37, 0.99, 0.01}};
  Pass p(cube_file(), static_cast<int>(near.size()), 100);
  KernelMesh& k = p.m();
  const int npoi0 = k.npoin, nelem = k.nelem;
  for (const auto& x : near) {
    const int ip = p.c.add_point(x.data());
    p.lgerm[ip - 1] = dravik::test::nearest_vertex(k, npoi0, x.data());
  }
  int nins = -1, nop = -1, nrej = -1;
  dravik::test::capture_stdout([&] { p.insert(npoi0, nins, nop, nrej); });
  for (int ip = npoi0 + 1; ip <= k.npoin; ++ip) EXPECT_EQ(k.base[ip - 1], -1) << ip;
  EXPECT_EQ(nins, 0);
  EXPECT_EQ(k.nelem, nelem);
  p.expect_sound();
}

// cube.mesh as it is, and with 600 points inserted under 36 I: collapse sweeps under I until
// nothing is removed, then the holes filled; the removal reconnecting in the operator's main
// lists or in the work memory of the work-memory pass.
TEST(CollapseSweeps, UnderTheUnitMetricTheInteriorThins) {
  for (auto [extra, locwk] : {std::pair{0, false}, std::pair{600, false}, std::pair{600, true}}) {
    SCOPED_TRACE(locwk);
    Pass p(cube_file(), extra, 36);
    if (locwk) p.lend_work_memory(1000);
    if (extra > 0) {
      int nins = 0, nrej = 0;
      p.insert_random(extra, 11, nins, nrej);
      ASSERT_GT(nins, extra / 2);
      ASSERT_EQ(p.imem, 0);
    }
    for (int ip = 0; ip < p.c.mpoin; ++ip)
      for (int s = 0; s < 6; ++s) p.c.met[6 * ip + s] = (s == 0 || s == 3 || s == 5) ? 1 : 0;
    const auto faces = p.boundary();
    const int before = p.interior_vertices();
    ASSERT_GT(before, 10);
    p.all_tets_in_front();
    int sweeps = 0, removed = 0, nrem = 0;
    // Short of element slots, a sweep compacts and goes on (the operator says so).
    dravik::test::capture_stdout([&] {
      do {
        nrem = p.collapse(0.9);
        removed += nrem;
      } while (nrem != 0 && ++sweeps < 100);
    });
    EXPECT_LT(sweeps, 100);
    EXPECT_GT(removed, 0);
    EXPECT_EQ(p.imem, 0);
    const int after = p.interior_vertices();
    EXPECT_LT(after, before);
    EXPECT_EQ(p.boundary(), faces);
    p.expect_sound();
    // The free list names exactly the dead slots, each once.
    std::vector<int> dead, freed(p.lfree.begin(), p.lfree.begin() + p.nfree);
    for (int e = 1; e <= p.m().nelem; ++e)
      if (p.m().tet(1, e) <= 0) dead.push_back(e);
    std::sort(freed.begin(), freed.end());
    EXPECT_EQ(freed, dead);
    // Filling the holes keeps the mesh sound.
    int nel00 = p.m().nelem, nele0 = nel00, nefr1 = 0, lefr1 = 0, icon = 0;
    int zero = 0;
    cmprestetfast(p.c.izor(), &ndimn, &nnode, &p.m().npoin, &nel00, &nele0, &p.m().nelem,
                  &p.m().nface, p.m().coord.data(), p.m().intmat.data(), p.m().esuel.data(),
                  p.m().bface.data(), p.m().fsufa.data(), p.m().lfasu.data(), &p.c.mark,
                  p.c.tmark.data(), p.c.coltet.data(), p.m().base.data(), p.c.velem.data(),
                  p.c.qelem.data(), p.c.helem.data(), &p.nefro, p.lefro.data(), &nefr1, &lefr1,
                  &icon, &zero, &p.nfree, p.lfree.data(), p.memspa.data());
    EXPECT_EQ(p.nfree, 0);
    for (int e = 1; e <= p.m().nelem; ++e) ASSERT_GT(p.m().tet(1, e), 0);
    p.expect_sound();
  }
}

// A point whose every sampled target fails the quick rejection (every tetrahedron flat for the
// height target): the work-memory removal counts it once under 1010 and once under the
// rejection's own 52, the main removal once a target and never 52.
TEST(RemVolPoin0, WithTheWorkMemoryOneFailureAPoint) {
  for (bool locwk : {false, true}) {
    SCOPED_TRACE(locwk);
    Pass p(cube_file(), 0, 1);
    if (locwk) p.lend_work_memory(1000);
    KernelMesh& k = p.m();
    int iv = 0, ie = 0;
    for (int e = 1; e <= k.nelem && iv == 0; ++e)
      for (int j = 1; j <= 4 && iv == 0; ++j)
        if (p.c.d.lpoib[k.tet(j, e) - 1] == 0) iv = k.tet(j, e), ie = e;
    ASSERT_GT(iv, 0);
    std::set<int> neighbours;
    for (int e = 1; e <= k.nelem; ++e)
      if (std::find(&k.intmat[4 * (e - 1)], &k.intmat[4 * e], iv) != &k.intmat[4 * e])
        for (int j = 1; j <= 4; ++j) neighbours.insert(k.tet(j, e));
    neighbours.erase(iv);
    ASSERT_GE(neighbours.size(), 2u);
    std::fill(p.c.helem.begin(), p.c.helem.end(), 100.0);
    p.htar2 = 1e4;
    k.base[iv - 1] = ie;
    std::vector<int> lprem = {iv};
    const int nelem = k.nelem;
    int nrem = -1;
    const std::string out = dravik::test::capture_stdout([&] { nrem = p.remove(1, lprem, 0); });
    EXPECT_EQ(nrem, 0);
    EXPECT_EQ(k.nelem, nelem);
    if (locwk) {
      EXPECT_EQ(p.errors[1010 - 1], 1);
      EXPECT_EQ(p.errors[52 - 1], 1);
    } else {
      EXPECT_GE(p.errors[1010 - 1], 2);
      EXPECT_EQ(p.errors[52 - 1], 0);
    }
    int total = 0;
    for (int c : p.errors) total += c;
    EXPECT_EQ(total, p.errors[1010 - 1] + p.errors[52 - 1]);
    p.expect_sound();
  }
}

// Every edge with an interior end is entered once; exactly those shorter than 0.9 are listed.
TEST(Shodge3El, MatchesBruteForceOverAllTetrahedra) {
  Pass p(cube_file(), 0, 1);
  KernelMesh& k = p.m();
  // A metric that grows across the cube, so that short and long edges mix.
  for (int ip = 1; ip <= k.npoin; ++ip) {
    const double l = 4 + 40 * k.xyz(ip)[0] * k.xyz(ip)[1];
    double* m = &p.c.met[6 * (ip - 1)];
    m[0] = m[3] = l;
    m[5] = 2 * l;
  }
  p.all_tets_in_front();
  std::map<std::pair<int, int>, double> brute;
  for (int e = 1; e <= k.nelem; ++e)
    for (int a = 1; a <= 4; ++a)
      for (int b = a + 1; b <= 4; ++b) {
        const int u = std::min(k.tet(a, e), k.tet(b, e)), v = std::max(k.tet(a, e), k.tet(b, e));
        if (p.c.d.lpoib[u - 1] != 0 && p.c.d.lpoib[v - 1] != 0) continue;
        const int rule = 1;
        brute[{u, v}] =
            getlenedg3(k.xyz(u), &p.c.met[6 * (u - 1)], k.xyz(v), &p.c.met[6 * (v - 1)], &rule);
      }
  const int medge = 4 * k.nelem;
  std::vector<int> inpoed(2 * medge), lesho(2 * medge), lhelp(k.npoin), lhel2(k.npoin);
  std::vector<double> vesho(medge);
  int nedge = 0, nesho = 0, ierro = -1;
  const double lnsho = 0.9;
  shodge3_el(p.c.izor(), &ndimn, &nnode, &k.npoin, &k.nelem, k.coord.data(), p.c.d.lpoib.data(),
             p.c.met.data(), k.intmat.data(), k.esuel.data(), &p.c.mark, p.c.pmark.data(), &p.nefro,
             p.lefro.data(), &lnsho, &medge, &nedge, inpoed.data(), &nesho, lesho.data(),
             vesho.data(), lhelp.data(), lhel2.data(), &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(nedge, static_cast<int>(brute.size()));
  const int edge[6][2] = {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}};
  std::set<std::pair<int, int>> listed;
  for (int i = 0; i < nesho; ++i) {
    const int e = lesho[2 * i], j = lesho[2 * i + 1];
    const int a = k.tet(edge[j - 1][0], e), b = k.tet(edge[j - 1][1], e);
    const std::pair<int, int> key{std::min(a, b), std::max(a, b)};
    EXPECT_TRUE(listed.insert(key).second);
    EXPECT_NEAR(vesho[i], brute.at(key), 1e-12);
  }
  std::set<std::pair<int, int>> want;
  for (const auto& [key, len] : brute)
    if (len < 0.9) want.insert(key);
  EXPECT_EQ(listed, want);
  EXPECT_GT(want.size(), 10u);
  EXPECT_LT(want.size(), brute.size());
  // A table too small: the message, the capacity as count, the edges so far kept.
  int small = 5;
  const std::string out = dravik::test::capture_stdout([&] {
    shodge3_el(p.c.izor(), &ndimn, &nnode, &k.npoin, &k.nelem, k.coord.data(), p.c.d.lpoib.data(),
               p.c.met.data(), k.intmat.data(), k.esuel.data(), &p.c.mark, p.c.pmark.data(),
               &p.nefro, p.lefro.data(), &lnsho, &small, &nedge, inpoed.data(), &nesho,
               lesho.data(), vesho.data(), lhelp.data(), lhel2.data(), &ierro);
  });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(nedge, 5);
  EXPECT_LE(nesho, 5);
  EXPECT_EQ(out, "  ## ERROR: SHODGE3_EL: INCREASE MEDGE            5\n");
}

TEST(Edge2Prem, InteriorEndsOnceAtTheirShortestEdge) {
  // Two tetrahedra sharing vertices 2, 3, 4; vertex 1 and 5 interior, the others boundary.
  std::vector<int> intmat = {1, 2, 3, 4, 5, 2, 3, 4}, lpoib = {0, 1, 2, 3, 0};
  std::vector<int> pmark(5, 0), base(5, 0), lprem(5, 0);
  // Edges (tetrahedron, local edge): 2-5 ... 1-2, 5-3, 1-4.
  std::vector<int> edsho = {2, 1, 1, 1, 2, 3, 1, 4};
  int nnode4 = 4, npoin = 5, nelem = 2, nesho = 4, mark = 3, nprem = -1;
  edge2prem(&nnode4, &npoin, &nelem, &nesho, lpoib.data(), edsho.data(), intmat.data(), &mark,
            pmark.data(), base.data(), &nprem, lprem.data());
  EXPECT_EQ(mark, 4);
  ASSERT_EQ(nprem, 2);
  EXPECT_EQ(lprem[0], 5);
  EXPECT_EQ(lprem[1], 1);
  EXPECT_EQ(base[4], 2);
  EXPECT_EQ(base[0], 1);
  std::vector<int> lefro = {2, 1, -3};
  int nefro = 3;
  lefro2prem(&nnode4, &npoin, &nelem, &nefro, lpoib.data(), lefro.data(), intmat.data(), &mark,
             pmark.data(), base.data(), &nprem, lprem.data());
  ASSERT_EQ(nprem, 2);
  EXPECT_EQ(lprem[0], 5);
  EXPECT_EQ(lprem[1], 1);
}

TEST(FindVolGerm, ChainsAndCycles) {
  // Tetrahedron 1 live, 2 dead.
  std::vector<int> intmat = {1, 2, 3, 4, 0, 2, 3, 4};
  std::vector<int> base = {1, 0, 0, 2, 0, 0, 0};
  std::vector<int> lgerm = {0, 1, 2, 3, 4, 5, 6};
  int nnode4 = 4, npoin = 7, nelem = 2, ipger = -1, ielem = -1;
  auto find = [&](int ip) {
    findvolgerm(&nnode4, &npoin, &nelem, &ip, lgerm.data(), base.data(), intmat.data(), &ipger,
                &ielem);
  };
  find(1);  // no germ
  EXPECT_EQ(ipger, 0);
  EXPECT_EQ(ielem, 0);
  find(2);  // germ 1 has a base
  EXPECT_EQ(ipger, 1);
  EXPECT_EQ(ielem, 1);
  find(3);  // 2 has none, its germ 1 has one
  EXPECT_EQ(ipger, 1);
  EXPECT_EQ(ielem, 1);
  find(5);  // germ 4 has a base, dead: the caller's to test
  EXPECT_EQ(ipger, 4);
  EXPECT_EQ(ielem, 2);
  find(6);  // 6 has no base, on to 5, then 4 (dead base), 3, 2, 1
  EXPECT_EQ(ipger, 1);
  EXPECT_EQ(ielem, 1);
  // A chain that ends at a point without germ.
  lgerm[0] = 0;
  base[0] = 0;
  std::string out = dravik::test::capture_stdout([&] { find(3); });
  EXPECT_EQ(ipger, 0);
  EXPECT_NE(out.find(" invalid curent germ ! => reject "), std::string::npos);
  // A germ pointing to itself, and a longer cycle: the messages, then code 4, no endless walk.
  lgerm[5] = 6;
  int code = 0;
  out = dravik::test::capture_stdout([&] { code = dravik::test::host_jump([&] { find(6); }); });
  EXPECT_EQ(code, 4);
  EXPECT_NE(out.find("  ## infinite loops in germs ! "), std::string::npos);
  EXPECT_NE(out.find("  from ip  = "), std::string::npos);
  lgerm[5] = 7;  // 6 -> 7 -> 6
  lgerm[6] = 6;
  code = 0;
  out = dravik::test::capture_stdout([&] { code = dravik::test::host_jump([&] { find(6); }); });
  EXPECT_EQ(code, 4);
  EXPECT_NE(out.find("  ## infinite loops in germs ! "), std::string::npos);
}

// The Delaunay growth in the unit metric on a cube of cells: exactly the tetrahedra whose
// circumsphere holds the point, within the colour it starts in.
TEST(Delselvo, GrowsTheConflictRegionOfTheColour) {
  Pass p(dravik::test::make_cube(3), 1, 1);
  KernelMesh& k = p.m();
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(0.05, 0.95);
  const double x[3] = {u(rng), u(rng), u(rng)};
  const int ip = p.c.add_point(x);
  const int start = p.c.locate(x);
  ASSERT_GT(start, 0);
  auto grow = [&](int icrit) { return p.grow(ip, start, icrit); };
  auto conflicts = [&](bool same_colour) {
    std::set<int> s;
    for (int e = 1; e <= k.nelem; ++e) {
      if (same_colour && p.c.coltet[e - 1] != p.c.coltet[start - 1]) continue;
      int in = 0;
      delcritiso(&ndimn, &nnode, &k.npoin, k.coord.data(), p.c.met.data(), x, x,
                 &k.intmat[4 * (e - 1)], &in);
      if (in) s.insert(e);
    }
    return s;
  };
  const std::set<int> all = conflicts(false);
  EXPECT_EQ(grow(0), all);
  EXPECT_EQ(grow(1), all);  // a constant metric: the same spheres
  // Another colour for the cells with x above the point: the growth stays on its side.
  for (int e = 1; e <= k.nelem; ++e) {
    double cx = 0;
    for (int j = 1; j <= 4; ++j) cx += k.xyz(k.tet(j, e))[0] / 4;
    p.c.coltet[e - 1] = cx > x[0] + 0.2 ? 2 : 1;
  }
  const std::set<int> mine = grow(0);
  for (int e : mine) EXPECT_EQ(p.c.coltet[e - 1], p.c.coltet[start - 1]);
  EXPECT_TRUE(std::includes(all.begin(), all.end(), mine.begin(), mine.end()));
}

TEST(Delselvo, AbsorbsVeryCloseFreeVerticesWithIcart) {
  Pass p(dravik::test::make_cube(4), 1, 1);
  KernelMesh& k = p.m();
  const int v = 1 + 2 + 5 * (2 + 5 * 2);  // the centre vertex
  const double x[3] = {0.51, 0.5, 0.5};
  const int ip = p.c.add_point(x);
  const int on = 1;
  insseticart(&niopt, p.iiopt.data(), p.diopt.data(), &on);
  std::set<int> cav;
  const std::string out = dravik::test::capture_stdout([&] { cav = p.grow(ip, p.c.locate(x), 1); });
  EXPECT_NE(out.find(" ipnew "), std::string::npos) << out;
  EXPECT_NE(out.find(" adding "), std::string::npos);
  for (int e = 1; e <= k.nelem; ++e)
    for (int j = 1; j <= 4; ++j)
      if (k.tet(j, e) == v) {
        EXPECT_TRUE(cav.count(e)) << e;
      }
}

}  // namespace
