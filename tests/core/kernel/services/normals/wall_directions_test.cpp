// The most-normal direction of a set of face normals, and the symmetry mirrors at a point.
#include "core/kernel/services/normals/wall_directions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "host_jump.h"
#include "mesh_fixtures.h"

namespace wall_directions_test {

namespace {

using V = std::array<double, 3>;

V unit(V a) {
  const double l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  return {a[0] / l, a[1] / l, a[2] / l};
}
double dot(const V& a, const V& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

struct Best {
  V d{9, 9, 9};
  int ierr = -5;
};
Best best(const std::vector<V>& n) {
  Best b;
  const int nn = static_cast<int>(n.size()), ndim = 3, ip = 1;
  mstnrmal(n[0].data(), &nn, &ndim, b.d.data(), &ip, &b.ierr);
  return b;
}

TEST(MostNormalDirection, HandCases) {
  const double r = 1 / std::sqrt(2.0), t = 1 / std::sqrt(3.0);
  const V x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  const V away = unit({-1, -1, -0.9});
  // Within 25.8 degrees of their mean, the mean is kept even though the smallest cap differs.
  const V a = unit({1, 0, 2.3}), b = unit({-1, 0, 2.3}), c = unit({0, 0.5, 2.3});
  V mean = unit({a[0] + b[0] + c[0], a[1] + b[1] + c[1], a[2] + b[2] + c[2]});
  struct Case {
    const char* what;
    std::vector<V> n;
    V want;
    int ierr;
  };
  const std::vector<Case> cases = {
      {"one normal", {unit({0.2, -0.3, 0.9})}, unit({0.2, -0.3, 0.9}), 0},
      {"two at 90 degrees", {x, z}, {r, 0, r}, 0},
      {"cube corner", {x, y, z}, {t, t, t}, 0},
      {"cube corner with repeats", {x, x, y, z, y}, {t, t, t}, 0},
      {"no hemisphere holds them",
       {x, y, z, away},
       unit({x[0] + y[0] + z[0] + away[0], x[1] + y[1] + z[1] + away[1],
             x[2] + y[2] + z[2] + away[2]}),
       1},
      {"close to their mean", {a, b, c}, mean, 0},
      {"a pair covers the third", {x, y, unit({1, 1, 0.1})}, {r, r, 0}, 0},
  };
  for (const Case& k : cases) {
    const Best got = best(k.n);
    EXPECT_EQ(got.ierr, k.ierr) << k.what;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got.d[i], k.want[i], 1e-12) << k.what;
  }
}

TEST(MostNormalDirection, NormalsSummingToZeroGiveNoNaN) {
  const double s = std::sqrt(3.0) / 2;
  // Opposite normals: no cap; three at 120 degrees in a plane: the plane's normal sees all.
  Best got = best({{1, 0, 0}, {-1, 0, 0}});
  EXPECT_EQ(got.ierr, 1);
  for (double v : got.d) EXPECT_FALSE(std::isnan(v));
  got = best({{1, 0, 0}, {-0.5, s, 0}, {-0.5, -s, 0}});
  EXPECT_EQ(got.ierr, 0);
  EXPECT_NEAR(std::fabs(got.d[2]), 1.0, 1e-12);
}

// Brute force: the best smallest dot product over a dense sampling of the sphere.
TEST(MostNormalDirection, NoSampledDirectionSeesTheNormalsBetter) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int trial = 0; trial < 20; ++trial) {
    std::vector<V> n;
    const V axis = unit({u(rng), u(rng), u(rng)});
    while (n.size() < 6) {
      const V p = unit({u(rng), u(rng), u(rng)});
      if (dot(p, axis) > 0.2) n.push_back(p);
    }
    const Best got = best(n);
    ASSERT_EQ(got.ierr, 0);
    double mine = 2;
    for (const V& p : n) mine = std::min(mine, dot(got.d, p));
    double sampled = -2;
    const int steps = 200;
    for (int i = 0; i <= steps; ++i)
      for (int j = 0; j < 2 * steps; ++j) {
        const double th = M_PI * i / steps, ph = M_PI * j / steps;
        const V d{std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th)};
        double lo = 2;
        for (const V& p : n) lo = std::min(lo, dot(d, p));
        sampled = std::max(sampled, lo);
      }
    // The mean shortcut may give up to the caps' tolerance; otherwise nothing beats it.
    EXPECT_GE(mine, sampled - 1e-3) << trial;
  }
}

// The cube's corner (0,0,0) with the sides y = 0 (3) and z = 0 (5) as symmetry surfaces.
struct CornerSymmetry {
  dravik::test::KernelMesh m = dravik::test::make_cube(2);
  std::vector<int> blref{1, 1, -1, 1, -1, 1}, fmark, lnorm = std::vector<int>(800, 0);
  std::vector<double> rnorm = std::vector<double>(3 * 800, 0.0);
  int mark = 1, nnor = 1, isym = -1, nfsym = -1, lfsym[100], ifsym[100], bfsym[400];
  double rfsym[300];
  int ipoin = 0, iface = 0;
  CornerSymmetry() {
    dravik::test::build_with_hash(m);
    dravik::test::brute_face_links(m);
    fmark.assign(m.nface, 0);
    for (int p = 1; p <= m.npoin; ++p)
      if (m.xyz(p)[0] == 0 && m.xyz(p)[1] == 0 && m.xyz(p)[2] == 0) ipoin = p;
    for (int f = 1; f <= m.nface && iface == 0; ++f)
      for (int j = 1; j <= 3; ++j)
        if (m.face(j, f) == ipoin && m.lfasu[f - 1] == 1) iface = f;
    rnorm[0] = 1;  // the normal of the side x = 0
  }
  void call(int mnor = 800) {
    int ndimn = 3, nnode = 4, nsurf = 6, mfsym = 100;
    kr_symplane(&ndimn, &nnode, &m.npoin, &m.nface, &nsurf, m.coord.data(), m.bf(), m.fs(),
                m.lfasu.data(), blref.data(), &mark, fmark.data(), &ipoin, &iface, &mnor, &nnor,
                rnorm.data(), lnorm.data(), &isym, &mfsym, &nfsym, lfsym, ifsym, bfsym, rfsym);
  }
};

TEST(SymmetryPlanes, TwoPlanesMirrorTheSetTwice) {
  CornerSymmetry c;
  ASSERT_GT(c.ipoin, 0);
  c.call();
  EXPECT_EQ(c.isym, 1);
  ASSERT_EQ(c.nfsym, 2);
  EXPECT_EQ(c.nnor, 4);
  EXPECT_EQ(c.lnorm[3], -2);
  // The images of (1,0,0) across y = 0 and z = 0 are itself: the set stays on the x axis.
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(c.rnorm[3 * k], 1.0, 1e-12) << k;
    EXPECT_NEAR(std::hypot(c.rnorm[3 * k + 1], c.rnorm[3 * k + 2]), 0.0, 1e-12) << k;
  }
  // A tilted normal gets its mirror images.
  CornerSymmetry d;
  d.rnorm[0] = d.rnorm[1] = d.rnorm[2] = 1 / std::sqrt(3.0);
  d.call();
  ASSERT_EQ(d.nnor, 4);
  std::vector<int> signs;
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(d.rnorm[3 * k], 1 / std::sqrt(3.0), 1e-12);
    signs.push_back((d.rnorm[3 * k + 1] > 0) * 2 + (d.rnorm[3 * k + 2] > 0));
  }
  std::sort(signs.begin(), signs.end());
  EXPECT_EQ(signs, (std::vector<int>{0, 1, 2, 3}));
}

TEST(SymmetryPlanes, CollectionAloneLeavesTheSet) {
  CornerSymmetry c;
  int ndimn = 3, nnode = 4, nsurf = 6, mfsym = 100;
  kr_symface(&ndimn, &nnode, &c.m.npoin, &c.m.nface, &nsurf, c.m.coord.data(), c.m.bf(), c.m.fs(),
             c.m.lfasu.data(), c.blref.data(), &c.mark, c.fmark.data(), &c.ipoin, &c.iface, &c.isym,
             &mfsym, &c.nfsym, c.lfsym, c.ifsym, c.bfsym, c.rfsym);
  EXPECT_EQ(c.isym, 1);
  ASSERT_EQ(c.nfsym, 2);
  EXPECT_EQ(c.nnor, 1);
  std::vector<int> refs{c.lfsym[0], c.lfsym[1]};
  std::sort(refs.begin(), refs.end());
  EXPECT_EQ(refs, (std::vector<int>{3, 5}));
  for (int s = 0; s < 2; ++s) {
    const int f = c.ifsym[s];
    EXPECT_EQ(c.m.lfasu[f - 1], c.lfsym[s]);
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(c.bfsym[4 * s + j - 1], c.m.face(j, f));
    // The plane's unit normal: the y axis for y = 0, the z axis for z = 0.
    const int axis = c.lfsym[s] == 3 ? 1 : 2;
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(std::fabs(c.rfsym[3 * s + k]), k == axis ? 1.0 : 0.0, 1e-12) << s;
  }
  // Only the layer wall around the point: no symmetry surface.
  CornerSymmetry d;
  d.blref = {1, 1, 1, 1, 1, 1};
  d.call();
  EXPECT_EQ(d.isym, 0);
  EXPECT_EQ(d.nfsym, 0);
  EXPECT_EQ(d.nnor, 1);
}

TEST(SymmetryPlanesDeathTest, AFailedBallOrAFullSetEndsTheRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        CornerSymmetry c;
        c.iface = 0;
        std::_Exit(dravik::test::host_jump([&] { c.call(); }));
      },
      testing::ExitedWithCode(8), "");
  EXPECT_EXIT(
      {
        CornerSymmetry c;
        c.nnor = 3;
        std::_Exit(dravik::test::host_jump([&] { c.call(8); }));
      },
      testing::ExitedWithCode(2), "");
}

}  // namespace
}  // namespace wall_directions_test
