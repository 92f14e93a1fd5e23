// Cavities of a point before the operator remeshes them: the reduction keeps exactly what the
// point can be joined to, and the removal extension swallows the balls of close free vertices
// within the colour it starts in, withdrawing what the kept point cannot see.
#include "core/kernel/volume/volume_services/volume_cavity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/quality/volume.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "kernel_rows.h"
#include "topology_fixture.h"

namespace {

using dravik::test::KernelMesh;

using dravik::test::ndimn, dravik::test::nnode;
const int niopt = 500;

// cube_mesh(n) with what the cavity routines read: one metric per vertex, stamps, colours,
// constraint flags, measures and an option record at its defaults.
struct Cav {
  KernelMesh m;
  int n;
  std::vector<double> met, velem, qelem, helem;
  std::vector<int> pmark, tmark, fmark, conpo, coltet, lesup, lpoin;
  std::vector<int> iiopt = std::vector<int>(niopt, 0);
  std::vector<double> diopt = std::vector<double>(niopt, 0.0);
  int mark = 1;
  explicit Cav(int cells, double lambda = 1) : m(dravik::test::topo::cube_mesh(cells)), n(cells) {
    for (int ip = 0; ip < m.npoin; ++ip) met.insert(met.end(), {lambda, 0, 0, lambda, 0, lambda});
    velem.assign(m.nelem, 1);
    qelem.assign(m.nelem, 1e30);
    helem.assign(m.nelem, 1);
    pmark.assign(m.npoin, 0);
    tmark.assign(m.nelem, 0);
    fmark.assign(m.nface + 1, 0);
    conpo.assign(m.npoin, 0);
    coltet.assign(m.nelem, 2);
    lesup.assign(m.nelem + 10, 0);
    lpoin.assign(m.npoin, 0);
    inssetopt(&niopt, iiopt.data(), diopt.data());
  }
  int vertex(int i, int j, int k) const { return 1 + i + (n + 1) * (j + (n + 1) * k); }
  int add_point(double x, double y, double z) {
    const int ip = m.add_point(x, y, z);
    met.insert(met.end(), met.begin(), met.begin() + 6);
    pmark.push_back(0);
    conpo.push_back(0);
    m.lpoib.push_back(0);
    lpoin.push_back(0);
    return ip;
  }
  std::vector<int> ball(int ip) const {
    std::vector<int> b;
    for (int ie = 1; ie <= m.nelem; ++ie)
      for (int j = 1; j <= 4; ++j)
        if (m.tet(j, ie) == ip) b.push_back(ie);
    return b;
  }
  int reduce(int ip, int nemin, std::vector<int>& cav, double htar2 = -1) {
    int nesup = static_cast<int>(cav.size()), ierro = -1, nfsup = 0, mfsup = 0, fasup = 0;
    int mesup = nesup;
    cav.resize(std::max(nesup, 1));
    kr_vredcav(&niopt, iiopt.data(), diopt.data(), &ndimn, &nnode, &m.npoin, &m.nface, &m.nelem,
               m.coord.data(), met.data(), m.lpoib.data(), conpo.data(), m.intmat.data(),
               m.esuel.data(), m.bface.data(), m.fsufa.data(), m.lfasu.data(), velem.data(),
               qelem.data(), helem.data(), &mark, pmark.data(), fmark.data(), tmark.data(), &ip,
               &htar2, &mfsup, &nfsup, &fasup, &mesup, &nemin, &nesup, cav.data(), lesup.data(),
               &ierro);
    cav.resize(nesup);
    return ierro;
  }
  // Every tetrahedron joining ip to an open face of the cavity is positive.
  bool valid(const std::vector<int>& cav, int ip) {
    std::set<int> in(cav.begin(), cav.end());
    for (int e : cav)
      for (int j = 1; j <= 4; ++j) {
        const int nb = m.vois(j, e);
        if (nb > 0 && in.count(nb)) continue;
        int tet[4];
        for (int k = 0; k < 3; ++k) tet[k] = m.tet(dravik::kernel::lnofa[j - 1][k], e);
        if (tet[0] == ip || tet[1] == ip || tet[2] == ip) continue;
        tet[3] = ip;
        if (volsimp(m.xyz(tet[0]), m.xyz(tet[1]), m.xyz(tet[2]), m.xyz(tet[3])) <= 0) return false;
      }
    return true;
  }
  // A tetrahedron next to the cavity, not in it.
  int outside_neighbour(const std::vector<int>& cav) const {
    for (int e : cav)
      for (int j = 1; j <= 4; ++j) {
        const int nb = m.vois(j, e);
        if (nb > 0 && std::find(cav.begin(), cav.end(), nb) == cav.end()) return nb;
      }
    return 0;
  }
};

TEST(KrVredcav, OneTetrahedronAroundThePointStays) {
  Cav c(1);
  // A copy: adding points may move the coordinate array.
  const double* a0 = c.m.xyz(c.m.tet(1, 1));
  const double a[3] = {a0[0], a0[1], a0[2]};
  double g[3] = {0, 0, 0};
  for (int j = 1; j <= 4; ++j)
    for (int d = 0; d < 3; ++d) g[d] += c.m.xyz(c.m.tet(j, 1))[d] / 4;
  const int ip = c.add_point(g[0], g[1], g[2]);
  std::vector<int> cav = {1};
  const int mark0 = c.mark;
  EXPECT_EQ(c.reduce(ip, 1, cav), 0);
  EXPECT_EQ(cav, std::vector<int>{1});
  EXPECT_EQ(c.mark, mark0 + 1);
  // Beyond a face of the same tetrahedron: a germ would have to go.
  const int out = c.add_point(2 * g[0] - a[0], 2 * g[1] - a[1] + 3, 2 * g[2] - a[2]);
  EXPECT_EQ(c.reduce(out, 1, cav), 1);
  EXPECT_EQ(cav, std::vector<int>{1});
}

TEST(KrVredcav, TheBallNearItsCentreStaysAndAForeignTetrahedronGoes) {
  Cav c(2);
  const int centre = c.vertex(1, 1, 1);
  const std::vector<int> ball = c.ball(centre);
  ASSERT_EQ(ball.size(), 24u);
  const int ip = c.add_point(0.51, 0.505, 0.5025);
  std::vector<int> cav = ball;
  EXPECT_EQ(c.reduce(ip, 1, cav), 0);
  EXPECT_EQ(cav, ball);
  // The ball and two tetrahedra beyond it: both go (one rescan each), the ball stays in order.
  cav = ball;
  const int x1 = c.outside_neighbour(cav);
  cav.push_back(x1);
  const int x2 = c.outside_neighbour(cav);
  cav.push_back(x2);
  EXPECT_EQ(c.reduce(ip, 1, cav), 0);
  EXPECT_EQ(std::set<int>(cav.begin(), cav.end()), std::set<int>(ball.begin(), ball.end()));
  EXPECT_EQ(c.tmark[x1 - 1], 0);
  EXPECT_EQ(c.tmark[x2 - 1], 0);
  EXPECT_TRUE(c.valid(cav, ip));
}

TEST(KrVredcav, AFaceHoldingThePointIsNotTested) {
  Cav c(2);
  const int centre = c.vertex(1, 1, 1);
  std::vector<int> cav = {c.ball(centre)[0]};
  // Reinserting a vertex of the tetrahedron: its three faces through it would be flat.
  EXPECT_EQ(c.reduce(centre, 1, cav), 0);
  EXPECT_EQ(cav.size(), 1u);
}

TEST(KrVredcav, QualityBoundExpelsOnlyWhatIsWorseThanBoth) {
  Cav c(2);
  const int centre = c.vertex(1, 1, 1);
  const std::vector<int> ball = c.ball(centre);
  const int ip = c.add_point(0.51, 0.505, 0.5025);
  const double qemax = 1;
  inssetqemax(&niopt, c.iiopt.data(), c.diopt.data(), &qemax);
  std::vector<int> cav = ball;
  EXPECT_EQ(c.reduce(ip, 1, cav), 0);  // every tetrahedron it replaces is worse (1e30)
  EXPECT_EQ(cav, ball);
  for (int e : ball) c.qelem[e - 1] = 0;
  cav = ball;
  EXPECT_EQ(c.reduce(ip, 1, cav), 1);  // now every joined one is worse than both
}

TEST(KrVredcav, KeepingTheVerticesExpelsTheLastTetrahedronOfTheirBall) {
  Cav c(2);
  const int centre = c.vertex(1, 1, 1);
  const std::vector<int> ball = c.ball(centre);
  const int ip = c.add_point(0.51, 0.505, 0.5025);
  const int on = 1;
  // Constrained points only, and the centre is free: nothing changes.
  inssetnoremconspts(&niopt, c.iiopt.data(), c.diopt.data(), &on);
  std::vector<int> cav = ball;
  EXPECT_EQ(c.reduce(ip, 1, cav), 0);
  EXPECT_EQ(cav, ball);
  // Constrained, with every entry a germ: the reduction fails.
  c.conpo[centre - 1] = 1;
  cav = ball;
  EXPECT_EQ(c.reduce(ip, static_cast<int>(ball.size()), cav), 1);
  // No point at all may go: the last tetrahedron of the ball leaves, and what stays is valid.
  inssetnorempts(&niopt, c.iiopt.data(), c.diopt.data(), &on);
  c.conpo[centre - 1] = 0;
  cav = ball;
  EXPECT_EQ(c.reduce(ip, 0, cav), 0);
  EXPECT_LT(cav.size(), ball.size());
  EXPECT_EQ(std::find(cav.begin(), cav.end(), ball.back()), cav.end());
  EXPECT_EQ(c.tmark[ball.back() - 1], 0);
  EXPECT_TRUE(c.valid(cav, ip));
}

// Face (1,2,3) of a tetrahedron, its only open face (the others lead to a member), joined to a
// point near the missing corner of the square: a sliver, four dihedral angles near 0 and two
// near 180 degrees.
TEST(KrVredcav, SliverTestWhenAsked) {
  std::vector<double> coord = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0.6, 0.05, 0.95, 0.03};
  std::vector<double> met(30, 0), qelem = {1e30, 1e30};
  for (int ip = 0; ip < 5; ++ip) met[6 * ip] = met[6 * ip + 3] = met[6 * ip + 5] = 1;
  std::vector<int> intmat = {1, 2, 3, 4, 1, 2, 3, 4}, esuel = {2, 2, 2, 0, 1, 1, 1, 1};
  std::vector<int> conpo(5, 0), pmark(5, 0), tmark(2, 0), lesup(2), iiopt(niopt);
  std::vector<double> diopt(niopt);
  inssetopt(&niopt, iiopt.data(), diopt.data());
  int npoin = 5, nelem = 2, nface = 0, mark = 0, ip = 5, mfsup = 0, nfsup = 0, fasup = 0;
  double htar2 = -1;
  auto reduce = [&] {
    int cav[2] = {1, 2}, nesup = 2, mesup = 2, nemin = 1, ierro = -1;
    kr_vredcav(&niopt, iiopt.data(), diopt.data(), &ndimn, &nnode, &npoin, &nface, &nelem,
               coord.data(), met.data(), nullptr, conpo.data(), intmat.data(), esuel.data(),
               nullptr, nullptr, nullptr, nullptr, qelem.data(), nullptr, &mark, pmark.data(),
               nullptr, tmark.data(), &ip, &htar2, &mfsup, &nfsup, &fasup, &mesup, &nemin, &nesup,
               cav, lesup.data(), &ierro);
    return ierro;
  };
  EXPECT_EQ(reduce(), 0);
  const int on = 1;
  const double ang = 0.5;
  inssetremsliver(&niopt, iiopt.data(), diopt.data(), &on);
  EXPECT_EQ(reduce(), 0);  // the default threshold 180 is never met
  inssetangsliver(&niopt, iiopt.data(), diopt.data(), &ang);
  EXPECT_EQ(reduce(), 1);
}

// The removal cavity of the interior vertex q kept onto its neighbour p (cube_mesh(4), edge
// 0.25): lambda I puts the neighbours of p at metric length 0.25 sqrt(lambda).
struct Removal : Cav {
  int p, q;
  std::vector<int> cav;
  explicit Removal(double lambda) : Cav(4, lambda), p(vertex(2, 2, 2)), q(vertex(1, 2, 2)) {
    cav = ball(q);
  }
  int extend(int* icrit = nullptr) {
    int nconi = 6, nconr = 5, nboun = m.nboun, mesup = m.nelem, nesup = int(cav.size());
    int iopen = 0, mfsup = 0, nfsup = 0, fasup = 0, iwarn = -1, ierro = -1, crit = 5;
    double htar2 = -1;
    std::vector<int> elsup(mesup), ilsup(mesup);
    std::copy(cav.begin(), cav.end(), elsup.begin());
    remselvo(&niopt, iiopt.data(), diopt.data(), &ndimn, &nnode, &nconi, &nconr, &m.npoin, &nboun,
             &m.nelem, &m.nface, m.coord.data(), nullptr, nullptr, m.lpoib.data(), m.intmat.data(),
             m.esuel.data(), m.bface.data(), m.fsufa.data(), m.lfasu.data(), met.data(), &p,
             lpoin.data(), conpo.data(), pmark.data(), fmark.data(), tmark.data(), &mark,
             velem.data(), helem.data(), qelem.data(), nullptr, nullptr, coltet.data(), &crit,
             &htar2, &mesup, &nesup, elsup.data(), ilsup.data(), &iopen, &mfsup, &nfsup, &fasup,
             &iwarn, &ierro);
    if (icrit != nullptr) *icrit = crit;
    EXPECT_EQ(iwarn, 0);
    cav.assign(elsup.begin(), elsup.begin() + nesup);
    return ierro;
  }
  // The vertices whose whole ball lies in the cavity.
  std::set<int> swallowed() const {
    std::set<int> in(cav.begin(), cav.end()), out;
    for (int v = 1; v <= m.npoin; ++v) {
      const std::vector<int> b = ball(v);
      if (!b.empty() && std::all_of(b.begin(), b.end(), [&](int e) { return in.count(e) > 0; }))
        out.insert(v);
    }
    return out;
  }
};

TEST(Remselvo, SwallowsCloseFreeVerticesWithTheirBalls) {
  Removal far(9);  // neighbours at 0.75
  int icrit = 0;
  EXPECT_EQ(far.extend(&icrit), 0);
  EXPECT_EQ(icrit, 1);
  EXPECT_EQ(far.swallowed(), std::set<int>{far.q});
  Removal near(4);  // neighbours at 0.5, diagonals at 0.707
  const size_t before = near.cav.size();
  EXPECT_EQ(near.extend(), 0);
  EXPECT_GT(near.cav.size(), before);
  const std::set<int> gone = near.swallowed();
  EXPECT_GT(gone.size(), 1u);
  for (int v : gone) {
    // The removed point and the kept one (whose ball may end inside) apart.
    if (v == near.q || v == near.p) continue;
    EXPECT_EQ(near.m.lpoib[v - 1], 0) << v;
    const double* a = near.m.xyz(v);
    const double* b = near.m.xyz(near.p);
    const double d2 = (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                      (a[2] - b[2]) * (a[2] - b[2]);
    EXPECT_LE(4 * d2, 0.71 * 0.71 + 1e-12) << v;
  }
  // The cavity grew beyond the first ball.
  std::vector<int> ext;
  const std::vector<int> first = near.ball(near.q);
  for (int e : near.cav)
    if (std::find(first.begin(), first.end(), e) == first.end()) ext.push_back(e);
  EXPECT_FALSE(ext.empty());
}

TEST(Remselvo, NeverBoundaryConstrainedOrAcrossColours) {
  Removal constrained(4);
  for (int v = 1; v <= constrained.m.npoin; ++v)
    if (v != constrained.q) constrained.conpo[v - 1] = 1;
  const std::vector<int> ball = constrained.cav;
  EXPECT_EQ(constrained.extend(), 0);
  EXPECT_EQ(constrained.cav, ball);
  // Everything outside the ball has another colour: nothing is crossed.
  Removal walled(4);
  for (int e = 1; e <= walled.m.nelem; ++e)
    if (std::find(ball.begin(), ball.end(), e) == ball.end()) walled.coltet[e - 1] = 3;
  EXPECT_EQ(walled.extend(), 0);
  EXPECT_EQ(walled.cav, ball);
  // Next to the boundary: boundary vertices stay, however close.
  Removal edge(16);
  edge.p = edge.vertex(1, 1, 1);
  edge.q = edge.vertex(1, 1, 2);
  edge.cav = edge.ball(edge.q);
  for (double& x : edge.met) x /= 4;  // lambda 4: the boundary neighbours at 0.5
  EXPECT_EQ(edge.extend(), 0);
  for (int v : edge.swallowed()) EXPECT_EQ(edge.m.lpoib[v - 1], 0) << v;
}

TEST(KrVredcavimc, WithdrawsAnExtensionTheKeptPointCannotSee) {
  Cav c(4);
  const int p = c.vertex(1, 1, 1), far = c.vertex(3, 3, 3);
  std::vector<int> cav = c.ball(c.vertex(1, 1, 2));
  const int nemin = static_cast<int>(cav.size());
  const std::vector<int> ext = c.ball(far);
  cav.insert(cav.end(), ext.begin(), ext.end());
  c.mark += 1;
  for (int e : cav) c.tmark[e - 1] = c.mark;
  int nesup = static_cast<int>(cav.size()), mesup = nesup, ierro = -1, nfsup = 0, mfsup = 0,
      fasup = 0;
  double htar2 = -1;
  kr_vredcavimc(&niopt, c.iiopt.data(), c.diopt.data(), &ndimn, &nnode, &c.m.npoin, &c.m.nface,
                &c.m.nelem, c.m.coord.data(), c.met.data(), c.m.lpoib.data(), c.conpo.data(),
                c.m.intmat.data(), c.m.esuel.data(), c.m.bface.data(), c.m.fsufa.data(),
                c.m.lfasu.data(), c.velem.data(), c.qelem.data(), c.helem.data(), &c.mark,
                c.pmark.data(), c.fmark.data(), c.tmark.data(), &p, &htar2, &mfsup, &nfsup, &fasup,
                &mesup, &nemin, &nesup, cav.data(), c.lesup.data(), &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(nesup, nemin);
  for (int e : ext) EXPECT_EQ(c.tmark[e - 1], 0);
  for (size_t i = nemin; i < cav.size(); ++i) EXPECT_EQ(cav[i], 0);
}

TEST(FastRejSurf, BoundaryFacesSeenFromTheTarget) {
  Cav c(2);
  // The ball of a corner, seen from its far neighbour along the diagonal and from outside.
  const int corner = c.vertex(0, 0, 0);
  const std::vector<int> ball = c.ball(corner);
  const int nesup = static_cast<int>(ball.size());
  double htar2 = -1;
  int ierro = -1;
  const int inside = c.vertex(1, 1, 1);
  fastrejsurf(&ndimn, &nnode, &c.m.npoin, &c.m.nelem, c.m.coord.data(), c.m.intmat.data(),
              c.m.esuel.data(), &c.mark, c.tmark.data(), &inside, &nesup, ball.data(), &htar2,
              &ierro);
  EXPECT_EQ(ierro, 0);
  const int flat = c.vertex(1, 0, 0);  // on the boundary planes through the corner
  fastrejsurf(&ndimn, &nnode, &c.m.npoin, &c.m.nelem, c.m.coord.data(), c.m.intmat.data(),
              c.m.esuel.data(), &c.mark, c.tmark.data(), &flat, &nesup, ball.data(), &htar2,
              &ierro);
  EXPECT_EQ(ierro, 52);
}

}  // namespace
