// The geometric 2-3 swap on a convex pair wrapped in outer tetrahedra: the three new ones and
// their links against a brute-force rebuild, the test mode, the rounding bound, the height
// bound met exactly, and the element capacity.
#include "core/kernel/volume/swap/geometric_swap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/kernel/services/search/adjacency.h"

namespace {

constexpr int ndimn = 3, nnode = 4;
constexpr int kFace[4][3] = {{3, 2, 4}, {1, 3, 4}, {2, 1, 4}, {1, 2, 3}};

using P3 = std::array<double, 3>;

double triple(const P3& a, const P3& b, const P3& c, const P3& d) {
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double w[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
  return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
         u[2] * (v[0] * w[1] - v[1] * w[0]);
}

// A tetrahedron mesh with neighbours and boundary faces rebuilt by brute force.
struct Mesh {
  std::vector<P3> pts;
  std::vector<std::array<int, 4>> tets;
  int melem = 0, nelem = 0, nface = 0;
  std::vector<int> intmat, esuel, bface, fsufa, tmark, base;
  std::vector<double> coord, volel;

  P3 at(int p) const { return pts[p - 1]; }
  double v6(int e) const {
    const int* t = &intmat[4 * (e - 1)];
    return triple(at(t[0]), at(t[1]), at(t[2]), at(t[3]));
  }
  void build(int spare) {
    nelem = static_cast<int>(tets.size());
    melem = nelem + spare;
    intmat.assign(4 * melem, 0);
    esuel.assign(4 * melem, 0);
    volel.assign(melem, 0.0);
    tmark.assign(melem, 7);
    for (int e = 1; e <= nelem; ++e)
      std::copy(tets[e - 1].begin(), tets[e - 1].end(), &intmat[4 * (e - 1)]);
    for (const P3& p : pts) coord.insert(coord.end(), p.begin(), p.end());
    base.assign(pts.size(), 0);
    link();
    for (int e = 1; e <= nelem; ++e) volel[e - 1] = v6(e);
  }
  std::array<int, 3> face(int e, int j) const {
    std::array<int, 3> f;
    for (int k = 0; k < 3; ++k) f[k] = intmat[4 * (e - 1) + kFace[j - 1][k] - 1];
    std::sort(f.begin(), f.end());
    return f;
  }
  // The tetrahedron other than e holding face f, 0 when none.
  int across(int e, const std::array<int, 3>& f) const {
    for (int o = 1; o <= nelem; ++o)
      for (int j = 1; j <= 4 && o != e; ++j)
        if (face(o, j) == f) return o;
    return 0;
  }
  void link() {
    nface = 0;
    bface.clear();
    for (int e = 1; e <= nelem; ++e)
      for (int j = 1; j <= 4; ++j) {
        const int o = across(e, face(e, j));
        if (o > 0) {
          esuel[4 * (e - 1) + j - 1] = o;
          continue;
        }
        const auto f = face(e, j);
        bface.insert(bface.end(), {f[0], f[1], f[2], e});
        esuel[4 * (e - 1) + j - 1] = -(++nface);
      }
    fsufa.assign(bface.size(), 0);
  }
};

// Two tetrahedra on the triangle (1, 2, 3) with apexes 4 above and 5 below, the segment 4-5
// crossing the triangle inside; with `wrap`, an outer tetrahedron on each of their six other
// faces.
Mesh convex_pair(bool wrap) {
  Mesh m;
  m.pts = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {1, 1, 4}, {1, 1, -4}};
  m.tets = {{1, 2, 3, 4}, {1, 3, 2, 5}};
  if (wrap) {
    const int outer[6][3] = {{1, 2, 4}, {2, 3, 4}, {3, 1, 4}, {1, 2, 5}, {2, 3, 5}, {3, 1, 5}};
    for (const auto& f : outer) {
      P3 c{0, 0, 0};
      for (int k = 0; k < 3; ++k)
        for (int d = 0; d < 3; ++d) c[d] += m.pts[f[k] - 1][d] / 3.0;
      // Pushed away from the pair's centre (1.25, 1.25, 0).
      const P3 apex{3 * c[0] - 2 * 1.25, 3 * c[1] - 2 * 1.25, 3 * c[2]};
      m.pts.push_back(apex);
      std::array<int, 4> t{f[0], f[1], f[2], static_cast<int>(m.pts.size())};
      if (triple(m.at(t[0]), m.at(t[1]), m.at(t[2]), m.at(t[3])) < 0) std::swap(t[0], t[1]);
      m.tets.push_back(t);
    }
  }
  m.build(4);
  return m;
}

struct Result {
  double vmin = -1, hmin = -1;
  int irof = -1, iswap = -1, imem = -1;
  int npos[3] = {-7, -7, -7};
};

Result run(Mesh& m, int kfael, int itest, int icrit, double htar2, int melem = -1) {
  Result r;
  const int ielem = 1, npoin = static_cast<int>(m.pts.size());
  const int cap = melem < 0 ? m.melem : melem;
  swap23geo(&ndimn, &nnode, &cap, &m.nelem, &m.nface, &npoin, &ielem, &kfael, &itest, &icrit,
            &htar2, m.intmat.data(), m.esuel.data(), m.tmark.data(), m.base.data(), m.bface.data(),
            m.fsufa.data(), m.coord.data(), m.volel.data(), &r.vmin, &r.hmin, &r.irof, r.npos,
            &r.iswap, &r.imem);
  return r;
}

// Every element positive and every link as a rebuild from the elements finds it; boundary
// faces owned by the element that holds them.
void expect_sound(const Mesh& m) {
  const int npoin = static_cast<int>(m.pts.size());
  for (int e = 1; e <= m.nelem; ++e) {
    EXPECT_GT(m.v6(e), 0.0) << e;
    int ierro = -1;
    const int iprin = 0;
    chkesuen(&nnode, &m.nelem, &npoin, &e, m.intmat.data(), m.esuel.data(), &ierro, &iprin);
    EXPECT_EQ(ierro, 0) << e;
    for (int j = 1; j <= 4; ++j) {
      const int nb = m.esuel[4 * (e - 1) + j - 1];
      const auto f = m.face(e, j);
      if (nb > 0) {
        EXPECT_EQ(nb, m.across(e, f)) << e << " " << j;
        continue;
      }
      ASSERT_LT(nb, 0);
      EXPECT_EQ(m.across(e, f), 0);
      const int* bf = &m.bface[4 * (-nb - 1)];
      std::array<int, 3> g{bf[0], bf[1], bf[2]};
      std::sort(g.begin(), g.end());
      EXPECT_EQ(g, f);
      EXPECT_EQ(bf[3], e);
    }
  }
}

// 8/5, the smallest squared height of the three new tetrahedra (exact rational by hand:
// triple products 32, 64, 32 over largest squared face products 640).
const double kHmin = 1024.0 / 640.0;

TEST(Swap23geo, ConvexPairBecomesThreeSoundTetrahedra) {
  Mesh m = convex_pair(true);
  for (int j = 0; j < 8; ++j) ASSERT_GT(m.esuel[j], 0) << "the pair is not wrapped";
  const double v0 = m.v6(1) + m.v6(2);
  const Result r = run(m, 4, 0, 1, 0.0);
  ASSERT_EQ(r.iswap, 4);
  EXPECT_EQ(r.imem, 0);
  EXPECT_EQ(r.irof, 0);
  EXPECT_EQ(r.vmin, 32.0);
  EXPECT_EQ(r.hmin, kHmin);
  ASSERT_EQ(m.nelem, 9);
  EXPECT_EQ((std::array<int, 3>{r.npos[0], r.npos[1], r.npos[2]}), (std::array<int, 3>{1, 2, 9}));
  const double hand[3] = {32, 64, 32};
  double v1 = 0;
  for (int k = 0; k < 3; ++k) {
    const int e = r.npos[k];
    std::array<int, 4> t;
    std::copy(&m.intmat[4 * (e - 1)], &m.intmat[4 * e], t.begin());
    EXPECT_EQ(t[0], 5);
    EXPECT_EQ(t[1], 4);
    EXPECT_EQ(m.v6(e), hand[k]);
    EXPECT_EQ(m.volel[e - 1], hand[k]);
    EXPECT_EQ(m.tmark[e - 1], 0);
    for (int p : t) {
      const int b = m.base[p - 1];
      ASSERT_GE(b, 1);
      EXPECT_NE(std::find(&m.intmat[4 * (b - 1)], &m.intmat[4 * b], p), &m.intmat[4 * b]);
    }
    v1 += m.v6(e);
  }
  EXPECT_EQ(v1, v0);
  expect_sound(m);
}

TEST(Swap23geo, BarePairHandsItsBoundaryFacesOn) {
  Mesh m = convex_pair(false);
  ASSERT_EQ(run(m, 4, 0, 1, 0.0).iswap, 4);
  ASSERT_EQ(m.nelem, 3);
  expect_sound(m);
}

TEST(Swap23geo, TestModeChangesNothing) {
  Mesh m = convex_pair(true);
  const Mesh before = m;
  const Result r = run(m, 4, 1, 1, 0.0);
  EXPECT_EQ(r.iswap, 4);
  EXPECT_EQ(r.vmin, 32.0);
  EXPECT_EQ(r.hmin, kHmin);
  EXPECT_EQ(r.irof, 0);
  EXPECT_EQ(r.npos[0], -7);
  EXPECT_EQ(m.nelem, before.nelem);
  EXPECT_EQ(m.intmat, before.intmat);
  EXPECT_EQ(m.esuel, before.esuel);
  EXPECT_EQ(m.bface, before.bface);
  EXPECT_EQ(m.tmark, before.tmark);
  EXPECT_EQ(m.base, before.base);
  EXPECT_EQ(m.volel, before.volel);
}

TEST(Swap23geo, HeightBoundMetExactlyIsAccepted) {
  struct Case {
    double htar2;
    int iswap, irof;
  } cases[] = {{kHmin, 4, 0}, {std::nextafter(kHmin, 2.0), 0, 2}};
  for (const Case& c : cases) {
    Mesh m = convex_pair(false);
    const Result r = run(m, 4, 0, 1, c.htar2);
    EXPECT_EQ(r.iswap, c.iswap) << c.htar2;
    EXPECT_EQ(r.irof, c.irof) << c.htar2;
    EXPECT_EQ(m.nelem, c.iswap ? 3 : 2);
  }
}

// The segment 4-5 passes at distance d from the edge 1-2, slanted so that the triple product of
// (5, 4, 1, 2), 2d, comes from the cancellation of terms near 1.
Mesh near_flat(double d) {
  Mesh m;
  m.pts = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.25, 0.5 + d, 1}, {0.75, d - 0.5, -1}};
  m.tets = {{1, 2, 3, 4}, {1, 3, 2, 5}};
  m.build(2);
  return m;
}

TEST(Swap23geo, OrientationWithinRoundingIsRefused) {
  const double tiny = std::ldexp(1.0, -52), fair = std::ldexp(1.0, -20);
  Mesh m = near_flat(tiny);
  const Mesh before = m;
  Result r = run(m, 4, 0, 0, 0.0);
  EXPECT_GT(r.vmin, 0.0);
  EXPECT_LT(r.vmin, 1e-14);
  EXPECT_EQ(r.irof, 1);
  EXPECT_EQ(r.iswap, 0);
  EXPECT_EQ(m.intmat, before.intmat);
  EXPECT_EQ(m.nelem, 2);

  Mesh ok = near_flat(fair);
  r = run(ok, 4, 0, 0, 0.0);
  EXPECT_NEAR(r.vmin, 2 * fair, 1e-12 * fair);
  EXPECT_EQ(r.irof, 0);
  EXPECT_EQ(r.iswap, 4);
  EXPECT_EQ(ok.nelem, 3);
}

TEST(Swap23geo, FullElementArrayAndBoundaryFace) {
  Mesh m = near_flat(std::ldexp(1.0, -52));
  const Mesh before = m;
  Result r = run(m, 4, 0, 0, 0.0, m.nelem);
  EXPECT_EQ(r.imem, 1);
  EXPECT_EQ(r.iswap, 0);
  EXPECT_EQ(m.intmat, before.intmat);

  Mesh c = convex_pair(false);
  testing::internal::CaptureStdout();
  r = run(c, 1, 0, 1, 0.0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(r.imem, 0);
  EXPECT_EQ(r.iswap, 0);
  EXPECT_EQ(c.nelem, 2);
}

}  // namespace
