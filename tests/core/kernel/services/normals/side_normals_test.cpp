// Normals of a vertex on each smooth side of the surface around it, on a cube whose edges are
// ridges by their angle only (one surface reference).
#include "core/kernel/services/normals/side_normals.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "boundary_fixture.h"
#include "capture.h"
#include "core/kernel/services/normals/vertex_normals.h"
#include "core/kernel/services/ridge/edge_hash_setup.h"
#include "core/kernel/services/ridge/ridge_detection.h"
#include "utils/tuple_hash.h"

namespace dravik::test {
namespace {

using V = std::array<double, 3>;

// The cube [0,1]^3 in 3^3 cells, every face of reference 1, its edges typed by angle.
struct Cube {
  BoundaryMesh b{make_cube(3)};
  Cube() {
    b.m.fmark.assign(b.m.nface, 0);
    std::fill(b.m.lfasu.begin(), b.m.lfasu.end(), 1);
    for (int ip = 1; ip <= b.m.npoin; ++ip)
      if (b.lpoib[ip - 1]) b.con(5, ip) = 1;
    capture_stdout([&] {
      kr_cheapnor2(&b.ndimn, &b.nnode, &b.nconi, &b.nconr, &b.m.npoin, &b.m.nface, &b.nboun,
                   b.m.coord.data(), b.m.bface.data(), b.m.lfasu.data(), b.rface.data(),
                   b.bconi.data(), b.bconr.data(), &b.m.mark, b.pmark.data(), b.lpoib.data());
    });
    int nsurf = 0, tag = 0, nridg = 0;
    const double angtol = 160;
    kr_addridge(b.izor(), &b.ndimn, &b.nnode, &b.nconi, &b.mboun, &b.nboun, &b.m.npoin, &b.m.nface,
                &nsurf, b.m.coord.data(), b.lpoib.data(), b.bconi.data(), b.m.bface.data(),
                b.m.fsufa.data(), b.m.lfasu.data(), b.rface.data(), &tag, &nridg, &angtol);
    EXPECT_EQ(nridg, 36);
    kr_setglohshefr(b.izor(), &b.nnode, &b.m.nface, b.m.bface.data(), b.m.fsufa.data(),
                    b.m.lfasu.data());
  }
  int vertex(double x, double y, double z) const { return b.vertex_at(x, y, z); }
  V face_normal(int f) const {
    return {b.rface[3 * (f - 1)], b.rface[3 * (f - 1) + 1], b.rface[3 * (f - 1) + 2]};
  }
  std::vector<int> faces_at(int ip) const { return b.faces_at(ip); }
  struct Sides {
    int nnorm = -1, ierro = -1;
    std::vector<V> n;
  };
  Sides sides(int ip, int iface, int mnorm = 10, int isurf = 1) {
    Sides s;
    std::vector<double> rnorm(3 * mnorm, 9.0);
    srfpoinormal(b.izor(), &b.ndimn, &b.nnode, &b.nconi, &b.nconr, nullptr, &b.m.npoin, &b.m.nface,
                 &b.nboun, b.m.coord.data(), b.m.bface.data(), b.m.lfasu.data(), b.m.fsufa.data(),
                 b.bconi.data(), b.bconr.data(), b.lpoib.data(), b.pmark.data(), b.m.fmark.data(),
                 &b.m.mark, &ip, &iface, &isurf, &mnorm, &s.nnorm, rnorm.data(), nullptr, &s.ierro);
    for (int k = 0; k < s.nnorm; ++k)
      s.n.push_back({rnorm[3 * k], rnorm[3 * k + 1], rnorm[3 * k + 2]});
    return s;
  }
  V side(int ip, int iface, int& ierro) {
    V r{9, 9, 9};
    srfsidepoinormal(b.izor(), &b.ndimn, &b.nnode, &b.nconi, &b.nconr, nullptr, &b.m.npoin,
                     &b.m.nface, &b.nboun, b.m.coord.data(), b.m.bface.data(), b.m.lfasu.data(),
                     b.m.fsufa.data(), b.bconi.data(), b.bconr.data(), b.lpoib.data(),
                     b.pmark.data(), b.m.fmark.data(), &b.m.mark, &ip, &iface, r.data(), &ierro);
    return r;
  }
};

void expect_near(const V& a, const V& b, double tol) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << i;
}

// The outward normals of the cube faces through a point.
std::vector<V> cube_planes(const double* x) {
  std::vector<V> n;
  for (int i = 0; i < 3; ++i)
    if (x[i] == 0 || x[i] == 1) {
      V v{0, 0, 0};
      v[i] = x[i] == 0 ? -1 : 1;
      n.push_back(v);
    }
  return n;
}

TEST(SideNormals, OneNormalPerSmoothSideThePlaneOfTheFaceFirst) {
  Cube c;
  for (const V& at : {V{0, 0, 0}, V{1, 1, 0}, V{1.0 / 3, 0, 1}, V{1, 2.0 / 3, 1.0 / 3}}) {
    const int ip = c.vertex(at[0], at[1], at[2]);
    ASSERT_GT(ip, 0);
    const auto planes = cube_planes(c.b.m.xyz(ip));
    for (const int f : c.faces_at(ip)) {
      const auto s = c.sides(ip, f);
      EXPECT_EQ(s.ierro, 0);
      ASSERT_EQ(s.nnorm, static_cast<int>(planes.size()));
      expect_near(s.n[0], c.face_normal(f), 1e-12);
      for (const V& p : planes) {
        int matches = 0;
        for (const V& n : s.n)
          matches +=
              std::fabs(n[0] - p[0]) + std::fabs(n[1] - p[1]) + std::fabs(n[2] - p[2]) < 1e-12;
        EXPECT_EQ(matches, 1);
      }
    }
  }
}

TEST(SideNormals, TooManySidesForTheRoomGiven) {
  Cube c;
  const int ip = c.vertex(1.0 / 3, 0, 1);
  const auto s = c.sides(ip, c.faces_at(ip)[0], 1);
  EXPECT_EQ(s.ierro, 1);
  EXPECT_EQ(s.nnorm, 1);
  const auto other = c.sides(ip, c.faces_at(ip)[0], 10, 2);  // no face of surface 2
  EXPECT_EQ(other.nnorm, 0);
  EXPECT_EQ(other.ierro, 0);
}

TEST(SideNormals, NormalOnTheSideOfOneFace) {
  Cube c;
  const int ip = c.vertex(1, 2.0 / 3, 1.0 / 3);
  for (const int f : c.faces_at(ip)) {
    int ierro = -1;
    expect_near(c.side(ip, f, ierro), c.face_normal(f), 1e-12);
    EXPECT_EQ(ierro, 0);
  }
  // At a corner, a face whose two edges there are ridges keeps its own normal.
  int corner_faces = 0;
  for (const V& at : {V{0, 0, 0}, V{1, 0, 0}, V{0, 1, 1}, V{1, 1, 1}}) {
    const int v = c.vertex(at[0], at[1], at[2]);
    for (const int f : c.faces_at(v)) {
      int ridges = 0;
      for (int k = 1; k <= 3; ++k) {
        const int q = c.b.m.face(k, f);
        if (q != v && c.b.type_of(q, v) == 1) ++ridges;
      }
      if (ridges != 2) continue;
      ++corner_faces;
      int ierro = -1;
      expect_near(c.side(v, f, ierro), c.face_normal(f), 1e-15);
    }
  }
  EXPECT_GT(corner_faces, 0);
  int ierro = -1;
  EXPECT_EQ(c.side(ip, 0, ierro), (V{0, 0, 0}));
  EXPECT_EQ(ierro, 1);
}

TEST(SideNormals, RidgesFromATupleTable) {
  Cube c;
  int64_t hsh = 0;
  int size = 1024, nobj = 1024, ierro = 0;
  utif_newhybridhashtable(&hsh, &size, &nobj, &ierro);
  ASSERT_EQ(ierro, 0);
  for (const auto& [p, q] : c.b.surface_edges()) {
    if (c.b.type_of(p, q) != 1) continue;
    int key[2] = {p, q}, typ = 1, n = 2, nkey = 2;
    utif_addhybridhashtab(&hsh, &typ, &n, &nkey, key, &ierro);
  }
  const int ip = c.vertex(1, 1, 1);
  V ball_normal{0, 0, 0};
  for (const int f : c.faces_at(ip))
    for (int i = 0; i < 3; ++i) ball_normal[i] += c.face_normal(f)[i];
  const double len = std::sqrt(ball_normal[0] * ball_normal[0] + ball_normal[1] * ball_normal[1] +
                               ball_normal[2] * ball_normal[2]);
  for (double& x : ball_normal) x /= len;
  auto normal_hsh = [&](int64_t* table, int iface, int isurf, V& r, int& err) {
    const int mfsup = 64;
    int nfsup = 0;
    std::vector<int> fasup(mfsup), ifsup(mfsup);
    int vertex = ip;
    srfpoinormalhsh(table, &c.b.ndimn, &c.b.nnode, &c.b.nconi, &c.b.nconr, nullptr, &c.b.m.npoin,
                    &c.b.m.nface, &c.b.nboun, c.b.m.coord.data(), c.b.m.bface.data(),
                    c.b.m.lfasu.data(), c.b.m.fsufa.data(), c.b.bconi.data(), c.b.bconr.data(),
                    c.b.lpoib.data(), c.b.pmark.data(), c.b.m.fmark.data(), &c.b.m.mark, &vertex,
                    &iface, &isurf, &mfsup, &nfsup, fasup.data(), ifsup.data(), r.data(), &err);
  };
  for (const int f : c.faces_at(ip)) {
    V r{9, 9, 9};
    int err = -1;
    normal_hsh(&hsh, f, 1, r, err);
    EXPECT_EQ(err, 0);
    expect_near(r, c.face_normal(f), 1e-12);
    // Without a table every edge is smooth: the whole ball makes the normal.
    int64_t none = 0;
    normal_hsh(&none, f, 1, r, err);
    EXPECT_EQ(err, 1);
    expect_near(r, ball_normal, 1e-12);
    // A face outside the surface asked for leaves the normal alone.
    r = {9, 9, 9};
    normal_hsh(&hsh, f, 2, r, err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(r, (V{9, 9, 9}));
  }
  utif_freehybridhashtable(&hsh, &ierro);
}

TEST(SideNormals, QuadricHeightSurface) {
  // Frame: n = z, e1 = x, e2 = y (columns of eigvec).
  const double eig[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
  const double b[5] = {0.5, -1, 2, 0.25, -0.75};
  double eval[18];
  const double origin[2] = {0, 0};
  evalsurfqm1(origin, eig, b, eval);
  const std::vector<double> at0(eval, eval + 9);
  EXPECT_EQ(at0, (std::vector<double>{0, 0, 0, 1, 0, 0.25, 0, 1, -0.75}));
  const double uv[2] = {2, -1};
  evalsurfqm1(uv, eig, b, eval);
  const double h = 0.5 * 4 - 1 * 1 + 2 * -2 + 0.25 * 2 - 0.75 * -1;
  EXPECT_EQ(std::vector<double>(eval, eval + 18),
            (std::vector<double>{2, -1, h, 1, 0, 2 * 0.5 * 2 + 2 * -1 + 0.25, 0, 1,
                                 2 * 2 + 2 * -1 * -1 - 0.75, 0, 0, 1, 0, 0, 2, 0, 0, -2}));
}

}  // namespace
}  // namespace dravik::test
