// Removal of bad tetrahedra through the cavity operator on the jittered cube: the mesh stays
// whole, the growth and the checks of a candidate cavity, the Delaunay cavity of a vertex, and
// the fatal ends of a broken neighbour database.
#include "core/kernel/volume/swap/cavity_swap.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "cavity_mesh.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/volume_services/delaunay.h"
#include "host_jump.h"
#include "kernel_rows.h"
#include "swap_cases.h"

namespace dravik::test {
namespace {

using dravik::test::ndimn, dravik::test::nnode, dravik::test::nconi;

CavityMesh jittered_cavity_mesh() {
  KernelMesh m;
  topo::read_mesh(data_path("cube.mesh").c_str(), m);
  jitter_interior(m, 0.45, 7);
  return CavityMesh(std::move(m), 10);
}

int swapgen(CavityMesh& c, int ie, double htar2 = -1.0) {
  KernelMesh& k = c.m();
  int ierro = 0, iblmet = 0, meopt = c.mesup, nstat = static_cast<int>(c.istat.size());
  // Kept between calls: a call that ends the run jumps over the destructors.
  static std::vector<int> elopt, base, ilsup;
  elopt.assign(c.mesup, 0);
  base.assign(c.mpoin, 0);
  ilsup.assign(c.mesup, 0);
  kr_swapgen(c.izor(), &kernel::nopt, c.iiopt.data(), c.diopt.data(), &ndimn, &nnode, &nconi,
             &c.nconr, &c.mpoin, &c.melem, &c.mface, &c.mboun, &k.npoin, &k.nelem, &k.nface,
             &c.d.nboun, &c.nsurf, c.blref.data(), k.coord.data(), c.d.bconi.data(), c.bconr.data(),
             k.im(), k.ev(), k.bf(), k.fs(), k.lfasu.data(), c.d.lpoib.data(), base.data(),
             c.lpoin.data(), c.pmark.data(), c.tmark.data(), c.fmark.data(), &c.mark, c.met.data(),
             &htar2, c.velem.data(), c.qelem.data(), c.helem.data(), c.aface.data(), c.qface.data(),
             &iblmet, c.colpoi.data(), c.coltet.data(), &ie, &c.mesup, &c.nesup, c.elsup.data(),
             ilsup.data(), &c.mfsup, c.fasup.data(), &meopt, elopt.data(), &nstat, c.istat.data(),
             c.rstat.data(), &ierro, &c.imem);
  return ierro;
}

std::vector<int> worst_first(CavityMesh& c) {
  KernelMesh& k = c.m();
  std::vector<int> order;
  for (int ie = 1; ie <= k.nelem; ++ie)
    if (k.tet(1, ie) > 0) order.push_back(ie);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return c.qelem[a - 1] > c.qelem[b - 1]; });
  return order;
}

TEST(CavitySwap, WorstTetrahedraRemovedSoundly) {
  CavityMesh c = jittered_cavity_mesh();
  ASSERT_EQ(c.check(), "");
  const double v0 = c.volume();
  const double worst0 = c.qelem[worst_first(c)[0] - 1];
  int applied = 0, refused = 0;
  for (int ie : worst_first(c)) {
    if (c.m().tet(1, ie) <= 0) continue;
    const std::vector<int> before = c.m().intmat;
    const int ierro = swapgen(c, ie);
    if (ierro == 0) {
      ++applied;
      EXPECT_EQ(c.m().tet(1, ie), 0);
    } else {
      ++refused;
      EXPECT_EQ(c.m().intmat, before);
    }
    if (applied + refused >= 60) break;
  }
  EXPECT_GT(applied, 5);
  EXPECT_EQ(c.check(), "");
  EXPECT_NEAR(c.volume(), v0, 1e-12 * v0);
  EXPECT_LT(c.qelem[worst_first(c)[0] - 1], worst0);
  // A deleted or absent tetrahedron: nothing.
  EXPECT_EQ(swapgen(c, 0), 1);
}

TEST(CavitySwap, CavityScores) {
  CavityMesh c = jittered_cavity_mesh();
  KernelMesh& k = c.m();
  // The cavity of two neighbours with the far vertex of the second as apex: one tetrahedron
  // fewer, scored as qualtet scores them.
  const int ie = worst_first(c)[0];
  int jn = 0, back = 0;
  for (int i = 1; i <= 4 && jn == 0; ++i)
    if (k.vois(i, ie) > 0) jn = k.vois(i, ie);
  for (int j = 1; j <= 4; ++j)
    if (k.vois(j, jn) == ie) back = j;
  const int apex = k.tet(back, jn), nesup = 2, elsup[2] = {ie, jn};
  double q0max = 0, h0min = 0, q0del = 0;
  int ierro = -1;
  kr_cavqmax0swp(&kernel::nopt, c.iiopt.data(), c.diopt.data(), &ndimn, &nnode, &k.npoin, &k.nelem,
                 k.coord.data(), c.met.data(), k.im(), k.ev(), c.qelem.data(), &c.mark,
                 c.pmark.data(), c.tmark.data(), &apex, &c.mesup, &nesup, elsup, &q0max, &h0min,
                 &q0del, &ierro);
  EXPECT_EQ(q0del, std::max(c.qelem[ie - 1], c.qelem[jn - 1]));
  if (ierro == 0) {
    EXPECT_GT(q0max, 0.0);
    EXPECT_GT(h0min, 0.0);
  } else {
    EXPECT_EQ(q0max, 1e30);
    EXPECT_EQ(h0min, 0.0);
  }
  // An apex on the wrong side of a face: a new tetrahedron is inverted.
  const int far = k.tet(1, worst_first(c).back()), one = 1, single[1] = {ie};
  kr_cavqmax0swp(&kernel::nopt, c.iiopt.data(), c.diopt.data(), &ndimn, &nnode, &k.npoin, &k.nelem,
                 k.coord.data(), c.met.data(), k.im(), k.ev(), c.qelem.data(), &c.mark,
                 c.pmark.data(), c.tmark.data(), &far, &c.mesup, &one, single, &q0max, &h0min,
                 &q0del, &ierro);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(q0max, 1e30);
  EXPECT_EQ(h0min, 0.0);
}

// The no-removed-points option: a cavity around an inner vertex would remove it.
TEST(CavitySwap, InnerVertexCavity) {
  CavityMesh c = jittered_cavity_mesh();
  KernelMesh& k = c.m();
  int inner = 0;
  for (int p = 1; p <= k.npoin && inner == 0; ++p)
    if (c.d.lpoib[p - 1] == 0) inner = p;
  std::vector<int> ball;
  for (int ie = 1; ie <= k.nelem; ++ie)
    for (int j = 1; j <= 4; ++j)
      if (k.tet(j, ie) == inner) ball.push_back(ie);
  const int apex = k.tet(1, ball[0]) == inner ? k.tet(2, ball[0]) : k.tet(1, ball[0]);
  const int n = static_cast<int>(ball.size());
  const double none = -1.0;
  int ierro = -1;
  auto check = [&] {
    kr_vredcavswp(&kernel::nopt, c.iiopt.data(), c.diopt.data(), &ndimn, &nnode, &k.npoin, &k.nface,
                  &k.nelem, k.coord.data(), c.met.data(), c.d.lpoib.data(), c.colpoi.data(), k.im(),
                  k.ev(), k.bf(), k.fs(), k.lfasu.data(), c.velem.data(), c.qelem.data(),
                  c.helem.data(), &c.mark, c.pmark.data(), c.fmark.data(), c.tmark.data(), &apex,
                  &none, &c.mfsup, &c.nfsup, c.fasup.data(), &c.mesup, &n, &n, ball.data(),
                  ball.data(), &ierro);
  };
  check();
  EXPECT_EQ(ierro, 0);
  const int on = 1;
  inssetnorempts(&kernel::nopt, c.iiopt.data(), c.diopt.data(), &on);
  check();
  EXPECT_EQ(ierro, 1);
}

TEST(CavitySwap, DelaunayCavityOfAVertex) {
  CavityMesh c = jittered_cavity_mesh();
  KernelMesh& k = c.m();
  // Grown from `initial` for vertex ip within mesup tetrahedra, by the unit-metric criterion.
  auto grow = [&](int ip, std::vector<int> initial, int mesup, std::vector<int>& cav) {
    int nesup = static_cast<int>(initial.size()), ierro = -1, iopen = 0, iwarn = -1, icrit = 2;
    const double none = -1.0;
    std::vector<int> ilsup(c.mesup);
    cav = initial;
    cav.resize(std::max<std::size_t>(mesup, initial.size()));
    delselvoswp(&kernel::nopt, c.iiopt.data(), c.diopt.data(), &ndimn, &nnode, &nconi, &c.nconr,
                &k.npoin, &c.d.nboun, &k.nelem, &k.nface, k.coord.data(), c.d.bconi.data(),
                c.bconr.data(), c.d.lpoib.data(), k.im(), k.ev(), k.bf(), k.fs(), k.lfasu.data(),
                c.met.data(), &ip, c.pmark.data(), c.fmark.data(), c.tmark.data(), &c.mark,
                c.velem.data(), c.helem.data(), c.qelem.data(), c.aface.data(), c.qface.data(),
                c.coltet.data(), &icrit, &none, &mesup, &nesup, cav.data(), ilsup.data(), &iopen,
                &iwarn, &ierro);
    EXPECT_EQ(iwarn, 0);
    cav.resize(nesup);
    return ierro;
  };
  // A vertex of the worst tetrahedra whose cavity grows.
  std::vector<int> cav;
  int ip = 0, start = 0;
  for (int ie : worst_first(c)) {
    for (int j = 1; j <= 4 && ip == 0; ++j) {
      std::vector<int> got;
      if (grow(k.tet(j, ie), {ie}, c.mesup, got) == 0 && got.size() > 1) {
        ip = k.tet(j, ie);
        start = ie;
        cav = got;
      }
    }
    if (ip != 0) break;
  }
  ASSERT_GT(ip, 0);
  for (std::size_t i = 1; i < cav.size(); ++i) {
    int insert = 0;
    delcritiso(&ndimn, &nnode, &k.npoin, k.coord.data(), c.met.data(), k.xyz(ip),
               &c.met[6 * (ip - 1)], &k.intmat[4 * (cav[i] - 1)], &insert);
    EXPECT_TRUE(insert) << cav[i];
  }
  std::vector<int> got;
  EXPECT_EQ(grow(ip, {start}, 1, got), 1);  // no room
  c.coltet[cav[1] - 1] = 5;
  EXPECT_EQ(grow(ip, {start, cav[1]}, c.mesup, got), 1);  // two colours
}

TEST(CavitySwap, BrokenDatabaseEndsTheRun) {
  // A neighbour that does not name the tetrahedron back.
  {
    CavityMesh c = jittered_cavity_mesh();
    KernelMesh& k = c.m();
    const int ie = worst_first(c)[0];
    int jn = 0;
    for (int i = 1; i <= 4 && jn == 0; ++i)
      if (k.vois(i, ie) > 0) jn = k.vois(i, ie);
    for (int j = 1; j <= 4; ++j)
      if (k.vois(j, jn) == ie) k.vois(j, jn) = jn == 1 ? 2 : 1;
    int code = 0;
    const std::string out = capture_stdout([&] { code = host_jump([&] { swapgen(c, ie); }); });
    EXPECT_EQ(code, 8);
    EXPECT_NE(out.find("  ## ERROR: WRONG TOPOLOGY "), std::string::npos) << out;
  }
  // A zero neighbour entry in the cavity.
  {
    CavityMesh c = jittered_cavity_mesh();
    KernelMesh& k = c.m();
    const int ie = worst_first(c)[0];
    int face = 0;
    for (int i = 1; i <= 4; ++i)
      if (k.vois(i, ie) > 0) face = i;
    const int apex = k.tet(face, ie);
    k.vois(face, ie) = 0;
    const int ibou1 = c.d.lpoib[apex - 1];
    const double q0 = 1e30;
    int ierro = 0;
    c.nesup = 1;
    c.elsup[0] = ie;
    c.nfsup = 0;
    int code = 0;
    const std::string out = capture_stdout([&] {
      code = host_jump([&] {
        inccavvolswp(&kernel::nopt, c.iiopt.data(), c.diopt.data(), &ndimn, &nnode, &k.npoin, &apex,
                     &ibou1, k.coord.data(), c.met.data(), &c.nsurf, c.blref.data(), &k.nface,
                     &k.nelem, k.bf(), k.fs(), k.lfasu.data(), k.im(), k.ev(), c.qelem.data(),
                     &c.mark, c.fmark.data(), c.tmark.data(), c.colpoi.data(), c.coltet.data(),
                     c.colfac.data(), &c.mfsup, &c.nfsup, c.fasup.data(), &c.mesup, &c.nesup,
                     c.elsup.data(), &q0, &q0, &ierro);
      });
    });
    EXPECT_EQ(code, 8);
    EXPECT_NE(out.find("  ## ERROR: ADDFACE: INVALID DATA BASE "), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace dravik::test
