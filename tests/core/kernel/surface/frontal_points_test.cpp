// Frontal generation of surface points and their insertion: the direction heap and the
// directions of a vertex, the points proposed over one face of the cube from its border, and
// their insertion into the surface and the volume behind it.
#include "core/kernel/surface/frontal_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/volume_services/point_filter.h"
#include "frontal_stage.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::FrontalStage;

// A heap of 7-real entries whose key is the only real that matters here.
struct Heap {
  int mhdir, nhdir = 0;
  std::vector<int> lhdir;
  std::vector<double> rhdir;
  explicit Heap(int m) : mhdir(m), lhdir(m + 1, 0), rhdir(7 * (m + 1), 0.0) {}
  int push(int id, double key) {
    const double r[7] = {key, 0, 0, 0, 0, 0, 0};
    int ierro = -1;
    adhedir(&mhdir, &nhdir, &id, r, lhdir.data(), rhdir.data(), &ierro);
    return ierro;
  }
  int pop() {
    const int top = lhdir[0], one = 1;
    rehdir(&mhdir, &nhdir, &one, lhdir.data(), rhdir.data());
    return top;
  }
};

TEST(DirectionHeap, EqualKeysLaterPushRisesLeftChildWinsOnRemoval) {
  Heap h(8);
  ASSERT_EQ(h.push(1, 1.0), 0);
  ASSERT_EQ(h.push(2, 1.0), 0);
  EXPECT_EQ(h.lhdir[0], 2);  // the later of equals is above its parent
  Heap g(8);
  for (const auto& [id, key] : std::vector<std::pair<int, double>>{{1, 0}, {2, 5}, {3, 5}, {4, 9}})
    ASSERT_EQ(g.push(id, key), 0);
  EXPECT_EQ(g.pop(), 1);
  EXPECT_EQ(g.lhdir[0], 2);  // children 2 and 3 tie: the left one comes up
  EXPECT_EQ(g.pop(), 2);
  EXPECT_EQ(g.pop(), 3);
  EXPECT_EQ(g.pop(), 4);
  EXPECT_EQ(g.nhdir, 0);
}

TEST(DirectionHeap, PopsInKeyOrderAndRefusesWhenFull) {
  std::mt19937 rng(7);
  Heap h(300);
  std::vector<double> keys;
  for (int i = 1; i <= 300; ++i) {
    const double k = static_cast<double>(rng() % 40);  // many ties
    keys.push_back(k);
    ASSERT_EQ(h.push(i, k), 0);
  }
  EXPECT_EQ(h.push(301, -1.0), 1);
  EXPECT_EQ(h.nhdir, 300);
  std::vector<double> popped;
  while (h.nhdir > 0) {
    const int id = h.pop();
    popped.push_back(keys[id - 1]);
  }
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(popped, keys);
}

// The entries adddirlist pushes for a vertex of metric m and normal n (heap of room mhdir).
struct Pushed {
  int ierro, nhdir;
  std::vector<int> lhdir;
  std::vector<double> rhdir;
};
Pushed directions(int icart, const double* m, const double* n, int mhdir) {
  Pushed p{0, 0, std::vector<int>(8, 0), std::vector<double>(56, 0.0)};
  const int ip = 5;
  const double dirpo[3] = {0, 0, 0};
  double mratio[2];
  capture_stdout([&] {
    adddirlist(&icart, &ip, n, m, m, dirpo, &mhdir, &p.nhdir, p.rhdir.data(), p.lhdir.data(),
               mratio, &p.ierro);
  });
  return p;
}

double quad(const double* m, const double* a, const double* b) {
  const double M[3][3] = {{m[0], m[1], m[2]}, {m[1], m[3], m[4]}, {m[2], m[4], m[5]}};
  double s = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += a[i] * M[i][j] * b[j];
  return s;
}

TEST(AddDirList, HexagonalStepsHaveUnitMetricLengthAndCloseTheTriangle) {
  // A sheared anisotropic metric, a tilted normal.
  const double m[6] = {400, 30, 10, 150, -20, 90};
  double n[3] = {0.3, -0.2, 0.9};
  const double nn = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (double& c : n) c /= nn;
  const Pushed hex = directions(0, m, n, 7);
  ASSERT_EQ(hex.ierro, 0);
  ASSERT_EQ(hex.nhdir, 3);
  const Pushed ort = directions(1, m, n, 7);
  ASSERT_EQ(ort.nhdir, 2);
  double s[3][3];
  for (int k = 0; k < 3; ++k) {
    const double* r = &hex.rhdir[7 * k];
    for (int c = 0; c < 3; ++c) s[k][c] = r[0] * r[1 + c];
    EXPECT_NEAR(quad(m, s[k], s[k]), 1.0, 1e-12) << k;
    EXPECT_NEAR(s[k][0] * n[0] + s[k][1] * n[1] + s[k][2] * n[2], 0.0, 1e-12);
    EXPECT_EQ(r[4], n[0]);
  }
  // Whatever their heap places, the two diagonals add up to the main step and differ by a
  // step M-orthogonal to it: 0.5 h1 w1 +- 0.866 h2 w2.
  int main = -1;
  for (int k = 0; k < 3 && main < 0; ++k) {
    const int a = (k + 1) % 3, b = (k + 2) % 3;
    bool sum = true;
    for (int c = 0; c < 3; ++c) sum = sum && std::fabs(s[a][c] + s[b][c] - s[k][c]) < 1e-12;
    if (sum) main = k;
  }
  ASSERT_GE(main, 0);
  const int a = (main + 1) % 3, b = (main + 2) % 3;
  double diff[3];
  for (int c = 0; c < 3; ++c) diff[c] = s[a][c] - s[b][c];
  EXPECT_NEAR(quad(m, diff, s[main]), 0.0, 1e-12);
  EXPECT_NEAR(quad(m, diff, diff), 4 * 0.75, 1e-12);
}

TEST(AddDirList, FirstDirectionBySizeWithFivePercentTolerance) {
  // Diagonal metrics in the plane z = 0: (lambda_x, lambda_y) -> the first direction's axis and
  // size. Sizes within 5 % keep the smaller eigenvalue's direction first.
  struct Case {
    double lx, ly;
    int axis;
    double h;
  };
  const Case cases[] = {{100, 104, 0, 0.1},
                        {104, 100, 1, 0.1},
                        {100, 400, 1, 0.05},
                        {400, 100, 0, 0.05},
                        {100, 100 * 1.1025 - 1e-9, 0, 0.1}};
  const double n[3] = {0, 0, 1};
  for (const Case& c : cases) {
    const double m[6] = {c.lx, 0, 0, c.ly, 0, 1};
    const Pushed one = directions(1, m, n, 1);  // room for the first push only
    EXPECT_EQ(one.ierro, 1);
    ASSERT_EQ(one.nhdir, 1);
    EXPECT_NEAR(std::fabs(one.rhdir[1 + c.axis]), 1.0, 1e-12) << c.lx << " " << c.ly;
    EXPECT_NEAR(one.rhdir[0], c.h, 1e-12);
  }
  const double degenerate[3] = {0, 0, 1e-4}, m[6] = {1, 0, 0, 1, 0, 1};
  const Pushed none = directions(0, m, degenerate, 7);
  EXPECT_EQ(none.ierro, 1);
  EXPECT_EQ(none.nhdir, 0);
}

TEST(FrontalGeneration, PointsOnTheFaceAtUnitLengthFromTheirGermsAndApart) {
  FrontalStage s;
  const std::string out = s.generate(true);
  const int npoi0 = s.npoi0, npoin = s.m().npoin;
  ASSERT_EQ(s.imem, 0);
  ASSERT_GT(npoin - npoi0, 20) << out;
  EXPECT_NE(out.find(" number of created points "), std::string::npos);
  const double h = 0.1;
  std::vector<int> cloud(s.front);
  for (int ip = npoi0 + 1; ip <= npoin; ++ip) {
    const double* x = s.m().xyz(ip);
    EXPECT_NEAR(s.plane_distance(x), 0.0, 1e-12) << ip;
    const int g = s.lgerm[ip - 1];
    ASSERT_TRUE(g >= 1 && g < ip) << ip;
    const double* y = s.m().xyz(g);
    const double len = std::hypot(x[0] - y[0], x[1] - y[1], x[2] - y[2]) / h;
    EXPECT_GE(len, 0.9 - 1e-12) << ip;
    EXPECT_LE(len, 1.1 + 1e-12) << ip;
    for (int q : cloud) {
      const double* z = s.m().xyz(q);
      EXPECT_GT(std::hypot(x[0] - z[0], x[1] - z[1], x[2] - z[2]) / h, 0.71) << ip << " " << q;
    }
    cloud.push_back(ip);
    EXPECT_EQ(s.conpo[ip - 1], s.conpo[g - 1] + 1);
    EXPECT_EQ(s.lorder[ip - npoi0 - 1], ip);
    EXPECT_EQ(s.qorder[ip - npoi0 - 1], s.conpo[ip - 1]);
    EXPECT_EQ(s.con(4, ip), 2);
    EXPECT_EQ(s.con(5, ip), s.isurf);
  }
  // One link per filter test and one per creation.
  EXPECT_GE(s.negra, 2 * (npoin - npoi0));
}

TEST(FrontalGeneration, WithoutGermLinksTheSamePointsAndRecords) {
  FrontalStage a, b;
  a.generate(true);
  b.generate(false);
  ASSERT_EQ(a.m().npoin, b.m().npoin);
  EXPECT_EQ(a.m().coord, b.m().coord);
  EXPECT_EQ(a.c().d.bconi, b.c().d.bconi);
  EXPECT_EQ(a.c().bconr, b.c().bconr);
  EXPECT_EQ(a.lorder, b.lorder);
  EXPECT_EQ(a.qorder, b.qorder);
  EXPECT_EQ(a.conpo, b.conpo);
  EXPECT_EQ(b.negra, -5);  // the caller's record is not touched
  EXPECT_TRUE(std::all_of(b.inpoed.begin(), b.inpoed.end(), [](int v) { return v == -7; }));
}

TEST(FrontalGeneration, GermLinksStopAtTheirRoom) {
  FrontalStage s;
  s.medg2 = 5;
  s.generate(true);
  EXPECT_GT(s.m().npoin, s.npoi0);
  EXPECT_EQ(s.negra, 5);
  for (std::size_t i = 4 * 5; i < s.inpoed.size(); ++i) ASSERT_EQ(s.inpoed[i], -7) << i;
}

TEST(FrontalGeneration, EmptyFrontCreatesNothing) {
  FrontalStage s;
  s.front.clear();
  const std::string out = s.generate(true);
  EXPECT_EQ(s.m().npoin, s.npoi0);
  EXPECT_NE(out.find(" npfro            0"), std::string::npos) << out;
  EXPECT_EQ(out.find(" number of created points "), std::string::npos) << out;
}

TEST(FrontalGeneration, StopsAtTheVertexRoomKeepingWhatItMade) {
  FrontalStage s;
  s.room = 7;
  const std::string out = s.generate(true);
  EXPECT_EQ(s.imem, 1);
  EXPECT_EQ(s.m().npoin, s.npoi0 + 7);
  EXPECT_NE(out.find("  ## ERROR : NO ENOUGH MEMORY AVAILABLE "), std::string::npos);
  for (int ip = s.npoi0 + 1; ip <= s.m().npoin; ++ip) EXPECT_EQ(s.con(1, ip), ip);
}

}  // namespace
