// The bucket grid of boundary faces: counts against a separating-axis overlap test of each
// triangle with each closed bucket, the empty case, and faces reaching outside the grid.
#include "core/kernel/volume/volume_services/bucket_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "topology_fixture.h"

namespace {

using dravik::test::KernelMesh;
using V3 = std::array<double, 3>;

V3 sub(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3 cross(const V3& a, const V3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Separating axis theorem for a triangle against a closed box (centre c, half sizes h): the
// 3 box normals, the triangle normal and the 9 edge cross products.
bool overlaps(const V3 t[3], const V3& c, const V3& h) {
  const V3 p[3] = {sub(t[0], c), sub(t[1], c), sub(t[2], c)};
  const V3 e[3] = {sub(p[1], p[0]), sub(p[2], p[1]), sub(p[0], p[2])};
  std::vector<V3> axes = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, cross(e[0], e[1])};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      V3 u{0, 0, 0};
      u[i] = 1;
      axes.push_back(cross(u, e[j]));
    }
  for (const V3& a : axes) {
    if (dot(a, a) < 1e-30) continue;
    const double r = h[0] * std::fabs(a[0]) + h[1] * std::fabs(a[1]) + h[2] * std::fabs(a[2]);
    const double s0 = dot(p[0], a), s1 = dot(p[1], a), s2 = dot(p[2], a);
    if (std::min({s0, s1, s2}) > r || std::max({s0, s1, s2}) < -r) return false;
  }
  return true;
}

struct Grid {
  int nbcel;
  std::array<double, 3> bksiz;
  std::array<double, 6> bkbox;
  std::vector<int> bkmat;
  int nblst = 17, mblst = 3;
  std::array<int, 6> bklst{5, 6, 7, 8, 9, 10};

  std::string fill(const KernelMesh& m, int nface) {
    bkmat.assign(nbcel * nbcel * nbcel, -1);
    const int ndimn = 3, nnode = m.nnode, npoin = m.npoin;
    return dravik::test::capture_stdout([&] {
      kr_fillbuk(&ndimn, &nnode, &npoin, &nface, m.coord.data(), m.bface.data(), m.lfasu.data(),
                 &nbcel, bksiz.data(), bkbox.data(), bkmat.data(), &mblst, &nblst, bklst.data());
    });
  }
  int at(int i, int j, int k) const { return bkmat[(i - 1) + nbcel * ((j - 1) + nbcel * (k - 1))]; }
  V3 lo(int i, int j, int k) const {
    return {bkbox[0] + i * bksiz[0], bkbox[2] + j * bksiz[1], bkbox[4] + k * bksiz[2]};
  }
};

// Buckets 1..n cover the mesh's box with a margin, planes shifted off the vertices.
Grid grid_over(const KernelMesh& m, int n) {
  Grid g;
  g.nbcel = n;
  for (int d = 0; d < 3; ++d) {
    double lo = 1e300, hi = -1e300;
    for (int ip = 1; ip <= m.npoin; ++ip)
      lo = std::min(lo, m.xyz(ip)[d]), hi = std::max(hi, m.xyz(ip)[d]);
    g.bksiz[d] = (hi - lo) * 1.0137 / n;
    g.bkbox[2 * d] = lo - g.bksiz[d] - 0.00311 * (d + 1) * g.bksiz[d];
    g.bkbox[2 * d + 1] = 12345.0;
  }
  return g;
}

TEST(KrFillBuk, NoFacesCountsNothing) {
  KernelMesh m = dravik::test::topo::cube_mesh(2);
  Grid g = grid_over(m, 3);
  const std::string out = g.fill(m, 0);
  EXPECT_EQ(out, " max faces in bucket            0\n");
  for (int c : g.bkmat) EXPECT_EQ(c, 0);
  EXPECT_EQ(g.nblst, 0);
  EXPECT_EQ(g.mblst, 3);
  EXPECT_EQ(g.bklst[0], 5);
}

// sphere.mesh: every bucket holds the faces that the separating-axis test lets meet it, and the
// printed maximum is the largest of them.
TEST(KrFillBuk, SphereMatchesBruteForceOverlap) {
  KernelMesh m;
  ASSERT_TRUE(dravik::test::topo::read_mesh(dravik::test::data_path("sphere.mesh").c_str(), m));
  ASSERT_GT(m.nface, 0);
  for (int n : {4, 7}) {
    Grid g = grid_over(m, n);
    const std::string out = g.fill(m, m.nface);
    int worst = 0, total = 0;
    for (int k = 1; k <= n; ++k)
      for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) {
          const V3 lo = g.lo(i, j, k);
          const V3 h{g.bksiz[0] / 2, g.bksiz[1] / 2, g.bksiz[2] / 2};
          const V3 c{lo[0] + h[0], lo[1] + h[1], lo[2] + h[2]};
          int want = 0;
          for (int f = 1; f <= m.nface; ++f) {
            const V3 t[3] = {
                {m.xyz(m.face(1, f))[0], m.xyz(m.face(1, f))[1], m.xyz(m.face(1, f))[2]},
                {m.xyz(m.face(2, f))[0], m.xyz(m.face(2, f))[1], m.xyz(m.face(2, f))[2]},
                {m.xyz(m.face(3, f))[0], m.xyz(m.face(3, f))[1], m.xyz(m.face(3, f))[2]}};
            want += overlaps(t, c, h);
          }
          EXPECT_EQ(g.at(i, j, k), want) << n << ": " << i << " " << j << " " << k;
          worst = std::max(worst, want);
          total += want;
        }
    EXPECT_GT(total, m.nface);  // faces crossing bucket sides count in several
    char line[64];
    std::snprintf(line, sizeof line, " max faces in bucket %12d\n", worst);
    EXPECT_EQ(out, line);
    EXPECT_EQ(g.nblst, 0);
  }
}

// A grid that covers only part of the mesh: faces beyond it are tested against the buckets it
// has (before the clamp their indices wrote outside bkmat), and the counts inside stay exact.
TEST(KrFillBuk, FacesBeyondTheGridStayInside) {
  KernelMesh m;
  ASSERT_TRUE(dravik::test::topo::read_mesh(dravik::test::data_path("sphere.mesh").c_str(), m));
  Grid full = grid_over(m, 6);
  full.fill(m, m.nface);
  // Buckets 1..3 of the same planes: the lower half of the full grid along each axis.
  Grid part = full;
  part.nbcel = 3;
  part.fill(m, m.nface);
  for (int k = 1; k <= 3; ++k)
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i) EXPECT_EQ(part.at(i, j, k), full.at(i, j, k)) << i << j << k;
}

}  // namespace
