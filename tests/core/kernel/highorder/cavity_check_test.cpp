// The check of a curved cavity before its star is built: its face list, the validity of its
// faces, where a new point lies, the line edges handed with it and the points inside their
// chains; and the stamps it leaves for the star.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/curved_surface/curved_surface.h"
#include "curved_square.h"

namespace cavity_check_test {

using dravik::test::capture_stdout;
using dravik::test::CurvedSquare;
using dravik::test::load_curved_square;

constexpr int kNconi = 4;

// The curved square with a boundary record per point: corners kind 0, points on the sides 1,
// the others 2; room for one more point.
struct Cavity {
  CurvedSquare m = load_curved_square();
  int nboun = 0;
  std::vector<int> lpoib, bconi, pmark, fasup, linep, lineh, lpdel = std::vector<int>(8);
  std::vector<int> iwork = std::vector<int>(256);
  int nfsup = 0, nline = 0, mline = 0, npdel = -1, ierro = -1, imem = -1, ngrow = 0, iprt = 0;

  Cavity() {
    m.coord.resize(3 * (m.npoin + 1));
    nboun = m.npoin;
    lpoib.resize(m.npoin + 1);
    bconi.assign(kNconi * (m.npoin + 1), 0);
    pmark.assign(m.npoin + 1, 0);
    for (int p = 1; p <= m.npoin; ++p) {
      lpoib[p - 1] = p;
      bconi[kNconi * (p - 1)] = p;
      const double x = m.p(p)[0], y = m.p(p)[1];
      const int sides = (x == 0 || x == 1) + (y == 0 || y == 1);
      bconi[kNconi * (p - 1) + 3] = sides == 2 ? 0 : sides == 1 ? 1 : 2;
    }
  }
  int kind(int p) const { return bconi[kNconi * (p - 1) + 3]; }
  std::vector<int> ball(int p) const {
    std::vector<int> b;
    for (int f = 1; f <= m.nface; ++f)
      if (m.v(1, f) == p || m.v(2, f) == p || m.v(3, f) == p) b.push_back(f);
    return b;
  }
  // A point of face f (inside the curved face), stored as point npoin + 1.
  int new_point_in(int f) {
    const auto x = m.at(f, 0.3, 0.3);
    m.coord[3 * m.npoin] = x[0];
    m.coord[3 * m.npoin + 1] = x[1];
    return m.npoin + 1;
  }
  void lines(const std::vector<std::pair<int, int>>& edges) {
    linep.clear();
    for (auto [a, b] : edges) linep.insert(linep.end(), {a, b});
    nline = mline = static_cast<int>(edges.size());
    lineh.assign(nline + 1, 0);
    for (int i = 0; i < nline; ++i) lineh[i] = 1000 + i;
  }
  int run(int ipins, std::vector<int> faces) {
    fasup = faces;
    nfsup = static_cast<int>(faces.size());
    fasup.resize(64);
    const int mfsup = 64, mpdel = static_cast<int>(lpdel.size()),
              mwork = static_cast<int>(iwork.size()), np = m.npoin + 1;
    const double jmin = 1e-12;
    if (linep.empty()) linep.resize(2);
    if (lineh.empty()) lineh.resize(1);
    aux_verifcav(&m.ndimn, &m.nnode, &m.nnodh, &kNconi, &np, &nboun, lpoib.data(), bconi.data(),
                 &m.nface, m.bface.data(), m.bfaho.data(), m.fsufa.data(), m.lfasu.data(),
                 m.coord.data(), &m.mark, m.fmark.data(), pmark.data(), &ipins, &mfsup, &nfsup,
                 fasup.data(), &mline, &nline, linep.data(), lineh.data(), &mpdel, &npdel,
                 lpdel.data(), &mwork, iwork.data(), &jmin, &iprt, &ngrow, &ierro, &imem);
    return ierro;
  }
};

// A point on the side y = 0, not a corner, with its two neighbours on that side.
struct SidePoint {
  int a, p, b;
};
SidePoint side_point(const Cavity& c) {
  std::vector<std::pair<double, int>> side;
  for (int p = 1; p <= c.m.npoin && p <= 145; ++p)
    if (c.m.p(p)[1] == 0) side.push_back({c.m.p(p)[0], p});
  std::sort(side.begin(), side.end());
  const std::size_t k = side.size() / 2;
  return {side[k - 1].second, side[k].second, side[k + 1].second};
}

// Any interior face and one of its neighbours across an edge.
std::pair<int, int> two_neighbours(const Cavity& c) {
  for (int f = 1; f <= c.m.nface; ++f)
    for (int e = 0; e < 3; ++e)
      if (c.m.fsufa[3 * (f - 1) + e] > 0) return {f, c.m.fsufa[3 * (f - 1) + e]};
  return {0, 0};
}

TEST(CurvedCavityCheck, FaceListFaults) {
  Cavity c;
  const auto [f, g] = two_neighbours(c);
  EXPECT_EQ(c.run(c.m.v(1, f), {f, g, f}), 25);
  EXPECT_EQ(c.run(c.m.v(1, f), {f, c.m.nface + 1}), 23);
  EXPECT_EQ(c.run(c.m.v(1, f), {f, 0}), 23);
  c.m.bface[3 * (g - 1)] = -c.m.bface[3 * (g - 1)];
  EXPECT_EQ(c.run(c.m.v(1, f), {f, g}), 24);
}

TEST(CurvedCavityCheck, InvalidFaceIsRefusedWithoutEndingTheRun) {
  Cavity c;
  const auto [f, g] = two_neighbours(c);
  // Fold face f: its node of edge (1, 2) goes beyond vertex 3.
  const int node = c.m.node(1, f), v3 = c.m.v(3, f);
  for (int x = 0; x < 2; ++x)
    c.m.coord[3 * (node - 1) + x] = 3 * c.m.p(v3)[x] - 2 * c.m.coord[3 * (node - 1) + x];
  const std::string out = capture_stdout([&] { c.run(c.m.v(1, g), {g, f}); });
  EXPECT_EQ(c.ierro, 8);
  EXPECT_NE(out.find(" ## aux_verifcav CAUGHT INVALID P2 FACE !!!"), std::string::npos);
}

TEST(CurvedCavityCheck, NewPointMustLieInTheCavityUnlessItMayGrow) {
  struct Case {
    int ngrow, ierro;
    bool appended;
  } cases[] = {{0, 8, false}, {1, 0, true}};
  for (const Case& k : cases) {
    Cavity c;
    const auto [f, g] = two_neighbours(c);
    const int ip = c.new_point_in(g);
    c.ngrow = k.ngrow;
    EXPECT_EQ(c.run(ip, {f}), k.ierro) << k.ngrow;
    const bool has_g =
        std::find(c.fasup.begin(), c.fasup.begin() + c.nfsup, g) != c.fasup.begin() + c.nfsup;
    EXPECT_EQ(has_g, k.appended) << k.ngrow;
  }
}

TEST(CurvedCavityCheck, PointInsideItsFaceIsAccepted) {
  Cavity c;
  const auto [f, g] = two_neighbours(c);
  EXPECT_EQ(c.run(c.new_point_in(f), {f, g}), 0);
  EXPECT_EQ(c.npdel, 0);
  EXPECT_EQ(c.nfsup, 2);
}

TEST(CurvedCavityCheck, RemovingALinePointListsItOrRefusesACorner) {
  struct Case {
    int kind_of_p, ierro, npdel;
  } cases[] = {{1, 0, 1}, {0, 6, 0}};
  for (const Case& k : cases) {
    Cavity c;
    const SidePoint s = side_point(c);
    c.bconi[kNconi * (s.p - 1) + 3] = k.kind_of_p;
    c.lines({{s.a, s.p}, {s.p, s.b}});
    EXPECT_EQ(c.run(s.a, c.ball(s.p)), k.ierro) << k.kind_of_p;
    ASSERT_EQ(c.npdel, k.npdel);
    if (k.npdel == 1) {
      EXPECT_EQ(c.lpdel[0], s.p);
    }
    EXPECT_EQ(c.imem, 0);
  }
}

TEST(CurvedCavityCheck, DuplicateLineEdgeIsDroppedWithAWarning) {
  Cavity c;
  const SidePoint s = side_point(c);
  c.lines({{s.a, s.p}, {s.p, s.a}, {s.p, s.b}});
  c.iprt = 1;
  const std::string out = capture_stdout([&] { c.run(s.a, c.ball(s.p)); });
  EXPECT_EQ(c.ierro, 0);
  EXPECT_EQ(c.nline, 2);
  EXPECT_NE(out.find(" ## aux_verifcav WARNING duplicate lines were given"), std::string::npos);
  std::set<std::pair<int, int>> kept;
  for (int i = 0; i < c.nline; ++i)
    kept.insert({std::min(c.linep[2 * i], c.linep[2 * i + 1]),
                 std::max(c.linep[2 * i], c.linep[2 * i + 1])});
  EXPECT_EQ(kept, (std::set<std::pair<int, int>>{{std::min(s.a, s.p), std::max(s.a, s.p)},
                                                 {std::min(s.p, s.b), std::max(s.p, s.b)}}));
}

TEST(CurvedCavityCheck, LineEdgeInsideOrOffTheCavity) {
  Cavity c;
  const auto [f, g] = two_neighbours(c);
  // The edge shared by f and g.
  std::vector<int> shared;
  for (int j = 1; j <= 3; ++j)
    for (int k = 1; k <= 3; ++k)
      if (c.m.v(j, f) == c.m.v(k, g)) shared.push_back(c.m.v(j, f));
  ASSERT_EQ(shared.size(), 2u);
  c.lines({{shared[0], shared[1]}});
  EXPECT_EQ(c.run(shared[0], {f, g}), 22);
  const SidePoint s = side_point(c);
  c.lines({{s.a, s.p}});
  EXPECT_EQ(c.run(shared[0], {f, g}), 26);
}

TEST(CurvedCavityCheck, AcceptedCavityLeavesItsStamps) {
  Cavity c;
  const int centre = 60;  // an interior point
  ASSERT_EQ(c.kind(centre), 2);
  const std::vector<int> ball = c.ball(centre);
  ASSERT_EQ(c.run(c.m.v(1, ball[0]), ball), 0);
  std::set<int> in(ball.begin(), ball.end()), ends;
  for (int f : ball) {
    EXPECT_EQ(c.m.fmark[f - 1], c.m.mark);
    for (int e = 1; e <= 3; ++e)
      if (!in.count(c.m.fsufa[3 * (f - 1) + e - 1]))
        for (int j = 1; j <= 3; ++j)
          if (j != e) ends.insert(c.m.v(j, f));
  }
  ASSERT_FALSE(ends.empty());
  EXPECT_FALSE(ends.count(centre));
  for (int p : ends) EXPECT_EQ(c.pmark[p - 1], c.m.mark) << p;
  EXPECT_NE(c.pmark[centre - 1], c.m.mark);
}

TEST(CurvedCavityCheck, LineEdgeLookupInEitherOrder) {
  const int linep[] = {4, 7, 7, 9, 9, 4};
  const int n = 3;
  struct Case {
    int a, b, pos;
  } cases[] = {{4, 7, 1}, {7, 4, 1}, {9, 7, 2}, {4, 9, 3}, {4, 4, 0}, {1, 2, 0}};
  for (const Case& k : cases) EXPECT_EQ(aux_edinlines(&k.a, &k.b, &n, linep), k.pos);
}

}  // namespace cavity_check_test
