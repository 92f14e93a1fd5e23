#include "core/kernel/services/search/triangle_filters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/services/search/adjacency.h"
#include "host_jump.h"
#include "mesh_fixtures.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::host_jump;

// A triangle soup: points and triangles (3 vertices per column) added one by one.
struct Soup {
  std::vector<double> coord;
  std::vector<int> intmat;
  int point(double x, double y, double z) {
    coord.insert(coord.end(), {x, y, z});
    return static_cast<int>(coord.size() / 3);
  }
  int tri(int a, int b, int c) {
    intmat.insert(intmat.end(), {a, b, c});
    return static_cast<int>(intmat.size() / 3);
  }
  int npoin() const { return static_cast<int>(coord.size() / 3); }
  int nelem() const { return static_cast<int>(intmat.size() / 3); }
};

struct Filtered {
  std::vector<int> kept;  // candidate triangles, in order
  std::vector<double> ratio;
};

Filtered run_normal_filter(Soup& s, int ielem, const std::vector<int>& cand) {
  std::vector<int> lfnei;
  for (int c : cand) lfnei.insert(lfnei.end(), {1, c});
  int ndimn = 3, nnode = 3, nelem = s.nelem(), npoin = s.npoin();
  int nfne0 = static_cast<int>(cand.size()), nfnei = -1;
  tqtifltn(&ndimn, &nnode, &ielem, &nelem, &npoin, &nfne0, &nfnei, s.intmat.data(), lfnei.data(),
           s.coord.data());
  Filtered f;
  for (int j = 0; j < nfnei; ++j) f.kept.push_back(lfnei[2 * j + 1]);
  return f;
}

// The arguments of tqtiflta, prepared before any call that may jump back to the host.
struct QuadFilter {
  Soup& s;
  int ndimn = 3, nnode = 3, ielem, nelem, npoin, nfne0, nfnei = -1;
  double told2;
  std::vector<int> lfnei;
  std::vector<double> rdnei;
  QuadFilter(Soup& soup, int ie, double t, const std::vector<int>& edges,
             const std::vector<int>& cand)
      : s(soup),
        ielem(ie),
        nelem(soup.nelem()),
        npoin(soup.npoin()),
        nfne0(static_cast<int>(cand.size())),
        told2(t),
        rdnei(cand.size() + 1, -1.0) {
    for (std::size_t j = 0; j < cand.size(); ++j) lfnei.insert(lfnei.end(), {edges[j], cand[j]});
  }
  void run() {
    tqtiflta(&ndimn, &nnode, &ielem, &told2, &nelem, &npoin, &nfne0, &nfnei, s.intmat.data(),
             lfnei.data(), s.coord.data(), rdnei.data());
  }
};

Filtered run_quad_filter(Soup& s, int ielem, double told2, const std::vector<int>& edges,
                         const std::vector<int>& cand) {
  QuadFilter q(s, ielem, told2, edges, cand);
  q.run();
  Filtered f;
  for (int j = 0; j < q.nfnei; ++j) {
    f.kept.push_back(q.lfnei[2 * j + 1]);
    EXPECT_EQ(q.lfnei[2 * j], edges[0]);
    f.ratio.push_back(q.rdnei[j]);
  }
  return f;
}

TEST(TriangleNormalFilter, KeepsTheCandidatesTiltedLessThanCosine08InOrder) {
  Soup s;
  const int o = s.point(0, 0, 0), x = s.point(1, 0, 0), y = s.point(0, 1, 0);
  const int ref = s.tri(o, x, y);  // normal +z
  // Candidates through o and y, tilted about the y axis: z = t x gives cos = 1/sqrt(1+t^2).
  const int at08 = s.tri(o, s.point(1, 0, 0.75), y);    // cos exactly 0.8: rejected
  const int below = s.tri(o, s.point(1, 0, 0.7), y);    // cos 0.819: kept
  const int flipped = s.tri(o, y, s.point(1, 0, 0.1));  // normal -z: rejected
  const int steep = s.tri(o, s.point(1, 0, 2.0), y);    // cos 0.447: rejected
  const int coplanar = s.tri(x, s.point(1, 1, 0), y);   // cos 1: kept
  const int degenerate = s.tri(o, o, y);                // zero normal: rejected
  EXPECT_EQ(run_normal_filter(s, ref, {at08, below, flipped, steep, coplanar, degenerate}).kept,
            (std::vector<int>{below, coplanar}));
  EXPECT_TRUE(run_normal_filter(s, ref, {}).kept.empty());
}

TEST(TriangleQuadFilter, KeepsConvexWellShapedQuadrilateralsWithTheirDiagonalRatio) {
  Soup s;
  const int a = s.point(0, 0, 0), b = s.point(1, 0, 0), c = s.point(0, 1, 0);
  const int ref = s.tri(a, b, c);  // edge 1 runs b -> c, apex a
  // Each candidate shares b, c and adds a fourth vertex d: the quadrilateral b, d, c, a.
  const int square = s.tri(b, s.point(1, 1, 0), c);      // diagonals equal: ratio 1
  const int kite = s.tri(b, s.point(2, 2, 0), c);        // |bc|^2 = 2, |ad|^2 = 8: ratio 4
  const int thin = s.tri(b, s.point(0.52, 0.52, 0), c);  // corner at d has sine 0.08
  const int dart = s.tri(b, s.point(2, -0.3, 0), c);     // reflex at b, ratio 2.045, sines fine
  struct Case {
    double told2;
    std::vector<int> kept;
    std::vector<double> ratio;
  };
  const std::vector<Case> cases = {
      {10.0, {square, kite}, {1.0, 4.0}},
      {4.0, {square, kite}, {1.0, 4.0}},
      {3.9, {square}, {1.0}},
      {1.0, {square}, {1.0}},
      {0.99, {}, {}},
  };
  for (const auto& cs : cases) {
    const Filtered f = run_quad_filter(s, ref, cs.told2, {1, 1, 1, 1}, {square, thin, kite, dart});
    EXPECT_EQ(f.kept, cs.kept) << "told2 " << cs.told2;
    EXPECT_EQ(f.ratio, cs.ratio) << "told2 " << cs.told2;
  }
  // The dart passes the ratio and corner tests and falls to the convexity test alone.
  EXPECT_TRUE(run_quad_filter(s, ref, 100.0, {1}, {dart}).kept.empty());
  // A candidate naming no edge of the reference triangle is dropped.
  EXPECT_EQ(run_quad_filter(s, ref, 10.0, {1, 0}, {square, square}).kept,
            (std::vector<int>{square}));
}

TEST(TriangleQuadFilter, TheSharedEdgeFollowsTheLocalEdgeNumber) {
  Soup s;
  const int a = s.point(0, 0, 0), b = s.point(1, 0, 0), c = s.point(0, 1, 0);
  const int ref = s.tri(b, c, a);  // edge 3 runs b -> c, apex a
  const int square = s.tri(b, s.point(1, 1, 0), c);
  const Filtered f = run_quad_filter(s, ref, 2.0, {3}, {square});
  EXPECT_EQ(f.kept, (std::vector<int>{square}));
  EXPECT_EQ(f.ratio, (std::vector<double>{1.0}));
}

TEST(TriangleQuadFilter, ACandidateMadeOfTheReferenceVerticesEndsTheRun) {
  Soup s;
  const int a = s.point(0, 0, 0), b = s.point(1, 0, 0), c = s.point(0, 1, 0);
  const int ref = s.tri(a, b, c);
  const int twin = s.tri(c, b, a);
  int code = 0;
  QuadFilter q(s, ref, 10.0, {1}, {twin});
  const std::string out = capture_stdout([&] { code = host_jump([&] { q.run(); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_TOPOLOGY);
  EXPECT_NE(out.find(" error in sub tqtiflta: ielem"), std::string::npos) << out;
  EXPECT_NE(out.find(" jelem="), std::string::npos) << out;
}

// The arguments of fiesue2 for the given triangles, the vertex-to-face lists built by
// fielsup1; prepared before any call that may jump back to the host.
struct FaceLists {
  int nnode = 3, nelem, npoin, npoi1, mesup, nesup = 0;
  std::vector<int> esup1, esup2, esuel, lppas, lpoin;
  const Soup& s;
  explicit FaceLists(const Soup& soup)
      : nelem(soup.nelem()),
        npoin(soup.npoin()),
        npoi1(npoin + 1),
        mesup(3 * nelem),
        esup1(mesup + 1),
        esup2(npoin + 2),
        esuel(3 * nelem, -5),
        lppas(npoin),
        lpoin(npoin),
        s(soup) {
    fielsup1(&nnode, &nnode, &nelem, &npoin, &npoi1, &mesup, s.intmat.data(), esup1.data(),
             esup2.data(), &nesup);
  }
  void run() {
    fiesue2(&nnode, &nnode, &nelem, &npoin, &npoi1, &nesup, s.intmat.data(), esup1.data(),
            esup2.data(), esuel.data(), lppas.data(), lpoin.data());
  }
};

std::vector<int> face_neighbours(const Soup& s, std::string* out = nullptr) {
  FaceLists f(s);
  const std::string text = capture_stdout([&] { f.run(); });
  if (out) *out = text;
  return f.esuel;
}

// Brute force: across edge w (from D to B) of f, the faces that run from B to D.
std::vector<std::vector<int>> partners(const Soup& s, int f, int w) {
  static const int e[3][2] = {{2, 3}, {3, 1}, {1, 2}};
  auto v = [&](int j, int g) { return s.intmat[3 * (g - 1) + j - 1]; };
  const int d = v(e[w - 1][0], f), b = v(e[w - 1][1], f);
  std::vector<std::vector<int>> found;
  for (int g = 1; g <= s.nelem(); ++g)
    for (int l = 1; l <= 3; ++l)
      if (g != f && v(e[l - 1][0], g) == b && v(e[l - 1][1], g) == d) found.push_back({g, l});
  return found;
}

TEST(FacesAroundFaces, MatchBruteForceOnTheSurfaceOfACube) {
  const auto cube = dravik::test::make_cube(3, 1.0, 2.0, 0.5);
  Soup s;
  s.coord = cube.coord;
  for (int f = 1; f <= cube.nface; ++f)
    for (int j = 0; j < 3; ++j) s.intmat.push_back(cube.bface[4 * (f - 1) + j]);
  std::string out;
  const auto esuel = face_neighbours(s, &out);
  EXPECT_EQ(out, "");
  for (int f = 1; f <= s.nelem(); ++f)
    for (int w = 1; w <= 3; ++w) {
      const auto p = partners(s, f, w);
      ASSERT_EQ(p.size(), 1u);
      EXPECT_EQ(esuel[3 * (f - 1) + w - 1], p[0][0]);
    }
}

TEST(FacesAroundFaces, OpenAndFlippedEdgesStayZero) {
  Soup s;
  const int a = s.point(0, 0, 0), b = s.point(1, 0, 0), c = s.point(1, 1, 0), d = s.point(0, 1, 0);
  const int e = s.point(2, 0, 0);
  s.tri(a, b, c);  // 1
  s.tri(a, c, d);  // 2: shares a-c with 1, the other way
  s.tri(b, c, e);  // 3: runs b -> c as 1 does: flipped, not linked
  const auto esuel = face_neighbours(s);
  EXPECT_EQ(esuel, (std::vector<int>{0, 2, 0, 0, 0, 1, 0, 0, 0}));
}

TEST(FacesAroundFaces, ThreeFacesOnOneEdgeLinkTheFirstPartnerAndWarnOnce) {
  Soup s;
  const int p = s.point(0, 0, 0), q = s.point(1, 0, 0);
  const int u = s.point(0.5, 1, 0), v = s.point(0.5, -1, 0), w = s.point(0.5, 0, 1);
  s.tri(p, q, u);  // 1: edge 3 runs p -> q
  s.tri(q, p, v);  // 2: edge 3 runs q -> p
  s.tri(q, p, w);  // 3: edge 3 runs q -> p
  std::string out;
  const auto esuel = face_neighbours(s, &out);
  // Face 1 finds 2 and 3 and takes 2 (one multiple neighbour); face 3 then finds face 1
  // alone and takes it, both ways.
  EXPECT_EQ(esuel[2], 3);
  EXPECT_EQ(esuel[5], 1);
  EXPECT_EQ(esuel[8], 1);
  const std::string head = " warning: faces with multiple neighbours= ";
  ASSERT_EQ(out.rfind(head, 0), 0u) << out;
  EXPECT_EQ(std::stoi(out.substr(head.size())), 1) << out;
}

TEST(FacesAroundFaces, MoreThan2001FacesAroundOneVertexEndsTheRunWithTheBufferCode) {
  Soup s;
  const int centre = s.point(0, 0, 0);
  int prev = s.point(1, 0, 0);
  for (int k = 1; k <= 2002; ++k) {
    const int next = s.point(1, k, 0);
    s.tri(centre, prev, next);
    prev = next;
  }
  int code = 0;
  std::string out;
  FaceLists f(s);
  out = capture_stdout([&] { code = host_jump([&] { f.run(); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_BUFFER);
  EXPECT_NE(out.find(" please increase mtrel, needed: "), std::string::npos) << out;
  EXPECT_NE(out.find("2002"), std::string::npos) << out;
}

TEST(FacesAroundFaces, AVertexOutOfRangeEndsTheRunWithTheTopologyCode) {
  Soup s;
  const int a = s.point(0, 0, 0), b = s.point(1, 0, 0);
  s.tri(a, b, 9);
  int nnode = 3, nelem = 1, npoin = 2, npoi1 = 3, nesup = 0;
  std::vector<int> esup1(4), esup2{0, 0, 0}, esuel(3), lppas(2), lpoin(2);
  int code = 0;
  capture_stdout([&] {
    code = host_jump([&] {
      fiesue2(&nnode, &nnode, &nelem, &npoin, &npoi1, &nesup, s.intmat.data(), esup1.data(),
              esup2.data(), esuel.data(), lppas.data(), lpoin.data());
    });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_TOPOLOGY);
}

}  // namespace
