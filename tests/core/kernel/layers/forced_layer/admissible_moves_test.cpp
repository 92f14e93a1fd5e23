// How far the floor points of a cube may move toward their targets: the flattening fraction of
// one tetrahedron by hand, and of every floor point against a brute-force scan of the
// tetrahedra holding it; the report, the done flags and the end of the run.
#include "core/kernel/layers/forced_layer/admissible_moves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/capture.h"
#include "tests/support/host_jump.h"
#include "tests/support/mesh_fixtures.h"

namespace {

using namespace dravik::test;

TEST(AdmissibleMoves, OneTetrahedronFlattensWhereItsVolumeVanishes) {
  const std::vector<double> coord = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  const int tet[4] = {1, 2, 3, 4}, nnode = 4, npoin = 4;
  const double vol = 1;  // six times 1/6
  struct Case {
    int ifa;
    double coop[3];
    double maxmov;
    int ifree;
  };
  const Case cases[] = {
      {4, {0, 0, -1}, 0.5, 0},       // the apex reaches the base plane half way
      {4, {3, 3, 0}, 1.0, 0},        // sideways onto the plane, at the end of the move
      {4, {0, 0, 2}, -1, 1},         // away from the base: never flat
      {1, {2, 0, 0}, 0.5, 0},        // vertex 1 crosses x + y + z = 1 half way
      {1, {1, 1, 1}, 1.0 / 3, 0},    // vertex 1 crosses the plane x + y + z = 1 at t = 1/3
      {4, {0, 0, 1 - 5e-7}, -1, 1},  // shrinks by less than 1e-6: free
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ifa);
    double maxmov = 7;
    int ifree = 7;
    getmaxmov(&nnode, &npoin, coord.data(), tet, &vol, c.coop, &c.ifa, &maxmov, &ifree);
    EXPECT_EQ(ifree, c.ifree);
    EXPECT_NEAR(maxmov, c.maxmov, 1e-12);
  }
}

double volume6(const double* a, const double* b, const double* c, const double* d) {
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double w[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
  return (u[1] * v[2] - u[2] * v[1]) * w[0] + (u[2] * v[0] - u[0] * v[2]) * w[1] +
         (u[0] * v[1] - u[1] * v[0]) * w[2];
}

// The floor points of a cube of 2 x 2 x 2 cells, each with a target above, below or on it.
struct FloorMoves {
  KernelMesh m = make_cube(2);
  std::vector<int> bldat, base, tmark, ledg2;
  std::vector<double> blnor, blsiz, vpoin, velem;
  int nplay = 0, nlnor = 0, mldat = 8, mark = 0, imem = 0;
  std::string out;

  FloorMoves() {
    m.esuel = brute_neighbours(m);
    for (int p = 1; p <= m.npoin; ++p) {
      const double* x = m.xyz(p);
      if (std::fabs(x[2]) > 1e-12) continue;
      ++nplay;
      bldat.insert(bldat.end(), {p, 0, 1, nplay, 0, 0, 0, 0});
      // Up by different amounts, one sideways, one down, one staying put.
      double t[3] = {x[0], x[1], x[2] + 0.3 * nplay};
      if (nplay == 2) t[2] = -0.5;
      if (nplay == 3) t[2] = 0;
      if (nplay == 4) t[0] += 0.4, t[2] = 0.05;
      blnor.insert(blnor.end(), {t[0], t[1], t[2]});
    }
    nlnor = nplay;
    for (int e = 1; e <= m.nelem; ++e)
      velem.push_back(
          volume6(m.xyz(m.tet(1, e)), m.xyz(m.tet(2, e)), m.xyz(m.tet(3, e)), m.xyz(m.tet(4, e))));
    base.assign(m.npoin, 0);
    tmark.assign(m.nelem, 0);
    ledg2.assign(nplay, 0);
    blsiz.assign(nplay, -5);
    vpoin.assign(nplay, -5);
  }

  int run() {
    int z = 0, nnode = 4, ndimn = 3, nopt = 0;
    double dz = 0;
    int code = 0;
    out = capture_stdout([&] {
      code = host_jump([&] {
        kr_extrbl(&nopt, &z, &dz, &ndimn, &nnode, &z, &z, &m.npoin, &m.nelem, &m.nface, &z,
                  &m.npoin, &m.nelem, &m.nface, &z, m.coord.data(), m.im(), m.ev(), m.bf(),
                  m.lfasu.data(), &z, &z, &dz, &z, &z, &z, &z, &z, &z, &z, &z, &z, &z, &z,
                  base.data(), &z, &z, tmark.data(), &z, &mark, velem.data(), &dz, &mldat, &nplay,
                  &nlnor, bldat.data(), blnor.data(), blsiz.data(), &dz, &dz, &dz, &z, &z, &z, &z,
                  &z, &z, &z, ledg2.data(), &dz, vpoin.data(), &dz, &dz, &imem);
      });
    });
    return code;
  }

  // The fraction by brute force: every tetrahedron holding the point, its volume linear in t.
  double expected(int i) const {
    const int p = bldat[8 * (i - 1)];
    const double* target = &blnor[3 * (i - 1)];
    double f = 1.1;
    for (int e = 1; e <= m.nelem; ++e) {
      double x[4][3];
      bool holds = false;
      for (int j = 1; j <= 4; ++j) {
        const int v = m.tet(j, e);
        std::copy(m.xyz(v), m.xyz(v) + 3, x[j - 1]);
        if (v == p) {
          holds = true;
          std::copy(target, target + 3, x[j - 1]);
        }
      }
      if (!holds) continue;
      const double v0 = velem[e - 1], v1 = volume6(x[0], x[1], x[2], x[3]);
      if (v1 - v0 < -1e-6) f = std::min(f, v0 / (v0 - v1));
    }
    return f;
  }
};

TEST(AdmissibleMoves, EachFloorPointGetsTheFractionOfItsFirstFlatTetrahedron) {
  FloorMoves s;
  ASSERT_EQ(s.nplay, 9);
  const std::vector<double> coord = s.m.coord;
  EXPECT_EQ(s.run(), 3) << s.out;  // the mode ends here
  EXPECT_EQ(s.m.coord, coord);
  double smallest = 1.2, longest = 0;
  for (int i = 1; i <= s.nplay; ++i) {
    SCOPED_TRACE(i);
    const double* x = s.m.xyz(s.bldat[8 * (i - 1)]);
    const double* t = &s.blnor[3 * (i - 1)];
    const double d = std::sqrt((x[0] - t[0]) * (x[0] - t[0]) + (x[1] - t[1]) * (x[1] - t[1]) +
                               (x[2] - t[2]) * (x[2] - t[2]));
    EXPECT_EQ(s.bldat[8 * (i - 1) + 1], i == 3 ? 1 : 0);
    EXPECT_NEAR(s.vpoin[i - 1], d, 1e-12);
    EXPECT_NEAR(s.blsiz[i - 1], s.expected(i), 1e-12);
    if (i != 3) smallest = std::min(smallest, s.blsiz[i - 1]), longest = std::max(longest, d);
  }
  EXPECT_EQ(s.blsiz[1], 1.1);  // moved down, away from every tetrahedron above it
  EXPECT_EQ(s.blsiz[2], 1.1);  // already there
  EXPECT_LT(smallest, 1.0);
  // The points by increasing fraction.
  for (int r = 1; r < s.nplay; ++r)
    EXPECT_LE(s.blsiz[s.ledg2[r - 1] - 1], s.blsiz[s.ledg2[r] - 1]) << r;
  std::vector<int> order = s.ledg2;
  std::sort(order.begin(), order.end());
  for (int r = 1; r <= s.nplay; ++r) EXPECT_EQ(order[r - 1], r);
  // Eleven bins, by tenths of the fraction, that count every point once.
  int want[12] = {}, got[12] = {}, lines = 0;
  for (int i = 1; i <= s.nplay; ++i) {
    const double f = s.blsiz[i - 1];
    int b = 11;
    for (int j = 10; j >= 1; --j)
      if (f <= 0.1 * j + 1e-12) b = j;
    ++want[b];
  }
  std::istringstream text(s.out);
  for (std::string line; std::getline(text, line);) {
    if (line.find(" perc ") == std::string::npos) continue;
    std::istringstream row(line);
    int j = 0, n = -1;
    row >> j >> n;
    ASSERT_GE(j, 1) << line;
    ASSERT_LE(j, 11) << line;
    got[j] = n;
    ++lines;
  }
  EXPECT_EQ(lines, 11);
  for (int j = 1; j <= 11; ++j) EXPECT_EQ(got[j], want[j]) << j;
  EXPECT_NE(s.out.find(" Minimal Max-displacement "), std::string::npos) << s.out;
  EXPECT_NE(s.out.find(" Maximal un-normalized displacement "), std::string::npos) << s.out;
  int listed = 0;
  for (std::size_t at = s.out.find(" bl-point "); at != std::string::npos;
       at = s.out.find(" bl-point ", at + 1))
    ++listed;
  EXPECT_EQ(listed, 9);
}

TEST(AdmissibleMoves, AllOnTargetLeavesTheStartValues) {
  FloorMoves s;
  for (int i = 1; i <= s.nplay; ++i)
    std::copy(s.m.xyz(s.bldat[8 * (i - 1)]), s.m.xyz(s.bldat[8 * (i - 1)]) + 3,
              &s.blnor[3 * (i - 1)]);
  EXPECT_EQ(s.run(), 3);
  for (int i = 1; i <= s.nplay; ++i) {
    EXPECT_EQ(s.bldat[8 * (i - 1) + 1], 1);
    EXPECT_EQ(s.blsiz[i - 1], 1.1);
    EXPECT_EQ(s.vpoin[i - 1], 0.0);
  }
  EXPECT_NE(s.out.find(" Minimal Max-displacement    1.2"), std::string::npos) << s.out;
}

// A floor point the target mesh did not list: no target to read, counted as unrestricted.
TEST(AdmissibleMoves, APointWithoutTargetIsLeftAlone) {
  FloorMoves s;
  s.bldat[8 * 4 + 2] = 0;  // point 5
  s.bldat[8 * 4 + 3] = 0;
  EXPECT_EQ(s.run(), 3) << s.out;
  EXPECT_EQ(s.bldat[8 * 4 + 1], 0);
  EXPECT_EQ(s.blsiz[4], 1.1);
  EXPECT_EQ(s.vpoin[4], 0.0);
  for (int i = 1; i <= s.nplay; ++i)
    if (i != 5) {
      EXPECT_NEAR(s.blsiz[i - 1], s.expected(i), 1e-12) << i;
    }
}

// One layer point, the apex of the unit corner tetrahedron (six-fold volume 1), moved toward
// targets on the z axis: it flattens where z reaches 0, at t = 1 / (1 - target z).
TEST(AdmissibleMoves, TheFractionOfOnePointFallsInItsBin) {
  struct Case {
    const char* what;
    double z;         // target (0, 0, z)
    double fraction;  // blsiz
    int bin, done;
    double smallest, longest;  // the two report values
  };
  const Case cases[] = {
      {"on target", 1, 1.1, 11, 1, 1.2, 0},
      {"moving away: unrestricted", 2, 1.1, 11, 0, 1.1, 1},
      {"flat beyond the target", 1 - 1 / 1.05, 1.05, 11, 0, 1.05, 1 / 1.05},
      {"a tenth", -9, 0.1, 1, 0, 0.1, 10},
      {"flat at the target", 0, 1.0, 10, 0, 1.0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FloorMoves s;
    s.m = KernelMesh{};
    s.m.add_point(0, 0, 0);
    s.m.add_point(1, 0, 0);
    s.m.add_point(0, 1, 0);
    s.m.add_point(0, 0, 1);
    s.m.add_tet(1, 2, 3, 4);
    s.m.esuel = brute_neighbours(s.m);
    s.nplay = s.nlnor = 1;
    s.bldat = {4, 0, 1, 1, 0, 0, 0, 0};
    s.blnor = {0, 0, c.z};
    s.velem = {volume6(s.m.xyz(1), s.m.xyz(2), s.m.xyz(3), s.m.xyz(4))};
    ASSERT_EQ(s.velem[0], 1.0);
    s.base.assign(4, 0);
    s.tmark.assign(1, 0);
    s.ledg2.assign(1, 0);
    s.blsiz.assign(1, -5);
    s.vpoin.assign(1, -5);
    ASSERT_EQ(s.run(), 3) << s.out;  // a report, then the normal end: nothing written
    EXPECT_NEAR(s.blsiz[0], c.fraction, 1e-12);
    EXPECT_EQ(s.bldat[1], c.done);
    EXPECT_NEAR(s.vpoin[0], c.longest, 1e-12);
    EXPECT_EQ(s.ledg2[0], 1);
    double sum = 0, smallest = -1, longest = -1;
    int bin = 0, listed = 0;
    std::istringstream text(s.out);
    for (std::string line; std::getline(text, line);) {
      std::istringstream row(line);
      if (line.find(" perc ") != std::string::npos) {
        int j = 0, n = 0;
        std::string word;
        double perc = 0;
        row >> j >> n >> word >> perc;
        sum += perc;
        if (n == 1) bin = j;
      } else if (line.rfind(" Minimal Max-displacement ", 0) == 0) {
        smallest = std::stod(line.substr(26));
      } else if (line.rfind(" Maximal un-normalized displacement ", 0) == 0) {
        longest = std::stod(line.substr(36));
      } else if (line.find(" bl-point ") != std::string::npos) {
        ++listed;
      }
    }
    EXPECT_EQ(bin, c.bin) << s.out;
    EXPECT_NEAR(sum, 100, 1e-9);
    EXPECT_NEAR(smallest, c.smallest, 1e-9) << s.out;
    EXPECT_NEAR(longest, c.longest, 1e-9) << s.out;
    EXPECT_EQ(listed, 1);  // fewer than ten points: each listed once
  }
}

TEST(AdmissibleMoves, APointInNoTetrahedronEndsTheRunWithCode8) {
  FloorMoves s;
  const int lone = s.m.add_point(5, 5, 5);
  s.base.push_back(0);
  s.bldat[0] = lone;
  EXPECT_EQ(s.run(), 8);
  EXPECT_NE(s.out.find("  ## ERROR: KR_EXTRBL: WRONG CALL TO BALL3 POINT "), std::string::npos)
      << s.out;
}

}  // namespace
