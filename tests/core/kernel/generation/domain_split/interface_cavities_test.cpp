// The interface zone grown by badly sized edges, against brute force: balls from the vertex lists
// of every tetrahedron, Delaunay cavities as the closure of their start set under delcrit.
#include "core/kernel/generation/domain_split/interface_cavities.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/volume/volume_services/delaunay.h"
#include "mesh_fixtures.h"

namespace {

using dravik::test::KernelMesh;

struct Zone {
  KernelMesh m;
  std::vector<double> met;
  std::vector<int> itftet, ltftet, pmark, tmark, fmark;
  int neitf = 0;

  explicit Zone(KernelMesh mesh, std::array<double, 6> metric) : m(std::move(mesh)) {
    m.esuel = dravik::test::brute_neighbours(m);
    for (int f = 1; f <= m.nface; ++f) m.face(4, f) = owner(f);
    for (int v = 0; v < m.npoin; ++v) met.insert(met.end(), metric.begin(), metric.end());
    itftet.assign(m.nelem, 0);
    ltftet.assign(m.nelem, 0);
    pmark.assign(m.npoin, 0);
    tmark.assign(m.nelem, 0);
    fmark.assign(m.nface, 0);
  }
  // The tetrahedron holding boundary face f.
  int owner(int f) const {
    const std::set<int> want{m.face(1, f), m.face(2, f), m.face(3, f)};
    for (int e = 1; e <= m.nelem; ++e) {
      int in = 0;
      for (int k = 1; k <= 4; ++k) in += want.count(m.tet(k, e));
      if (in == 3) return e;
    }
    return 0;
  }
  std::set<int> tets_at(const std::set<int>& verts) const {
    std::set<int> s;
    for (int e = 1; e <= m.nelem; ++e)
      for (int k = 1; k <= 4; ++k)
        if (verts.count(m.tet(k, e))) s.insert(e);
    return s;
  }
  int tet_with(int a, int b) const {
    for (int e = 1; e <= m.nelem; ++e) {
      int in = 0;
      for (int k = 1; k <= 4; ++k) in += m.tet(k, e) == a || m.tet(k, e) == b;
      if (in == 2) return e;
    }
    return 0;
  }
  std::set<int> zone() const {
    std::set<int> s;
    for (int e = 1; e <= m.nelem; ++e)
      if (itftet[e - 1] == 1) s.insert(e);
    return s;
  }

  std::string delcavitf() {
    const int ndimn = 3, medge = 8 * m.npoin + 100;
    int nedge = 0;
    std::vector<int> inpoed(2 * medge), ledge(medge), lhelp(m.npoin);
    return dravik::test::capture_stdout([&] {
      kr_delcavitf(&ndimn, &m.nnode, &m.npoin, &m.nface, &m.nelem, m.coord.data(), met.data(),
                   m.bf(), nullptr, m.lfasu.data(), m.im(), m.ev(), itftet.data(), &m.mark,
                   pmark.data(), fmark.data(), tmark.data(), &medge, &nedge, inpoed.data(),
                   ledge.data(), lhelp.data());
    });
  }
  void chklenitf(double lo, double hi, int a, int b) {
    const int ndimn = 3, e = tet_with(a, b);
    kr_chklenitf(&lo, &hi, &ndimn, &m.nnode, &m.npoin, &m.nface, &m.nelem, m.coord.data(),
                 met.data(), m.bf(), nullptr, m.lfasu.data(), m.im(), m.ev(), &neitf, itftet.data(),
                 ltftet.data(), &m.mark, pmark.data(), fmark.data(), tmark.data(), &a, &b, &e);
  }

  // The Delaunay cavity of point x in metric mp: the start set closed under "a face neighbour
  // whose circumsphere holds x".
  std::set<int> brute_cavity(std::set<int> s, const double* x, const double* mp) const {
    const int ndimn = 3;
    for (bool grew = true; grew;) {
      grew = false;
      for (int e = 1; e <= m.nelem; ++e) {
        if (s.count(e)) continue;
        bool next_to = false;
        for (int k = 1; k <= 4; ++k) next_to = next_to || s.count(m.nb(k, e)) > 0;
        if (!next_to) continue;
        int in = 0;
        delcrit(&ndimn, &m.nnode, &m.npoin, m.coord.data(), met.data(), x, mp,
                &m.intmat[4 * (e - 1)], &in);
        if (in != 0) {
          s.insert(e);
          grew = true;
        }
      }
    }
    return s;
  }
};

// One tetrahedron with edges 1 and sqrt(2) in the metric lambda I: lengths sqrt(lambda) and
// sqrt(2 lambda); 0.5 and 2 themselves are out of range.
TEST(InterfaceCavities, EdgeLengthLimitsOfTheBadEdgeZone) {
  const struct {
    double lambda;
    int zone;
  } cases[] = {{0.25, 1}, {0.26, 0}, {1.0, 0}, {1.99, 0}, {2.0, 1}, {4.0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lambda);
    KernelMesh t;
    t.add_point(0, 0, 0);
    t.add_point(1, 0, 0);
    t.add_point(0, 1, 0);
    t.add_point(0, 0, 1);
    t.add_tet(1, 2, 3, 4);
    dravik::test::add_boundary_faces(t, 1);
    Zone z(t, {c.lambda, 0, 0, c.lambda, 0, c.lambda});
    z.itftet[0] = 7;
    z.delcavitf();
    EXPECT_EQ(z.itftet[0], c.zone);
  }
}

// A vertex whose metric asks for sizes ten times smaller makes every edge at it too long: the
// zone is the balls of it and of its neighbours, from interior and boundary germs alike.
TEST(InterfaceCavities, BadEdgeZoneIsTheBallsOfTheirEnds) {
  for (int p : {32, 1}) {  // an interior vertex of the 4x4x4 cube, then a corner
    SCOPED_TRACE(p);
    Zone z(dravik::test::make_cube(4), {16, 0, 0, 16, 0, 16});
    for (int j : {0, 3, 5}) z.met[6 * (p - 1) + j] = 1600;
    std::set<int> ends{p};
    for (int e : z.tets_at({p}))
      for (int k = 1; k <= 4; ++k) ends.insert(z.m.tet(k, e));
    const std::string out = z.delcavitf();
    const std::set<int> want = z.tets_at(ends);
    EXPECT_EQ(z.zone(), want);
    EXPECT_LT(want.size(), static_cast<size_t>(z.m.nelem));
    EXPECT_NE(out.find(std::to_string(want.size())), std::string::npos) << out;
  }
}

TEST(InterfaceCavities, EdgeInRangeChangesNothing) {
  // Axis edges of the 4x4x4 cube measure 1 in 16 I: the limits themselves are in range.
  for (const auto& [lo, hi] : {std::pair{1.0, 1.5}, std::pair{0.5, 1.0}}) {
    Zone z(dravik::test::make_cube(4), {16, 0, 0, 16, 0, 16});
    const int mark0 = z.m.mark;
    z.chklenitf(lo, hi, 1, 2);
    EXPECT_EQ(z.neitf, 0);
    EXPECT_TRUE(z.zone().empty());
    EXPECT_EQ(z.m.mark, mark0);
  }
}

// Out of range: the cavities of both ends (and of the midpoint when too long) join the list,
// each element once, in an anisotropic metric.
TEST(InterfaceCavities, CavitiesOfAnOutOfRangeEdgeMatchBruteForce) {
  const std::array<double, 6> metric{16, 1, 0.5, 16, 0, 25};
  for (const auto& [lo, hi] : {std::pair{2.0, 3.0}, std::pair{0.1, 0.2}}) {
    SCOPED_TRACE(hi);
    Zone z(dravik::test::make_cube(4), metric);
    const int a = 32, b = 33;  // an interior axis edge
    // One element is in the zone already: it is not listed again.
    const int pre = z.tet_with(a, b);
    z.itftet[pre - 1] = 1;
    z.chklenitf(lo, hi, a, b);
    const double* xa = z.m.xyz(a);
    const double* xb = z.m.xyz(b);
    std::set<int> want = z.brute_cavity(z.tets_at({a}), xa, metric.data());
    const std::set<int> cb = z.brute_cavity(z.tets_at({b}), xb, metric.data());
    want.insert(cb.begin(), cb.end());
    if (hi < 1) {
      const double mid[3] = {(xa[0] + xb[0]) / 2, (xa[1] + xb[1]) / 2, (xa[2] + xb[2]) / 2};
      std::set<int> shell;
      for (int e : z.tets_at({a}))
        if (z.tets_at({b}).count(e)) shell.insert(e);
      const std::set<int> cm = z.brute_cavity(shell, mid, metric.data());
      want.insert(cm.begin(), cm.end());
    }
    EXPECT_EQ(z.zone(), want);
    want.erase(pre);
    std::vector<int> listed(z.ltftet.begin(), z.ltftet.begin() + z.neitf);
    EXPECT_EQ(std::set<int>(listed.begin(), listed.end()), want);
    EXPECT_EQ(listed.size(), want.size());
  }
}

TEST(InterfaceCavities, FullCavityListStopsWithErrorFlag) {
  const std::array<double, 6> metric{16, 1, 0.5, 16, 0, 25};
  Zone z(dravik::test::make_cube(4), metric);
  const int ndimn = 3, p = 32;
  const std::set<int> ball = z.tets_at({p});
  const int e = *ball.begin(), room = static_cast<int>(ball.size());
  // The cavity outgrows the ball, which fills the list.
  ASSERT_GT(z.brute_cavity(ball, z.m.xyz(p), metric.data()).size(), ball.size());
  int n = 0, ierro = 0;
  std::vector<int> elsup(room), ilsup(room);
  delpoivo(&ndimn, &z.m.nnode, &z.m.npoin, &z.m.nelem, &z.m.nface, z.m.coord.data(), z.m.im(),
           z.m.ev(), z.m.bf(), nullptr, z.m.lfasu.data(), z.met.data(), &p, &e, z.pmark.data(),
           z.fmark.data(), z.tmark.data(), &z.m.mark, &room, &n, elsup.data(), ilsup.data(),
           &ierro);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(n, room);
}

}  // namespace
