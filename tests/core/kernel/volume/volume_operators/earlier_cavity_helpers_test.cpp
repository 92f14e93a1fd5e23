// The earlier cavity helpers on cube.mesh: circumspheres against the linear system solved
// directly, cavity growth against the brute-force connected set of tetrahedra whose sphere
// holds the point, vertex balls against a scan of the tetrahedra, and the placement by
// lengths against brute-force metric lengths.
#include "core/kernel/volume/volume_operators/earlier_cavity_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "topology_fixture.h"

namespace earlier_cavity_test {
namespace {

using dravik::test::KernelMesh;

KernelMesh cube() {
  KernelMesh m;
  EXPECT_TRUE(dravik::test::topo::read_mesh(dravik::test::data_path("cube.mesh").c_str(), m));
  return m;
}

// Centre of the sphere through a, b, c, d: 2 (x_i - a) . c = |x_i|^2 - |a|^2 by Gauss with
// pivoting; r2 from vertex a.
void sphere(const double* const x[4], double* c, double* r2) {
  double a[3][4];
  for (int i = 0; i < 3; ++i) {
    double rhs = 0;
    for (int k = 0; k < 3; ++k) {
      a[i][k] = 2 * (x[i + 1][k] - x[0][k]);
      rhs += x[i + 1][k] * x[i + 1][k] - x[0][k] * x[0][k];
    }
    a[i][3] = rhs;
  }
  for (int col = 0; col < 3; ++col) {
    int p = col;
    for (int r = col + 1; r < 3; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[p][col])) p = r;
    std::swap(a[p], a[col]);
    for (int r = 0; r < 3; ++r) {
      if (r == col) continue;
      const double f = a[r][col] / a[col][col];
      for (int k = col; k < 4; ++k) a[r][k] -= f * a[col][k];
    }
  }
  *r2 = 0;
  for (int k = 0; k < 3; ++k) {
    c[k] = a[k][3] / a[k][k];
    *r2 += (x[0][k] - c[k]) * (x[0][k] - c[k]);
  }
}

double metric_length(const double* m, const double* u) {
  return std::sqrt(m[0] * u[0] * u[0] + m[3] * u[1] * u[1] + m[5] * u[2] * u[2] +
                   2 * (m[1] * u[0] * u[1] + m[2] * u[0] * u[2] + m[4] * u[1] * u[2]));
}

const double kI[6] = {1, 0, 0, 1, 0, 1};

TEST(EarlierDelaunay, MeasureMatchesTheLinearSystem) {
  KernelMesh m = cube();
  int ndimn = 3, nnode = 4;
  for (int ie = 1; ie <= m.nelem; ie += 7) {
    double c[3], r2 = 0, cs[3], r2s = 0;
    delmeas0(&ndimn, &nnode, &m.npoin, m.coord.data(), nullptr, &m.intmat[4 * (ie - 1)], c, &r2);
    const double* x[4] = {m.xyz(m.tet(1, ie)), m.xyz(m.tet(2, ie)), m.xyz(m.tet(3, ie)),
                          m.xyz(m.tet(4, ie))};
    sphere(x, cs, &r2s);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(c[k], cs[k], 1e-12) << ie;
    EXPECT_NEAR(r2, r2s, 1e-12) << ie;
  }
}

TEST(EarlierDelaunay, CriterionIsStrictInThePointMetric) {
  // The corner tetrahedron: centre (0.5, 0.5, 0.5), r2 = 0.75; (1, 1, 1) and (1, 1, 0) lie on
  // the sphere exactly.
  const std::vector<double> coord = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  const int tet[4] = {1, 2, 3, 4};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::array<double, 3> p;
    std::array<double, 6> metp;
    int inside;
  } cases[] = {
      {{1, 1, 1}, {1, 0, 0, 1, 0, 1}, 0},           // on the sphere: outside
      {{1, 1, 0}, {1, 0, 0, 1, 0, 1}, 0},           // on the sphere: outside
      {{0.5, 0.5, 0.5}, {1, 0, 0, 1, 0, 1}, 1},     // the centre
      {{0.99, 0.99, 0.99}, {1, 0, 0, 1, 0, 1}, 1},  // just inside
      {{1.01, 1, 1}, {1, 0, 0, 1, 0, 1}, 0},        // just outside
      // Half the radius away, but the point's metric doubles its distance: on, so outside.
      {{0.5 + 0.25, 0.5 + 0.25, 0.5 + 0.25}, {4, 0, 0, 4, 0, 4}, 0},
      // The same point in a metric a quarter of that: inside.
      {{0.75, 0.75, 0.75}, {1, 0, 0, 1, 0, 1}, 1},
      // A ratio that is not a number counts as inside.
      {{3, 3, 3}, {nan, 0, 0, 1, 0, 1}, 1},
  };
  int ndimn = 3, nnode = 4, npoin = 4;
  for (const Case& c : cases) {
    int insert = -1;
    delcrit0(&ndimn, &nnode, &npoin, coord.data(), c.p.data(), c.metp.data(), tet, &insert);
    EXPECT_EQ(insert, c.inside) << c.p[0] << " " << c.p[1] << " " << c.p[2];
  }
}

// The brute-force growth: the tetrahedra connected to the first through tetrahedra whose
// sphere holds p in metric metp.
std::set<int> brute_cavity(const KernelMesh& m, int first, const double* p, const double* metp) {
  std::set<int> in = {first};
  std::vector<int> stack = {first};
  while (!stack.empty()) {
    const int t = stack.back();
    stack.pop_back();
    for (int u = 1; u <= 4; ++u) {
      const int s = m.vois(u, t);
      if (s <= 0 || in.count(s)) continue;
      const double* x[4] = {m.xyz(m.tet(1, s)), m.xyz(m.tet(2, s)), m.xyz(m.tet(3, s)),
                            m.xyz(m.tet(4, s))};
      double c[3], r2;
      sphere(x, c, &r2);
      const double d[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
      const double l = metric_length(metp, d);
      if (l * l / r2 < 1) {
        in.insert(s);
        stack.push_back(s);
      }
    }
  }
  return in;
}

struct DelaunayGrowth {
  KernelMesh m = cube();
  int ipnew, nesup = 1, icrit = 0, iwarn = -1, ierro = -1, iopen = 7;
  std::vector<int> elsup;
  DelaunayGrowth(int first, double s) {
    m.pmark.resize(m.npoin + 1, 0);
    m.tmark.resize(m.nelem, 0);
    // The new point inside the first tetrahedron, near its centroid.
    for (int k = 0; k < 3; ++k) {
      double x = 0;
      for (int j = 1; j <= 4; ++j) x += (0.25 + (j == 1 ? s : -s / 3)) * m.xyz(m.tet(j, first))[k];
      m.coord.push_back(x);
    }
    ipnew = ++m.npoin;
    elsup = {first};
  }
  void grow(const double* metip, int mesup) {
    int ndimn = 3, z = 0;
    double d = 0;
    elsup.resize(std::max(mesup, 1) + 1);
    delselvo0(&ndimn, &m.nnode, &z, &z, &m.npoin, &z, &m.nelem, &z, m.coord.data(), nullptr,
              nullptr, nullptr, m.im(), m.ev(), nullptr, nullptr, nullptr, &ipnew, metip, nullptr,
              m.pmark.data(), nullptr, m.tmark.data(), &m.mark, &d, &d, &d, &d, &d, &icrit, &d,
              &mesup, &nesup, elsup.data(), nullptr, &iopen, &iwarn, &ierro);
  }
};

TEST(EarlierCavityGrowth, GrowsToTheBruteForceConnectedSet) {
  for (int first : {1, 40, 97}) {
    DelaunayGrowth g(first, 0.1);
    const int before = g.m.mark;
    g.grow(kI, 5000);
    EXPECT_EQ(g.ierro, 0);
    EXPECT_EQ(g.icrit, 1);
    EXPECT_EQ(g.iwarn, 0);
    EXPECT_EQ(g.iopen, 7);
    EXPECT_EQ(g.m.mark, before + 1);
    const std::set<int> got(g.elsup.begin(), g.elsup.begin() + g.nesup);
    EXPECT_EQ(static_cast<int>(got.size()), g.nesup);
    EXPECT_EQ(got, brute_cavity(g.m, first, g.m.xyz(g.ipnew), kI)) << first;
    for (int t : got) EXPECT_EQ(g.m.tmark[t - 1], g.m.mark);
  }
}

TEST(EarlierCavityGrowth, KeepsTheCavityWhenEveryNeighbourFails) {
  // A point metric so large that no neighbour's sphere holds the point.
  DelaunayGrowth g(40, 0.1);
  const double big[6] = {1e8, 0, 0, 1e8, 0, 1e8};
  ASSERT_EQ(brute_cavity(g.m, 40, g.m.xyz(g.ipnew), big).size(), 1u);
  g.grow(big, 5000);
  EXPECT_EQ(g.ierro, 0);
  EXPECT_EQ(g.nesup, 1);
  EXPECT_EQ(g.elsup[0], 40);
}

TEST(EarlierCavityGrowth, OverflowReturnsTheCavityFoundSoFar) {
  DelaunayGrowth g(40, 0.1);
  ASSERT_GT(brute_cavity(g.m, 40, g.m.xyz(g.ipnew), kI).size(), 2u);
  g.grow(kI, 2);
  EXPECT_EQ(g.ierro, 1);
  EXPECT_EQ(g.nesup, 2);
}

std::set<int> brute_ball(const KernelMesh& m, int ip) {
  std::set<int> b;
  for (int ie = 1; ie <= m.nelem; ++ie)
    for (int j = 1; j <= 4; ++j)
      if (m.tet(j, ie) == ip) b.insert(ie);
  return b;
}

struct BallCall {
  int ierro = -1, markt = -1, nesul = 0;
  std::vector<int> elsul;
  std::string out;
  void add(KernelMesh& m, int ip, int ielem, int mesul, std::vector<int> cavity) {
    nesul = static_cast<int>(cavity.size());
    elsul = cavity;
    elsul.resize(std::max<size_t>(mesul, 1) + 8, -77);
    m.tmark.resize(m.nelem, 0);
    out = dravik::test::capture_stdout([&] {
      addbaltetcav(&ip, &ielem, &m.nnode, &m.nelem, m.im(), m.ev(), &m.mark, m.tmark.data(), &markt,
                   &mesul, &nesul, elsul.data(), &ierro);
    });
  }
};

// An interior vertex of the cube and a tetrahedron holding it.
std::pair<int, int> interior_vertex(const KernelMesh& m) {
  for (int ip = 1; ip <= m.npoin; ++ip) {
    const double* x = m.xyz(ip);
    bool inner = true;
    for (int k = 0; k < 3; ++k) inner = inner && x[k] > 1e-9 && x[k] < 1 - 1e-9;
    if (!inner) continue;
    for (int ie = 1; ie <= m.nelem; ++ie)
      for (int j = 1; j <= 4; ++j)
        if (m.tet(j, ie) == ip) return {ip, ie};
  }
  return {0, 0};
}

TEST(BallIntoCavity, AddsTheBruteForceBallOnce) {
  KernelMesh m = cube();
  const auto [ip, ie] = interior_vertex(m);
  ASSERT_GT(ip, 0);
  const std::set<int> ball = brute_ball(m, ip);
  // A cavity that already holds part of the ball, and a tetrahedron away from it.
  std::vector<int> cavity = {*ball.begin(), *ball.rbegin()};
  int other = 1;
  while (ball.count(other)) ++other;
  cavity.push_back(other);
  BallCall c;
  c.add(m, ip, ie, 5000, cavity);
  EXPECT_EQ(c.ierro, 0);
  EXPECT_EQ(c.markt, m.mark);
  std::set<int> expect = ball;
  expect.insert(other);
  const std::set<int> got(c.elsul.begin(), c.elsul.begin() + c.nesul);
  EXPECT_EQ(static_cast<int>(got.size()), c.nesul);
  EXPECT_EQ(got, expect);
  EXPECT_EQ(std::vector<int>(c.elsul.begin(), c.elsul.begin() + 3), cavity);
}

TEST(BallIntoCavity, BallAlreadyInsideAddsNothingAndGivesTheNewStamp) {
  KernelMesh m = cube();
  const auto [ip, ie] = interior_vertex(m);
  const std::set<int> ball = brute_ball(m, ip);
  const std::vector<int> cavity(ball.begin(), ball.end());
  const int before = m.mark;
  BallCall c;
  c.add(m, ip, ie, static_cast<int>(cavity.size()), cavity);
  EXPECT_EQ(c.ierro, 0);
  EXPECT_EQ(c.nesul, static_cast<int>(cavity.size()));
  EXPECT_EQ(std::vector<int>(c.elsul.begin(), c.elsul.begin() + c.nesul), cavity);
  EXPECT_GT(c.markt, before);
  EXPECT_EQ(c.markt, m.mark);
  EXPECT_TRUE(c.out.empty());
}

TEST(BallIntoCavity, FullListIsAFailureNotTheEndOfTheRun) {
  KernelMesh m = cube();
  const auto [ip, ie] = interior_vertex(m);
  const std::set<int> ball = brute_ball(m, ip);
  ASSERT_GT(ball.size(), 3u);
  BallCall c;
  c.add(m, ip, ie, 2, {});
  EXPECT_EQ(c.ierro, 1);
  EXPECT_EQ(c.nesul, 2);
  EXPECT_EQ(c.elsul[2], -77);
  EXPECT_NE(c.out.find("  ## ERROR: ADDBALTET: INCREASE MESUL "), std::string::npos);
  EXPECT_NE(c.out.find("  RE-COMPILATION NEEDED "), std::string::npos);
}

TEST(BallIntoCavity, FailedBallSearchIsReported) {
  KernelMesh m = cube();
  const auto [ip, ie] = interior_vertex(m);
  int away = 1;
  while (brute_ball(m, ip).count(away)) ++away;
  BallCall c;
  c.add(m, ip, away, 100, {});
  EXPECT_NE(c.ierro, 0);
  EXPECT_EQ(c.nesul, 0);
  EXPECT_NE(c.out.find("  ## ERROR: BALL3 FAILS IN ADDBALTETCAV, POINT "), std::string::npos);
  EXPECT_NE(c.out.find("  IELEM "), std::string::npos);
}

TEST(LengthPlacement, TargetsAlongTheLineFromTheVertex) {
  const double m[6] = {4, 0.5, 0, 1, 0.2, 9};
  const double x0[3] = {0.3, 0.4, 0.5}, xp[3] = {0.1, 0.9, 0.2};
  const double d[3] = {x0[0] - xp[0], x0[1] - xp[1], x0[2] - xp[2]};
  struct Case {
    double lp, w;  // w: signed metric distance beyond x0, away from the vertex
  } cases[] = {{2.0, -1.0}, {3.5, -1.0}, {1.2, 0.0}, {0.5, 0.7}, {1.9, -0.7}};
  for (const Case& c : cases) {
    double y[3];
    ASSERT_TRUE(dravik::detail::length_target(x0, xp, m, c.lp, y));
    const double u[3] = {y[0] - x0[0], y[1] - x0[1], y[2] - x0[2]};
    EXPECT_NEAR(metric_length(m, u), std::fabs(c.w), 1e-12) << c.lp;
    // On the line, on the side the sign says.
    const double dot = u[0] * d[0] + u[1] * d[1] + u[2] * d[2];
    const double nu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    const double nd = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (c.w != 0) {
      EXPECT_NEAR(dot, (c.w > 0 ? 1 : -1) * nu * nd, 1e-12) << c.lp;
    }
  }
  double y[3];
  EXPECT_FALSE(dravik::detail::length_target(x0, x0, m, 1.0, y));
}

// lenselvo on cube.mesh with a new point in one tetrahedron, metric h^-2 I.
struct Placement {
  KernelMesh m;
  int niopt = 500, ipnew, nesup = 1, nfsup = 0, icrit = 0, iwarn = -1, ierro = -1, iopen = 0;
  std::vector<int> iiopt = std::vector<int>(500, 0), elsup = std::vector<int>(5000, 0);
  std::vector<int> fasup = std::vector<int>(5000, 0), ilsup = std::vector<int>(5000, 0);
  std::vector<double> diopt = std::vector<double>(500, 0.0), met;
  std::vector<int> colpoi, coltet, fxsurf = std::vector<int>(8, 0), lpoin;
  Placement(int first, double h, KernelMesh mesh = cube()) : m(std::move(mesh)) {
    inssetopt(&niopt, iiopt.data(), diopt.data());
    for (int k = 0; k < 3; ++k) {
      double x = 0;
      for (int j = 1; j <= 4; ++j) x += (j == 1 ? 0.4 : 0.2) * m.xyz(m.tet(j, first))[k];
      m.coord.push_back(x);
    }
    ipnew = ++m.npoin;
    m.lpoib.resize(m.npoin, 0);
    m.lpoib[ipnew - 1] = 0;
    m.pmark.resize(m.npoin, 0);
    m.tmark.resize(m.nelem, 0);
    m.fmark.resize(m.nface, 0);
    colpoi.assign(m.npoin, 0);
    coltet.assign(m.nelem, 0);
    lpoin.assign(m.npoin, 0);
    for (int i = 0; i < m.npoin; ++i)
      met.insert(met.end(), {1 / (h * h), 0, 0, 1 / (h * h), 0, 1 / (h * h)});
    elsup[0] = first;
  }
  void place() {
    int ndimn = 3, z = 0, nsurf = 1, mesup = 5000, mfsup = 5000;
    double d = 0, htar2 = 0;
    std::vector<double> bconr(8, 0);
    lenselvo(&niopt, iiopt.data(), diopt.data(), &ndimn, &m.nnode, &z, &z, &m.npoin, &m.nboun,
             &m.nelem, &m.nface, m.coord.data(), nullptr, bconr.data(), m.lpoib.data(), m.im(),
             m.ev(), m.bf(), m.fs(), m.lfasu.data(), &nsurf, fxsurf.data(), met.data(), &ipnew,
             lpoin.data(), m.pmark.data(), m.fmark.data(), m.tmark.data(), &m.mark, &d, &d, &d, &d,
             &d, colpoi.data(), coltet.data(), &icrit, &htar2, &mesup, &nesup, elsup.data(),
             ilsup.data(), &mfsup, &nfsup, fasup.data(), &iopen, &iwarn, &ierro);
  }
  // The vertices of the cavity's outer faces, by a scan of the cavity's neighbours.
  std::set<int> outer() const {
    const std::set<int> cav(elsup.begin(), elsup.begin() + nesup);
    std::set<int> out;
    for (int t : cav)
      for (int u = 1; u <= 4; ++u) {
        const int s = m.vois(u, t);
        if (s <= 0 || cav.count(s)) continue;
        for (int j = 1; j <= 4; ++j)
          if (j != u) out.insert(m.tet(j, t));
      }
    return out;
  }
};

TEST(LengthPlacement, MovedPointKeepsEveryOuterVertexBeyondTheLimit) {
  int moved = 0, refused = 0;
  for (int first : {5, 40, 97, 150}) {
    for (double h : {0.2, 0.35, 0.6}) {
      Placement p(first, h);
      const std::vector<double> x0(p.m.coord.end() - 3, p.m.coord.end());
      std::string out = dravik::test::capture_stdout([&] { p.place(); });
      ASSERT_TRUE(p.ierro == 0 || p.ierro == 1) << p.ierro << out;
      const std::vector<double> x(p.m.coord.end() - 3, p.m.coord.end());
      if (p.ierro != 0) {
        EXPECT_EQ(x, x0);
        ++refused;
        continue;
      }
      EXPECT_EQ(p.iwarn, 0);
      for (int v : p.outer()) {
        const double u[3] = {x[0] - p.m.xyz(v)[0], x[1] - p.m.xyz(v)[1], x[2] - p.m.xyz(v)[2]};
        EXPECT_GT(metric_length(&p.met[0], u), 0.7) << first << " " << h << " " << v;
      }
      moved += x != x0;
    }
  }
  EXPECT_GT(moved, 0);
  (void)refused;
}

TEST(LengthPlacement, LargeCavityIsRefusedNotOverrun) {
  // Unit metric lengths of a grid step; an initial cavity of every tetrahedron within 3.5 steps
  // of the new point has far more than 128 outer vertices, all at lengths that the placement
  // would otherwise accept.
  Placement p(1, 0.1, dravik::test::topo::cube_mesh(10));
  const double c[3] = {0.53, 0.52, 0.51};
  std::copy(c, c + 3, p.m.coord.end() - 3);
  p.nesup = 0;
  for (int ie = 1; ie <= p.m.nelem; ++ie) {
    bool near = true;
    for (int j = 1; j <= 4; ++j) {
      const double* x = p.m.xyz(p.m.tet(j, ie));
      near = near && std::hypot(x[0] - c[0], x[1] - c[1], x[2] - c[2]) < 0.35;
    }
    if (near) p.elsup[p.nesup++] = ie;
  }
  const std::vector<double> x0(p.m.coord.end() - 3, p.m.coord.end());
  dravik::test::capture_stdout([&] { p.place(); });
  ASSERT_GT(p.outer().size(), 128u);
  EXPECT_EQ(p.ierro, 1);
  EXPECT_EQ(std::vector<double>(p.m.coord.end() - 3, p.m.coord.end()), x0);
}

}  // namespace
}  // namespace earlier_cavity_test
