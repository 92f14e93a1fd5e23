// Layer elements split into tetrahedra, checked by signed volumes computed here (positive,
// summing to the element's) and by brute-force face matching between elements; the edge links
// against the brute-force surface links.
#include "core/kernel/layers/layer_prisms/prism_splitting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/hash_faces.h"
#include "host_jump.h"
#include "mesh_fixtures.h"

namespace dravik::test {
namespace {

using Tri = std::array<int, 3>;

double six_volume(const std::vector<double>& x, const int* t) {
  auto p = [&](int k, int i) { return x[3 * (t[k] - 1) + i] - x[3 * (t[0] - 1) + i]; };
  return (p(1, 1) * p(2, 2) - p(1, 2) * p(2, 1)) * p(3, 0) +
         (p(1, 2) * p(2, 0) - p(1, 0) * p(2, 2)) * p(3, 1) +
         (p(1, 0) * p(2, 1) - p(1, 1) * p(2, 0)) * p(3, 2);
}

Tri sorted(int a, int b, int c) {
  Tri t = {a, b, c};
  std::sort(t.begin(), t.end());
  return t;
}

// Face j (1..4) of tetrahedron t: the three other vertices.
Tri face_of(const int* t, int j) {
  int v[3], n = 0;
  for (int k = 0; k < 4; ++k)
    if (k != j - 1) v[n++] = t[k];
  return sorted(v[0], v[1], v[2]);
}

// A skewed prism over the base (0,0,0) (1,0,0) (0,1,0), tops moved by (0.2, 0.3, 1): six times
// its volume is 3.
const double kPrism[6][3] = {{0, 0, 0},     {1, 0, 0},     {0, 1, 0},
                             {0.2, 0.3, 1}, {1.2, 0.3, 1}, {0.2, 1.3, 1}};

TEST(PrismSplit, EveryNumberingGivesThreePositiveTetrahedraLinkedAcrossTheirFaces) {
  std::array<int, 6> label = {1, 2, 3, 4, 5, 6};
  std::set<std::pair<int, bool>> seen;  // (imin, cut of the far side)
  const int ifadw = -11, ifaup = -22, iele0 = 40;
  do {
    std::vector<double> x(18);
    int prism[6];
    for (int s = 0; s < 6; ++s) {
      prism[s] = label[s];
      for (int i = 0; i < 3; ++i) x[3 * (label[s] - 1) + i] = kPrism[s][i];
    }
    int tets[12], nbrs[12], imin = 0;
    const int ndimn = 3, nnode = 4, npoin = 6;
    prism2tet(&ndimn, &nnode, &npoin, x.data(), prism, tets, nbrs, &iele0, &ifadw, &ifaup, &imin);
    ASSERT_EQ(prism[imin - 1], 1);
    double sum = 0;
    for (int e = 0; e < 3; ++e) {
      const double v = six_volume(x, tets + 4 * e);
      ASSERT_GT(v, 1e-12);
      sum += v;
    }
    ASSERT_NEAR(sum, 3.0, 1e-12);
    const Tri bottom = sorted(prism[0], prism[1], prism[2]);
    const Tri top = sorted(prism[3], prism[4], prism[5]);
    for (int e = 0; e < 3; ++e)
      for (int j = 1; j <= 4; ++j) {
        const Tri f = face_of(tets + 4 * e, j);
        int other = 0;
        for (int o = 0; o < 3; ++o)
          for (int k = 1; k <= 4; ++k)
            if (o != e && face_of(tets + 4 * o, k) == f) other = iele0 + 1 + o;
        const int want = other != 0 ? other : f == bottom ? ifadw : f == top ? ifaup : 0;
        ASSERT_EQ(nbrs[4 * e + j - 1], want) << "tet " << e + 1 << " face " << j;
      }
    // Each side quadrilateral is cut by the diagonal through its smallest vertex number.
    std::set<std::pair<int, int>> edges;
    for (int e = 0; e < 3; ++e)
      for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b) {
          const int u = tets[4 * e + a], w = tets[4 * e + b];
          edges.insert({std::min(u, w), std::max(u, w)});
        }
    static constexpr int kSides[3][4] = {{1, 2, 5, 4}, {2, 3, 6, 5}, {3, 1, 4, 6}};
    for (int q = 0; q < 3; ++q) {
      int v[4];
      for (int k = 0; k < 4; ++k) v[k] = prism[kSides[q][k] - 1];
      const bool first = edges.count({std::min(v[0], v[2]), std::max(v[0], v[2])}) > 0;
      const bool second = edges.count({std::min(v[1], v[3]), std::max(v[1], v[3])}) > 0;
      ASSERT_NE(first, second) << "side " << q;
      const int lo = *std::min_element(v, v + 4);
      ASSERT_TRUE(first ? (lo == v[0] || lo == v[2]) : (lo == v[1] || lo == v[3])) << "side " << q;
      // The side away from the smallest vertex, and how it was cut.
      if (std::find(v, v + 4, 1) == v + 4) seen.insert({imin, first});
    }
  } while (std::next_permutation(label.begin(), label.end()));
  // Every starting slot with both cuts of the far side.
  EXPECT_EQ(seen.size(), 12u);
}

TEST(PrismSplit, TwoPrismsCutTheirSharedSideAlike) {
  // Prism A over (p1, p2, p3), prism B over (p2, p7, p3), tops 4, 5, 6, 8 at z = 1: they share
  // the side p2 p3 p6 p5.
  const double at[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                           {1, 0, 1}, {0, 1, 1}, {1, 1, 0}, {1, 1, 1}};
  const int slots_a[6] = {1, 2, 3, 4, 5, 6}, slots_b[6] = {2, 7, 3, 5, 8, 6};
  std::array<int, 8> label;
  std::iota(label.begin(), label.end(), 1);
  do {
    std::vector<double> x(24);
    for (int p = 0; p < 8; ++p)
      for (int i = 0; i < 3; ++i) x[3 * (label[p] - 1) + i] = at[p][i];
    int tets[24], nbrs[24], imin = 0;
    const int ndimn = 3, nnode = 4, npoin = 8, zero = 0, three = 3;
    int pa[6], pb[6];
    for (int s = 0; s < 6; ++s) pa[s] = label[slots_a[s] - 1], pb[s] = label[slots_b[s] - 1];
    prism2tet(&ndimn, &nnode, &npoin, x.data(), pa, tets, nbrs, &zero, &zero, &zero, &imin);
    prism2tet(&ndimn, &nnode, &npoin, x.data(), pb, tets + 12, nbrs + 12, &three, &zero, &zero,
              &imin);
    const std::set<int> side = {label[1], label[2], label[4], label[5]};
    std::set<Tri> on_a, on_b;
    for (int e = 0; e < 6; ++e) {
      ASSERT_GT(six_volume(x, tets + 4 * e), 1e-12);
      for (int j = 1; j <= 4; ++j) {
        const Tri f = face_of(tets + 4 * e, j);
        if (side.count(f[0]) && side.count(f[1]) && side.count(f[2]))
          (e < 3 ? on_a : on_b).insert(f);
      }
    }
    ASSERT_EQ(on_a.size(), 2u);
    ASSERT_EQ(on_a, on_b);
  } while (std::next_permutation(label.begin(), label.end()));
}

TEST(PyramidSplit, CutFromTheSmallestBaseVertexWithoutLinks) {
  const double at[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.4, 0.3, 1}};
  std::array<int, 5> label = {1, 2, 3, 4, 5};
  do {
    std::vector<double> x(15);
    int pyr[6];
    for (int s = 0; s < 5; ++s) {
      pyr[s] = label[s];
      for (int i = 0; i < 3; ++i) x[3 * (label[s] - 1) + i] = at[s][i];
    }
    pyr[5] = 0;
    int tets[8], nbrs[8];
    std::fill(nbrs, nbrs + 8, 7);
    const int ndimn = 3, nnode = 4, npoin = 5, z = 0;
    pyra2tet(&ndimn, &nnode, &npoin, x.data(), pyr, tets, nbrs, &z, &z, &z);
    const double v1 = six_volume(x, tets), v2 = six_volume(x, tets + 4);
    ASSERT_GT(v1, 1e-12);
    ASSERT_GT(v2, 1e-12);
    ASSERT_NEAR(v1 + v2, 2.0, 1e-12);  // six times a third of the unit square by height 1
    for (int k = 0; k < 8; ++k) ASSERT_EQ(nbrs[k], 0);
    // The shared face holds the diagonal from the smallest base vertex.
    const int smallest = *std::min_element(pyr, pyr + 4);
    std::vector<int> common;
    for (int a = 0; a < 4; ++a)
      if (std::count(tets + 4, tets + 8, tets[a])) common.push_back(tets[a]);
    ASSERT_EQ(common.size(), 3u);
    ASSERT_TRUE(std::count(common.begin(), common.end(), smallest));
  } while (std::next_permutation(label.begin(), label.end()));
}

TEST(LayerRecordReduction, TetrahedronPyramidOrPrism) {
  using Six = std::array<int, 6>;
  struct Case {
    const char* what;
    double top4[3], top6[3];  // point 4 (= 5 where merged) and point 6
    Six in;
    int typ;
    Six out;
  };
  // Base 1 (0,0,0), 2 (1,0,0), 3 (0,1,0); point 5 at (1,0,1) when distinct.
  const Case cases[] = {
      {"three tops merged", {0.3, 0.3, 1}, {0, 1, 1}, {1, 2, 3, 4, 4, 4}, 1, {1, 2, 3, 4, 0, 0}},
      {"distinct tops", {0, 0, 1}, {0, 1, 1}, {1, 2, 3, 4, 5, 6}, 3, {1, 2, 3, 4, 5, 6}},
      {"first pyramid sound", {1, 0, 1}, {0, 1, 1}, {1, 2, 3, 4, 4, 6}, 2, {1, 3, 6, 4, 2, 0}},
      // Point 4 at (1,1,1): 1, 6, 4 and the apex 2 lie in the plane y = z.
      {"first pyramid flat", {1, 1, 1}, {0, 1, 1}, {1, 2, 3, 4, 4, 6}, 2, {2, 4, 6, 3, 1, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<double> x = {0, 0, 0, 1,         0,         0,
                             0, 1, 0, k.top4[0], k.top4[1], k.top4[2],
                             1, 0, 1, k.top6[0], k.top6[1], k.top6[2]};
    Six p = k.in;
    int typ = 0;
    const int ndimn = 3, npoin = 6;
    cmpprism_coo(&ndimn, &npoin, x.data(), p.data(), &typ);
    EXPECT_EQ(typ, k.typ);
    EXPECT_EQ(p, k.out);
  }
}

// The faces of a cube's hull linked edge by edge through the table, against the brute force.
TEST(FaceEdgeLinks, MatchTheBruteForceLinks) {
  KernelMesh m = make_cube(2);
  m.fsufa.assign(4 * m.nface, 0);
  KernelMesh want = m;
  brute_face_links(want);
  int size = 97, nbobj = 3 * m.nface, ierro = 0;
  f77newhashtable(&size, &nbobj, &ierro);
  ASSERT_EQ(ierro, 0);
  const int nnode = 4;
  for (int f = 1; f <= m.nface; ++f)
    for (int e = 1; e <= 3; ++e)
      updatefsufa(&nbobj, &nnode, &f, &e, &m.nface, m.bface.data(), m.fsufa.data());
  f77freehashtable();
  EXPECT_EQ(m.fsufa, want.fsufa);
}

TEST(FaceEdgeLinks, BrokenOrFullTableEndsTheRun) {
  KernelMesh m = make_cube(1);
  m.fsufa.assign(4 * m.nface, 0);
  const int nnode = 4;
  struct Case {
    int payload;  // face of a planted entry on edge 1 of face 1; 1 plants none
    int nbobj;
    int code;
    const char* text;
  };
  const Case cases[] = {
      {0, 10, 8, "  ## ERROR: INSSUBLAY: WRONG NEIGH.(2)            0\n  CHECK HASH TAB \n"},
      {-3, 10, 8, "  ## ERROR: INSSUBLAY: WRONG ENTRY IN HASH TAB (2) \n  NEIGH.           -3\n"},
      {1, 1, 2,
       "  ## ERROR: INSSUBLAY: CANNOT ADD FACES (2) \n  INCREASE HASH-TAB SIZE            1\n"},
  };
  for (const Case& k : cases) {
    int size = 7, nbobj = k.nbobj, ierro = 0;
    f77newhashtable(&size, &nbobj, &ierro);
    const int a = m.face(2, 1), b = m.face(3, 1);
    int obj[5] = {std::min(a, b), std::max(a, b), 0, 2, k.payload};
    // A full table: fill it with other keys first.
    for (int n = 0; k.payload == 1 && n < 2; ++n) {
      int other[5] = {1000 + n, 2000, 0, 1, 1};
      f77addhashtab(other, &ierro);
    }
    if (k.payload != 1) f77addhashtab(obj, &ierro);
    int f = 1, e = 1, code = 0;
    const std::string out = capture_stdout([&] {
      code = host_jump(
          [&] { updatefsufa(&nbobj, &nnode, &f, &e, &m.nface, m.bface.data(), m.fsufa.data()); });
    });
    f77freehashtable();
    EXPECT_EQ(code, k.code);
    EXPECT_EQ(out, k.text);
  }
}

}  // namespace
}  // namespace dravik::test
