// Tangents of ridge lines at their vertices, tangent-plane projection and edge deviation.
#include "core/kernel/services/normals/line_tangents.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "boundary_fixture.h"
#include "capture.h"
#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/kernel/services/ridge/edge_hash_setup.h"

namespace dravik::test {
namespace {
namespace line_tangents_test {

using V = std::array<double, 3>;

V unit(V a) {
  const double l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  return {a[0] / l, a[1] / l, a[2] / l};
}
double dot(const V& a, const V& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void expect_near(const V& a, const V& b, double tol, const std::string& what = "") {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << what << " " << i;
}

struct Three {
  std::vector<double> coord;
  V t1{9, 9, 9}, tn{9, 9, 9}, t2{9, 9, 9};
  int ierro = -1;
  std::string out;
  Three(V p1, V p, V p2) : coord{p1[0], p1[1], p1[2], p[0], p[1], p[2], p2[0], p2[1], p2[2]} {
    const int ndimn = 3, npoin = 3, i1 = 1, in = 2, i2 = 3;
    out = capture_stdout([&] {
      linqm2(&ndimn, &npoin, coord.data(), &i1, &in, &i2, t1.data(), tn.data(), t2.data(), &ierro);
    });
  }
};

TEST(LineTangents, QuadraticThroughThreePoints) {
  const Three q({1, 0, 0}, {0, 0, 0}, {-1, 1, 0});
  EXPECT_EQ(q.ierro, 0);
  expect_near(q.tn, unit({-1, 0.5, 0}), 1e-15, "middle");
  expect_near(q.t2, unit({-1, 1.5, 0}), 1e-15, "last");
  expect_near(q.t1, unit({1, 0.5, 0}), 1e-15, "first");
  const Three line({0, 0, 0}, {1, 1, 1}, {3, 3, 3});
  EXPECT_EQ(line.ierro, 0);
  for (const V& t : {line.t1, line.tn, line.t2}) expect_near(t, unit({1, 1, 1}), 1e-15);
}

TEST(LineTangents, CoincidingNeighboursGiveNoTangent) {
  const Three q({0, 0, 0}, {1, 0, 0}, {1, 0, 0});
  EXPECT_EQ(q.ierro, 1);
  for (const V& t : {q.t1, q.tn, q.t2}) EXPECT_EQ(t, (V{0, 0, 0}));
  EXPECT_EQ(q.out, (ffmt::List() << "  ## ERROR: LINQM2: POINTS TOO CLOSE " << 0.0).str() + "\n" +
                       (ffmt::List() << "  POINTS " << 2 << 3).str() + "\n");
}

TEST(LineTangents, ChordsAtLineEnds) {
  const std::vector<double> coord{0, 0, 0, 0, 3, 4, 0, 3, 4};
  const int ndimn = 3, npoin = 3, a = 1, b = 2, c = 3;
  V t{9, 9, 9};
  int ierro = -1;
  linqm01(&ndimn, &npoin, coord.data(), &a, &b, t.data(), &ierro);
  EXPECT_EQ(ierro, 0);
  expect_near(t, {0, 0.6, 0.8}, 1e-15);
  linqm02(&ndimn, &npoin, coord.data(), &a, &b, t.data(), &ierro);
  expect_near(t, {0, 0.6, 0.8}, 1e-15);
  for (const bool last : {false, true}) {
    int code = 0;
    const std::string out = capture_stdout([&] {
      code = catch_exit([&] {
        if (last)
          linqm02(&ndimn, &npoin, coord.data(), &b, &c, t.data(), &ierro);
        else
          linqm01(&ndimn, &npoin, coord.data(), &b, &c, t.data(), &ierro);
      });
    });
    EXPECT_EQ(code, DRAVIK_EXIT_ERROR);
    EXPECT_EQ(out.rfind("  ## ERROR: LINQM01: POINTS TOO CLOSE ", 0), 0u);
    EXPECT_EQ(t, (V{0, 0, 0}));
  }
}

TEST(LineTangents, ProjectionOntoATangentPlane) {
  V t{9, 9, 9};
  const V n{0, 0, 1};
  const V in_plane{3, -4, 0};
  gettang(in_plane.data(), n.data(), t.data());
  EXPECT_EQ(t, in_plane);
  const V slanted{3, 0, 4};
  gettang(slanted.data(), n.data(), t.data());
  expect_near(t, {5, 0, 0}, 1e-15);
  const V along{0, 0, -2};
  gettang(along.data(), n.data(), t.data());
  EXPECT_EQ(t, (V{0, 0, 0}));
}

double deviation(const V& n0, const V& n1) {
  const std::vector<double> coord{0, 0, 0, 1, 0, 0};
  const std::vector<double> bconr{0, 0, n0[0], n0[1], n0[2], 0, 0, n1[0], n1[1], n1[2]};
  const std::vector<int> lpoib{1, 2};
  const int three = 3, five = 5, npoin = 2, nboun = 2, a = 1, b = 2;
  double error = -1, err2 = 7;
  int ierro = 7;
  edgdev0(&three, nullptr, nullptr, nullptr, nullptr, nullptr, &npoin, nullptr, nullptr,
          coord.data(), nullptr, nullptr, nullptr, nullptr, nullptr, &nboun, nullptr, &five,
          nullptr, bconr.data(), lpoib.data(), &a, &b, nullptr, nullptr, nullptr, nullptr, nullptr,
          &error, &err2, &ierro);
  EXPECT_EQ(err2, 7);
  EXPECT_EQ(ierro, 7);
  return error;
}

TEST(LineTangents, EdgeDeviationFromTheEndPlanes) {
  EXPECT_EQ(deviation({0, 0, 1}, {0, 1, 0}), 0.0);
  // Normals tilted 30 degrees apart, as on an arc: the curve bulges by s/4 at mid-edge.
  const double s = 0.5, c = std::sqrt(0.75);
  EXPECT_NEAR(deviation({-s, 0, c}, {s, 0, c}), s * s / 16, 1e-15);
}

// The cube [0,1]^3 in 3^3 cells with a reference per side: its 12 edges are lines of
// reference 0 after the reference-change pass, its 8 vertices corners.
struct CubeLines {
  BoundaryMesh b{make_cube(3)};
  CubeLines() {
    b.m.fmark.assign(b.m.nface, 0);
    kr_setglohshefrtyp1(b.izor(), &b.nnode, &b.nconi, &b.m.npoin, &b.nboun, &b.m.nface,
                        b.lpoib.data(), b.bconi.data(), b.m.bface.data(), b.m.fsufa.data(),
                        b.m.lfasu.data());
    // Line extraction gives each cube edge a reference of its own.
    for (int ip = 1; ip <= b.m.npoin; ++ip) {
      if (!b.lpoib[ip - 1] || b.kind(ip) != 1) continue;
      const double* x = b.m.xyz(ip);
      int ref = 1;
      for (int i = 0; i < 3; ++i) ref = 3 * ref + (x[i] == 0 ? 0 : x[i] == 1 ? 1 : 2);
      b.con(5, ip) = ref;
    }
  }
  int vertex(double x, double y, double z) const { return b.vertex_at(x, y, z); }
  int face_at(int ip) const { return b.faces_at(ip).front(); }
  struct Tangent {
    int ipoi1 = -1, ipoi2 = -1, ierro = -1, code = 0;
    V t{9, 9, 9};
    std::string out;
  };
  Tangent linqm_at(int ip) {
    Tangent r;
    int iface = face_at(ip);
    r.out = capture_stdout([&] {
      r.code = catch_exit([&] {
        linqm(&b.ndimn, &b.nnode, &b.nconi, &b.m.npoin, &b.m.nface, &b.nboun, b.m.coord.data(),
              b.m.bface.data(), b.m.fsufa.data(), b.m.lfasu.data(), b.bconi.data(), b.lpoib.data(),
              b.pmark.data(), b.m.fmark.data(), &b.m.mark, &ip, &iface, &r.ipoi1, &r.ipoi2,
              r.t.data(), &r.ierro);
      });
    });
    return r;
  }
};

TEST(LineTangents, StraightLinePointsOfTheCube) {
  CubeLines c;
  const double third = 1.0 / 3, two = 2.0 / 3;
  for (const V& at : {V{third, 0, 0}, V{two, 0, 0}, V{1, 1, third}, V{0, two, 1}}) {
    const int ip = c.vertex(at[0], at[1], at[2]);
    ASSERT_GT(ip, 0);
    ASSERT_EQ(c.b.kind(ip), 1);
    const auto r = c.linqm_at(ip);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.ierro, 0);
    const double *p = c.b.m.xyz(ip), *p1 = c.b.m.xyz(r.ipoi1), *p2 = c.b.m.xyz(r.ipoi2);
    const V ta = unit({p1[0] - p[0], p1[1] - p[1], p1[2] - p[2]});
    EXPECT_NEAR(dot(ta, unit({p2[0] - p[0], p2[1] - p[1], p2[2] - p[2]})), -1, 1e-12);
    // From ipoi1's side when it comes earlier among the boundary vertices (a corner counts 0).
    const int first = c.b.kind(r.ipoi1) == 1 ? c.b.lpoib[r.ipoi1 - 1] : 0;
    const double sign = first < c.b.lpoib[ip - 1] ? -1 : 1;
    expect_near(r.t, {sign * ta[0], sign * ta[1], sign * ta[2]}, 1e-15);
  }
}

TEST(LineTangents, OnlyLinePointsHaveATangent) {
  CubeLines c;
  for (const V& at : {V{0, 0, 0}, V{1.0 / 3, 1.0 / 3, 0}}) {
    const auto r = c.linqm_at(c.vertex(at[0], at[1], at[2]));
    EXPECT_EQ(r.ierro, 1);
    EXPECT_EQ(r.ipoi1, 0);
    EXPECT_EQ(r.ipoi2, 0);
    EXPECT_EQ(r.t, (V{0, 0, 0}));
  }
}

TEST(LineTangents, BrokenLineTopologyEndsTheRun) {
  {
    CubeLines c;  // a corner taken for a point of one line with its three neighbours
    const int ip = c.vertex(1, 1, 1);
    c.b.kind(ip) = 1;
    for (const int q :
         {ip, c.vertex(2.0 / 3, 1, 1), c.vertex(1, 2.0 / 3, 1), c.vertex(1, 1, 2.0 / 3)})
      c.b.con(5, q) = 5;
    const auto r = c.linqm_at(ip);
    EXPECT_EQ(r.code, DRAVIK_EXIT_TOPOLOGY);
    EXPECT_NE(r.out.find("  ## ERROR: GETTANVEC: TOPOLOGY PROBLEM\n"
                         "  LINE MULTICONECTED (ID ERR = 1)\n"),
              std::string::npos)
        << r.out;
  }
  {
    CubeLines c;  // one neighbour only
    const int ip = c.vertex(1.0 / 3, 0, 0);
    c.b.kind(c.vertex(2.0 / 3, 0, 0)) = 2;
    const auto r = c.linqm_at(ip);
    EXPECT_EQ(r.code, DRAVIK_EXIT_TOPOLOGY);
    EXPECT_EQ(r.out.rfind("  ## ERROR: GETTANGVEC: FAILS TO GET BDRY EDGE\n", 0), 0u) << r.out;
  }
  {
    CubeLines c;  // a neighbour on top of the point
    const int ip = c.vertex(1.0 / 3, 0, 0), q = c.vertex(2.0 / 3, 0, 0);
    for (int i = 0; i < 3; ++i) c.b.m.coord[3 * (q - 1) + i] = c.b.m.xyz(ip)[i];
    const auto r = c.linqm_at(ip);
    EXPECT_EQ(r.code, DRAVIK_EXIT_ERROR);
    EXPECT_EQ(r.out.rfind("  ## ERROR: GETTANFVEC: POINTS TOO CLOSE ", 0), 0u) << r.out;
  }
}

TEST(LineTangents, CurvedLineOfTheHoleRim) {
  // part.mesh: a box with a cylindrical hole of radius 0.3 about the axis x = 1, y = 0.5.
  KernelMesh m;
  ASSERT_EQ(read_mesh(data_path("part.mesh"), m), "");
  BoundaryMesh b(std::move(m));
  b.m.fmark.assign(b.m.nface, 0);
  kr_setglohshefrtyp1(b.izor(), &b.nnode, &b.nconi, &b.m.npoin, &b.nboun, &b.m.nface,
                      b.lpoib.data(), b.bconi.data(), b.m.bface.data(), b.m.fsufa.data(),
                      b.m.lfasu.data());
  // The two rims are lines 1 and 2; every other line point a line of its own.
  auto on_rim = [&](int ip) {
    const double* p = b.m.xyz(ip);
    return std::fabs(std::hypot(p[0] - 1, p[1] - 0.5) - 0.3) < 1e-9 && (p[2] == 0 || p[2] == 1);
  };
  for (int ip = 1; ip <= b.m.npoin; ++ip)
    if (b.lpoib[ip - 1] && b.kind(ip) == 1)
      b.con(5, ip) = on_rim(ip) ? 1 + static_cast<int>(b.m.xyz(ip)[2]) : 10 + ip;
  int tried = 0;
  for (int ip = 1; ip <= b.m.npoin && tried < 10; ++ip) {
    const double* p = b.m.xyz(ip);
    const double rx = p[0] - 1, ry = p[1] - 0.5;
    if (!b.lpoib[ip - 1] || b.kind(ip) != 1 || !on_rim(ip)) continue;
    int iface = b.faces_at(ip).front();
    int ipoi1 = 0, ipoi2 = 0, ierro = -1;
    V t{9, 9, 9};
    int code = catch_exit([&] {
      linqm(&b.ndimn, &b.nnode, &b.nconi, &b.m.npoin, &b.m.nface, &b.nboun, b.m.coord.data(),
            b.m.bface.data(), b.m.fsufa.data(), b.m.lfasu.data(), b.bconi.data(), b.lpoib.data(),
            b.pmark.data(), b.m.fmark.data(), &b.m.mark, &ip, &iface, &ipoi1, &ipoi2, t.data(),
            &ierro);
    });
    ASSERT_EQ(code, 0);
    ASSERT_EQ(ierro, 0);
    ++tried;
    // Along the circle: horizontal, normal to the radius, from ipoi1 on towards ipoi2.
    const double *p1 = b.m.xyz(ipoi1), *p2 = b.m.xyz(ipoi2);
    EXPECT_NEAR(dot(t, t), 1, 1e-12);
    EXPECT_NEAR(t[2], 0, 1e-12);
    // The curve is fitted in the frame of the chord to ipoi1: off the circle's tangent by an
    // angle of the order of the cube of the angle between neighbours, far below a chord's.
    const double delta = std::acos((rx * (p1[0] - 1) + ry * (p1[1] - 0.5)) / 0.09);
    EXPECT_LT(std::asin(std::fabs(t[0] * rx + t[1] * ry) / 0.3), std::pow(delta, 3) / 3) << ip;
    EXPECT_GT(dot(t, {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]}), 0) << ip;
  }
  EXPECT_EQ(tried, 10);
}

}  // namespace line_tangents_test
}  // namespace
}  // namespace dravik::test
