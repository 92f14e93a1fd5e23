// The quadratic surface writer: one node per surface edge, shared by the two triangles of the
// edge, on the cubic Hermite curve between two surface points and at the middle otherwise; and
// the tangent construction it uses.
#include "core/io/quadratic_surface_writer.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "host_jump.h"
#include "section_reader.h"
#include "writer_fixture.h"

namespace {

using section_test::read_sections;
using section_test::Row;
using section_test::Rows;
using writer_test::exists;
using writer_test::len_of;
using writer_test::tmp;

using V3 = std::array<double, 3>;

double dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The part of e in the plane normal to n, scaled to |e|: e - (e.n) n / |n|^2.
V3 projected(const V3& e, const V3& n) {
  const double s = dot(e, n) / dot(n, n);
  V3 t{e[0] - s * n[0], e[1] - s * n[1], e[2] - s * n[2]};
  const double lt = std::sqrt(dot(t, t));
  if (lt < 1e-300) return {0, 0, 0};
  const double k = std::sqrt(dot(e, e)) / lt;
  return {k * t[0], k * t[1], k * t[2]};
}

// A closed surface of four triangles on the unit sphere (a tetrahedron's boundary, outward),
// its vertices stored as mesh vertices 2 to 5 behind an interior vertex 1. Each vertex's
// normal is its position; kinds may be changed per test.
struct Sphere4 {
  int ndimn = 3, mpoin = 5, mface = 4, nboun = 4;
  std::vector<double> coord;
  std::vector<int> bface = {2, 3, 4, 0, 2, 5, 3, 0, 3, 5, 4, 0, 2, 4, 5, 0};
  std::vector<int> bfaref = {31, 32, 33, 34};
  std::vector<int> lpoib = {0, 1, 2, 3, 4};
  std::vector<int> bconi;
  std::vector<double> bconr;
  std::vector<int> bfavois;
  Sphere4() {
    const double r = 1.0 / std::sqrt(3.0);
    coord = {0.1, 0.2, 0.3, 1, 0, 0, 0, 1, 0, 0, 0, 1, -r, -r, -r};
    for (int ib = 1; ib <= nboun; ++ib) {
      bconi.insert(bconi.end(), {ib + 1, 0, 0, 2, 1, 0});
      const double* p = &coord[3 * ib];
      bconr.insert(bconr.end(), {0, 0, p[0], p[1], p[2]});
    }
    bfavois = neighbours(bface);
  }
  // By brute force: the other triangle holding both ends of edge k (0 when none).
  static std::vector<int> neighbours(const std::vector<int>& tri) {
    const int nf = static_cast<int>(tri.size() / 4);
    std::vector<int> v(tri.size(), 0);
    auto holds = [&](int g, int p) {
      return tri[4 * g] == p || tri[4 * g + 1] == p || tri[4 * g + 2] == p;
    };
    for (int f = 0; f < nf; ++f)
      for (int k = 0; k < 3; ++k) {
        const int a = tri[4 * f + (k + 1) % 3], b = tri[4 * f + (k + 2) % 3];
        for (int g = 0; g < nf; ++g)
          if (g != f && holds(g, a) && holds(g, b)) v[4 * f + k] = g + 1;
      }
    return v;
  }
  V3 at(int v) const { return {coord[3 * v - 3], coord[3 * v - 2], coord[3 * v - 1]}; }
  bool surface_point(int v) const { return bconi[6 * (lpoib[v - 1] - 1) + 3] == 2; }
  // The node of edge (a, b), computed apart from the writer.
  V3 node(int a, int b) const {
    const V3 pa = at(a), pb = at(b);
    V3 m{0.5 * (pa[0] + pb[0]), 0.5 * (pa[1] + pb[1]), 0.5 * (pa[2] + pb[2])};
    if (!surface_point(a) || !surface_point(b)) return m;
    const V3 e{pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
    const V3 ta = projected(e, pa), tb = projected(e, pb);  // normals are the positions
    for (int j = 0; j < 3; ++j) m[j] += 0.125 * (ta[j] - tb[j]);
    return m;
  }
  int write(const std::string& name) {
    return zmfwrtp2(name.c_str(), &ndimn, &mpoin, &mface, coord.data(), lpoib.data(), bface.data(),
                    bfavois.data(), bfaref.data(), &nboun, bconi.data(), bconr.data(),
                    len_of(name));
  }
};

void expect_near(const Row& v, const V3& p) {
  ASSERT_GE(v.size(), 3u);
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(v[j], p[j], 1e-14) << j;
}

// Checks the written file against the surface: vertices in order of first appearance, each
// triangle's nodes where the oracle puts them, one node per edge.
void expect_quadratic(const Sphere4& s, const std::string& name, int nodes) {
  const auto b = read_sections(name);
  ASSERT_TRUE(b.opened);
  EXPECT_EQ(b.order, (std::vector<int>{ZmfVertices, ZmfTrianglesP2}));
  const Rows& v = b.of(ZmfVertices);
  std::vector<int> old;  // file vertex -> mesh vertex
  for (std::size_t f = 0; f < s.bface.size() / 4; ++f)
    for (int j = 0; j < 3; ++j)
      if (std::find(old.begin(), old.end(), s.bface[4 * f + j]) == old.end())
        old.push_back(s.bface[4 * f + j]);
  const int nsurf = static_cast<int>(old.size());
  ASSERT_EQ(v.size(), static_cast<std::size_t>(nsurf + nodes));
  for (int k = 0; k < nsurf; ++k) {
    expect_near(v[k], s.at(old[k]));
    EXPECT_EQ(v[k][3], 0);
  }
  const Rows& t = b.of(ZmfTrianglesP2);
  ASSERT_EQ(t.size(), s.bface.size() / 4);
  std::set<int> used;
  for (std::size_t f = 0; f < t.size(); ++f) {
    SCOPED_TRACE(f);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(old[static_cast<int>(t[f][j]) - 1], s.bface[4 * f + j]);
    for (int j = 0; j < 3; ++j) {
      const int n = static_cast<int>(t[f][3 + j]);
      ASSERT_GT(n, nsurf);
      ASSERT_LE(n, nsurf + nodes);
      used.insert(n);
      expect_near(v[n - 1], s.node(s.bface[4 * f + j], s.bface[4 * f + (j + 1) % 3]));
    }
    EXPECT_EQ(t[f][6], s.bfaref[f]);
  }
  EXPECT_EQ(used.size(), static_cast<std::size_t>(nodes));
}

TEST(QuadraticSurface, ClosedSurfaceSharesOneNodePerEdge) {
  struct Case {
    const char* what;
    int line_vertex;  // mesh vertex made a line point (0: none)
  };
  for (const Case& c : {Case{"all surface points", 0}, Case{"one line point", 5}}) {
    SCOPED_TRACE(c.what);
    Sphere4 s;
    if (c.line_vertex) s.bconi[6 * (s.lpoib[c.line_vertex - 1] - 1) + 3] = 1;
    const std::string name = tmp("p2_closed.meshb");
    int r = -1;
    const std::string out = dravik::test::capture_stdout([&] { r = s.write(name); });
    EXPECT_EQ(r, DRAVIK_WRITE_OK);
    EXPECT_EQ(out, "  % Output " + name +
                       " Mesh ndimn=3, mpoin=5, melem=0, mface=4\n"
                       " Number of Surface points 4 \n 6 P2-Ver 0-P1 4-P2 \n");
    expect_quadratic(s, name, 6);
  }
}

TEST(QuadraticSurface, NodeBetweenTwoSurfacePointsFollowsTheNormals) {
  // Edge (1,0,0)-(0,1,0) with the normals at its ends: by hand, the node lies at
  // (1/2 + sqrt(2)/8, 1/2 + sqrt(2)/8, 0), outside the chord towards the sphere.
  Sphere4 s;
  const std::string name = tmp("p2_hand.meshb");
  dravik::test::capture_stdout([&] { EXPECT_EQ(s.write(name), DRAVIK_WRITE_OK); });
  const auto b = read_sections(name);
  const Rows& t = b.of(ZmfTrianglesP2);
  ASSERT_FALSE(t.empty());
  // Triangle 1 is (2, 3, 4): its first node is that of edge (2, 3).
  const Row& n = b.of(ZmfVertices)[static_cast<int>(t[0][3]) - 1];
  const double c = 0.5 + std::sqrt(2.0) / 8;
  expect_near(n, {c, c, 0});
}

TEST(QuadraticSurface, OpenEdgesGetNodesOfTheirOwn) {
  // Two triangles of a square sharing one diagonal: four open edges and one shared.
  Sphere4 s;
  s.mpoin = 5;
  s.mface = 2;
  s.bface = {2, 3, 4, 0, 3, 5, 4, 0};
  s.bfaref = {1, 2};
  s.bfavois = Sphere4::neighbours(s.bface);
  const std::string name = tmp("p2_open.meshb");
  std::string out;
  out = dravik::test::capture_stdout([&] { EXPECT_EQ(s.write(name), DRAVIK_WRITE_OK); });
  EXPECT_NE(out.find(" 5 P2-Ver 0-P1 2-P2 \n"), std::string::npos) << out;
  expect_quadratic(s, name, 5);
}

TEST(QuadraticSurface, ANeighbourWithoutTheEdgeEndsTheRunWithCodeEight) {
  Sphere4 s;
  // Triangle 1's edge opposite its first vertex is (3, 4); triangle 2 = (2, 5, 3) lacks it.
  // Its neighbours are then 2, 4 (across (2, 4)) and 2 (across (2, 3)).
  s.bfavois[0] = 2;
  const std::string name = tmp("p2_broken.meshb");
  std::remove(name.c_str());
  int code = -1;
  const std::string out =
      dravik::test::capture_stdout([&] { code = dravik::test::host_jump([&] { s.write(name); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_TOPOLOGY);
  EXPECT_NE(out.find("  ## ERROR: (INTERNAL) idxVoi -1 \n"
                     "  Face 2 3 4 edge 0 [3 4] \n"
                     "   ---voi \n"
                     "   Face 2 5 3 \n"
                     "   Face 2 4 5 \n"
                     "   Face 2 5 3 \n"
                     "   ---voi \n"
                     "  Face 2 5 3 \n"),
            std::string::npos)
      << out;
  EXPECT_FALSE(exists(name));
}

TEST(QuadraticSurface, AVertexOutsideTheMeshIsRefused) {
  Sphere4 s;
  s.bface[5] = 6;
  const std::string name = tmp("p2_bad_vertex.meshb");
  std::remove(name.c_str());
  int r = -1;
  const std::string out = dravik::test::capture_stdout([&] { r = s.write(name); });
  EXPECT_EQ(r, DRAVIK_WRITE_FAILED);
  EXPECT_NE(out.find("  ## ERROR: CANNOT WRITE FILE " + name), std::string::npos) << out;
  EXPECT_FALSE(exists(name));
}

TEST(QuadraticSurface, AFileThatCannotBeCreatedIsReported) {
  Sphere4 s;
  writer_test::expect_failures_reported("p2.meshb", [&](const char* name, int len) {
    return s.write(std::string(name, static_cast<std::size_t>(len)));
  });
}

TEST(Tangent, PartOfTheEdgeAcrossTheNormalAtTheEdgeLength) {
  struct Case {
    V3 edge, norm;
  };
  const std::vector<Case> cases = {
      {{0, 0, 2}, {0, 0, 1}},       // along the normal: nothing left
      {{1, 2, 0}, {0, 0, 1}},       // in the tangent plane of a unit normal: the edge itself
      {{1, 2, 3}, {0.3, -0.2, 2}},  // a normal of any length
      {{-1, 0.5, 0.25}, {1, 1, 1}}};
  for (const Case& c : cases) {
    V3 t{9, 9, 9};
    c_gettang(c.edge.data(), c.norm.data(), t.data());
    const V3 want = projected(c.edge, c.norm);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(t[j], want[j], 1e-14);
  }
  V3 t{};
  const V3 e{1, 2, 0}, n{0, 0, 1};
  c_gettang(e.data(), n.data(), t.data());
  EXPECT_EQ(t, e);
}

// The small helpers: a qsort order checked by sorting, the plane test reading each surface's
// record where lsur2 says it starts, the address line, and a pause that reads nothing.
TEST(SurfaceHelpers, OrderPlaneTestAddressLineAndPause) {
  const int a = 5, b = 3, c = 4;
  EXPECT_EQ(cmp_int2(&b, &a), -1);
  EXPECT_EQ(cmp_int2(&a, &b), 1);
  EXPECT_EQ(cmp_int2(&c, &c), 0);
  std::vector<int> v = {9, -2, 7, 7, 0, 3};
  std::qsort(v.data(), v.size(), sizeof(int), cmp_int2);
  EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));

  // Records: surface 1 (plane) at 1, surface 2 (type 3) at 4, surface 3 (plane) at 6.
  const int lsur1[] = {1, 0, 0, 3, 0, 1, 0}, lsur2[] = {4, 6, 8};
  EXPECT_EQ(isPlaneSurface(1, lsur1, lsur2), 1);
  EXPECT_EQ(isPlaneSurface(2, lsur1, lsur2), 0);
  EXPECT_EQ(isPlaneSurface(3, lsur1, lsur2), 1);

  int x = 0;
  const std::string out = dravik::test::capture_stdout([&] { printia("lsur1 trailing", &x, 5); });
  char want[64];
  std::snprintf(want, sizeof want, "array lsur1  pointer @  is %p \n", static_cast<void*>(&x));
  EXPECT_EQ(out, want);

  // Standard input holds a line; the pause leaves it there.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "k\n", 2), 2);
  close(fds[1]);
  const int saved = dup(0);
  dup2(fds[0], 0);
  const int k = 0;
  kro_pause(&k);
  char got = 0;
  EXPECT_EQ(read(0, &got, 1), 1);
  dup2(saved, 0);
  close(saved);
  close(fds[0]);
  EXPECT_EQ(got, 'k');
}

}  // namespace
