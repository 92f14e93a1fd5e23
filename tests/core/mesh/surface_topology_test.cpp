#include "core/mesh/surface_topology.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "mesh_fixtures.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::KernelMesh;

// What dravik_TopoSurf2 hands back, with the lists copied out and released.
struct Topo {
  std::vector<int> fsufa;
  std::vector<std::pair<int, int>> open, multi;
  std::string out;
};

Topo topo(std::vector<int> bface) {
  Topo t;
  const int nface = static_cast<int>(bface.size() / 4);
  t.fsufa.assign(4 * nface, 99);
  int nridg = -1, nmulc = -1, *lridg = nullptr, *lmedg = nullptr;
  t.out = capture_stdout([&] {
    dravik_TopoSurf2(0, nface, bface.data(), t.fsufa.data(), &nridg, &lridg, &nmulc, &lmedg, 0,
                     nullptr, nullptr, nullptr);
  });
  for (int k = 0; k < nridg; ++k) t.open.emplace_back(lridg[2 * k], lridg[2 * k + 1]);
  for (int k = 0; k < nmulc; ++k) t.multi.emplace_back(lmedg[2 * k], lmedg[2 * k + 1]);
  std::free(lridg);
  std::free(lmedg);
  return t;
}

std::pair<int, int> sorted(int a, int b) { return a < b ? std::pair(a, b) : std::pair(b, a); }

int link(const Topo& t, int j, int f) { return t.fsufa[4 * (f - 1) + j - 1]; }

std::vector<int> faces(std::initializer_list<std::array<int, 3>> tris) {
  std::vector<int> b;
  for (const auto& t : tris) b.insert(b.end(), {t[0], t[1], t[2], 0});
  return b;
}

// ---- surface topology -------------------------------------------------------------------

TEST(SurfaceTopology, ClosedSurfaceLinksEveryEdgeBothWays) {
  // The surface of a tetrahedron, consistently oriented.
  Topo t = topo(faces({{1, 3, 2}, {1, 2, 4}, {2, 3, 4}, {1, 4, 3}}));
  EXPECT_TRUE(t.open.empty());
  EXPECT_TRUE(t.multi.empty());
  EXPECT_EQ(t.out, "");
  for (int f = 1; f <= 4; ++f)
    for (int j = 1; j <= 3; ++j) {
      const int g = link(t, j, f);
      ASSERT_GE(g, 1);
      ASSERT_NE(g, f);
      int back = 0;
      for (int k = 1; k <= 3; ++k) back += link(t, k, g) == f;
      EXPECT_EQ(back, 1) << "face " << f << " edge " << j;
    }
}

// Triangles 1..n around the edge (1, 2), each on local edge 3 (opposite its third vertex).
TEST(SurfaceTopology, EdgeOfThreeOrFourTrianglesFormsARing) {
  struct Case {
    int n;
    std::vector<int> ring;  // fsufa(3, t) for t = 1..n
  };
  for (const Case& c : {Case{3, {-3, -1, -2}}, Case{4, {-4, -1, -2, -3}}}) {
    std::vector<int> b;
    for (int k = 1; k <= c.n; ++k) b.insert(b.end(), {k % 2 ? 1 : 2, k % 2 ? 2 : 1, 10 + k, 0});
    Topo t = topo(b);
    std::vector<int> ring;
    for (int k = 1; k <= c.n; ++k) ring.push_back(link(t, 3, k));
    EXPECT_EQ(ring, c.ring) << c.n << " triangles";
    ASSERT_EQ(t.multi.size(), 1u);
    EXPECT_EQ(sorted(t.multi[0].first, t.multi[0].second), std::make_pair(1, 2));
    EXPECT_EQ(t.out,
              "  ## WARNING: DRAVIK: MAXIMAL EDGE CONNECTIVITY " + std::to_string(c.n) + " \n");
    EXPECT_EQ(t.open.size(), 2u * c.n);
  }
}

TEST(SurfaceTopology, SingleTriangleHasThreeOpenEdges) {
  Topo t = topo(faces({{4, 7, 9}}));
  std::set<std::pair<int, int>> open(t.open.begin(), t.open.end());
  EXPECT_EQ(open, (std::set<std::pair<int, int>>{{7, 9}, {9, 4}, {4, 7}}));
  EXPECT_EQ(t.fsufa[0], 0);
  EXPECT_EQ(t.fsufa[1], 0);
  EXPECT_EQ(t.fsufa[2], 0);
  EXPECT_TRUE(t.multi.empty());
}

TEST(SurfaceTopology, DeletedFacesTakeNoPart) {
  // Face 2 would close the edge (1, 2) of face 1; deleted, it leaves that edge open.
  Topo t = topo(faces({{1, 2, 3}, {0, 1, 4}, {3, 2, 5}}));
  EXPECT_EQ(link(t, 1, 1), 3);
  EXPECT_EQ(link(t, 3, 1), 0);
  EXPECT_EQ(link(t, 1, 2), 0);
  EXPECT_EQ(link(t, 2, 2), 0);
  EXPECT_EQ(link(t, 3, 2), 0);
  EXPECT_EQ(t.open.size(), 4u);
}

TEST(SurfaceTopology, PartMeshWithHolesMatchesBruteForce) {
  KernelMesh m;
  ASSERT_EQ(dravik::test::read_mesh(dravik::test::data_path("part.mesh"), m), "");
  for (int f = 5; f <= m.nface; f += 97) m.face(1, f) = 0;
  Topo t = topo(m.bface);
  dravik::test::brute_face_links(m);
  std::set<std::pair<int, int>> open;
  for (int f = 1; f <= m.nface; ++f) {
    if (m.face(1, f) <= 0) continue;
    for (int j = 1; j <= 3; ++j) {
      ASSERT_EQ(link(t, j, f), m.link(j, f)) << "face " << f << " edge " << j;
      if (m.link(j, f) == 0) open.insert(sorted(m.face(j % 3 + 1, f), m.face((j + 1) % 3 + 1, f)));
    }
  }
  std::set<std::pair<int, int>> got;
  for (auto [a, b] : t.open) got.insert(sorted(a, b));
  EXPECT_FALSE(open.empty());
  EXPECT_EQ(got, open);
  EXPECT_EQ(got.size(), t.open.size());
}

TEST(SurfaceTopology, NoFaceGivesEmptyLists) {
  Topo t = topo({});
  EXPECT_TRUE(t.open.empty());
  EXPECT_TRUE(t.multi.empty());
}

TEST(EdgeSort, RowsFollowTheirFirstVertex) {
  std::vector<int> e{5, 1, 2, 9, 7, 3, 2, 8, 1, 4};
  int n = 5;
  dravik_qsortedge(&n, e.data());
  std::vector<int> first;
  std::multiset<std::pair<int, int>> rows;
  for (int k = 0; k < n; ++k) {
    first.push_back(e[2 * k]);
    rows.emplace(e[2 * k], e[2 * k + 1]);
  }
  EXPECT_EQ(first, (std::vector<int>{1, 2, 2, 5, 7}));
  EXPECT_EQ(rows, (std::multiset<std::pair<int, int>>{{1, 4}, {2, 9}, {2, 8}, {5, 1}, {7, 3}}));
}

// ---- boundary-vertex classification ------------------------------------------------------

// A surface with its boundary rows (vertex, 0, 0, kind, 0, 0) and line edges.
struct Boundary {
  KernelMesh m;
  std::vector<int> lpoib, bconi, edges;  // edges: 4 ints a row
  int nboun = 0;
  std::array<int, 3> stats{-1, -1, -1};

  explicit Boundary(KernelMesh mesh) : m(std::move(mesh)) {
    nboun = dravik::test::number_boundary_vertices(m, lpoib);
    bconi.assign(6 * nboun, 0);
    for (int ip = 1; ip <= m.npoin; ++ip)
      if (const int b = lpoib[ip - 1]; b != 0) {
        bconi[6 * (b - 1)] = ip;
        bconi[6 * (b - 1) + 3] = 2;
      }
  }
  int& col(int c, int ip) { return bconi[6 * (lpoib[ip - 1] - 1) + c - 1]; }
  void add_edge(int a, int b) { edges.insert(edges.end(), {a, b, 0, 0}); }
  void classify() {
    Topo t = topo(m.bface);
    m.fsufa = t.fsufa;
    setbconi4(m.npoin, nboun, m.nface, static_cast<int>(edges.size() / 4), lpoib.data(),
              m.bface.data(), m.fsufa.data(), m.lfasu.data(), edges.data(), bconi.data(),
              stats.data());
  }
};

// The 2 x 2 x 2 cube: 8 corners on three faces, 12 edge midpoints on two, 6 face centres.
TEST(BoundaryVertices, CubeKindsFromReferencesAndLineEdges) {
  struct Case {
    const char* what;
    bool ridges;
    std::array<int, 3> stats;
    int corner_kind;
  };
  for (const Case& c :
       {Case{"no line edge: corners stay surface kind, uncounted", false, {6, 12, 0}, 2},
        Case{"ridges as line edges: three at each corner", true, {6, 12, 8}, 0}}) {
    Boundary s(dravik::test::make_cube(2));
    auto on_ridge = [](const double* x) {
      int n = 0;
      for (int i = 0; i < 3; ++i) n += x[i] == 0.0 || x[i] == 1.0;
      return n;
    };
    if (c.ridges)
      for (int a = 1; a <= s.m.npoin; ++a)
        for (int b = a + 1; b <= s.m.npoin; ++b) {
          const double *p = s.m.xyz(a), *q = s.m.xyz(b);
          int same = 0;
          double d = 0;
          for (int i = 0; i < 3; ++i) {
            same += p[i] == q[i] && (p[i] == 0.0 || p[i] == 1.0);
            d += (p[i] - q[i]) * (p[i] - q[i]);
          }
          if (same == 2 && d == 0.25 && on_ridge(p) >= 2 && on_ridge(q) >= 2) s.add_edge(a, b);
        }
    s.classify();
    EXPECT_EQ(s.stats, c.stats) << c.what;
    for (int ip = 1; ip <= s.m.npoin; ++ip) {
      if (s.lpoib[ip - 1] == 0) continue;
      const int n = on_ridge(s.m.xyz(ip));
      const int kind = n == 3 ? c.corner_kind : n == 2 ? 1 : 2;
      EXPECT_EQ(s.col(4, ip), kind) << c.what << ", vertex " << ip;
      if (n == 1) {
        EXPECT_EQ(s.col(2, ip), s.col(3, ip));
      } else if (n == 2) {
        EXPECT_NE(s.col(2, ip), s.col(3, ip));
      }
    }
  }
}

TEST(BoundaryVertices, LineVertexNeedsExactlyTwoLineEdges) {
  // A fan of four triangles of one reference around vertex 1; line edges end at 2 (one),
  // pass through 3 (two) and branch at 1 (three).
  KernelMesh m;
  for (int i = 0; i < 5; ++i) m.add_point(i, i * i, 0);
  m.add_face(1, 2, 3, 4);
  m.add_face(1, 3, 4, 4);
  m.add_face(1, 4, 5, 4);
  m.add_face(1, 5, 2, 4);
  Boundary s(m);
  s.add_edge(2, 3);
  s.add_edge(3, 1);
  s.add_edge(1, 4);
  s.add_edge(1, 5);
  s.col(4, 1) = 1;  // a line vertex as read
  s.classify();
  EXPECT_EQ(s.col(4, 1), 0);
  EXPECT_EQ(s.col(4, 2), 0);
  EXPECT_EQ(s.col(4, 3), 1);
  EXPECT_EQ(s.col(4, 4), 0);
  EXPECT_EQ(s.col(4, 5), 0);
  EXPECT_EQ(s.col(2, 3), 4);
  EXPECT_EQ(s.col(3, 3), 4);
  EXPECT_EQ(s.stats, (std::array<int, 3>{0, 1, 4}));
}

// Two closed tetrahedral surfaces of references 1 and 2 touching at vertex 1 only, as domain
// splitting leaves a sub-domain pinched at a vertex: no line passes there, so the vertex is held
// as a corner, not taken for a line point that no background line could carry.
TEST(BoundaryVertices, PinchBetweenTwoSurfacesIsACorner) {
  KernelMesh m;
  m.add_point(0, 0, 0);
  for (double s : {1.0, -1.0}) {
    m.add_point(s, 0, 0);
    m.add_point(0, s, 0);
    m.add_point(0, 0, s);
  }
  for (int ref = 1; ref <= 2; ++ref) {
    const int a = ref == 1 ? 2 : 5, b = a + 1, c = a + 2;
    m.add_face(1, b, a, ref);
    m.add_face(1, a, c, ref);
    m.add_face(1, c, b, ref);
    m.add_face(a, b, c, ref);
  }
  Boundary s(m);
  s.classify();
  EXPECT_EQ(s.col(4, 1), 0);
  EXPECT_NE(s.col(2, 1), s.col(3, 1));
  for (int ip = 2; ip <= 7; ++ip) EXPECT_EQ(s.col(4, ip), 2) << "vertex " << ip;
  EXPECT_EQ(s.stats, (std::array<int, 3>{6, 0, 1}));
}

// The file's Edges keyword: pairs of vertex numbers.
std::vector<std::pair<int, int>> read_edges(const std::string& path) {
  std::ifstream in(path);
  std::string word;
  while (in >> word && word != "Edges") {
  }
  int n = 0, a = 0, b = 0, ref = 0;
  in >> n;
  std::vector<std::pair<int, int>> e;
  for (int k = 0; k < n && in >> a >> b >> ref; ++k) e.emplace_back(a, b);
  return e;
}

// The classification rules applied to the mesh directly: the distinct references around each
// vertex, the edges not shared by exactly two triangles, the line edges at each vertex.
TEST(BoundaryVertices, PartMeshMatchesBruteForce) {
  const std::string path = dravik::test::data_path("part.mesh");
  KernelMesh m;
  ASSERT_EQ(dravik::test::read_mesh(path, m), "");
  Boundary s(m);
  for (int f = 7; f <= s.m.nface; f += 61) s.m.face(1, f) = 0;  // open some holes
  const auto file_edges = read_edges(path);
  ASSERT_EQ(file_edges.size(), 145u);
  for (auto [a, b] : file_edges) s.add_edge(a, b);
  // Kinds as read: mostly surface, some required, corners and line vertices.
  std::vector<int> kind0(s.m.npoin + 1, 0);
  for (int ip = 1; ip <= s.m.npoin; ++ip) {
    if (s.lpoib[ip - 1] == 0) continue;
    const int k = ip % 37 == 0 ? -1 : ip % 41 == 0 ? -2 : ip % 43 == 0 ? 0 : ip % 11 == 0 ? 1 : 2;
    s.col(4, ip) = kind0[ip] = k;
  }
  s.classify();

  std::vector<std::vector<int>> refs(s.m.npoin + 1);
  std::map<std::pair<int, int>, int> faces_on;
  for (int f = 1; f <= s.m.nface; ++f) {
    if (s.m.face(1, f) <= 0) continue;
    for (int j = 1; j <= 3; ++j) {
      auto& r = refs[s.m.face(j, f)];
      if (std::find(r.begin(), r.end(), s.m.lfasu[f - 1]) == r.end()) r.push_back(s.m.lfasu[f - 1]);
      ++faces_on[sorted(s.m.face(j, f), s.m.face(j % 3 + 1, f))];
    }
  }
  std::vector<bool> on_odd_edge(s.m.npoin + 1, false);
  for (auto [e, n] : faces_on)
    if (n != 2) on_odd_edge[e.first] = on_odd_edge[e.second] = true;
  std::vector<int> line_edges(s.m.npoin + 1, 0);
  for (auto [a, b] : file_edges) ++line_edges[a], ++line_edges[b];

  std::array<int, 3> stats{0, 0, 0};
  int checked = 0;
  for (int ip = 1; ip <= s.m.npoin; ++ip) {
    if (s.lpoib[ip - 1] == 0) continue;
    const auto& r = refs[ip];
    const int nref = static_cast<int>(r.size());
    int kind = kind0[ip];
    if (kind == 2 && (on_odd_edge[ip] || line_edges[ip] > 0)) kind = 1;
    if (kind == 0) {
      ++stats[2];
    } else if (kind == 1) {
      kind = line_edges[ip] == 2 ? 1 : 0;
      ++stats[kind == 1 ? 1 : 2];
    } else if (nref == 1) {
      ++stats[0];
    } else if (nref == 2) {
      kind = 1;
      ++stats[1];
    }
    ASSERT_EQ(s.col(4, ip), kind) << "vertex " << ip;
    ASSERT_EQ(s.col(2, ip), nref >= 1 ? r[0] : 0) << "vertex " << ip;
    ASSERT_EQ(s.col(3, ip), nref >= 2 ? r[1] : nref == 1 ? r[0] : 0) << "vertex " << ip;
    ASSERT_EQ(s.col(1, ip), ip);
    ++checked;
  }
  EXPECT_EQ(checked, s.nboun);
  EXPECT_EQ(s.stats, stats);
  EXPECT_GT(stats[0] * stats[1] * stats[2], 0);
}

TEST(BoundaryVertices, CountsPrintedByKind) {
  std::vector<int> bconi;
  for (int kind : {2, 1, 0, -1, -2, 1, 2, 2}) bconi.insert(bconi.end(), {1, 0, 0, kind, 0, 0});
  const std::string out = capture_stdout([&] { countbdry(8, bconi.data()); });
  EXPECT_EQ(out,
            "           5 Points inside surfaces \n"
            "           2 Points along  lines \n"
            "           1 Points corners  \n");
}

}  // namespace
