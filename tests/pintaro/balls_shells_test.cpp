// Vertex balls and edge shells against brute-force searches over every element.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "fixture.h"
#include "host_jump.h"
#include "pintaro/pintaro.h"

namespace {

using dravik::test::capture_stderr;
using pintaro_test::Mesh;

bool holds(const Mesh& m, int t, int v, int n = 4) {
  for (int i = 0; i < n; i++)
    if (m.elt[4 * t + i] == v) return true;
  return false;
}

// The lattice with every boundary face numbered: entry -f for boundary face f.
struct Bounded {
  Mesh m = pintaro_test::lattice(2, 2, 2);
  std::map<int, std::set<int>> face_vertices;  // boundary face -> its vertices
  Bounded() {
    int f = 0;
    for (int t = 1; t <= m.nelt; t++)
      for (int i = 0; i < 4; i++)
        if (m.v(t)[i] == 0) {
          m.v(t)[i] = -(++f);
          for (int k = 0; k < 4; k++)
            if (k != i) face_vertices[f].insert(m.e(t)[k]);
        }
  }
};

TEST(PintaroBalls, EveryVertexBallOfATetrahedralMeshMatchesBruteForce) {
  Bounded b;
  const Mesh& m = b.m;
  std::vector<int64_t> mrk(m.nelt + 1, 0);
  int64_t stamp = 0;
  for (int v = 1; v <= m.nver; v++) {
    std::set<int> expect;
    for (int t = 1; t <= m.nelt; t++)
      if (holds(m, t, v)) expect.insert(t);
    std::vector<int> bal(64), pos(64);
    const int n = Geo_GetVertexBall3d(v, *expect.begin(), ++stamp, m.elt.data(), m.voi.data(),
                                      mrk.data(), 64, bal.data(), pos.data());
    ASSERT_EQ(n, static_cast<int>(expect.size())) << "vertex " << v;
    EXPECT_EQ(std::set<int>(bal.begin(), bal.begin() + n), expect) << "vertex " << v;
    for (int i = 0; i < n; i++) EXPECT_EQ(m.elt[4 * bal[i] + pos[i]], v);
  }
}

TEST(PintaroBalls, ASizeOfFiveAlwaysFailsAndTheDynamicFormRetriesWithTen) {
  Bounded b;
  const Mesh& m = b.m;
  // The corner (2,0,0) lies in two tetrahedra of its cell.
  const int corner = 3;
  std::vector<int> in;
  for (int t = 1; t <= m.nelt; t++)
    if (holds(m, t, corner)) in.push_back(t);
  ASSERT_EQ(in.size(), 2u);
  std::vector<int64_t> mrk(m.nelt + 1, 0);
  int bal[5], pos[5];
  EXPECT_EQ(
      Geo_GetVertexBall3d(corner, in[0], 9, m.elt.data(), m.voi.data(), mrk.data(), 5, bal, pos),
      0);
  for (int t : in) EXPECT_EQ(mrk[t], 0) << "a failed query leaves no stamp";
  int siz = 5;
  int* balTab = static_cast<int*>(malloc(sizeof(int) * siz));
  int* posTab = static_cast<int*>(malloc(sizeof(int) * siz));
  EXPECT_EQ(Geo_GetVertexBallDynamic3d(corner, in[0], 10, m.elt.data(), m.voi.data(), mrk.data(),
                                       &siz, &balTab, &posTab),
            2);
  EXPECT_EQ(siz, 10);
  for (int t : in) EXPECT_EQ(mrk[t], 10);
  free(balTab), free(posTab);
}

TEST(PintaroBalls, EdgeAndTriangleBalls) {
  // Edges (1,2), (2,3), (3,4); entry i is the neighbour through the end that is not local i.
  const std::vector<int> efr{0, 0, 0, 1, 2, 7, 2, 3, 7, 3, 4, 7};
  const std::vector<int> efrVoi{0, 0, 0, 2, 0, 0, 3, 1, 0, 0, 2, 0};
  std::vector<int64_t> mrk(4, 0);
  int bal[8], pos[8];
  EXPECT_EQ(Geo_GetVertexBall1d(2, 1, 1, efr.data(), efrVoi.data(), mrk.data(), 5, bal, pos), 2);
  EXPECT_EQ(std::set<int>(bal, bal + 2), (std::set<int>{1, 2}));
  EXPECT_EQ(Geo_GetVertexBall1d(2, 1, 2, efr.data(), efrVoi.data(), mrk.data(), 4, bal, pos), 0);
  // Four triangles around vertex 5.
  Mesh t;
  t.dim = 2, t.nnod = 3;
  t.add_element(5, 1, 2, 0), t.add_element(5, 2, 3, 0);
  t.add_element(5, 3, 4, 0), t.add_element(5, 4, 1, 0);
  const int nb[5][2] = {{0, 0}, {2, 4}, {3, 1}, {4, 2}, {1, 3}};
  for (int e = 1; e <= 4; e++) t.v(e)[1] = nb[e][0], t.v(e)[2] = nb[e][1];
  std::vector<int64_t> tm(5, 0);
  EXPECT_EQ(Geo_GetVertexBall2d(5, 3, 1, t.elt.data(), t.voi.data(), tm.data(), 16, bal, pos), 4);
  EXPECT_EQ(std::set<int>(bal, bal + 4), (std::set<int>{1, 2, 3, 4}));
  for (int i = 0; i < 4; i++) EXPECT_EQ(pos[i], 0);
  EXPECT_EQ(Geo_GetVertexBall2d(1, 1, 2, t.elt.data(), t.voi.data(), tm.data(), 16, bal, pos), 2);
}

TEST(PintaroShells, EveryEdgeShellMatchesBruteForceWithItsBoundaryFaces) {
  Bounded b;
  const Mesh& m = b.m;
  std::set<std::pair<int, int>> edges;
  for (int t = 1; t <= m.nelt; t++)
    for (int i = 0; i < 4; i++)
      for (int j = i + 1; j < 4; j++) edges.insert(std::minmax(m.e(t)[i], m.e(t)[j]));
  std::vector<int64_t> mrk(m.nelt + 1, 0);
  int64_t stamp = 0;
  int boundary = 0;
  for (const auto& [a, c] : edges) {
    std::set<int> expect;
    for (int t = 1; t <= m.nelt; t++)
      if (holds(m, t, a) && holds(m, t, c)) expect.insert(t);
    std::set<int> faces;
    for (const auto& [f, vs] : b.face_vertices)
      if (vs.count(a) && vs.count(c)) faces.insert(f);
    const int edg[2] = {a, c};
    int shl[64], pos[64], bdyTet[2] = {0, 0}, bdyFac[2] = {0, 0};
    const int n = Geo_GetEdgeShell3d(edg, *expect.begin(), ++stamp, m.elt.data(), m.voi.data(),
                                     mrk.data(), 64, shl, pos, bdyTet, bdyFac);
    const int sz = static_cast<int>(expect.size());
    EXPECT_EQ(n, faces.empty() ? sz : -sz) << a << "-" << c;
    EXPECT_EQ(std::set<int>(shl, shl + sz), expect);
    if (!faces.empty()) {
      boundary++;
      EXPECT_EQ((std::set<int>{bdyFac[0], bdyFac[1]}), faces);
      for (int k = 0; k < 2; k++) EXPECT_TRUE(expect.count(bdyTet[k]));
    }
    // The shell drawn from the ball of one end gives the same tetrahedra.
    int bal[64], bpos[64], fs[64], fpos[64];
    const int nb = Geo_GetVertexBall3d(a, *expect.begin(), ++stamp, m.elt.data(), m.voi.data(),
                                       mrk.data(), 64, bal, bpos);
    const int nf = Geo_GetEdgeShellFromBall3d(m.elt.data(), edg, nb, bal, 64, fs, fpos);
    EXPECT_EQ(std::set<int>(fs, fs + nf), expect);
  }
  EXPECT_GT(boundary, 0);
  EXPECT_LT(boundary, static_cast<int>(edges.size()));
}

TEST(PintaroBalls, RefusedQueries) {
  Bounded b;
  const Mesh& m = b.m;
  std::vector<int64_t> mrk(m.nelt + 1, 0);
  int bal[8], pos[8];
  const int other = m.e(1)[0] == 1 ? m.nver : 1;  // a vertex the first tetrahedron lacks
  struct Case {
    const char* what;
    int vertex, germ, siz;
    int* bal;
    int code;
  } cases[] = {{"no arrays", 1, 1, 8, nullptr, DRAVIK_EXIT_USAGE},
               {"size 3", 1, 1, 3, bal, DRAVIK_EXIT_USAGE},
               {"germ 0", 1, 0, 8, bal, DRAVIK_EXIT_USAGE},
               {"germ without the vertex", other, 1, 8, bal, DRAVIK_EXIT_TOPOLOGY}};
  for (const Case& c : cases) {
    int code = 0;
    capture_stderr([&] {
      code = dravik::test::host_jump([&] {
        Geo_GetVertexBall3d(c.vertex, c.germ, 1, m.elt.data(), m.voi.data(), mrk.data(), c.siz,
                            c.bal, pos);
      });
    });
    EXPECT_EQ(code, c.code) << c.what;
  }
}

TEST(PintaroBalls, ABallPastSixtyFourThousandIsAFullList) {
  // A star of edges around vertex 1, each the neighbour of the next through vertex 1.
  const int n = 70000;
  std::vector<int> efr(3 * (n + 1), 0), voi(3 * (n + 1), 0);
  for (int e = 1; e <= n; e++) {
    efr[3 * e] = 1, efr[3 * e + 1] = e + 1;
    voi[3 * e + 1] = e % n + 1;  // through the end that is not local 1: vertex 1
  }
  std::vector<int64_t> mrk(n + 1, 0);
  int siz = 4;
  int* balTab = static_cast<int*>(malloc(sizeof(int) * siz));
  int* posTab = static_cast<int*>(malloc(sizeof(int) * siz));
  int code = 0;
  const std::string err = capture_stderr([&] {
    code = dravik::test::host_jump([&] {
      Geo_GetVertexBallDynamic1d(1, 1, 1, efr.data(), voi.data(), mrk.data(), &siz, &balTab,
                                 &posTab);
    });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_BUFFER);
  EXPECT_EQ(siz, 65536);  // the refused size is stored before the refusal
  EXPECT_NE(err.find("ball maximal size exceeded (>64000)"), std::string::npos);
  free(balTab), free(posTab);
}

}  // namespace
