// The tests of a layer cavity and the edges a re-connection creates or removes, checked against
// volumes, altitudes and rings computed here by brute force.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/layers/layer_adaptation/layer_adaptation.h"
#include "host_jump.h"
#include "tet_measures.h"
#include "topology_fixture.h"

namespace dravik::test {
namespace {

// The cube mesh with its colours, and room for extra points.
struct Cube {
  KernelMesh m = topo::cube_mesh(2);
  std::vector<int> coltet, tagvol{1, 2, 2};
  Cube() {
    coltet.assign(m.nelem, 2);
    m.pmark.resize(m.npoin + 8, 0);
    m.tmark.resize(m.nelem, 0);
    m.fmark.resize(m.nface, 0);
  }
  int vertex(double x, double y, double z) const {
    for (int p = 1; p <= m.npoin; ++p)
      if (std::abs(m.xyz(p)[0] - x) + std::abs(m.xyz(p)[1] - y) + std::abs(m.xyz(p)[2] - z) < 1e-12)
        return p;
    return 0;
  }
  int add(const double* x, int boundary) {
    m.coord.insert(m.coord.end(), x, x + 3);
    m.lpoib.push_back(boundary);
    return ++m.npoin;
  }
  std::vector<int> ball(int p) const {
    std::vector<int> out;
    for (int e = 1; e <= m.nelem; ++e)
      for (int s = 1; s <= 4; ++s)
        if (m.tet(s, e) == p) out.push_back(e);
    return out;
  }
  struct Result {
    int ierro, nblte;
    double hemin;
  };
  Result test(int ipins, std::vector<int> cavity, std::vector<int> gefac = {}) {
    const int nesup = static_cast<int>(cavity.size()), ngefa = static_cast<int>(gefac.size());
    gefac.push_back(0);
    cavity.push_back(0);
    return test_prepared(ipins, nesup, cavity, ngefa, gefac);
  }
  // The lists already end with their 0; nothing is allocated, so a fatal exit may leave it.
  Result test_prepared(int ipins, int nesup, std::vector<int>& cavity, int ngefa,
                       std::vector<int>& gefac) {
    const int nd = 3, nn = 4, ndomn = 3, nfsup = 0;
    Result r{-7, -7, -7};
    kr_bltstcav(&nd, &nn, &m.npoin, &m.nface, &m.nelem, m.coord.data(), m.lpoib.data(),
                m.bface.data(), m.fsufa.data(), m.lfasu.data(), m.intmat.data(), m.esuel.data(),
                coltet.data(), &m.mark, m.pmark.data(), m.fmark.data(), m.tmark.data(), &ndomn,
                tagvol.data(), &ipins, &nfsup, nullptr, &nesup, cavity.data(), &ngefa, gefac.data(),
                &r.nblte, &r.hemin, &r.ierro);
    return r;
  }
  // The smallest squared altitude of the tetrahedra joining p to the faces of the cavity's
  // hull that do not hold p, found by counting how often each face occurs in the cavity.
  double hull_altitude(int p, const std::vector<int>& cavity) const {
    std::vector<std::array<int, 3>> faces;
    const int lf[4][3] = {{3, 2, 4}, {1, 3, 4}, {2, 1, 4}, {1, 2, 3}};
    std::multiset<std::array<int, 3>> seen;
    for (int e : cavity)
      for (auto& f : lf) {
        std::array<int, 3> k{m.tet(f[0], e), m.tet(f[1], e), m.tet(f[2], e)};
        std::sort(k.begin(), k.end());
        seen.insert(k);
      }
    double h = 1e30;
    for (int e : cavity)
      for (auto& f : lf) {
        std::array<int, 3> o{m.tet(f[0], e), m.tet(f[1], e), m.tet(f[2], e)}, k = o;
        std::sort(k.begin(), k.end());
        if (seen.count(k) != 1 || k[0] == p || k[1] == p || k[2] == p) continue;
        h = std::min(h, squared_altitude(m.xyz(o[0]), m.xyz(o[1]), m.xyz(o[2]), m.xyz(p)));
      }
    return h;
  }
};

TEST(LayerCavityTest, Outcomes) {
  struct Case {
    const char* name;
    int ierro;
    int nblte;  // -1: the ball size
    bool oracle_hemin;
  };
  // Each case sets up its cube, point and cavity in `setup`.
  auto centre_ball = [](Cube& c, int& p, std::vector<int>& cav, std::vector<int>&) {
    p = c.vertex(0.5, 0.5, 0.5);
    cav = c.ball(p);
  };
  struct Setup {
    Case c;
    std::function<void(Cube&, int&, std::vector<int>&, std::vector<int>&)> setup;
  };
  const std::vector<Setup> cases = {
      {{"free volume only", 0, 0, false},
       [&](Cube& c, int& p, std::vector<int>& cav, std::vector<int>& g) {
         centre_ball(c, p, cav, g);
         std::fill(c.coltet.begin(), c.coltet.end(), 1);
       }},
      {{"ball back to its centre", 0, -1, true}, centre_ball},
      {{"free tetrahedra are skipped", 0, 3, true},
       [&](Cube& c, int& p, std::vector<int>& cav, std::vector<int>& g) {
         centre_ball(c, p, cav, g);
         for (size_t i = 3; i < cav.size(); ++i) c.coltet[cav[i] - 1] = 1;
         cav.resize(3);
       }},
      {{"second colour in the middle: stops there", 2, 4, false},
       [&](Cube& c, int& p, std::vector<int>& cav, std::vector<int>& g) {
         centre_ball(c, p, cav, g);
         c.coltet[cav[4] - 1] = 3;
       }},
      {{"second colour last: the first differs", 2, 0, false},
       [&](Cube& c, int& p, std::vector<int>& cav, std::vector<int>& g) {
         centre_ball(c, p, cav, g);
         c.coltet[cav.back() - 1] = 3;
       }},
      {{"ball to a point outside it inverts", 1, -2, false},
       [&](Cube& c, int& p, std::vector<int>& cav, std::vector<int>&) {
         cav = c.ball(c.vertex(0.5, 0.5, 0.5));
         const double x[3] = {-1.0, 0.5, 0.5};
         p = c.add(x, 0);
       }},
      {{"one tetrahedron to its own vertex", 0, 1, true},
       [&](Cube& c, int& p, std::vector<int>& cav, std::vector<int>&) {
         cav = {1};
         p = c.m.tet(1, 1);
       }},
  };
  for (const Setup& s : cases) {
    Cube c;
    int p = 0;
    std::vector<int> cav, g;
    s.setup(c, p, cav, g);
    const auto r = c.test(p, cav, g);
    EXPECT_EQ(r.ierro, s.c.ierro) << s.c.name;
    if (s.c.nblte >= 0) {
      EXPECT_EQ(r.nblte, s.c.nblte) << s.c.name;
    } else if (s.c.nblte == -1) {
      EXPECT_EQ(r.nblte, static_cast<int>(cav.size())) << s.c.name;
    }
    if (s.c.oracle_hemin) {
      const double h = c.hull_altitude(p, cav);
      ASSERT_LT(h, 1e29) << s.c.name;
      EXPECT_NEAR(r.hemin, h, 1e-12 * h) << s.c.name;
    }
    if (s.c.nblte == 0 && s.c.ierro == 0) {
      EXPECT_EQ(r.hemin, 1e30) << s.c.name;
    }
  }
  Cube empty;
  const auto r = empty.test(1, {});
  EXPECT_EQ(r.ierro, 0);
  EXPECT_EQ(r.hemin, 1e30);
}

// A point just above one face of a tetrahedron, inside it: the tetrahedron on that face is
// positive but flat against the rounding of its volume. The cube is turned so that no
// coordinate difference is exactly zero (rounding then matters).
TEST(LayerCavityTest, NearlyFlatTetrahedronIsRefused) {
  struct Case {
    double lift;
    int ierro;
  };
  for (const Case k : {Case{1e-3, 0}, Case{1e-13, 1}}) {
    Cube c;
    const double ca = std::cos(0.3), sa = std::sin(0.3), cb = std::cos(0.7), sb = std::sin(0.7);
    for (int q = 1; q <= c.m.npoin; ++q) {
      double* x = &c.m.coord[3 * (q - 1)];
      const double x0 = ca * x[0] - sa * x[1], x1 = sa * x[0] + ca * x[1];
      x[0] = x0;
      x[1] = cb * x1 - sb * x[2];
      x[2] = sb * x1 + cb * x[2];
    }
    const int e = 1;
    const int a = c.m.tet(1, e), b = c.m.tet(2, e), d = c.m.tet(3, e), v4 = c.m.tet(4, e);
    double x[3];
    for (int i = 0; i < 3; ++i)
      x[i] = (c.m.xyz(a)[i] + c.m.xyz(b)[i] + c.m.xyz(d)[i]) / 3 +
             k.lift * (c.m.xyz(v4)[i] - (c.m.xyz(a)[i] + c.m.xyz(b)[i] + c.m.xyz(d)[i]) / 3);
    const int p = c.add(x, 0);
    // Face 4 = (1, 2, 3) joined to p, as the operator would build it.
    const double v6 = triple(c.m.xyz(a), c.m.xyz(b), c.m.xyz(d), c.m.xyz(p));
    ASSERT_GT(v6, 0.0) << k.lift;
    ASSERT_EQ(v6 < 1e-11 * 0.125, k.ierro == 1) << k.lift;
    EXPECT_EQ(c.test(p, {e}).ierro, k.ierro) << k.lift;
  }
}

// A point on a boundary face of a boundary tetrahedron: that face forms no tetrahedron when it
// is listed as geometric for a boundary point, and a flat one otherwise.
TEST(LayerCavityTest, GeometricFaceOnlyForABoundaryPoint) {
  struct Case {
    const char* name;
    bool boundary, listed;
    int ierro;
  };
  const std::vector<Case> cases = {{"boundary point, face listed", true, true, 0},
                                   {"volume point, face listed", false, true, 1},
                                   {"boundary point, not listed", true, false, 1}};
  for (const Case& k : cases) {
    Cube c;
    int e = 0, j = 0;
    for (int t = 1; t <= c.m.nelem && e == 0; ++t)
      for (int i = 1; i <= 4; ++i)
        if (c.m.vois(i, t) < 0) {
          e = t;
          j = i;
          break;
        }
    ASSERT_GT(e, 0);
    const int lf[4][3] = {{3, 2, 4}, {1, 3, 4}, {2, 1, 4}, {1, 2, 3}};
    double x[3] = {0, 0, 0};
    for (int s = 0; s < 3; ++s)
      for (int i = 0; i < 3; ++i) x[i] += c.m.xyz(c.m.tet(lf[j - 1][s], e))[i] / 3;
    const int p = c.add(x, k.boundary ? 1 : 0);
    std::vector<int> g;
    if (k.listed) g = {-c.m.vois(j, e), -c.m.vois(j, e)};
    EXPECT_EQ(c.test(p, {e}, g).ierro, k.ierro) << k.name;
  }
}

TEST(LayerCavityTest, DeletedTetrahedronEndsTheRun) {
  Cube c;
  const int p = c.vertex(0.5, 0.5, 0.5);
  std::vector<int> cav = c.ball(p);
  c.m.tet(1, cav[2]) = 0;
  const int nesup = static_cast<int>(cav.size());
  cav.push_back(0);
  std::vector<int> gefac = {0};
  int code = 0;
  const std::string out =
      capture_stdout([&] { code = host_jump([&] { c.test_prepared(p, nesup, cav, 0, gefac); }); });
  EXPECT_EQ(code, 8);
  EXPECT_NE(out.find("  ## INVALID ELEMENTS IN TESTING CAVITY"), std::string::npos) << out;
}

// ---- kr_edgcav ------------------------------------------------------------------------------

struct Fan {
  KernelMesh m = topo::cube_mesh(2);
  int p = 0;
  std::vector<int> faces;
  std::set<int> ring;
  Fan() {
    m.pmark.resize(m.npoin, 0);
    m.fmark.resize(m.nface, 0);
    for (int q = 1; q <= m.npoin; ++q) {
      const double* x = m.xyz(q);
      if (std::abs(x[0] - 0.5) + std::abs(x[1] - 0.5) + std::abs(x[2]) < 1e-12) p = q;
    }
    for (int f = 1; f <= m.nface; ++f)
      if (m.face(1, f) == p || m.face(2, f) == p || m.face(3, f) == p) {
        faces.push_back(f);
        for (int s = 1; s <= 3; ++s)
          if (m.face(s, f) != p) ring.insert(m.face(s, f));
      }
  }
  // The ring vertices that share a fan face with q.
  std::set<int> beside(int q) const {
    std::set<int> out;
    for (int f : faces) {
      bool has = false;
      for (int s = 1; s <= 3; ++s) has |= m.face(s, f) == q;
      for (int s = 1; has && s <= 3; ++s)
        if (m.face(s, f) != p && m.face(s, f) != q) out.insert(m.face(s, f));
    }
    return out;
  }
  std::vector<std::pair<int, int>> edges(int ipins, int medgl, int* nedgl,
                                         std::vector<int> line = {}) {
    const int nd = 3, nn = 4, nf = static_cast<int>(faces.size());
    const int nline = static_cast<int>(line.size()) / 2;
    std::vector<int> ledgl(2 * medgl + 2, 0);
    line.push_back(0);
    kr_edgcav(&nd, &nn, &m.npoin, &m.nface, m.bface.data(), m.fsufa.data(), m.lfasu.data(), &m.mark,
              m.pmark.data(), m.fmark.data(), &ipins, &nf, faces.data(), &nline, line.data(),
              &medgl, nedgl, ledgl.data());
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < std::max(*nedgl, 0); ++i) out.emplace_back(ledgl[2 * i], ledgl[2 * i + 1]);
    return out;
  }
};

TEST(LayerCavityEdges, FanAroundAnInnerPoint) {
  Fan fan;
  ASSERT_GT(fan.p, 0);
  ASSERT_GE(fan.ring.size(), 4u);
  int n = 0;
  const auto centre = fan.edges(fan.p, 128, &n);
  std::multiset<int> got;
  for (auto [a, b] : centre) {
    EXPECT_EQ(a, fan.p);
    got.insert(b);
  }
  EXPECT_EQ(got, std::multiset<int>(fan.ring.begin(), fan.ring.end()));

  for (int q : fan.ring) {
    const auto e = fan.edges(q, 128, &n);
    std::set<int> expect = fan.ring, side = fan.beside(q);
    ASSERT_EQ(side.size(), 2u) << q;
    expect.erase(q);
    for (int s : side) expect.erase(s);
    std::multiset<int> others;
    for (auto [a, b] : e) {
      EXPECT_EQ(a, q);
      others.insert(b);
    }
    EXPECT_EQ(others, std::multiset<int>(expect.begin(), expect.end())) << "ring vertex " << q;
    EXPECT_EQ(others.count(fan.p), 0u);
  }
}

TEST(LayerCavityEdges, FullListIsFlagged) {
  Fan fan;
  int n = 0;
  const int need = static_cast<int>(fan.ring.size());
  fan.edges(fan.p, need, &n);
  EXPECT_EQ(n, need);
  fan.edges(fan.p, need - 1, &n);
  EXPECT_EQ(n, -1);
}

// ---- fndvoifromedge -------------------------------------------------------------------------

TEST(EdgeTable, FindsTheStoredFaceAndItsEdge) {
  // Two faces: (1, 2, 3) and (3, 2, 4).
  std::vector<int> bfabo = {1, 2, 3, 0, 3, 2, 4, 0};
  const int nn = 4, nfabo = 2;
  std::vector<int> lvoi = {2, 3, 1, 4, 2, 2, 1, 3, -5, 3, 4, 2};
  struct Case {
    int a, b, face, ivoy;
  };
  const std::vector<Case> cases = {
      {3, 2, 1, 1}, {2, 4, 2, 1}, {4, 3, 2, 2}, {1, 3, -5, 0}, {7, 8, 0, 0}};
  for (const Case& k : cases) {
    int ivoy = -1, face = -9;
    capture_stdout([&] {
      face = fndvoifromedge(&k.a, &k.b, &nn, &nfabo, bfabo.data(), nullptr, nullptr, lvoi.data(),
                            &ivoy);
    });
    EXPECT_EQ(face, k.face) << k.a << "-" << k.b;
    EXPECT_EQ(ivoy, k.ivoy) << k.a << "-" << k.b;
  }
  // A stored face that does not hold the edge.
  lvoi[5] = 1;
  int ivoy = 0;
  const int a = 4, b = 2;
  int code = 0;
  const std::string out = capture_stdout([&] {
    code = host_jump([&] {
      fndvoifromedge(&a, &b, &nn, &nfabo, bfabo.data(), nullptr, nullptr, lvoi.data(), &ivoy);
    });
  });
  EXPECT_EQ(code, 8);
  EXPECT_NE(out.find(" ### TOPOLOGY ERROR"), std::string::npos) << out;
}

}  // namespace
}  // namespace dravik::test
