// Edge split on tests/data/cube.mesh in kernel form: accepted splits leave a sound database
// (checked by brute force and the kernel's checkers) with the shell cut in two, refusals leave
// the mesh as it was, and a database found broken during the cut ends the run with code 8.
#include <gtest/gtest.h>

#include "core/foundation/exit.h"
#include "edge_rig.h"
#include "host_jump.h"

namespace dravik::test {
namespace {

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

// Every refusal of the quality and capacity tests is decided before the cut: the code the
// operator documents, and not one array of the mesh or the boundary records touched.
TEST_F(EdgeSplit, QualityAndCapacityRefusalsLeaveTheMeshUntouched) {
  const auto ei = edges([&](int a, int b) { return !on_boundary(a, b) && kind(a) < 0; }).at(0);
  const auto eb =
      edges([&](int a, int b) { return on_boundary(a, b) && kind(a) == 2 && kind(b) == 2; }).at(0);
  struct Case {
    const char* what;
    std::array<int, 2> e;
    std::function<void(Rig&)> set;
    int ierro, imem;
  };
  const Case cases[] = {
      {"relative quality of the triangles", eb, [](Rig& g) { g.solqua = 1e-3; }, 3, 0},
      {"largest quality of the triangles", eb, [](Rig& g) { g.sqmax = 1e-3; }, 4, 0},
      {"point off the shell", ei,
       [](Rig& g) {
         for (int x = 0; x < 3; ++x) g.k().coord[3 * g.k().npoin + x] = 5.0;
       },
       9, 0},
      {"relative quality of the halves", ei, [](Rig& g) { g.tolqua = 1e-3; }, 10, 0},
      {"no tetrahedron slot", ei, [](Rig& g) { g.c.melem = g.k().nelem; }, 11, 1},
      {"no boundary point slot", eb, [](Rig& g) { g.c.mboun = g.c.d.nboun; }, 12, 1},
      {"no face slot", eb, [](Rig& g) { g.c.mface = g.k().nface + 1; }, 14, 1},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    Rig g;
    g.place_mid(cs.e[0], cs.e[1]);
    cs.set(g);
    const MeshSnapshot before(g.c);
    const auto lpoib = g.c.d.lpoib;
    const auto bconi = g.c.d.bconi;
    const auto bconr = g.c.bconr;
    const int nboun = g.c.d.nboun;
    Split r;
    capture_stdout([&] { r = g.emet(cs.e[0], cs.e[1], g.shell(cs.e[0], cs.e[1]).at(0)); });
    EXPECT_EQ(r.ierro, cs.ierro);
    EXPECT_EQ(r.imem, cs.imem);
    EXPECT_TRUE(MeshSnapshot(g.c) == before);
    EXPECT_EQ(g.c.d.nboun, nboun);
    EXPECT_EQ(g.c.d.lpoib, lpoib);
    EXPECT_EQ(g.c.d.bconi, bconi);
    EXPECT_EQ(g.c.bconr, bconr);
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

// The degree-limited split: the third vertices of the cut triangles may hold 8 triangles (surface
// points) before the split, and gain one each; on a flat face the curve through two surface
// points is the straight edge, so the point lands at poi1 P1 + (1 - poi1) P2.
TEST_F(EdgeSplit, DegreeLimitedSplitOnAFlatFace) {
  auto inside =
      edges([&](int a, int b) { return on_boundary(a, b) && kind(a) == 2 && kind(b) == 2; });
  std::array<int, 2> e = {0, 0};
  int t1 = 0, t2 = 0;
  for (const auto& s : inside) {
    std::vector<int> fs;
    for (int f = 1; f <= k().nface; ++f) {
      int n = 0;
      for (int j = 1; j <= 3; ++j) n += k().face(j, f) == s[0] || k().face(j, f) == s[1];
      if (n == 2) fs.push_back(f);
    }
    auto third = [&](int f) {
      for (int j = 1; j <= 3; ++j)
        if (k().face(j, f) != s[0] && k().face(j, f) != s[1]) return k().face(j, f);
      return 0;
    };
    if (fs.size() == 2 && kind(third(fs[0])) == 2 && kind(third(fs[1])) == 2) {
      e = s, t1 = third(fs[0]), t2 = third(fs[1]);
      break;
    }
  }
  ASSERT_GT(e[0], 0);
  struct Case {
    int d1, d2, code;
  };
  for (const Case& cs : {Case{9, 8, 5}, Case{8, 9, 7}, Case{8, 8, 0}}) {
    SCOPED_TRACE(cs.code);
    Rig g;
    g.ideg = 1;
    g.degfr[t1 - 1] = cs.d1;
    g.degfr[t2 - 1] = cs.d2;
    // Which face is cut first follows the shell walk: take both orders of the third vertices.
    const int nshell = static_cast<int>(g.shell(e[0], e[1]).size());
    const auto r = g.deg(e[0], e[1], g.shell(e[0], e[1]).at(0), 0.3);
    if (cs.code != 0) {
      EXPECT_TRUE(r.ierro == 5 || r.ierro == 7) << r.ierro;
      continue;
    }
    ASSERT_EQ(r.ierro, 0);
    const int np = g.k().npoin;
    for (int x = 0; x < 3; ++x)
      EXPECT_NEAR(g.k().xyz(np)[x], 0.3 * g.k().xyz(e[0])[x] + 0.7 * g.k().xyz(e[1])[x], 1e-14);
    EXPECT_EQ(g.degfr[t1 - 1], 9);
    EXPECT_EQ(g.degfr[t2 - 1], 9);
    EXPECT_EQ(g.degfr[np - 1], 4);
    EXPECT_EQ(g.k().nelem, k().nelem + nshell);
    EXPECT_EQ(g.faults(), "");
  }
}

}  // namespace
}  // namespace dravik::test

namespace dravik::test {
namespace {

// The layer split on the cube under a field of diagonal metrics, different at every vertex,
// so that the metric of the new point tells which element it was averaged over.
struct LayerRig : Rig {
  static double diag(int p, int d) { return 1.0 + (p * (d + 2)) % 7 + 0.1 * d; }
  LayerRig() {
    for (int p = 1; p <= k().npoin; ++p) {
      double* m = &c.met[6 * (p - 1)];
      double* f = &metfd[6 * (p - 1)];
      std::fill(m, m + 6, 0.0);
      std::fill(f, f + 6, 0.0);
      for (int d = 0; d < 3; ++d) {
        m[kDiag[d]] = diag(p, d);
        f[kDiag[d]] = 2.0 * diag(p + 3, d);
      }
    }
  }
  static constexpr int kDiag[3] = {0, 3, 5};  // m11 m12 m13 m22 m23 m33
  int ridge_a = 0, ridge_b = 0;
  // The log-Euclidean mean of diagonal tensors is the geometric mean of their diagonals.
  void expect_mean_metrics(int np, const std::vector<int>& verts) {
    for (int d = 0; d < 3; ++d) {
      double lm = 0, lf = 0;
      for (int v : verts) {
        lm += std::log(c.met[6 * (v - 1) + kDiag[d]]) / verts.size();
        lf += std::log(metfd[6 * (v - 1) + kDiag[d]]) / verts.size();
      }
      EXPECT_NEAR(c.met[6 * (np - 1) + kDiag[d]], std::exp(lm), 1e-12) << d;
      EXPECT_NEAR(metfd[6 * (np - 1) + kDiag[d]], std::exp(lf), 1e-12) << d;
    }
    for (int off : {1, 2, 4}) EXPECT_NEAR(c.met[6 * (np - 1) + off], 0.0, 1e-12);
  }
  std::array<double, 3> along(int a, int b, double t) {
    std::array<double, 3> x;
    for (int d = 0; d < 3; ++d) x[d] = (1 - t) * k().xyz(a)[d] + t * k().xyz(b)[d];
    return x;
  }
  std::vector<int> faces_with(int a, int b) {
    std::vector<int> out;
    for (int f = 1; f <= k().nface; ++f) {
      if (k().face(1, f) <= 0) continue;
      int n = 0;
      for (int s = 1; s <= 3; ++s) n += k().face(s, f) == a || k().face(s, f) == b;
      if (n == 2 || (a == b && n == 1)) out.push_back(f);
    }
    return out;
  }
};
struct LayerSplit : ::testing::Test, LayerRig {};

TEST_F(LayerSplit, InteriorEdgeSplitsItsShellAndAveragesOverTheHoldingTetrahedron) {
  auto interior = edges([&](int a, int b) { return !on_boundary(a, b) && kind(a) < 0; });
  ASSERT_GE(interior.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const auto e = interior[i * 11 % interior.size()];
    const int a = e[0], b = e[1];
    const auto sh = shell(a, b);
    std::vector<std::array<int, 4>> tets;
    for (int t : sh) tets.push_back({k().tet(1, t), k().tet(2, t), k().tet(3, t), k().tet(4, t)});
    const int nele0 = k().nelem, nfac0 = k().nface, nbou0 = c.d.nboun, np = k().npoin + 1;
    // The weight of a says nothing of where the metric comes from.
    const auto x = along(a, b, 0.3);
    const Split r = emetbl2(a, b, sh[i % sh.size()], x.data(), 0.9);
    ASSERT_EQ(r.ierro, 0) << a << "-" << b;
    EXPECT_EQ(r.iopen, 0);
    EXPECT_EQ(r.imem, 0);
    EXPECT_EQ(idiag, 0);
    EXPECT_EQ(k().nelem, nele0 + static_cast<int>(sh.size()));
    EXPECT_EQ(k().nface, nfac0);
    EXPECT_EQ(c.d.nboun, nbou0);
    EXPECT_EQ(k().npoin, np);
    EXPECT_EQ(c.d.lpoib[np - 1], 0);
    expect_halves(*this, a, b, sh, tets, nele0, np);
    // On the edge the point is in every shell tetrahedron: the first in shell order holds it,
    // and that one kept its number at the head of the ball list.
    const auto first = tets[std::find(sh.begin(), sh.end(), elsup[0]) - sh.begin()];
    expect_mean_metrics(np, {first.begin(), first.end()});
    EXPECT_EQ(faults(), "");
    EXPECT_NEAR(c.volume(), 1.0, 1e-12);
    EXPECT_GT(min_volume(), 0);
  }
}

TEST_F(LayerSplit, WallEdgeMakesFourLinkedTrianglesAndItsBoundaryRecord) {
  auto inside =
      edges([&](int a, int b) { return on_boundary(a, b) && kind(a) == 2 && kind(b) == 2; });
  auto ridge = edges([&](int a, int b) {
    return on_boundary(a, b) && kind(a) == 1 && kind(b) == 1 && c.ridges.count({a, b}) > 0;
  });
  ASSERT_FALSE(inside.empty());
  ASSERT_FALSE(ridge.empty());
  for (const auto& [e, want] : {std::pair{inside[inside.size() / 3], 2}, std::pair{ridge[0], 1}}) {
    LayerRig g;
    const int a = e[0], b = e[1];
    const auto sh = g.shell(a, b);
    const auto f0 = g.faces_with(a, b);
    ASSERT_EQ(f0.size(), 2u);
    const int nele0 = g.k().nelem, nfac0 = g.k().nface, nbou0 = g.c.d.nboun, np = g.k().npoin + 1;
    // Inside a face, the point leans into the first triangle, so only that one holds it.
    auto x = g.along(a, b, 0.5);
    int third = 0;
    for (int s = 1; s <= 3; ++s)
      if (g.k().face(s, f0[0]) != a && g.k().face(s, f0[0]) != b) third = g.k().face(s, f0[0]);
    if (want == 2)
      for (int d = 0; d < 3; ++d) x[d] += 0.02 * (g.k().xyz(third)[d] - x[d]);
    const Split r = g.emetbl2(a, b, sh.back(), x.data());
    ASSERT_EQ(r.ierro, 0);
    EXPECT_EQ(r.iopen, 1);
    EXPECT_EQ(g.k().nelem, nele0 + static_cast<int>(sh.size()));
    EXPECT_EQ(g.k().nface, nfac0 + 2);
    EXPECT_EQ(g.c.d.nboun, nbou0 + 1);
    const int nb = g.c.d.lpoib[np - 1];
    ASSERT_EQ(nb, nbou0 + 1);
    EXPECT_EQ(g.c.kind(np), want);
    const double* dir = &g.c.bconr[5 * (nb - 1) + 2];
    if (want == 2) {
      // The cube face's normal: one axis, up to its sign.
      double big = 0;
      for (int d = 0; d < 3; ++d) big = std::max(big, std::abs(dir[d]));
      EXPECT_NEAR(big, 1.0, 1e-12);
      EXPECT_NEAR(std::abs(dir[0]) + std::abs(dir[1]) + std::abs(dir[2]), 1.0, 1e-12);
      g.expect_mean_metrics(np, {a, b, third});
    } else {
      double l = 0;
      for (int d = 0; d < 3; ++d) l += std::pow(g.k().xyz(b)[d] - g.k().xyz(a)[d], 2);
      for (int d = 0; d < 3; ++d)
        EXPECT_NEAR(dir[d], (g.k().xyz(b)[d] - g.k().xyz(a)[d]) / std::sqrt(l), 1e-12);
    }
    // Four triangles around the point, each linked to whichever triangle shares each edge.
    const auto around = g.faces_with(np, np);
    ASSERT_EQ(around.size(), 4u);
    for (int f : around)
      for (int j = 1; j <= 3; ++j) {
        const int u = g.k().face(j % 3 + 1, f), v = g.k().face((j + 1) % 3 + 1, f);
        std::vector<int> across;
        for (int h : g.faces_with(u, v))
          if (h != f) across.push_back(h);
        ASSERT_EQ(across.size(), 1u);
        EXPECT_EQ(g.k().link(j, f), across[0]) << f << " edge " << j;
      }
    EXPECT_EQ(g.faults(), "");
    EXPECT_NEAR(g.c.volume(), 1.0, 1e-12);
    EXPECT_GT(g.min_volume(), 0);
  }
}

// Refusals decided before anything is written: the mesh and the boundary records as they were.
TEST_F(LayerSplit, RefusalsLeaveTheMeshAlone) {
  const auto ridge = edges([&](int a, int b) {
    return on_boundary(a, b) && kind(a) == 1 && kind(b) == 1 && c.ridges.count({a, b}) > 0;
  });
  const auto ei = edges([&](int a, int b) { return !on_boundary(a, b) && kind(a) < 0; }).at(0);
  struct Case {
    const char* what;
    std::array<int, 2> e;
    std::function<void(LayerRig&, int)> set;
    int ierro, imem;
  };
  const Case cases[] = {
      // The tight triangle bound would refuse with 4 if the corners were not seen first.
      {"open edge between two corners", ridge.at(0),
       [](LayerRig& g, int) {
         g.sqmax = 1e-3;
         for (int p : {g.ridge_a, g.ridge_b}) g.c.d.bconi[6 * (g.c.d.lpoib[p - 1] - 1) + 3] = 0;
       },
       2, 0},
      {"no trial slot", ei, [](LayerRig& g, int) { g.c.mpoin = g.k().npoin; }, 1, 1},
      {"deleted tetrahedron", ei, [](LayerRig& g, int t) { g.k().tet(1, t) = 0; }, 100, 0},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    LayerRig g;
    g.ridge_a = cs.e[0], g.ridge_b = cs.e[1];
    const int t = g.shell(cs.e[0], cs.e[1]).at(0);
    cs.set(g, t);
    const auto x = g.along(cs.e[0], cs.e[1], 0.5);
    for (int d = 0; d < 3; ++d) g.k().coord[3 * g.k().npoin + d] = x[d];
    const MeshSnapshot before(g.c);
    const auto bconi = g.c.d.bconi;
    const auto bconr = g.c.bconr;
    const int nboun = g.c.d.nboun;
    Split r;
    capture_stdout([&] { r = g.emetbl2(cs.e[0], cs.e[1], t, x.data()); });
    EXPECT_EQ(r.ierro, cs.ierro);
    EXPECT_EQ(r.imem, cs.imem);
    EXPECT_TRUE(MeshSnapshot(g.c) == before);
    EXPECT_EQ(g.c.d.nboun, nboun);
    EXPECT_EQ(g.c.d.bconi, bconi);
    EXPECT_EQ(g.c.bconr, bconr);
  }
}

// A ball list too short for the halves is an overflow of the caller's list: the run ends with
// the buffer code before the split, not with a point inserted and half its ball unlisted.
TEST_F(LayerSplit, ShortBallListEndsTheRunWithCode2) {
  const auto e = edges([&](int a, int b) { return !on_boundary(a, b) && kind(a) < 0; }).at(0);
  const auto sh = shell(e[0], e[1]);
  mesup = 2 * static_cast<int>(sh.size()) - 1;
  const auto x = along(e[0], e[1], 0.5);
  const MeshSnapshot before(c);
  int code = 0;
  const std::string out =
      capture_stdout([&] { code = host_jump([&] { emetbl2(e[0], e[1], sh[0], x.data()); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_BUFFER);
  EXPECT_NE(out.find("  ## ERROR: NEWPTOE: INCREASE MESUP"), std::string::npos) << out;
  EXPECT_TRUE(MeshSnapshot(c) == before);
}

}  // namespace
}  // namespace dravik::test

namespace dravik::test {
namespace {

// n tetrahedra (A, B, r_i, r_i+1) around the edge A B, closed, split at its middle: the code,
// or -1/-2 when the counts do not match it.
int split_fan(int n) {
  const int np = n + 2, mpoin = np + 1, melem = 2 * n, mface = 1, mboun = 1;
  std::vector<double> coord(3 * mpoin, 0.0), met(6 * mpoin, 0.0), metfd, dispw(mpoin, 0.0),
      grapw(3 * mpoin, 0.0), field(mpoin, 0.0);
  coord[2] = -1, coord[5] = 1;
  for (int i = 0; i < n; ++i) {
    const double t = 2 * M_PI * i / n;
    coord[3 * (i + 2)] = std::cos(t), coord[3 * (i + 2) + 1] = std::sin(t);
  }
  for (int p = 0; p < mpoin; ++p) met[6 * p] = met[6 * p + 3] = met[6 * p + 5] = 1;
  metfd = met;
  std::vector<int> intmat(4 * melem, 0), esuel(4 * melem, 0);
  for (int i = 0; i < n; ++i) {
    const int r0 = 3 + i, r1 = 3 + (i + 1) % n;
    const int v[4] = {1, 2, r0, r1};
    std::copy(v, v + 4, &intmat[4 * i]);
    esuel[4 * i + 2] = (i + 1) % n + 1;      // across (A, B, r1)
    esuel[4 * i + 3] = (i + n - 1) % n + 1;  // across (A, B, r0)
  }
  std::vector<int> bface(4, 0), fsufa(4, 0), lfasu(1, 0), bconi(6, 0), lpoib(mpoin, 0),
      lpoin(mpoin), pmark(mpoin, 0), fmark(1, 0), tmark(melem, 0), bsurf(4, 0);
  for (int p = 0; p < mpoin; ++p) lpoin[p] = p + 1;
  std::vector<double> bconr(5, 0.0), velem(melem, 1.0), qelem(melem, 1.0), aface(1, 0.0),
      qface(1, 0.0);
  std::vector<int> elsup(4 * n), ilsup(4 * n);
  int npoin = np, nelem = n, nface = 0, nboun = 0, mark = 1, nesup = 0, iopen = -1, iface = 0;
  int ierro = -1, imem = -1, idiag = 1;
  const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, nsurf = 0, ipoi1 = 1, ipoi2 = 2, ielem = 1,
            icrit = 1, mesup = 4 * n;
  const double poi1 = 0.5, coorp[3] = {0, 0, 0}, htar2 = -1, tolqua = 0, gqmax = 0, solqua = 0,
               sqmax = 0;
  newptoemetbl2(&ndimn, &nnode, &melem, &mpoin, &mboun, &mface, &npoin, &nelem, &nface,
                coord.data(), intmat.data(), esuel.data(), bface.data(), fsufa.data(), lfasu.data(),
                &nboun, &nconi, &nconr, bconi.data(), bconr.data(), lpoib.data(), &nsurf,
                bsurf.data(), met.data(), dispw.data(), grapw.data(), metfd.data(), field.data(),
                &ipoi1, &ipoi2, &ielem, &poi1, coorp, lpoin.data(), pmark.data(), fmark.data(),
                tmark.data(), &mark, velem.data(), qelem.data(), aface.data(), qface.data(), &icrit,
                &htar2, &tolqua, &gqmax, &solqua, &sqmax, &mesup, &nesup, elsup.data(),
                ilsup.data(), &iopen, &iface, &ierro, &imem, &idiag);
  if (ierro == 0 && nelem != 2 * n) return -1;
  if (ierro != 0 && (nelem != n || npoin != np)) return -2;
  return ierro;
}

// The fan's outer faces name no boundary triangle, so a walked shell is refused later, with 1,
// by the check of the faces the cut must rebuild: only the walk's limit gives 100.
TEST(LayerSplitShell, AHundredTetrahedraAreWalkedOneMoreIsRefused) {
  EXPECT_EQ(split_fan(100), 1);
  EXPECT_EQ(split_fan(101), 100);
}

}  // namespace
}  // namespace dravik::test
