// The flat surrogate, and what it shares with the cubic one: layout, counts, capacity and
// the guards that keep the coordinates clean.
#include "core/kernel/surface/surrogate/flat_surrogate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/surface/surrogate/bezier_surrogate.h"
#include "core/kernel/surface/surrogate/patch_evaluation.h"
#include "surrogate_fixture.h"

namespace dravik::test {
namespace {

// Every slot at the third of its straight edge next to its own vertex, every interior point
// at the centroid; returns the largest deviation.
double flat_deviation(const SurrogateBoundary& s) {
  double worst = 0;
  for (int f = 1; f <= s.nface; ++f) {
    const std::vector<int> v = s.net(f);
    for (int k = 0; k < 3; ++k) {
      const double* a = s.x(v[k]);
      const double* b = s.x(v[(k + 1) % 3]);
      double c1[3], c2[3];
      for (int i = 0; i < 3; ++i) {
        c1[i] = (2 * a[i] + b[i]) / 3;
        c2[i] = (a[i] + 2 * b[i]) / 3;
      }
      worst = std::max(worst, distance(s.x(v[3 + 2 * k]), c1));
      worst = std::max(worst, distance(s.x(v[4 + 2 * k]), c2));
    }
    double g[3];
    for (int i = 0; i < 3; ++i) g[i] = (s.x(v[0])[i] + s.x(v[1])[i] + s.x(v[2])[i]) / 3;
    worst = std::max(worst, distance(s.x(v[9]), g));
  }
  for (int e = 1; e <= s.nline; ++e) {
    const double* a = s.x(s.line(1, e));
    const double* b = s.x(s.line(2, e));
    double c1[3], c2[3];
    for (int i = 0; i < 3; ++i) {
      c1[i] = (2 * a[i] + b[i]) / 3;
      c2[i] = (a[i] + 2 * b[i]) / 3;
    }
    worst = std::max(worst, distance(s.x(s.lslot(1, e)), c1));
    worst = std::max(worst, distance(s.x(s.lslot(2, e)), c2));
  }
  return worst;
}

TEST(FlatSurrogate, CubeNetAtThirdsAndCentroids) {
  SurrogateBoundary s = SurrogateBoundary::from_file("cube.mesh", true);
  ASSERT_EQ(s.npoin, 129);
  ASSERT_EQ(s.nface, 254);
  ASSERT_EQ(s.nline, 48);
  int kinds[3] = {0, 0, 0};
  for (int ip = 1; ip <= s.nboun; ++ip) ++kinds[s.kind(ip)];
  EXPECT_EQ(kinds[0], 8);
  EXPECT_EQ(kinds[1], 36);
  EXPECT_EQ(kinds[2], 85);
  const std::string out = capture_stdout([&] { s.cadp1(); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(s.ierro, 0);
  EXPECT_EQ(s.npoin, 129 + 2 * 48 + 2 * 333 + 254);
  EXPECT_EQ(s.npoin, 1145);
  EXPECT_LE(flat_deviation(s), 1e-14);
  // Points in order: line points, edge points, interior points (face f at 129+762+f).
  std::set<int> line_points, edge_points;
  for (int e = 1; e <= s.nline; ++e)
    for (int j = 1; j <= 2; ++j) line_points.insert(s.lslot(j, e));
  for (int f = 1; f <= s.nface; ++f) {
    for (int j = 1; j <= 6; ++j)
      if (!line_points.count(s.slot(j, f))) edge_points.insert(s.slot(j, f));
    EXPECT_EQ(s.slot(7, f), 129 + 96 + 666 + f);
  }
  EXPECT_EQ(line_points.size(), 96u);
  EXPECT_EQ(*line_points.begin(), 130);
  EXPECT_EQ(*line_points.rbegin(), 225);
  EXPECT_EQ(edge_points.size(), 666u);
  EXPECT_EQ(*edge_points.begin(), 226);
  for (int ip = 130; ip <= s.npoin; ++ip) EXPECT_EQ(s.lpoib[ip - 1], 0);
  // Every face normal as gnorfa gives it.
  for (int f = 1; f <= s.nface; ++f) {
    double n[3];
    gnorfa(&s.npoin, s.coord.data(), &s.bface[4 * (f - 1)], n);
    EXPECT_EQ(distance(n, &s.rface[3 * (f - 1)]), 0.0);
  }
}

TEST(FlatSurrogate, FaceEdgeOnALineUsesTheLinePoints) {
  SurrogateBoundary s = SurrogateBoundary::from_file("cube.mesh", true);
  capture_stdout([&] { s.cadp1(); });
  for (int e = 1; e <= s.nline; ++e) {
    const int a = s.line(1, e), b = s.line(2, e);
    int found = 0;
    for (int f = 1; f <= s.nface; ++f)
      for (int k = 1; k <= 3; ++k) {
        const int p = s.face(k, f), q = s.face(k % 3 + 1, f);
        if (p == a && q == b) {
          EXPECT_EQ(s.slot(2 * k - 1, f), s.lslot(1, e));
          EXPECT_EQ(s.slot(2 * k, f), s.lslot(2, e));
          ++found;
        } else if (p == b && q == a) {
          EXPECT_EQ(s.slot(2 * k - 1, f), s.lslot(2, e));
          EXPECT_EQ(s.slot(2 * k, f), s.lslot(1, e));
          ++found;
        }
      }
    EXPECT_EQ(found, 2) << e;
  }
}

TEST(FlatSurrogate, BoundaryRecordsAreNotRead) {
  SurrogateBoundary s = SurrogateBoundary::from_file("cube.mesh", true);
  SurrogateBoundary t = s;
  for (int& v : t.bconi) v = -7;
  for (double& v : t.bconr) v = std::nan("");
  capture_stdout([&] {
    s.cadp1();
    t.cadp1();
  });
  EXPECT_EQ(s.coord, t.coord);
  EXPECT_EQ(s.bfaho, t.bfaho);
  EXPECT_EQ(s.bliho, t.bliho);
}

TEST(FlatSurrogate, FlatPatchIsTheTrianglePlane) {
  SurrogateBoundary s = SurrogateBoundary::from_file("cube.mesh", true);
  capture_stdout([&] { s.cadp1(); });
  static constexpr double corner[3][3] = {{3, 0, 0}, {0, 3, 0}, {0, 0, 3}};
  double worst = 0;
  for (int f = 1; f <= s.nface; ++f) {
    const std::vector<int> v = s.net(f);
    for (int j = 0; j < 3; ++j) {
      double p[3], n[3];
      kr_p3eval(&s.npoin, &corner[j][0], &corner[j][1], &corner[j][2], s.coord.data(), &v[0], &v[3],
                p, n);
      EXPECT_EQ(distance(p, s.x(v[j])), 0.0);  // the vertex exactly
      worst = std::max(worst, distance(n, &s.rface[3 * (f - 1)]));
    }
    const double w[3] = {0.2, 0.3, 0.5};
    double p[3], n[3], q[3];
    kr_p3eval(&s.npoin, &w[0], &w[1], &w[2], s.coord.data(), &v[0], &v[3], p, n);
    for (int i = 0; i < 3; ++i)
      q[i] = w[0] * s.x(v[0])[i] + w[1] * s.x(v[1])[i] + w[2] * s.x(v[2])[i];
    worst = std::max(worst, distance(p, q));
  }
  EXPECT_LE(worst, 1e-14);
}

// Capacity: the whole need is checked before anything is appended, for both builders.
TEST(SurrogateCapacity, TooFewPointsAppendsNothing) {
  struct Case {
    bool cubic;
    int short_by;
    bool fails;
  };
  for (const Case c :
       {Case{false, 1, true}, Case{true, 1, true}, Case{false, 0, false}, Case{true, 0, false}}) {
    SurrogateBoundary s = SurrogateBoundary::from_file("cube.mesh", true);
    // The need counts two points per surface edge, line edges included.
    s.mpoin = 129 + 2 * 48 + 2 * 381 + 254 - c.short_by;
    const std::vector<double> coord = s.coord;
    std::vector<int> bliho = s.bliho, bfaho = s.bfaho;
    for (int& v : bliho) v = -5;
    for (int& v : bfaho) v = -5;
    s.bliho = bliho;
    s.bfaho = bfaho;
    const std::string out = capture_stdout([&] { c.cubic ? s.cadp3() : s.cadp1(); });
    if (!c.fails) {
      EXPECT_EQ(s.ierro, 0);
      EXPECT_EQ(s.npoin, 1145);
      continue;
    }
    const std::string who = c.cubic ? "KR_CADP3" : "KR_CADP1";
    EXPECT_EQ(s.ierro, 1);
    EXPECT_EQ(s.npoin, 129);
    EXPECT_EQ(s.coord, coord);
    EXPECT_EQ(s.bliho, bliho);
    EXPECT_EQ(s.bfaho, bfaho);
    EXPECT_NE(out.find("  ## ERROR: " + who + ": NOT ENOUGH POINTS MPOIN "), std::string::npos);
    EXPECT_NE(out.find("  NEEDED "), std::string::npos);
    EXPECT_NE(out.find("1241"), std::string::npos) << out;
  }
}

// A service that runs out of room leaves the net incomplete: ierro 1 and nothing appended,
// never a slot left at 0 for the evaluators to read.
TEST(SurrogateCapacity, ServiceOverflowsFailCleanly) {
  struct Case {
    const char* what;
    void (*shrink)(SurrogateBoundary&);
    const char* message;
  };
  const Case cases[] = {
      {"edge list", [](SurrogateBoundary& s) { s.medge = 300; }, "INCREASE MEDGE"},
      {"line walk", [](SurrogateBoundary& s) { s.mboun = 3; }, "MLINP TOO SMALL"},
  };
  for (const Case& c : cases)
    for (bool cubic : {false, true}) {
      SurrogateBoundary s = SurrogateBoundary::from_file("cube.mesh", true);
      c.shrink(s);
      const std::string out = capture_stdout([&] { cubic ? s.cadp3() : s.cadp1(); });
      EXPECT_EQ(s.ierro, 1) << c.what;
      EXPECT_EQ(s.npoin, 129) << c.what;
      EXPECT_NE(out.find(c.message), std::string::npos) << c.what << out;
    }
}

TEST(FlatSurrogate, RemovedFacesAreSkipped) {
  // Two faces of the cube's boundary removed: no slot of theirs is read or written, and no
  // message about their interior points.
  SurrogateBoundary s = SurrogateBoundary::from_file("cube.mesh", true);
  s.bface[4 * 9] = -1;
  s.bface[4 * 199] = 0;
  const std::string out = capture_stdout([&] { s.cadp1(); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(s.ierro, 0);
  for (int f : {10, 200})
    for (int j = 1; j <= 7; ++j) EXPECT_EQ(s.slot(j, f), 0);
  for (int f = 1; f <= s.nface; ++f) {
    if (f == 10 || f == 200) continue;
    for (int j = 1; j <= 7; ++j) EXPECT_GT(s.slot(j, f), 129);
  }
}

// Line walks that lead from one point to one that no line edge joins: the run ends (code 8)
// after the three lines, instead of ending the process.
TEST(SurrogateLines, MissingLineEdgeEndsTheRun) {
  for (bool cubic : {false, true}) {
    SurrogateBoundary s;
    s.npoin = s.nboun = 4;
    s.coord = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0};
    // Edge 1 (1, 2) claims edge 2 beyond point 2, but edge 2 is (3, 4).
    s.bline = {1, 2, 0, 2, 3, 4, 1, 0};
    s.nline = 2;
    s.bconi.assign(6 * 4, 0);
    s.bconr.assign(5 * 4, 0.0);
    s.lpoib = {1, 2, 3, 4};
    s.size_as_reader();
    int code = 0;
    const std::string out =
        capture_stdout([&] { code = catch_exit([&] { cubic ? s.cadp3() : s.cadp1(); }); });
    EXPECT_EQ(code, 8);
    EXPECT_NE(out.find(" cannot find an edge sharing ipoi1,ipoi2 "), std::string::npos) << out;
    EXPECT_NE(out.find(" starting edge "), std::string::npos) << out;
  }
}

TEST(SurrogateLines, EdgeInLine) {
  // Three edges: 1 (1,2), 2 (2,3), 3 (3,4), linked in a chain.
  const std::vector<int> bline = {1, 2, 0, 2, 2, 3, 1, 3, 3, 4, 2, 0};
  const int nline = 3;
  struct Case {
    int p, q, start, edge, ierro;
  };
  for (const Case c :
       {Case{1, 2, 1, 1, 0}, Case{3, 2, 1, 2, 0}, Case{2, 3, 3, 2, 0}, Case{4, 3, 2, 3, 0},
        Case{1, 4, 2, 2, 1}, Case{3, 4, 1, 1, 1}, Case{1, 2, 0, 0, 1}, Case{1, 2, 9, 9, 1}}) {
    int iedge = c.start, ierro = -1;
    kr_edgeinline(&c.p, &c.q, &nline, bline.data(), &iedge, &ierro);
    EXPECT_EQ(ierro, c.ierro) << c.p << " " << c.q << " " << c.start;
    EXPECT_EQ(iedge, c.edge) << c.p << " " << c.q << " " << c.start;
  }
}

}  // namespace
}  // namespace dravik::test
