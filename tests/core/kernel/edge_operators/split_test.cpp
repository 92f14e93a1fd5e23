// Edge split on tests/data/cube.mesh in kernel form: accepted splits leave a sound database
// (checked by brute force and the kernel's checkers) with the shell cut in two, refusals leave
// the mesh as it was, and a database found broken during the cut ends the run with code 8.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "capture.h"
#include "cavity_mesh.h"
#include "core/kernel/edge_operators/edge_operators.h"
#include "core/kernel/local/checkers.h"
#include "host_jump.h"
#include "topology_fixture.h"

namespace dravik::test {
namespace {

KernelMesh cube_file() {
  KernelMesh m;
  topo::read_mesh(data_path("cube.mesh").c_str(), m);
  return m;
}

struct Split {
  int ierro = -1, imem = -1, iopen = -1, iface = 0;
};

struct Rig {
  CavityMesh c{cube_file(), 50};
  int mesup = 2000, nesup = 0;
  std::vector<int> elsup = std::vector<int>(2000), ilsup = elsup;
  std::vector<double> vesup = std::vector<double>(2000), qesup = vesup, hesup = vesup;
  std::vector<int> bsurf = std::vector<int>(4 * 8, 7), gerbk = std::vector<int>(1000, 5);
  double htar2 = -1, tolqua = 0, gqmax = 0, solqua = 0, sqmax = 0;
  int icrit = 1, iblmet = 0;

  KernelMesh& k() { return c.m(); }
  // Live tetrahedra holding both a and b, by brute force.
  std::vector<int> shell(int a, int b) {
    std::vector<int> out;
    for (int e = 1; e <= k().nelem; ++e) {
      if (k().tet(1, e) <= 0) continue;
      int n = 0;
      for (int s = 1; s <= 4; ++s) n += k().tet(s, e) == a || k().tet(s, e) == b;
      if (n == 2) out.push_back(e);
    }
    return out;
  }
  bool on_boundary(int a, int b) {
    for (int f = 1; f <= k().nface; ++f) {
      int n = 0;
      for (int s = 1; s <= 3; ++s) n += k().face(s, f) == a || k().face(s, f) == b;
      if (k().face(1, f) > 0 && n == 2) return true;
    }
    return false;
  }
  // Edges of the live tetrahedra, smaller vertex first, filtered.
  template <class Keep>
  std::vector<std::array<int, 2>> edges(Keep keep) {
    std::set<std::array<int, 2>> all;
    for (int e = 1; e <= k().nelem; ++e)
      for (int i = 1; i <= 4; ++i)
        for (int j = i + 1; j <= 4; ++j) {
          int a = k().tet(i, e), b = k().tet(j, e);
          if (a > b) std::swap(a, b);
          all.insert({a, b});
        }
    std::vector<std::array<int, 2>> out;
    for (const auto& ed : all)
      if (keep(ed[0], ed[1])) out.push_back(ed);
    return out;
  }
  // The database faults of CavityMesh::check, less the edge hash, which these operators do not
  // reach (they take no record), plus chkvoi on every live tetrahedron.
  std::string faults() {
    std::string all = c.check(), out;
    for (size_t p = 0; p < all.size();) {
      const size_t q = all.find('\n', p);
      const std::string line = all.substr(p, q - p);
      if (line.rfind("hash", 0) != 0 && line.rfind("chkmshfull", 0) != 0) out += line + "\n";
      p = q == std::string::npos ? all.size() : q + 1;
    }
    const int ndimn = 3, nnode = 4;
    for (int e = 1; e <= k().nelem; ++e) {
      if (k().tet(1, e) <= 0) continue;
      int jerro = 0;
      capture_stdout([&] {
        chkvoi("T", &ndimn, &nnode, &k().npoin, &k().nelem, &k().nface, k().coord.data(),
               k().intmat.data(), k().esuel.data(), k().bface.data(), k().fsufa.data(),
               k().lfasu.data(), &e, &jerro, 1);
      });
      if (jerro != 0) out += "chkvoi fails on " + std::to_string(e) + "\n";
    }
    return out;
  }
  int kind(int ip) { return c.d.lpoib[ip - 1] > 0 ? c.kind(ip) : -1; }
  void place_mid(int a, int b) {
    const int n = k().npoin + 1;
    for (int x = 0; x < 3; ++x) k().coord[3 * (n - 1) + x] = 0.5 * (k().xyz(a)[x] + k().xyz(b)[x]);
  }
  double min_volume() {
    double vmin = 1e30;
    for (int e = 1; e <= k().nelem; ++e) {
      if (k().tet(1, e) <= 0) continue;
      const double* p[4];
      for (int s = 0; s < 4; ++s) p[s] = k().xyz(k().tet(s + 1, e));
      double u[3], v[3], w[3];
      for (int x = 0; x < 3; ++x)
        u[x] = p[1][x] - p[0][x], v[x] = p[2][x] - p[0][x], w[x] = p[3][x] - p[0][x];
      vmin =
          std::min(vmin, w[0] * (u[1] * v[2] - u[2] * v[1]) + w[1] * (u[2] * v[0] - u[0] * v[2]) +
                             w[2] * (u[0] * v[1] - u[1] * v[0]));
    }
    return vmin;
  }

  Split emet(int a, int b, int ielem) {
    KernelMesh& m = k();
    const int ndimn = 3, nnode = 4, nconi = 6, nsurf = 7;
    const double poi1 = 0.5;
    Split r;
    newptoemet(&ndimn, &nnode, &c.melem, &c.mpoin, &c.mboun, &c.mface, &m.npoin, &m.nelem, &m.nface,
               m.coord.data(), m.intmat.data(), m.esuel.data(), m.bface.data(), m.fsufa.data(),
               m.lfasu.data(), &c.d.nboun, &nconi, &c.nconr, c.d.bconi.data(), c.bconr.data(),
               c.d.lpoib.data(), &nsurf, bsurf.data(), c.met.data(), &a, &b, &ielem, &poi1,
               c.lpoin.data(), c.pmark.data(), c.fmark.data(), c.tmark.data(), &c.mark,
               c.velem.data(), c.qelem.data(), c.helem.data(), c.aface.data(), c.qface.data(),
               &icrit, &htar2, &tolqua, &gqmax, &solqua, &sqmax, &mesup, &nesup, elsup.data(),
               ilsup.data(), &r.iopen, &r.iface, &r.ierro, &r.imem);
    return r;
  }
  Split vemet(int a, int b, int ielem, bool second) {
    KernelMesh& m = k();
    const int ndimn = 3, nnode = 4, nconi = 6, nsurf = 7, zero = 0;
    const double poi1 = 0.5;
    Split r;
    if (!second) {
      newptovemet(&ndimn, &nnode, &c.melem, &c.mpoin, &c.mboun, &c.mface, &m.npoin, &m.nelem,
                  &m.nface, m.coord.data(), m.intmat.data(), m.esuel.data(), m.bface.data(),
                  m.fsufa.data(), m.lfasu.data(), &c.d.nboun, &nconi, &c.nconr, c.d.bconi.data(),
                  c.bconr.data(), c.d.lpoib.data(), &nsurf, bsurf.data(), c.met.data(), &a, &b,
                  &ielem, &poi1, c.lpoin.data(), c.pmark.data(), c.fmark.data(), c.tmark.data(),
                  &c.mark, c.velem.data(), c.qelem.data(), c.helem.data(), &icrit, &htar2, &tolqua,
                  &gqmax, &iblmet, c.colpoi.data(), c.coltet.data(), &mesup, &nesup, elsup.data(),
                  ilsup.data(), vesup.data(), qesup.data(), hesup.data(), &r.iopen, &r.iface,
                  &r.ierro, &r.imem);
    } else {
      int iback = 9;
      const double dz = 0;
      newptovemet2(&ndimn, &nnode, &c.melem, &c.mpoin, &c.mboun, &c.mface, &m.npoin, &m.nelem,
                   &m.nface, m.coord.data(), m.intmat.data(), m.esuel.data(), m.bface.data(),
                   m.fsufa.data(), m.lfasu.data(), &c.d.nboun, &nconi, &c.nconr, c.d.bconi.data(),
                   c.bconr.data(), c.d.lpoib.data(), &nsurf, bsurf.data(), c.met.data(), &a, &b,
                   &ielem, &poi1, c.lpoin.data(), c.pmark.data(), c.fmark.data(), c.tmark.data(),
                   &c.mark, c.velem.data(), c.qelem.data(), c.helem.data(), &icrit, &htar2, &tolqua,
                   &gqmax, &iblmet, c.colpoi.data(), c.coltet.data(), &mesup, &nesup, elsup.data(),
                   ilsup.data(), vesup.data(), qesup.data(), hesup.data(), &iback, &zero, &zero,
                   &dz, &dz, &zero, &zero, &zero, &zero, gerbk.data(), &r.iopen, &r.iface, &r.ierro,
                   &r.imem);
      EXPECT_EQ(iback, 0);
    }
    return r;
  }
};

struct EdgeSplit : ::testing::Test, Rig {};

// The halves of every shell tetrahedron: the slot keeps ipoi2's half, nele0 + k takes ipoi1's.
void expect_halves(Rig& t, int a, int b, const std::vector<int>& shell0,
                   const std::vector<std::array<int, 4>>& tets0, int nele0, int npoi1) {
  KernelMesh& m = t.k();
  ASSERT_EQ(t.nesup, 2 * static_cast<int>(shell0.size()));
  std::set<int> listed;
  for (int k = 0; k < static_cast<int>(shell0.size()); ++k) {
    const int old = t.elsup[2 * k], young = t.elsup[2 * k + 1];
    EXPECT_EQ(young, nele0 + k + 1);
    listed.insert(old);
    const auto it = std::find(shell0.begin(), shell0.end(), old);
    ASSERT_NE(it, shell0.end());
    const auto& v = tets0[it - shell0.begin()];
    for (int s = 1; s <= 4; ++s) {
      EXPECT_EQ(m.tet(s, old), v[s - 1] == a ? npoi1 : v[s - 1]);
      EXPECT_EQ(m.tet(s, young), v[s - 1] == b ? npoi1 : v[s - 1]);
    }
    EXPECT_EQ(m.tet(t.ilsup[2 * k], old), npoi1);
    EXPECT_EQ(m.tet(t.ilsup[2 * k + 1], young), npoi1);
  }
  EXPECT_EQ(listed, std::set<int>(shell0.begin(), shell0.end()));
}

TEST_F(EdgeSplit, InteriorEdgesAddOneTetrahedronPerShellTetrahedron) {
  auto interior = edges([&](int a, int b) { return !on_boundary(a, b) && kind(a) < 0; });
  ASSERT_GE(interior.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    const int a = interior[i * 7 % interior.size()][0], b = interior[i * 7 % interior.size()][1];
    const auto sh = shell(a, b);
    std::vector<std::array<int, 4>> tets;
    for (int e : sh) tets.push_back({k().tet(1, e), k().tet(2, e), k().tet(3, e), k().tet(4, e)});
    const int nele0 = k().nelem, nfac0 = k().nface, nbou0 = c.d.nboun, npoi1 = k().npoin + 1;
    place_mid(a, b);
    const Split r = i % 3 == 0 ? emet(a, b, sh.back()) : vemet(a, b, sh.front(), i % 3 == 2);
    ASSERT_EQ(r.ierro, 0) << a << "-" << b;
    EXPECT_EQ(r.iopen, 0);
    EXPECT_EQ(k().nelem, nele0 + static_cast<int>(sh.size()));
    EXPECT_EQ(k().nface, nfac0);
    EXPECT_EQ(c.d.nboun, nbou0);
    EXPECT_EQ(k().npoin, npoi1);
    EXPECT_EQ(c.d.lpoib[npoi1 - 1], 0);
    EXPECT_EQ(c.lpoin[npoi1 - 1], npoi1);
    expect_halves(*this, a, b, sh, tets, nele0, npoi1);
    EXPECT_EQ(shell(a, npoi1).size() + shell(b, npoi1).size(), 2 * sh.size());
    EXPECT_EQ(faults(), "");
    EXPECT_NEAR(c.volume(), 1.0, 1e-12);
    EXPECT_GT(min_volume(), 0);
  }
}

TEST_F(EdgeSplit, BoundaryEdgesCutBothTrianglesAndMakeABoundaryPoint) {
  // A surface edge inside a cube face, then a ridge edge on a cube edge.
  auto inside =
      edges([&](int a, int b) { return on_boundary(a, b) && kind(a) == 2 && kind(b) == 2; });
  auto ridge = edges([&](int a, int b) {
    return on_boundary(a, b) && kind(a) == 1 && kind(b) == 1 && c.ridges.count({a, b}) > 0;
  });
  ASSERT_FALSE(inside.empty());
  ASSERT_FALSE(ridge.empty());
  struct Case {
    std::array<int, 2> e;
    int kind;
  };
  for (const Case& cs : {Case{inside[inside.size() / 2], 2}, Case{ridge[ridge.size() / 2], 1}}) {
    const int a = cs.e[0], b = cs.e[1];
    const auto sh = shell(a, b);
    std::vector<int> faces0;
    for (int f = 1; f <= k().nface; ++f) {
      int n = 0;
      for (int s = 1; s <= 3; ++s) n += k().face(s, f) == a || k().face(s, f) == b;
      if (n == 2) faces0.push_back(f);
    }
    ASSERT_EQ(faces0.size(), 2u);
    std::vector<std::array<int, 4>> tets;
    for (int e : sh) tets.push_back({k().tet(1, e), k().tet(2, e), k().tet(3, e), k().tet(4, e)});
    const int nele0 = k().nelem, nfac0 = k().nface, nbou0 = c.d.nboun, npoi1 = k().npoin + 1;
    place_mid(a, b);
    // The volume-only members refuse every boundary edge, and leave the mesh alone.
    {
      MeshSnapshot before(c);
      EXPECT_EQ(vemet(a, b, sh.front(), false).ierro, 2);
      EXPECT_EQ(vemet(a, b, sh.front(), true).ierro, 2);
      place_mid(a, b);
      EXPECT_TRUE(MeshSnapshot(c) == before);
    }
    const Split r = emet(a, b, sh.front());
    ASSERT_EQ(r.ierro, 0);
    EXPECT_EQ(r.iopen, 1);
    EXPECT_EQ(k().nelem, nele0 + static_cast<int>(sh.size()));
    EXPECT_EQ(k().nface, nfac0 + 2);
    EXPECT_EQ(c.d.nboun, nbou0 + 1);
    expect_halves(*this, a, b, sh, tets, nele0, npoi1);
    // The old triangles keep b's halves, the new ones a's.
    for (int f : faces0) {
      const int* v = &k().bface[4 * (f - 1)];
      EXPECT_TRUE(std::count(v, v + 3, b) == 1 && std::count(v, v + 3, npoi1) == 1);
    }
    for (int f = nfac0 + 1; f <= nfac0 + 2; ++f) {
      const int* v = &k().bface[4 * (f - 1)];
      EXPECT_TRUE(std::count(v, v + 3, a) == 1 && std::count(v, v + 3, npoi1) == 1);
    }
    const int nb = c.d.lpoib[npoi1 - 1];
    ASSERT_EQ(nb, nbou0 + 1);
    EXPECT_EQ(c.kind(npoi1), cs.kind);
    EXPECT_EQ(c.d.bconi[6 * (nb - 1)], npoi1);
    if (cs.kind == 2) {
      // The outward normal of the cube face the point lies on.
      const double* p = k().xyz(npoi1);
      double n[3] = {0, 0, 0};
      for (int x = 0; x < 3; ++x)
        if (std::abs(p[x]) < 1e-12)
          n[x] = -1;
        else if (std::abs(p[x] - 1) < 1e-12)
          n[x] = 1;
      for (int x = 0; x < 3; ++x) EXPECT_NEAR(c.bconr[5 * (nb - 1) + 2 + x], n[x], 1e-12);
      EXPECT_EQ(c.d.bconi[6 * (nb - 1) + 4], k().lfasu[faces0[0] - 1]);
    }
    EXPECT_EQ(faults(), "");
    EXPECT_NEAR(c.volume(), 1.0, 1e-12);
    EXPECT_GT(min_volume(), 0);
  }
}

// What the cut cannot rebuild is refused before anything changes, not found half-way.
TEST_F(EdgeSplit, ShellsTheCutCannotRebuildAreRefusedUntouched) {
  auto interior = edges([&](int a, int b) { return !on_boundary(a, b) && kind(a) < 0; });
  auto inside =
      edges([&](int a, int b) { return on_boundary(a, b) && kind(a) == 2 && kind(b) == 2; });
  const auto ei = interior[interior.size() / 3], eb = inside[inside.size() / 3];
  const auto shi = shell(ei[0], ei[1]), shb = shell(eb[0], eb[1]);
  struct Case {
    const char* what;
    std::array<int, 2> e;
    int ielem;
    std::function<void()> spoil;
    int ierro, imem;
  };
  int f_outer = 0;
  for (int f = 1; f <= k().nface && !f_outer; ++f) {
    int n = 0;
    for (int s = 1; s <= 3; ++s) n += k().face(s, f) == eb[0] || k().face(s, f) == eb[1];
    if (n == 2) f_outer = f;
  }
  const Case cases[] = {
      {"list shorter than the halves", ei, shi[0],
       [&] { mesup = 2 * static_cast<int>(shi.size()) - 1; }, 1, 1},
      {"zero neighbour in the shell", ei, shi[0],
       [&] {
         // An outer face: the shell walk does not cross it, the cut would.
         for (int i = 1; i <= 4; ++i)
           if (k().tet(i, shi[1]) == ei[0]) k().vois(i, shi[1]) = 0;
       },
       1, 0},
      {"free outer edge of a cut triangle", eb, shb[0],
       [&] {
         for (int j = 1; j <= 3; ++j)
           if (k().face(j, f_outer) == eb[0]) k().link(j, f_outer) = 0;
       },
       1, 0},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    cs.spoil();
    place_mid(cs.e[0], cs.e[1]);
    MeshSnapshot before(c);
    const int nboun = c.d.nboun;
    const Split r = emet(cs.e[0], cs.e[1], cs.ielem);
    EXPECT_EQ(r.ierro, cs.ierro);
    EXPECT_EQ(r.imem, cs.imem);
    EXPECT_TRUE(MeshSnapshot(c) == before);
    EXPECT_EQ(c.d.nboun, nboun);
    mesup = 2000;
  }
}

// A neighbour that does not name its shell tetrahedron back is found during the cut; the run
// ends with the topology code instead of returning a mesh that is not one.
TEST_F(EdgeSplit, BrokenBackLinkEndsTheRunWithCode8) {
  auto interior = edges([&](int a, int b) { return !on_boundary(a, b) && kind(a) < 0; });
  for (int member = 0; member < 2; ++member) {
    Rig g;
    auto& c = g.c;
    auto k = [&]() -> KernelMesh& { return c.m(); };
    auto shell = [&](int a, int b) { return g.shell(a, b); };
    const auto e = interior[interior.size() / 2];
    const auto sh = shell(e[0], e[1]);
    // The neighbour of the first shell tetrahedron across its face opposite e[1].
    const int t = sh[0];
    int n = 0;
    for (int i = 1; i <= 4; ++i)
      if (k().tet(i, t) == e[1]) n = k().vois(i, t);
    ASSERT_GT(n, 0);
    for (int j = 1; j <= 4; ++j)
      if (k().vois(j, n) == t) k().vois(j, n) = n;
    g.place_mid(e[0], e[1]);
    int code = 0;
    capture_stdout([&] {
      code = host_jump([&] { member ? g.vemet(e[0], e[1], t, false) : g.emet(e[0], e[1], t); });
    });
    EXPECT_EQ(code, 8) << "member " << member;
  }
}

}  // namespace
}  // namespace dravik::test
