// Volume cavities on generated meshes, checked against brute-force balls, shells and hulls.
#include "core/kernel/volume/volume_cavities/volume_cavities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <set>
#include <vector>

#include "capture.h"
#include "core/kernel/base/common/numbering.h"
#include "mesh_fixtures.h"
#include "topology_fixture.h"

namespace dravik::test {
namespace {

using kernel::lnofa;

std::set<int> as_set(const std::vector<int>& v, int n) { return {v.begin(), v.begin() + n}; }
std::set<int> as_set(const std::vector<int>& v) { return {v.begin(), v.end()}; }

int vertex_at(const KernelMesh& m, double x, double y, double z) {
  for (int ip = 1; ip <= m.npoin; ++ip) {
    const double* p = m.xyz(ip);
    if (std::abs(p[0] - x) + std::abs(p[1] - y) + std::abs(p[2] - z) < 1e-12) return ip;
  }
  return 0;
}

// The cube with room for one probe point after its vertices.
struct Probe {
  KernelMesh m;
  int mesup = 500, nesup = -1, ierro = 0;
  std::vector<int> elsup = std::vector<int>(500), ilsup = elsup;
  explicit Probe(KernelMesh mesh) : m(std::move(mesh)) {
    m.coord.resize(3 * static_cast<size_t>(m.npoin + 1));
  }
  // The tetrahedron holding x in its interior.
  int holding(const double* x) const {
    for (int e = 1; e <= m.nelem; ++e) {
      double w[4];
      weights(e, x, w);
      if (std::all_of(w, w + 4, [](double v) { return v > 1e-9; })) return e;
    }
    return 0;
  }
  // The barycentric weights of x in e: each vertex replaced by x in turn.
  void weights(int e, const double* x, double* w) const {
    auto d6 = [](const double* a, const double* b, const double* c, const double* d) {
      const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      const double t[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
      return t[0] * (u[1] * v[2] - u[2] * v[1]) + t[1] * (u[2] * v[0] - u[0] * v[2]) +
             t[2] * (u[0] * v[1] - u[1] * v[0]);
    };
    const double* v[4];
    for (int i = 0; i < 4; ++i) v[i] = m.xyz(m.tet(i + 1, e));
    const double all = d6(v[0], v[1], v[2], v[3]);
    for (int i = 0; i < 4; ++i) {
      const double* r[4] = {v[0], v[1], v[2], v[3]};
      r[i] = x;
      w[i] = d6(r[0], r[1], r[2], r[3]) / all;
    }
  }
  // Runs inivolcav for the point with barycentric weights l (on the vertices of inear).
  int locate(int inear, std::array<double, 4> l, int idiag = 0) {
    const int ip = m.npoin + 1;
    for (int c = 0; c < 3; ++c) {
      double x = 0;
      for (int i = 0; i < 4; ++i) x += l[i] * m.xyz(m.tet(i + 1, inear))[c];
      m.coord[3 * (ip - 1) + c] = x;
    }
    ierro = 0;
    nesup = -1;
    inivolcav(&m.npoin, &m.nelem, m.coord.data(), m.im(), m.ev(), m.tmark.data(), &m.mark, &mesup,
              &nesup, elsup.data(), ilsup.data(), &inear, &ip, &idiag, &ierro);
    return ierro;
  }
  std::set<int> cavity() const { return as_set(elsup, nesup); }
};

TEST(Inivolcav, CaseByBarycentricPosition) {
  Probe p(topo::cube_mesh(3));
  const double middle[3] = {0.51, 0.47, 0.44};  // inside a tetrahedron of the middle cell
  const int t = p.holding(middle);
  ASSERT_GT(t, 0);
  for (int j = 1; j <= 4; ++j) ASSERT_GT(p.m.nb(j, t), 0);  // an inner tetrahedron
  const Brute b(p.m);
  const int v1 = p.m.tet(1, t), v2 = p.m.tet(2, t);
  struct Case {
    const char* where;
    std::array<double, 4> l;
    int code;
    std::set<int> cavity;
  };
  const std::vector<Case> cases = {
      {"inside", {0.25, 0.25, 0.25, 0.25}, 0, {t}},
      {"on face 4", {0.3, 0.3, 0.4, 0}, 0, {t, p.m.nb(4, t)}},
      {"beyond face 1, well inside the others",
       {-0.125, 0.375, 0.375, 0.375},
       0,
       {t, p.m.nb(1, t)}},
      {"on edge (1, 2)", {0.5, 0.5, 0, 0}, 0, as_set(b.shell(p.m, v1, v2))},
      {"at vertex 2", {0, 1, 0, 0}, 0, as_set(b.tets_of[v2])},
      {"outside", {0.4, -0.1, 0.4, 0.3}, 6, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(p.locate(t, c.l), c.code) << c.where;
    EXPECT_EQ(p.cavity(), c.cavity) << c.where;
  }
  // The shell and the ball come with the local edge / vertex index.
  p.locate(t, {0, 1, 0, 0});
  for (int k = 0; k < p.nesup; ++k) EXPECT_EQ(p.m.tet(p.ilsup[k], p.elsup[k]), v2);
  p.locate(t, {0.5, 0.5, 0, 0});
  for (int k = 0; k < p.nesup; ++k) {
    const int* e = kernel::lnoed[p.ilsup[k] - 1];
    const std::set<int> ends = {p.m.tet(e[0], p.elsup[k]), p.m.tet(e[1], p.elsup[k])};
    EXPECT_EQ(ends, (std::set<int>{v1, v2}));
  }
}

TEST(Inivolcav, ToleranceAtTheFacesOfTheUnitTetrahedron) {
  // In the unit tetrahedron (0,0,0) (1,0,0) (0,1,0) (0,0,1) the weights u, v, w are x, y, z
  // exactly. Its faces are all on the boundary.
  Probe p(topo::unit_tet());
  struct Case {
    std::array<double, 3> x;
    int code, nesup;
  };
  const std::vector<Case> cases = {
      {{-2e-10, 0.3, 0.3}, 6, 0},      // u below -eps
      {{-1e-10, 0.3, 0.3}, 12, 2},     // u at -eps: on face 2, a boundary face
      {{0.3, -1e-10, 0.3}, 6, 0},      // v at -eps is outside
      {{0.3, 0.3, -1e-10}, 12, 2},     // w at -eps: on face 4
      {{0.875, 0.875, 0.875}, 11, 0},  // eps widened past every weight: all four faces
  };
  for (const Case& c : cases) {
    const double l1 = 1 - c.x[0] - c.x[1] - c.x[2];
    EXPECT_EQ(p.locate(1, {l1, c.x[0], c.x[1], c.x[2]}), c.code) << c.x[0] << " " << c.x[1];
    EXPECT_EQ(p.nesup, c.nesup);
  }
  p.locate(1, {0.4, -1e-10, 0.3, 0.3});  // same point as the second case
  EXPECT_EQ(p.elsup[0], 1);
  EXPECT_LE(p.elsup[1], 0);
}

TEST(Inivolcav, InvalidInputsAndFlatGerm) {
  Probe p(topo::unit_tet());
  p.m.coord[3 * p.m.npoin] = 0.1;
  int nesup = 77, ierro = 0, zero = 0, one = 1, idiag = 0;
  const int ipins = p.m.npoin + 1;
  auto call = [&](const int* inear, const int* ip) {
    ierro = 0;
    inivolcav(&p.m.npoin, &p.m.nelem, p.m.coord.data(), p.m.im(), p.m.ev(), p.m.tmark.data(),
              &p.m.mark, &p.mesup, &nesup, p.elsup.data(), p.ilsup.data(), inear, ip, &idiag,
              &ierro);
    return ierro;
  };
  EXPECT_EQ(call(&one, &zero), 1);
  EXPECT_EQ(call(&zero, &ipins), 2);
  p.m.tet(1, 1) = 0;  // deleted: no vertices to measure against
  EXPECT_EQ(call(&one, &ipins), 2);
  EXPECT_EQ(nesup, 77);  // lists untouched
  p.m.tet(1, 1) = 1;
  // Flat: vertex 4 pulled into the plane z = 0.
  p.m.coord[3 * 3 + 2] = 0;
  p.m.coord[3 * 3 + 0] = 0.5;
  EXPECT_EQ(call(&one, &ipins), 5);
  EXPECT_EQ(nesup, 0);
}

TEST(Inivolcav, DiagnosticReportOfAnOutsidePoint) {
  Probe p(topo::unit_tet());
  const std::string dir = temp_dir();
  const std::string cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  const std::string out = capture_stdout([&] { p.locate(1, {0.5, -0.5, 0.5, 0.5}, 1); });
  std::filesystem::current_path(cwd);
  EXPECT_EQ(p.ierro, 6);
  for (const char* line :
       {"POINT DOES NOT SEEM TO BE IN INEAR !!!", "ipins, inear",
        "intmat:", "u(1->2),v(1->3),w(1->4)", "det, zero, one", "u+v+w, det - ()", "det 2, det 3"})
    EXPECT_NE(out.find(line), std::string::npos) << line;
  EXPECT_TRUE(std::filesystem::exists(dir + "/inear.meshb"));
  // Quiet without the diagnostic level.
  EXPECT_EQ(capture_stdout([&] { p.locate(1, {0.5, -0.5, 0.5, 0.5}); }), "");
}

TEST(BallAndShellCavities, MatchBruteForce) {
  KernelMesh m = topo::cube_mesh(3);
  const Brute b(m);
  std::vector<int> elsup(500), ilsup(500);
  const int mesup = 500;
  for (int ip : {1, vertex_at(m, 1.0 / 3, 1.0 / 3, 1.0 / 3), m.npoin}) {
    const int germ = b.tets_of[ip][0];
    int nesup = 0, ierro = -1;
    inivolcav0(&m.nnode, &m.npoin, &m.nelem, &m.nface, m.im(), m.ev(), &ip, &germ, &m.mark,
               m.tmark.data(), &mesup, &nesup, elsup.data(), ilsup.data(), &ierro);
    EXPECT_EQ(ierro, 0);
    EXPECT_EQ(as_set(elsup, nesup), as_set(b.tets_of[ip])) << ip;
  }
  for (const auto& [a, c] : b.edges(m)) {
    const int germ = b.shell(m, a, c)[0];
    int nesup = 0, ierro = -1, iopen = -1;
    inivolcav1(&m.nnode, &m.npoin, &m.nelem, &m.nface, m.im(), m.ev(), m.bf(), m.fs(),
               m.lfasu.data(), &a, &c, &germ, &iopen, &m.mark, m.tmark.data(), m.fmark.data(),
               &mesup, &nesup, elsup.data(), ilsup.data(), &ierro);
    ASSERT_EQ(ierro, 0);
    EXPECT_EQ(as_set(elsup, nesup), as_set(b.shell(m, a, c)));
    EXPECT_EQ(iopen, b.boundary_edge(m, a, c) ? 1 : 0);
  }
}

// Brute force: the hull of a set of tetrahedra.
struct Hull {
  std::multiset<int> boundary;          // -esuel of boundary faces
  std::set<std::pair<int, int>> inner;  // (local face, tetrahedron)
  std::set<int> points;                 // vertices of inner faces
  Hull(const KernelMesh& m, const std::set<int>& cav) {
    for (int e : cav)
      for (int j = 1; j <= 4; ++j) {
        const int n = m.nb(j, e);
        if (n <= 0) {
          boundary.insert(-n);
        } else if (!cav.count(n)) {
          inner.insert({j, e});
          for (int s : lnofa[j - 1]) points.insert(m.tet(s, e));
        }
      }
  }
};

TEST(Bryvolcav, HullOfABallAndOfAnEdgeShell) {
  KernelMesh m = topo::cube_mesh(3);
  const Brute b(m);
  std::vector<int> fasup(300), posup(300), facav(600);
  const int inner = vertex_at(m, 1.0 / 3, 1.0 / 3, 1.0 / 3);
  const std::array<int, 2> edge = b.edges(m)[0];
  for (const std::vector<int>& cav :
       {b.tets_of[inner], b.shell(m, edge[0], edge[1]), b.tets_of[1]}) {
    int nfsup = -1, npsup = -1, nfcav = -1, ierro = -1;
    const int nesup = static_cast<int>(cav.size()), mfsup = 300, mpsup = 300, mfcav = 300;
    bryvolcav(&m.nnode, &m.npoin, &m.nelem, &m.nface, m.im(), m.ev(), m.bf(), m.fs(),
              m.lfasu.data(), &m.mark, m.pmark.data(), m.tmark.data(), m.fmark.data(), &nesup,
              cav.data(), &mfsup, &nfsup, fasup.data(), &mpsup, &npsup, posup.data(), &mfcav,
              &nfcav, facav.data(), &ierro);
    ASSERT_EQ(ierro, 0);
    const Hull h(m, as_set(cav));
    EXPECT_EQ(std::multiset<int>(fasup.begin(), fasup.begin() + nfsup), h.boundary);
    std::set<std::pair<int, int>> inner;
    for (int k = 0; k < nfcav; ++k) inner.insert({facav[2 * k], facav[2 * k + 1]});
    EXPECT_EQ(inner, h.inner);
    EXPECT_EQ(static_cast<size_t>(npsup), h.points.size());  // each vertex once
    EXPECT_EQ(as_set(posup, npsup), h.points);
  }
  // Empty cavity: three zero counts.
  int nesup = 0, nfsup = 5, npsup = 5, nfcav = 5, ierro = 5, mark0 = m.mark;
  const int cap = 300;
  bryvolcav(&m.nnode, &m.npoin, &m.nelem, &m.nface, m.im(), m.ev(), m.bf(), m.fs(), m.lfasu.data(),
            &m.mark, m.pmark.data(), m.tmark.data(), m.fmark.data(), &nesup, posup.data(), &cap,
            &nfsup, fasup.data(), &cap, &npsup, posup.data(), &cap, &nfcav, facav.data(), &ierro);
  EXPECT_EQ(nfsup + npsup + nfcav + ierro, 0);
  EXPECT_EQ(m.mark, mark0 + 1);
}

TEST(Bryvolcav, FullListsStopWithTheirCode) {
  KernelMesh m = topo::cube_mesh(3);
  const Brute b(m);
  const std::vector<int>& cav = b.tets_of[1];  // the corner: boundary and inner hull faces
  const int nesup = static_cast<int>(cav.size());
  std::vector<int> fasup(300), posup(300), facav(600);
  struct Case {
    int mfsup, mpsup, mfcav, code;
  };
  for (const Case& c : {Case{1, 300, 300, 1}, Case{300, 300, 1, 2}, Case{300, 2, 300, 3}}) {
    int nfsup = -1, npsup = -1, nfcav = -1, ierro = -1;
    bryvolcav(&m.nnode, &m.npoin, &m.nelem, &m.nface, m.im(), m.ev(), m.bf(), m.fs(),
              m.lfasu.data(), &m.mark, m.pmark.data(), m.tmark.data(), m.fmark.data(), &nesup,
              cav.data(), &c.mfsup, &nfsup, fasup.data(), &c.mpsup, &npsup, posup.data(), &c.mfcav,
              &nfcav, facav.data(), &ierro);
    EXPECT_EQ(ierro, c.code);
    EXPECT_LE(nfsup, c.mfsup);
    EXPECT_LE(npsup, c.mpsup);
    EXPECT_LE(nfcav, c.mfcav);
  }
}

TEST(Extcavremcst, AddsTheConnectedAllBoundaryTetrahedra) {
  KernelMesh m = topo::cube_mesh(2);  // one interior vertex, at the centre, in half the cells
  auto all_boundary = [&](int e) {
    for (int s = 1; s <= 4; ++s)
      if (m.lpoib[m.tet(s, e) - 1] <= 0) return false;
    return true;
  };
  int start = 0;
  for (int e = 1; e <= m.nelem && start == 0; ++e)
    if (all_boundary(e)) start = e;
  // Brute force: breadth-first from the start over all-boundary neighbours.
  std::set<int> expect = {start};
  for (bool grew = true; grew;) {
    grew = false;
    for (int e : std::set<int>(expect))
      for (int j = 1; j <= 4; ++j)
        if (const int n = m.nb(j, e); n > 0 && !expect.count(n) && all_boundary(n))
          grew = expect.insert(n).second || grew;
  }
  ASSERT_GT(expect.size(), 1u);
  std::vector<int> elsup(100, 0);
  elsup[0] = start;
  int nesup = 1, ierro = 0, idiag = 0, mesup = 100;
  extcavremcst(&m.npoin, &m.nelem, m.coord.data(), m.im(), m.ev(), m.base.data(), m.tmark.data(),
               &m.mark, m.lpoib.data(), &mesup, &nesup, elsup.data(), &idiag, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(static_cast<size_t>(nesup), expect.size());  // no repeats
  EXPECT_EQ(as_set(elsup, nesup), expect);
  // Full on entry: code 2, mark advanced all the same; overflow: code 3 within capacity.
  const int mark0 = m.mark;
  mesup = 1;
  nesup = 1;
  extcavremcst(&m.npoin, &m.nelem, m.coord.data(), m.im(), m.ev(), m.base.data(), m.tmark.data(),
               &m.mark, m.lpoib.data(), &mesup, &nesup, elsup.data(), &idiag, &ierro);
  EXPECT_EQ(ierro, 2);
  EXPECT_EQ(m.mark, mark0 + 1);
  mesup = 2;
  ierro = 0;
  extcavremcst(&m.npoin, &m.nelem, m.coord.data(), m.im(), m.ev(), m.base.data(), m.tmark.data(),
               &m.mark, m.lpoib.data(), &mesup, &nesup, elsup.data(), &idiag, &ierro);
  EXPECT_EQ(ierro, 3);
  EXPECT_LE(nesup, mesup);
  elsup[0] = 0;
  nesup = 1;
  mesup = 100;
  ierro = 0;
  extcavremcst(&m.npoin, &m.nelem, m.coord.data(), m.im(), m.ev(), m.base.data(), m.tmark.data(),
               &m.mark, m.lpoib.data(), &mesup, &nesup, elsup.data(), &idiag, &ierro);
  EXPECT_EQ(ierro, 1);
}

TEST(Extcavrempts, SwallowsTheBallsOfHullPointsToRemove) {
  KernelMesh m = topo::cube_mesh(3);
  const Brute b(m);
  const int centre = vertex_at(m, 1.0 / 3, 1.0 / 3, 1.0 / 3);
  std::vector<int> elsup(1000), ilsup(1000), lprel(10);
  std::copy(b.tets_of[centre].begin(), b.tets_of[centre].end(), elsup.begin());
  int nesup = static_cast<int>(b.tets_of[centre].size());
  const Hull h(m, as_set(b.tets_of[centre]));
  // One point on the hull, one far away.
  const int on_hull = *h.points.begin();
  int far = 0;
  for (int q = 1; q <= m.npoin && far == 0; ++q)
    if (!h.points.count(q) && q != centre) far = q;
  const std::vector<int> lprem = {far, on_hull};
  int nprem = 2, mprel = 10, nprel = -1, ierro = 0, idiag = 0, mesup = 1000;
  extcavrempts(&m.npoin, &m.nelem, m.coord.data(), m.im(), m.ev(), m.base.data(), m.tmark.data(),
               m.pmark.data(), &m.mark, &mesup, &nesup, elsup.data(), ilsup.data(), &nprem,
               lprem.data(), &mprel, &nprel, lprel.data(), &idiag, &ierro);
  EXPECT_EQ(ierro, 0);
  ASSERT_EQ(nprel, 1);
  EXPECT_EQ(lprel[0], on_hull);
  std::set<int> expect = as_set(b.tets_of[centre]);
  for (int e : b.tets_of[on_hull]) expect.insert(e);
  EXPECT_EQ(static_cast<size_t>(nesup), expect.size());
  EXPECT_EQ(as_set(elsup, nesup), expect);

  // Refusals: nprel = 0 with codes 3, 1, 2; a full lprel gives 4 with nprel = mprel.
  struct Case {
    std::vector<int> prem, cav;
    int mprel, code, nprel;
  };
  const std::vector<int> ball = b.tets_of[centre];
  std::vector<int> all_hull(h.points.begin(), h.points.end());
  const std::vector<Case> cases = {
      {lprem, ball, 0, 3, 0},
      {{far, 0}, ball, 10, 1, 0},
      {lprem, {ball[0], 0}, 10, 2, 0},
      {all_hull, ball, 2, 4, 2},
  };
  for (const Case& c : cases) {
    std::copy(c.cav.begin(), c.cav.end(), elsup.begin());
    nesup = static_cast<int>(c.cav.size());
    nprem = static_cast<int>(c.prem.size());
    ierro = 0;
    extcavrempts(&m.npoin, &m.nelem, m.coord.data(), m.im(), m.ev(), m.base.data(), m.tmark.data(),
                 m.pmark.data(), &m.mark, &mesup, &nesup, elsup.data(), ilsup.data(), &nprem,
                 c.prem.data(), &c.mprel, &nprel, lprel.data(), &idiag, &ierro);
    EXPECT_EQ(ierro, c.code);
    EXPECT_EQ(nprel, c.nprel);
  }
}

TEST(Qworstvolcav, LargestQualityFirstOfTies) {
  const std::vector<double> qelem = {5, 9, 9, 1, 9};
  const std::vector<int> elsup = {4, 3, 2, 5, 1};
  int nelem = 5, nesup = 5, ie = -1;
  double q = 0;
  qworstvolcav(&nelem, &nesup, elsup.data(), qelem.data(), &ie, &q);
  EXPECT_EQ(ie, 2);
  EXPECT_EQ(q, 9.0);
  const std::vector<double> flat(5, 3.0);
  qworstvolcav(&nelem, &nesup, elsup.data(), flat.data(), &ie, &q);
  EXPECT_EQ(ie, 1);
  nesup = 0;
  qworstvolcav(&nelem, &nesup, elsup.data(), qelem.data(), &ie, &q);
  EXPECT_EQ(ie, 0);
}

}  // namespace
}  // namespace dravik::test
