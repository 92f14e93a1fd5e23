// Lines of the Reeb-graph remeshing: the length of a run of edges, the vertex chain of a line,
// its resampling by arc length (uniform and by step), and the rotation of a closed line against
// the one below it.
#include "core/kernel/generation/field_features/reeb_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/mesh/line_topology.h"
#include "tests/support/capture.h"

namespace {

using dravik::test::capture_stdout;

// Points along a chain with room for new ones, and the boundary arrays they go to.
struct Chain {
  static constexpr int kConi = 6, kConr = 6;
  int ndimn = 3, nnode = 4, nconi = kConi, nconr = kConr, mpoin, mboun, npoin = 0, nboun = 0;
  std::vector<double> coord;
  std::vector<int> lpoib, bconi;
  std::vector<double> bconr;
  explicit Chain(int room = 600) : mpoin(room), mboun(room) {
    coord.assign(3 * mpoin, 0);
    lpoib.assign(mpoin, 0);
    bconi.assign(kConi * mboun, -1);
    bconr.assign(kConr * mboun, -1);
  }
  int add(double x, double y, double z = 0) {
    coord[3 * npoin] = x;
    coord[3 * npoin + 1] = y;
    coord[3 * npoin + 2] = z;
    return ++npoin;
  }
  const double* xyz(int p) const { return &coord[3 * (p - 1)]; }
};

double dist(const Chain& c, int a, int b) {
  const double* p = c.xyz(a);
  const double* q = c.xyz(b);
  return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

TEST(ReebLenLine, SumsEdgeLengthsAndSkipsEdgesOnOneVertex) {
  Chain c;
  const int a = c.add(0, 0, 0), b = c.add(3, 4, 0), d = c.add(3, 4, 12);
  // (a,b) 5, (b,d) 12, (d,d) on one vertex, (b,a) 5 again.
  const std::vector<int> inpoed = {a, b, 0, 0, b, d, 0, 0, d, d, 0, 0, b, a, 0, 0};
  const struct {
    int nedge;
    double len;
  } cases[] = {{4, 22}, {2, 17}, {3, 17}, {0, 0}, {-1, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.nedge);
    double len = -1;
    reeb_lenline(&c.ndimn, &k.nedge, &c.npoin, c.coord.data(), inpoed.data(), &len);
    EXPECT_DOUBLE_EQ(len, k.len);
  }
}

// Edges of lines as kr_topoline links them.
struct LineEdges {
  std::vector<int> inpoed;
  int nedge = 0;
  int edge(int a, int b) {
    inpoed.insert(inpoed.end(), {a, b, 0, 0});
    return ++nedge;
  }
  void link(int npoin) { kr_topoline(&npoin, &nedge, inpoed.data()); }
};

struct Got {
  std::vector<int> linep, idedg, ledge;
  int nlinp = -1, iclos = -1;
};

Got get_line(LineEdges& l, int ie, int mlinp = 20) {
  Got g;
  g.linep.assign(mlinp + 2, -7);
  g.idedg.assign(mlinp + 2, -7);
  g.ledge.assign(l.nedge, 0);
  const int mark = 9;
  reeb_getline(&l.nedge, l.inpoed.data(), &mark, g.ledge.data(), &ie, &mlinp, &g.nlinp,
               g.linep.data(), g.idedg.data(), &g.iclos);
  return g;
}

std::vector<int> head_of(const std::vector<int>& v, int n) { return {v.begin(), v.begin() + n}; }

TEST(ReebGetLine, ClosedLineKeepsItsFirstVertexOnce) {
  LineEdges l;
  // A square 1-2-3-4 with edges stored in both senses.
  l.edge(1, 2);
  l.edge(3, 2);
  l.edge(3, 4);
  l.edge(1, 4);
  l.link(4);
  for (int ie = 1; ie <= 4; ++ie) {
    SCOPED_TRACE(ie);
    const Got g = get_line(l, ie);
    EXPECT_EQ(g.iclos, 1);
    ASSERT_EQ(g.nlinp, 4);
    // Each vertex once, consecutive ones joined by an edge of the square.
    std::vector<int> seen = head_of(g.linep, 4);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
    for (int k = 0; k < 4; ++k) {
      const int a = g.linep[k], b = g.linep[(k + 1) % 4];
      EXPECT_TRUE((a - b + 4) % 4 == 1 || (b - a + 4) % 4 == 1) << a << " " << b;
    }
    EXPECT_EQ(g.idedg[0], ie);
    EXPECT_EQ(g.ledge, (std::vector<int>{9, 9, 9, 9}));
  }
}

TEST(ReebGetLine, OpenLineRunsToAnEndAndBackFromThere) {
  LineEdges l;
  // 5-6-7-8-9 with edges in mixed senses; the walk from a middle edge reaches one end.
  l.edge(6, 5);
  l.edge(6, 7);
  l.edge(8, 7);
  l.edge(8, 9);
  l.link(9);
  const Got g = get_line(l, 2);
  EXPECT_EQ(g.iclos, 0);
  ASSERT_GE(g.nlinp, 2);
  const int last = g.idedg[g.nlinp - 2];
  const Got back = get_line(l, last);
  EXPECT_EQ(back.iclos, 0);
  ASSERT_EQ(back.nlinp, 5);
  const std::vector<int> line = head_of(back.linep, 5);
  EXPECT_TRUE(line == (std::vector<int>{5, 6, 7, 8, 9}) ||
              line == (std::vector<int>{9, 8, 7, 6, 5}));
}

TEST(ReebGetLine, EmptyAndOverfullLines) {
  LineEdges l;
  for (int k = 1; k <= 6; ++k) l.edge(k, k % 6 + 1);
  l.link(6);
  const Got none = get_line(l, 0);
  EXPECT_EQ(none.nlinp, 0);
  EXPECT_EQ(none.iclos, 0);
  // Six vertices counted, three stored: nothing written past the room.
  const Got g = get_line(l, 1, 3);
  EXPECT_EQ(g.nlinp, 6);
  EXPECT_EQ(g.iclos, 1);
  EXPECT_EQ(g.linep[3], -7);
  EXPECT_EQ(g.idedg[3], -7);
}

struct Resampled {
  std::vector<int> linea, lposp;
  std::vector<double> tlinp, tlina;
  int nlina = -1, ierro = -1;
  std::string out;
};

Resampled uniform(Chain& c, const std::vector<int>& chain, int nnewp, int mlinp = 600) {
  Resampled r;
  r.linea.assign(mlinp, 0);
  r.lposp.assign(mlinp, 0);
  r.tlinp.assign(chain.size(), 0);
  r.tlina.assign(mlinp, 0);
  const int nlinp = static_cast<int>(chain.size()), iclos = 0, ref = 7;
  const double lenlin = 0;
  r.out = capture_stdout([&] {
    reeb_sublineunif(&c.ndimn, &c.nnode, &c.nconi, &c.nconr, &c.mpoin, &c.mboun, &c.npoin, &c.nboun,
                     c.coord.data(), c.lpoib.data(), c.bconi.data(), c.bconr.data(), &nnewp, &nlinp,
                     chain.data(), r.tlinp.data(), &iclos, &lenlin, &ref, &mlinp, &r.nlina,
                     r.linea.data(), r.tlina.data(), r.lposp.data(), &r.ierro);
  });
  return r;
}

TEST(ReebSublineUnif, GivesEqualArcLengthsAndReusesAVertexOnATarget) {
  Chain c;
  // A bent chain of length 257: 100.0005 along x, then 156.9995 along y. The target at arc
  // length 100 lies within 1e-5 relative of the corner.
  const std::vector<int> chain = {c.add(0, 0), c.add(100.0005, 0), c.add(100.0005, 156.9995)};
  const int npoin0 = c.npoin;
  const Resampled r = uniform(c, chain, 256);
  EXPECT_EQ(r.ierro, 0);
  ASSERT_EQ(r.nlina, 258);
  EXPECT_EQ(r.linea[0], chain[0]);
  EXPECT_EQ(r.linea[257], chain[2]);
  EXPECT_EQ(r.linea[100], chain[1]);
  EXPECT_EQ(c.npoin, npoin0 + 255);
  EXPECT_EQ(c.nboun, 255);
  // Every point lies on the chain at its arc length k (within the reuse tolerance).
  double along = 0;
  for (int k = 1; k < 258; ++k) {
    along += dist(c, r.linea[k - 1], r.linea[k]);
    EXPECT_NEAR(along, k, 2e-3) << k;
    const double* p = c.xyz(r.linea[k]);
    EXPECT_TRUE(std::fabs(p[1]) < 1e-12 || std::fabs(p[0] - 100.0005) < 1e-12) << k;
  }
  // New points are boundary points of kind 1 with the line's reference.
  const int p = r.linea[1], ib = c.lpoib[p - 1];
  ASSERT_GT(ib, 0);
  EXPECT_EQ(std::vector<int>(c.bconi.begin() + 6 * (ib - 1), c.bconi.begin() + 6 * ib),
            (std::vector<int>{p, 0, 0, 1, 7, 0}));
  EXPECT_EQ(std::vector<double>(c.bconr.begin() + 6 * (ib - 1), c.bconr.begin() + 6 * ib),
            std::vector<double>(6, 0.0));
}

TEST(ReebSublineUnif, CapacitiesAreChecked) {
  const struct {
    int mpoin, mboun, mlinp;
    const char* says;
  } cases[] = {{5, 600, 600, "  ## ERROR: KR_SUBLINE: INCREASE MPOIN "},
               {600, 2, 600, "  ## ERROR: KR_SUBLINE: INCREASE MBOUN "},
               {600, 600, 10, "  ## ERROR: KR_SUBLINE: INCREASE MLINE "}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.says);
    Chain c(600);
    const std::vector<int> chain = {c.add(0, 0), c.add(1, 0)};
    c.mpoin = k.mpoin;
    c.mboun = k.mboun;
    const Resampled r = uniform(c, chain, 16, k.mlinp);
    EXPECT_EQ(r.ierro, 1);
    EXPECT_NE(r.out.find(k.says), std::string::npos) << r.out;
    EXPECT_LE(c.npoin, k.mpoin);
    EXPECT_LE(c.nboun, k.mboun);
  }
}

// Closed lines around the origin, radius r, n distinct points from angle a0, the first repeated
// at the end; counterclockwise.
std::vector<int> ring_line(Chain& c, double r, int n, int start) {
  std::vector<int> col = {n + 1};
  for (int k = 0; k < n; ++k) {
    const double a = 2 * M_PI * ((start + k) % n) / n;
    col.push_back(c.add(r * std::cos(a), r * std::sin(a)));
  }
  col.push_back(col[1]);
  return col;
}

TEST(ReorderIso, TurnsTheLineToStartOppositeTheFirstPointBelow) {
  const int n = 24;
  for (const int start : {0, 5, 17}) {
    SCOPED_TRACE(start);
    Chain c;
    const std::vector<int> below = ring_line(c, 1, n, 0);
    std::vector<int> up = ring_line(c, 2, n, start), wk(n + 2, 0);
    const std::vector<int> before = up;
    const int mspoi = n + 2;
    capture_stdout([&] {
      reorder_iso(&c.ndimn, &c.npoin, c.coord.data(), &mspoi, below.data(), up.data(), wk.data());
    });
    // The point straight out from (1, 0) is (2, 0): the line starts there, keeps its sense
    // and stays closed.
    EXPECT_NEAR(c.xyz(up[1])[0], 2, 1e-12);
    EXPECT_NEAR(c.xyz(up[1])[1], 0, 1e-12);
    EXPECT_EQ(up[0], n + 1);
    EXPECT_EQ(up[n + 1], up[1]);
    for (int k = 1; k < n; ++k) {
      const double* p = c.xyz(up[k]);
      const double* q = c.xyz(up[k + 1]);
      EXPECT_GT(p[0] * q[1] - p[1] * q[0], 0) << k;
    }
    if (start == 0) {
      EXPECT_EQ(up, before);
    }
  }
}

TEST(ReebSubline, StepsOfTheLengthAndItsCapacities) {
  Chain c;
  const std::vector<int> chain = {c.add(0, 0), c.add(2.5, 0), c.add(4, 0)};
  const int npoin0 = c.npoin, nlinp = 3, iclos = 0, ref = 3, mlinp = 20;
  const double lenlin = 4;
  int nnewp = 0, nlina = 0, ierro = -1;
  std::vector<int> linea(mlinp, 0), lposp(mlinp, 0);
  capture_stdout([&] {
    reeb_subline(&c.ndimn, &c.nnode, &c.nconi, &c.nconr, &c.mpoin, &c.mboun, &c.npoin, &c.nboun,
                 c.coord.data(), c.lpoib.data(), c.bconi.data(), c.bconr.data(), &nnewp, &nlinp,
                 chain.data(), &iclos, &lenlin, &ref, &mlinp, &nlina, linea.data(), lposp.data(),
                 &ierro);
  });
  // Length 4 gives three points a unit apart, the chain's vertices at both ends.
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(nnewp, 3);
  ASSERT_EQ(nlina, 5);
  EXPECT_EQ(linea[0], chain[0]);
  EXPECT_EQ(linea[4], chain[2]);
  EXPECT_EQ(c.npoin, npoin0 + 3);
  for (int k = 1; k <= 3; ++k) EXPECT_NEAR(c.xyz(linea[k])[0], k, 1e-12) << k;
  EXPECT_EQ((std::vector<int>{lposp[1], lposp[2], lposp[3]}), (std::vector<int>{1, 1, 2}));

  // A closed chain of length 2.5 (two points) takes four; a line list of three is too small.
  int four = 0, small = 3;
  const int closed = 1;
  const double short_len = 2.5;
  const std::string out = capture_stdout([&] {
    reeb_subline(&c.ndimn, &c.nnode, &c.nconi, &c.nconr, &c.mpoin, &c.mboun, &c.npoin, &c.nboun,
                 c.coord.data(), c.lpoib.data(), c.bconi.data(), c.bconr.data(), &four, &nlinp,
                 chain.data(), &closed, &short_len, &ref, &small, &nlina, linea.data(),
                 lposp.data(), &ierro);
  });
  EXPECT_EQ(four, 4);
  EXPECT_EQ(ierro, 1);
  EXPECT_NE(out.find("  ## WARNING: ADDING POINTS TO CLOSED SURFACE "), std::string::npos) << out;
  EXPECT_NE(out.find("  ## ERROR: KR_SUBLINE: INCREASE MLINE "), std::string::npos) << out;
}

}  // namespace
