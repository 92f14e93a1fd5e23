#include "core/kernel/layers/layer_columns/column_configurations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>

#include "capture.h"
#include "cube_walls.h"
#include "host_jump.h"

namespace {

// A right prism: wall triangle P1 P2 P3 turning toward +z, tops one unit above.
constexpr double kRight[6][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}};

double volume6(const int* t) {
  const double *a = kRight[t[0] - 1], *b = kRight[t[1] - 1], *c = kRight[t[2] - 1],
               *d = kRight[t[3] - 1];
  double u[3], v[3], w[3];
  for (int k = 0; k < 3; ++k) u[k] = b[k] - a[k], v[k] = c[k] - a[k], w[k] = d[k] - a[k];
  return (u[1] * v[2] - u[2] * v[1]) * w[0] + (u[2] * v[0] - u[0] * v[2]) * w[1] +
         (u[0] * v[1] - u[1] * v[0]) * w[2];
}

bool holds(const int* t, int a, int b) {
  return std::count(t, t + 4, a) == 1 && std::count(t, t + 4, b) == 1;
}

std::set<int> face_of(const int* t, int j) {
  std::set<int> s(t, t + 4);
  s.erase(t[j - 1]);
  return s;
}

TEST(PrismConfigurations, EachCutHoldsTheNamedDiagonalsInPositiveTetrahedra) {
  const int sides[3][2] = {{1, 2}, {2, 3}, {3, 1}};
  const int prism[6] = {1, 2, 3, 4, 5, 6};
  int seen = 0;
  for (int o1 : {-1, 1})
    for (int o2 : {-1, 1})
      for (int o3 : {-1, 1}) {
        const int orien[3] = {o1, o2, o3};
        int ok = -1;
        getconfig(orien, &ok);
        if (o1 == o2 && o2 == o3) {
          EXPECT_EQ(ok, 0);
          continue;
        }
        ASSERT_GE(ok, 1);
        seen |= 1 << ok;
        int ok2 = 0, nshell[3] = {};
        getshellconfig(orien, &ok2, nshell);
        EXPECT_EQ(ok2, ok);
        const int dw = 7, up = 9, iele = 20;
        int tets[12], links[12];
        pris2tet(prism, &dw, &up, &ok, &iele, tets, links);
        double total = 0;
        for (int t = 0; t < 3; ++t) {
          EXPECT_GT(volume6(tets + 4 * t), 0.0) << ok << " " << t;
          total += volume6(tets + 4 * t);
        }
        EXPECT_NEAR(total, 3.0, 1e-12);  // six times the prism's volume
        for (int m = 0; m < 3; ++m) {
          const int a = sides[m][0], b = sides[m][1];
          const int want[2] = {orien[m] > 0 ? a : b, orien[m] > 0 ? b + 3 : a + 3};
          const int other[2] = {orien[m] > 0 ? b : a, orien[m] > 0 ? a + 3 : b + 3};
          int around = 0, wrong = 0;
          for (int t = 0; t < 3; ++t) {
            around += holds(tets + 4 * t, want[0], want[1]);
            wrong += holds(tets + 4 * t, other[0], other[1]);
          }
          EXPECT_EQ(around, nshell[m]) << ok << " side " << m + 1;
          EXPECT_EQ(wrong, 0) << ok << " side " << m + 1;
        }
        EXPECT_EQ(face_of(tets, 4), (std::set<int>{1, 2, 3}));
        EXPECT_EQ(links[3], -dw);
        EXPECT_EQ(face_of(tets + 8, 1), (std::set<int>{4, 5, 6}));
        EXPECT_EQ(links[8], -up);
        // Inner links by brute force: each shared triangle names the other tetrahedron.
        for (int t = 0; t < 3; ++t)
          for (int j = 1; j <= 4; ++j) {
            int expect = links[4 * t + j - 1] < 0 ? links[4 * t + j - 1] : 0;
            for (int u = 0; u < 3; ++u)
              for (int k = 1; k <= 4; ++k)
                if (u != t && face_of(tets + 4 * t, j) == face_of(tets + 4 * u, k))
                  expect = iele + u;
            EXPECT_EQ(links[4 * t + j - 1], expect) << ok << " tet " << t << " face " << j;
          }
      }
  EXPECT_EQ(seen, 0x7e);  // configurations 1 to 6, each once
  const int none = 0, iele = 1, one = 1;
  int tets[12], links[12];
  pris2tet(prism, &one, &none, &one, &iele, tets, links);
  EXPECT_EQ(links[8], 0);
}

// In each side face the diagonal leaves the later wall point for the top of the earlier one.
TEST(PrismConfigurations, VisitingOrderOfTheWallPointsGivesTheConfiguration) {
  const std::array<std::array<int, 3>, 6> orders = {
      {{3, 2, 1}, {2, 1, 3}, {1, 3, 2}, {2, 3, 1}, {1, 2, 3}, {3, 1, 2}}};
  const int sides[3][2] = {{1, 2}, {2, 3}, {3, 1}};
  for (int i = 0; i < 6; ++i) {
    int rank[4] = {};
    for (int r = 0; r < 3; ++r) rank[orders[i][r]] = r;
    int orien[3];
    for (int m = 0; m < 3; ++m) orien[m] = rank[sides[m][0]] < rank[sides[m][1]] ? -1 : 1;
    int ok = 0;
    getconfig(orien, &ok);
    EXPECT_EQ(ok, i + 1);
  }
}

TEST(PrismConfigurations, CyclicAndUnsetTriplesAreRefused) {
  for (const auto& o : {std::array<int, 3>{1, 1, 1}, std::array<int, 3>{-1, -1, -1}}) {
    int ok = -1, nshell[3] = {};
    getconfig(o.data(), &ok);
    EXPECT_EQ(ok, 0);
    int code = 0;
    const std::string out = dravik::test::capture_stdout(
        [&] { code = dravik::test::host_jump([&] { getshellconfig(o.data(), &ok, nshell); }); });
    EXPECT_EQ(code, 4);
    EXPECT_NE(out.find("GETSHELLCONFIG: INVALID DECOMPOSITION"), std::string::npos);
  }
  const int unset[3] = {0, 1, -1};
  int ok = -1;
  getconfig(unset, &ok);
  EXPECT_EQ(ok, 0);
}

TEST(PrismConfigurations, OrientationOfAFaceFollowsItsEdgesAndRefusesAForeignEdge) {
  // Face (10, 20, 30): side edges (10,30), (30,20), (20,10) over surface edges 2, 1, 3.
  const int bface[4] = {10, 20, 30, 1};
  const int esufa[3] = {1, 2, 3};
  const int inpoed[6] = {20, 30, 10, 30, 10, 20};
  const int ledg1[3] = {1, -1, 1};
  const int nedge = 3;
  int orien[3] = {};
  getorien(&nedge, bface, esufa, inpoed, ledg1, orien);
  // Edge 2 runs 10->30 like side 1; edge 1 runs 20->30 against side 2; edge 3 runs 10->20
  // against side 3.
  EXPECT_EQ((std::array<int, 3>{orien[0], orien[1], orien[2]}), (std::array<int, 3>{-1, -1, -1}));
  int ok = -1;
  const int nnode = 4, nface = 1, ifa = 1;
  const int esufa4[4] = {1, 2, 3, 0};
  isvalid(&nnode, &nface, &nedge, &ifa, bface, esufa4, inpoed, ledg1, &ok);
  EXPECT_EQ(ok, 0);  // cyclic
  const int ledg1b[3] = {1, 1, 1};
  isvalid(&nnode, &nface, &nedge, &ifa, bface, esufa4, inpoed, ledg1b, &ok);
  EXPECT_NE(ok, 0);
  const int foreign[6] = {20, 30, 10, 40, 10, 20};
  int code = 0;
  const std::string out = dravik::test::capture_stdout([&] {
    code = dravik::test::host_jump([&] { getorien(&nedge, bface, esufa, foreign, ledg1, orien); });
  });
  EXPECT_EQ(code, 8);
  EXPECT_NE(out.find("GETORIEN: INVALID EDGE"), std::string::npos);
  const int far[3] = {1, 4, 3};
  code = 0;
  dravik::test::capture_stdout([&] {
    code = dravik::test::host_jump([&] { getorien(&nedge, bface, far, inpoed, ledg1, orien); });
  });
  EXPECT_EQ(code, 8);
}

TEST(PrismConfigurations, BoundaryClassOfCubePointsFollowsTheSidesTheyLieOn) {
  dravik::test::CubeWalls c;
  ASSERT_GT(c.nface, 0);
  int checked[4] = {};
  for (int ip = 1; ip <= c.npoin; ++ip) {
    const int nb = c.lpoib[ip - 1];
    if (nb == 0) continue;
    int cls = -1;
    pointbdrycdt(&c.nnode, &c.npoin, &c.nface, &c.nedge, c.bface.data(), c.fsufa.data(),
                 c.esufa.data(), c.lfasu.data(), &c.mark, c.fmark.data(), c.inpoed.data(),
                 c.ledge.data(), &ip, &c.fbase[nb - 1], &cls);
    const int sides = c.sides_at(ip);
    EXPECT_EQ(cls, 3 - sides) << ip;
    ++checked[sides];
  }
  EXPECT_EQ(checked[3], 8);
  EXPECT_GT(checked[2], 0);
  EXPECT_GT(checked[1], 0);
  // A feature line inside one surface: two edges of one kind make a line point, two kinds a
  // corner, one edge alone keeps the class of the references.
  const int inner = [&] {
    for (int ip = 1; ip <= c.npoin; ++ip)
      if (c.lpoib[ip - 1] > 0 && c.sides_at(ip) == 1) return ip;
    return 0;
  }();
  std::vector<int> through;
  for (int e = 1; e <= c.nedge; ++e)
    if (c.inpoed[2 * e - 2] == inner || c.inpoed[2 * e - 1] == inner) through.push_back(e);
  ASSERT_GE(through.size(), 3u);
  struct Case {
    int kinds[2];
    int cls;
  };
  for (const Case& k : {Case{{3, 0}, 2}, Case{{3, 3}, 1}, Case{{3, 4}, 0}}) {
    std::vector<int> ledge = c.ledge;
    ledge[through[0] - 1] = k.kinds[0];
    ledge[through[1] - 1] = k.kinds[1];
    int cls = -1;
    pointbdrycdt(&c.nnode, &c.npoin, &c.nface, &c.nedge, c.bface.data(), c.fsufa.data(),
                 c.esufa.data(), c.lfasu.data(), &c.mark, c.fmark.data(), c.inpoed.data(),
                 ledge.data(), &inner, &c.fbase[c.lpoib[inner - 1] - 1], &cls);
    EXPECT_EQ(cls, k.cls) << k.kinds[0] << " " << k.kinds[1];
  }
  std::vector<int> ledge = c.ledge;
  ledge[through[0] - 1] = 6;
  int cls = -1, code = 0;
  const std::string out = dravik::test::capture_stdout([&] {
    code = dravik::test::host_jump([&] {
      pointbdrycdt(&c.nnode, &c.npoin, &c.nface, &c.nedge, c.bface.data(), c.fsufa.data(),
                   c.esufa.data(), c.lfasu.data(), &c.mark, c.fmark.data(), c.inpoed.data(),
                   ledge.data(), &inner, &c.fbase[c.lpoib[inner - 1] - 1], &cls);
    });
  });
  EXPECT_EQ(code, 4);
  EXPECT_NE(out.find("UNKNOW EDGE BDRY CDT"), std::string::npos);
}

}  // namespace
