// The cubic surrogate: flat where the boundary is flat, close to a curved boundary, lines
// following their tangents, and the repair of folded faces.
#include "core/kernel/surface/surrogate/bezier_surrogate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/surface/surrogate/patch_evaluation.h"
#include "surrogate_fixture.h"

namespace dravik::test {
namespace {

bool finite(const std::vector<double>& v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

TEST(BezierSurrogate, FlatBoundaryGivesTheFlatNet) {
  SurrogateBoundary flat = SurrogateBoundary::from_file("cube.mesh", true);
  SurrogateBoundary cubic = flat;
  capture_stdout([&] { flat.cadp1(); });
  const std::string out = capture_stdout([&] { cubic.cadp3(); });
  EXPECT_EQ(out, "");  // no repair line, no internal message
  EXPECT_EQ(cubic.ierro, 0);
  ASSERT_EQ(cubic.npoin, 1145);
  EXPECT_EQ(cubic.bfaho, flat.bfaho);
  EXPECT_EQ(cubic.bliho, flat.bliho);
  double worst = 0;
  for (int ip = 1; ip <= cubic.npoin; ++ip)
    worst = std::max(worst, distance(cubic.x(ip), flat.x(ip)));
  EXPECT_LE(worst, 1e-12);
}

// The sphere: every point a surface point with its exact radial normal.
SurrogateBoundary sphere() {
  SurrogateBoundary s = SurrogateBoundary::from_file("sphere.mesh", false);
  for (int ip = 1; ip <= s.nboun; ++ip) {
    const double r =
        std::sqrt(s.x(ip)[0] * s.x(ip)[0] + s.x(ip)[1] * s.x(ip)[1] + s.x(ip)[2] * s.x(ip)[2]);
    for (int i = 0; i < 3; ++i) s.normal(ip)[i] = s.x(ip)[i] / r;
  }
  return s;
}

double off_sphere(const double* p) {
  return std::fabs(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) - 1);
}

TEST(BezierSurrogate, SphereSurrogateFollowsTheSphere) {
  SurrogateBoundary s = sphere();
  ASSERT_EQ(s.nface, 380);
  ASSERT_EQ(s.nboun, 192);
  ASSERT_EQ(s.nline, 0);
  const std::string out = capture_stdout([&] { s.cadp3(); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(s.ierro, 0);
  EXPECT_TRUE(finite(s.coord, 3 * s.npoin));
  static constexpr double corner[3][3] = {{3, 0, 0}, {0, 3, 0}, {0, 0, 3}};
  const double centre[3] = {1, 1, 1};
  double worst_normal = 0, worst_centre = 0, worst_centroid = 0;
  for (int f = 1; f <= s.nface; ++f) {
    const std::vector<int> v = s.net(f);
    double p[3], n[3];
    for (int j = 0; j < 3; ++j) {
      kr_p3eval(&s.npoin, &corner[j][0], &corner[j][1], &corner[j][2], s.coord.data(), &v[0], &v[3],
                p, n);
      worst_normal = std::max(worst_normal, distance(n, s.normal(v[j])));
    }
    kr_p3eval(&s.npoin, &centre[0], &centre[1], &centre[2], s.coord.data(), &v[0], &v[3], p, n);
    worst_centre = std::max(worst_centre, off_sphere(p));
    double g[3];
    for (int i = 0; i < 3; ++i) g[i] = (s.x(v[0])[i] + s.x(v[1])[i] + s.x(v[2])[i]) / 3;
    worst_centroid = std::max(worst_centroid, off_sphere(g));
  }
  EXPECT_LE(worst_normal, 1e-12);
  EXPECT_LE(10 * worst_centre, worst_centroid) << worst_centre << " " << worst_centroid;
}

// Points on the unit circle in the plane z = 0, joined as one line (closed or open), with no
// face: the cubic curves of the line stay several times closer to the circle than the chords.
SurrogateBoundary circle(int n, bool closed, double turn) {
  SurrogateBoundary s;
  s.npoin = s.nboun = n;
  for (int k = 0; k < n; ++k) {
    const double a = turn * k / (closed ? n : n - 1);
    s.coord.insert(s.coord.end(), {std::cos(a), std::sin(a), 0});
    s.bconi.insert(s.bconi.end(), {k + 1, 0, 0, 1, 0, 0});
    s.lpoib.push_back(k + 1);
  }
  s.bconr.assign(5 * static_cast<size_t>(n), 0.0);
  s.nline = closed ? n : n - 1;
  for (int e = 1; e <= s.nline; ++e) {
    const int next = e == n ? 1 : e + 1;
    const int before = e == 1 ? (closed ? n : 0) : e - 1;
    const int after = e == s.nline ? (closed ? 1 : 0) : e + 1;
    s.bline.insert(s.bline.end(), {e, next, before, after});
  }
  s.size_as_reader();
  return s;
}

TEST(BezierSurrogate, LinesFollowTheirTangents) {
  const double pi = std::acos(-1.0);
  struct Case {
    int n;
    bool closed;
    double turn;
  };
  for (const Case c : {Case{8, true, 2 * pi}, Case{7, false, pi}, Case{12, true, 2 * pi}}) {
    SurrogateBoundary s = circle(c.n, c.closed, c.turn);
    const std::string out = capture_stdout([&] { s.cadp3(); });
    EXPECT_EQ(out, "");
    ASSERT_EQ(s.ierro, 0);
    ASSERT_EQ(s.npoin, c.n + 2 * s.nline);
    double worst_curve = 0, worst_chord = 0;
    for (int e = 1; e <= s.nline; ++e) {
      const double half = 0.5;
      double p[3], t[3], m[3];
      kr_p3evallin(&s.npoin, &half, &half, s.coord.data(), &s.bline[4 * (e - 1)],
                   &s.bliho[2 * (e - 1)], p, t);
      for (int i = 0; i < 3; ++i) m[i] = (s.x(s.line(1, e))[i] + s.x(s.line(2, e))[i]) / 2;
      worst_curve = std::max(worst_curve, off_sphere(p));
      worst_chord = std::max(worst_chord, off_sphere(m));
    }
    EXPECT_LE(5 * worst_curve, worst_chord) << c.n << " " << worst_curve << " " << worst_chord;
  }
}

TEST(BezierSurrogate, SingleEdgeLineStaysOnItsChord) {
  SurrogateBoundary s = circle(2, false, 1.0);
  capture_stdout([&] { s.cadp3(); });
  ASSERT_EQ(s.ierro, 0);
  const double* a = s.x(1);
  const double* b = s.x(2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(s.x(s.lslot(1, 1))[i], (2 * a[i] + b[i]) / 3);
    EXPECT_DOUBLE_EQ(s.x(s.lslot(2, 1))[i], (a[i] + 2 * b[i]) / 3);
  }
}

// A line that turns back on itself has no tangent at the turn: the messages are printed and
// the edges there stay straight, with no NaN in the coordinates.
TEST(BezierSurrogate, NoTangentLeavesTheEdgeStraight) {
  SurrogateBoundary s = circle(3, false, 1.0);
  const double pts[9] = {0, 0, 0, 1, 0, 0, 0, 0, 0};
  std::copy(pts, pts + 9, s.coord.begin());
  const std::string out = capture_stdout([&] { s.cadp3(); });
  EXPECT_NE(out.find("  ## INTERNAL ERROR : INVALID TANGENT "), std::string::npos) << out;
  EXPECT_NE(out.find("  ## INTERNAL ERROR : INVALID EDGE MID POINT "), std::string::npos);
  EXPECT_EQ(s.ierro, 0);
  ASSERT_EQ(s.npoin, 7);
  EXPECT_TRUE(finite(s.coord, 3 * s.npoin));
  for (int e = 1; e <= 2; ++e) {
    const double* a = s.x(s.line(1, e));
    const double* b = s.x(s.line(2, e));
    for (int i = 0; i < 3; ++i) {
      EXPECT_DOUBLE_EQ(s.x(s.lslot(1, e))[i], (2 * a[i] + b[i]) / 3);
      EXPECT_DOUBLE_EQ(s.x(s.lslot(2, e))[i], (a[i] + 2 * b[i]) / 3);
    }
  }
}

// Two flat faces F = (1, 2, 3) and G = (2, 4, 3) in z = 0. Points 2 and 3 carry tilted
// normals, so their shared edge bulges; point 1 ends an isolated line edge (1, 5), so its
// edges follow the plane, and its stored normal is the reference its patch normal (0, 0, 1)
// is tested against.
SurrogateBoundary folded(double cosine) {
  KernelMesh m;
  m.add_point(0, 0, 0);
  m.add_point(1, 0, 0);
  m.add_point(0, 1, 0);
  m.add_point(1, 1, 0);
  m.add_face(1, 2, 3, 1);
  m.add_face(2, 4, 3, 1);
  SurrogateBoundary s = SurrogateBoundary::from_surface(m);
  s.npoin = s.nboun = 5;
  s.coord.resize(15);
  s.coord[12] = -1;
  s.coord[13] = s.coord[14] = 0;
  s.lpoib.resize(5);
  s.lpoib[4] = 5;
  s.bconi.resize(24);
  s.bconi.insert(s.bconi.end(), {5, 0, 0, 0, 0, 0});
  s.bconr.resize(25);
  s.nline = 1;
  s.bline = {1, 5, 0, 0};
  const double t = 0.3 / std::sqrt(1.09);
  const double tilt2[3] = {t, 0, 1 / std::sqrt(1.09)}, tilt3[3] = {0, t, 1 / std::sqrt(1.09)};
  const double up[3] = {0, 0, 1}, ref[3] = {0.6, 0, cosine};
  std::copy(ref, ref + 3, s.normal(1));
  std::copy(tilt2, tilt2 + 3, s.normal(2));
  std::copy(tilt3, tilt3 + 3, s.normal(3));
  std::copy(up, up + 3, s.normal(4));
  s.size_as_reader();
  return s;
}

TEST(BezierSurrogate, FoldedFacesAreFlattened) {
  struct Case {
    double cosine;
    bool repaired;
  };
  for (const Case c : {Case{0.8, true}, Case{0.8001, false}, Case{0.5, true}, Case{1.0, false}}) {
    SurrogateBoundary s = folded(c.cosine);
    const std::string out = capture_stdout([&] { s.cadp3(); });
    ASSERT_EQ(s.ierro, 0);
    // The shared edge (2, 3): slots 3 and 4 of F, the same points in G.
    const int c1 = s.slot(3, 1), c2 = s.slot(4, 1);
    EXPECT_TRUE((s.slot(5, 2) == c2 && s.slot(6, 2) == c1)) << c.cosine;
    const double straight1[3] = {2.0 / 3, 1.0 / 3, 0}, straight2[3] = {1.0 / 3, 2.0 / 3, 0};
    if (c.repaired) {
      EXPECT_EQ(out,
                " ## INVALID P3 MESH : NEGATIVE GEOMETRIC APPROXIMATION FOUND \n"
                "             1   FAULTY P3 - FACES CORRECTED \n")
          << c.cosine;
      EXPECT_LE(distance(s.x(c1), straight1), 1e-15);
      EXPECT_LE(distance(s.x(c2), straight2), 1e-15);
      const std::vector<int> v = s.net(1);
      for (int k = 3; k < 10; ++k) EXPECT_EQ(s.x(v[k])[2], 0.0) << k;
    } else {
      EXPECT_EQ(out, "") << c.cosine;
      EXPECT_GT(s.x(c1)[2], 0.01);
      EXPECT_GT(s.x(c2)[2], 0.01);
    }
  }
}

}  // namespace
}  // namespace dravik::test
