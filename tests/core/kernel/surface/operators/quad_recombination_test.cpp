// Recombination of triangle pairs into quadrilaterals on small hand-made surfaces: pairs of
// one reference merge with the orientation of the first triangle, lone triangles end
// degenerate, and the capacities are honoured.
#include "core/kernel/surface/operators/quad_recombination.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "capture.h"
#include "host_jump.h"

namespace dravik::test {
namespace {

// Triangles (nnode 4: three vertices and a spare row) with references and neighbours.
struct Surface {
  std::vector<double> coord;
  std::vector<int> tri, ref, nbr;
  int ntri() const { return static_cast<int>(ref.size()); }
};

struct Result {
  int code = 0, nquad = -1;
  std::vector<std::array<int, 4>> quads;
  std::vector<int> refs;
  std::string out;
};

Result recombine(const Surface& s, int mquad) {
  const int ndimn = 3, nnode = 4, nnod4 = 4, nconi = 6, mesup = 0, nboun = 0;
  const int ne = s.ntri(), np = static_cast<int>(s.coord.size() / 3);
  const int room = std::max(mquad, 1);
  std::vector<int> inquad(4 * static_cast<std::size_t>(room), 0), lqmat(room, 0);
  std::vector<int> esup1(ne), lpoin(np), lelem(ne), ltria(ne);
  Result r;
  r.out = capture_stdout([&] {
    r.code = host_jump([&] {
      bltriquad(&ndimn, &nnode, &nnod4, &nconi, &mesup, &mquad, &ne, &np, &nboun, &r.nquad,
                s.tri.data(), s.ref.data(), inquad.data(), lqmat.data(), esup1.data(),
                s.nbr.data(), lpoin.data(), lelem.data(), ltria.data(), s.coord.data());
    });
  });
  for (int q = 0; q < r.nquad; ++q) {
    r.quads.push_back({inquad[4 * q], inquad[4 * q + 1], inquad[4 * q + 2], inquad[4 * q + 3]});
    r.refs.push_back(lqmat[q]);
  }
  return r;
}

std::string report(int ne, int pairs, int degenerate) {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                " nr. of triangles in orig. mesh:%10d\n nr. of regular quads formed   :%10d\n"
                " nr. of degenerate quads left  :%10d\n total nr. of quads formed     :%10d\n",
                ne, pairs, degenerate, pairs + degenerate);
  return buf;
}

// The unit square split along its diagonal 1-3: triangles (1, 2, 3) and (1, 3, 4). Triangle 1's
// side opposite vertex 2 (its second) faces triangle 2, whose side opposite vertex 4 (its third)
// faces triangle 1.
Surface square(int ref2) {
  Surface s;
  s.coord = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  s.tri = {1, 2, 3, 0, 1, 3, 4, 0};
  s.ref = {5, ref2};
  s.nbr = {0, 2, 0, 0, 0, 0, 1, 0};
  return s;
}

TEST(Bltriquad, ASquareOfOneReferenceBecomesOneQuadrilateral) {
  const Result r = recombine(square(5), 2);
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.nquad, 1);
  // (L, apex, R, O) for the side opposite vertex 2 of triangle 1: L = 1, apex 2, R = 3, O = 4.
  EXPECT_EQ(r.quads[0], (std::array<int, 4>{1, 2, 3, 4}));
  EXPECT_EQ(r.refs[0], 5);
  EXPECT_EQ(r.out, report(2, 1, 0));
}

TEST(Bltriquad, TrianglesOfTwoReferencesStayApartAsDegenerateQuadrilaterals) {
  const Result r = recombine(square(6), 2);
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.nquad, 2);
  EXPECT_EQ(r.quads[0], (std::array<int, 4>{1, 2, 3, 3}));
  EXPECT_EQ(r.quads[1], (std::array<int, 4>{1, 3, 4, 4}));
  EXPECT_EQ(r.refs, (std::vector<int>{5, 6}));
  EXPECT_EQ(r.out, report(2, 0, 2));
}

TEST(Bltriquad, ARhombusMergesOnlyWhileItsDiagonalRatioIsAtMost19) {
  // Diagonals 1 (2-4) and 2a (1-3): ratio 1.8 merges in the last pass, 2.2 never does.
  for (const auto& [a, merged] : {std::pair{0.9, true}, std::pair{1.1, false}}) {
    Surface s = square(5);
    s.coord = {-a, 0, 0, 0, -0.5, 0, a, 0, 0, 0, 0.5, 0};
    const Result r = recombine(s, 2);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.nquad, merged ? 1 : 2) << a;
    EXPECT_EQ(r.out, merged ? report(2, 1, 0) : report(2, 0, 2)) << a;
  }
}

TEST(Bltriquad, CapacitiesAreHonoured) {
  Surface one;
  one.coord = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  one.tri = {1, 2, 3, 0};
  one.ref = {1};
  one.nbr = {0, 0, 0, 0};
  const Result single = recombine(one, 1);
  EXPECT_EQ(single.nquad, 1);
  EXPECT_EQ(single.out, report(1, 0, 1));
  // No room for nelem / 2 quadrilaterals: nothing is built, nothing is said.
  Surface four = square(5);
  for (int k = 0; k < 2; ++k) {
    four.tri.insert(four.tri.end(), {1, 2, 3, 0});
    four.ref.push_back(7 + k);
    four.nbr.insert(four.nbr.end(), {0, 0, 0, 0});
  }
  const Result none = recombine(four, 1);
  EXPECT_EQ(none.code, 0);
  EXPECT_EQ(none.nquad, 0);
  EXPECT_EQ(none.out, "");
  // Room for the pairs but not for the degenerate ones: nothing is handed back, a warning says
  // why, and the run goes on.
  const Result full = recombine(square(6), 1);
  EXPECT_EQ(full.code, 0);
  EXPECT_EQ(full.nquad, 0);
  EXPECT_EQ(full.out,
            "  ## WARNING: BLTRIQUAD: INCREASE MQUAD            1\n  NEEDED            2\n");
}

TEST(Bltriquad, APairWithoutAFourthVertexEndsTheRunWithTheTopologyCode) {
  // Two copies of one triangle, each the other's neighbour across its first side: the shape
  // filter meets the pair first and ends the run the same way.
  Surface s;
  s.coord = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  s.tri = {1, 2, 3, 0, 1, 2, 3, 0};
  s.ref = {4, 4};
  s.nbr = {2, 0, 0, 0, 1, 0, 0, 0};
  const Result r = recombine(s, 2);
  EXPECT_EQ(r.code, 8) << r.out;
  EXPECT_NE(r.out.find(" error in sub t"), std::string::npos) << r.out;
  EXPECT_EQ(r.nquad, 0);
}

// An n x n grid of unit squares of side 1/n, each cut along the diagonal from its lower left
// corner; the neighbours are found by brute force over all triangle pairs.
Surface grid(int n) {
  Surface s;
  auto id = [&](int i, int j) { return j * (n + 1) + i + 1; };
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) s.coord.insert(s.coord.end(), {1.0 * i / n, 1.0 * j / n, 0.0});
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      s.tri.insert(s.tri.end(), {id(i, j), id(i + 1, j), id(i + 1, j + 1), 0});
      s.tri.insert(s.tri.end(), {id(i, j), id(i + 1, j + 1), id(i, j + 1), 0});
      s.ref.insert(s.ref.end(), {3, 3});
    }
  const int nt = s.ntri();
  s.nbr.assign(4 * static_cast<std::size_t>(nt), 0);
  for (int t = 0; t < nt; ++t)
    for (int k = 0; k < 3; ++k) {
      const int a = s.tri[4 * t + (k + 1) % 3], b = s.tri[4 * t + (k + 2) % 3];
      for (int u = 0; u < nt; ++u) {
        if (u == t) continue;
        int hits = 0;
        for (int m = 0; m < 3; ++m) hits += s.tri[4 * u + m] == a || s.tri[4 * u + m] == b;
        if (hits == 2) s.nbr[4 * t + k] = u + 1;
      }
    }
  return s;
}

TEST(Bltriquad, AGridOfCutSquaresPairsIntoItsSquares) {
  const Surface s = grid(10);
  const Result r = recombine(s, 200);
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.nquad, 100);
  EXPECT_EQ(r.out, report(200, 100, 0));
  // Each quadrilateral is one cell: four distinct corners, counter-clockwise, area 1/100.
  for (const auto& q : r.quads) {
    double area = 0;
    for (int k = 0; k < 4; ++k) {
      const double* p = &s.coord[3 * static_cast<std::size_t>(q[k] - 1)];
      const double* n = &s.coord[3 * static_cast<std::size_t>(q[(k + 1) % 4] - 1)];
      area += 0.5 * (p[0] * n[1] - n[0] * p[1]);
    }
    EXPECT_NEAR(area, 0.01, 1e-15);
    EXPECT_EQ(std::set<int>(q.begin(), q.end()).size(), 4u);
  }
  for (int ref : r.refs) EXPECT_EQ(ref, 3);
}

}  // namespace
}  // namespace dravik::test
