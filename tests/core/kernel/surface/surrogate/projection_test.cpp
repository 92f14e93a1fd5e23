// Projection onto the surrogate: Newton inversions on one patch or curve, and the one move to
// a neighbouring face.
#include "core/kernel/surface/surrogate/projection/projection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/surface/surrogate/patch_evaluation.h"
#include "surrogate_fixture.h"

namespace dravik::test {
namespace {

SurrogateBoundary sphere_surrogate() {
  SurrogateBoundary s = SurrogateBoundary::from_file("sphere.mesh", false);
  for (int ip = 1; ip <= s.nboun; ++ip) {
    const double* x = s.x(ip);
    const double r = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    for (int i = 0; i < 3; ++i) s.normal(ip)[i] = x[i] / r;
  }
  capture_stdout([&] { s.cadp3(); });
  EXPECT_EQ(s.ierro, 0);
  return s;
}

// A flat fan of six triangles around point 1, in the plane z = 0.
SurrogateBoundary flat_fan() {
  KernelMesh m;
  m.add_point(0, 0, 0);
  const double pi = std::acos(-1.0);
  for (int k = 0; k < 6; ++k) m.add_point(std::cos(k * pi / 3), std::sin(k * pi / 3), 0);
  for (int k = 0; k < 6; ++k) m.add_face(1, 2 + k, 2 + (k + 1) % 6, 1);
  SurrogateBoundary s = SurrogateBoundary::from_surface(m);
  capture_stdout([&] { s.cadp3(); });
  return s;
}

// One surface projection with its in-out arguments.
struct Projection {
  int ifclo = 0, ierro = -1;
  double w[3] = {1, 1, 1}, ps[3] = {7, 7, 7}, ns[3] = {0, 0, 0};
  void run(SurrogateBoundary& s, const double* po) {
    kr_ginvp3eval(&s.ndimn, &s.nnode, &s.nnodh, &s.npoin, &s.nface, s.coord.data(), s.bface.data(),
                  s.fsufa.data(), s.bfaho.data(), s.rface.data(), &s.mark, s.fmark.data(), po,
                  &ifclo, &w[0], &w[1], &w[2], ps, ns, &ierro);
  }
};

void patch_point(SurrogateBoundary& s, int f, const double* w, double* p, double* n) {
  const std::vector<int> v = s.net(f);
  kr_p3eval(&s.npoin, &w[0], &w[1], &w[2], s.coord.data(), &v[0], &v[3], p, n);
}

TEST(SurfaceProjection, PatchPointsComeBack) {
  SurrogateBoundary s = sphere_surrogate();
  const double w[3] = {0.2, 0.3, 0.5};
  double worst_own = 0, worst_moved = 0;
  for (int f = 1; f <= s.nface; ++f) {
    double p[3], n[3];
    patch_point(s, f, w, p, n);
    Projection own;
    own.ifclo = f;
    std::copy(w, w + 3, own.w);
    own.run(s, p);
    ASSERT_EQ(own.ierro, 0);
    EXPECT_EQ(own.ifclo, f);
    worst_own = std::max(worst_own, distance(own.ps, p));
    // Off the surface along its normal, from the face centre.
    const double q[3] = {p[0] + 0.01 * n[0], p[1] + 0.01 * n[1], p[2] + 0.01 * n[2]};
    Projection moved;
    moved.ifclo = f;
    moved.run(s, q);
    ASSERT_EQ(moved.ierro, 0);
    EXPECT_EQ(moved.ifclo, f);
    worst_moved = std::max(worst_moved, distance(moved.ps, p));
    EXPECT_NEAR(moved.w[0] + moved.w[1] + moved.w[2], 1.0, 1e-15);
  }
  EXPECT_LE(worst_own, 1e-15);
  EXPECT_LE(worst_moved, 1e-7);
}

// The inversion with all of its steps, stopped only by a step that does not get closer: the
// routine leaves out the steps after a fixed point, which repeat it.
struct NewtonState {
  double u, v, w, d2;
};
double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// The next state from x, or false when the Hessian is singular.
bool newton_step(const detail::CubicNet& net, const double* po, const NewtonState& x,
                 NewtonState& next) {
  detail::PatchJet j;
  detail::patch_jet(net, x.u, x.v, x.w, true, j);
  const double r[3] = {j.p[0] - po[0], j.p[1] - po[1], j.p[2] - po[2]};
  next.d2 = dot(r, r);
  const double a = dot(j.d1, j.d1) + dot(r, j.d11), c = dot(j.d2, j.d2) + dot(r, j.d22);
  const double b = dot(j.d1, j.d2) + dot(r, j.d12), det = a * c - b * b;
  const double g1 = dot(r, j.d1), g2 = dot(r, j.d2);
  next.u = std::clamp(x.u - (c * g1 - b * g2) / det, 0.0, 1.0);
  next.v = std::clamp(x.v - (a * g2 - b * g1) / det, 0.0, 1.0);
  next.w = 1 - next.u - next.v;
  return det != 0;
}
int all_steps(const SurrogateBoundary& s, int f, const double* po, double* w, double* p,
              double* n) {
  const std::vector<int> v = s.net(f);
  const double sum = w[0] + w[1] + w[2];
  NewtonState x = {w[0] / sum, w[1] / sum, w[2] / sum, 0};
  const auto net = detail::cubic_net(s.coord.data(), &v[0], &v[3]);
  NewtonState before = x;  // the point of the last distance taken
  double best = 0;
  for (int it = 1; it <= 11; ++it) {
    NewtonState next;
    const bool ok = newton_step(net, po, x, next);
    if (it > 1 && next.d2 > best) {
      x = before;  // farther than the point before it
      break;
    }
    if (!ok) return 1;
    best = next.d2;
    before = x;
    x = next;
  }
  w[0] = x.u;
  w[1] = x.v;
  w[2] = 1 - x.u - x.v;
  int npoin = s.npoin;
  kr_p3eval(&npoin, &w[0], &w[1], &w[2], s.coord.data(), &v[0], &v[3], p, n);
  return 0;
}

// On a curved and on a flat surrogate, from points on, above, below and far from each patch,
// started at the centre, a vertex and an edge: the same weights, point and normal to the bit.
TEST(PatchInversion, GivesWhatAllTheStepsGive) {
  SurrogateBoundary flat = flat_fan();
  ASSERT_EQ(flat.ierro, 0);
  SurrogateBoundary sphere = sphere_surrogate();
  const double starts[][3] = {{1, 1, 1}, {1, 0, 0}, {0, 0.5, 0.5}};
  const double targets[][3] = {{0.2, 0.3, 0.5}, {0.05, 0.9, 0.05}, {0.7, 0.0, 0.3}};
  int compared = 0;
  for (SurrogateBoundary* s : {&flat, &sphere})
    for (int f = 1; f <= s->nface; f += s == &flat ? 1 : 7)
      for (const auto& t : targets)
        for (double off : {0.0, 0.01, -0.05, 3.0}) {
          double q[3], n[3];
          patch_point(*s, f, t, q, n);
          const double po[3] = {q[0] + off * n[0], q[1] + off * n[1], q[2] + off * n[2]};
          for (const auto& st : starts) {
            double w[3] = {st[0], st[1], st[2]}, p[3], nn[3];
            double rw[3] = {st[0], st[1], st[2]}, rp[3], rn[3];
            const std::vector<int> v = s->net(f);
            int ierro = -1;
            kr_invp3eval(&s->npoin, &w[0], &w[1], &w[2], s->coord.data(), &v[0], &v[3], po, p, nn,
                         &ierro);
            const int rerro = all_steps(*s, f, po, rw, rp, rn);
            ASSERT_EQ(ierro, rerro);
            if (ierro != 0) continue;
            for (int k = 0; k < 3; ++k) {
              EXPECT_EQ(w[k], rw[k]) << f;
              EXPECT_EQ(p[k], rp[k]) << f;
              EXPECT_EQ(nn[k], rn[k]) << f;
            }
            ++compared;
          }
        }
  EXPECT_GT(compared, 500);
}

// A point of face f near the edge it shares with g, 0.1 at the vertex opposite that edge, is
// found on f when projected from g's centre.
TEST(SurfaceProjection, MovesAcrossAnEdge) {
  SurrogateBoundary s = sphere_surrogate();
  int tried = 0;
  for (int f = 1; f <= s.nface; ++f)
    for (int k = 1; k <= 3; ++k) {
      const int g = s.fsufa[4 * (f - 1) + k - 1];
      ASSERT_GT(g, 0);
      double w[3] = {0.45, 0.45, 0.45};
      w[k - 1] = 0.1;
      double p[3], n[3];
      patch_point(s, f, w, p, n);
      Projection from;
      from.ifclo = g;
      from.run(s, p);
      ASSERT_EQ(from.ierro, 0);
      EXPECT_EQ(from.ifclo, f) << f << " " << k;
      EXPECT_LE(distance(from.ps, p), 1e-7) << f << " " << k;
      ++tried;
    }
  EXPECT_EQ(tried, 3 * 380);
}

// A flat fan of six triangles around point 1: a point in the triangle opposite the guess is
// reached through the vertex ball. Face 5 reaches the same foot too, beyond its edge V1-V2
// (w < 0 is not clamped), so either may hold the result.
TEST(SurfaceProjection, MovesThroughTheVertexBall) {
  SurrogateBoundary s = flat_fan();
  ASSERT_EQ(s.ierro, 0);
  // Inside face 4 (between the points at 180 and 240 degrees), above the plane.
  const double po[3] = {-0.5, -0.3, 0.2};
  Projection from;
  from.ifclo = 1;
  from.w[0] = 1;
  from.w[1] = from.w[2] = 0;
  from.run(s, po);
  ASSERT_EQ(from.ierro, 0);
  EXPECT_TRUE(from.ifclo == 4 || from.ifclo == 5) << from.ifclo;
  const double foot[3] = {-0.5, -0.3, 0};
  EXPECT_LE(distance(from.ps, foot), 1e-15);  // the flat patch: the orthogonal projection
  EXPECT_NEAR(from.ns[2], 1.0, 1e-15);
}

TEST(SurfaceProjection, InvalidFaceWritesNothing) {
  SurrogateBoundary s = sphere_surrogate();
  for (int f : {0, -3, 381}) {
    Projection p;
    p.ifclo = f;
    const double po[3] = {1, 0, 0};
    p.run(s, po);
    EXPECT_EQ(p.ierro, 1);
    EXPECT_EQ(p.ifclo, f);
    EXPECT_EQ(p.w[0], 1.0);
    EXPECT_EQ(p.ps[0], 7.0);
  }
}

TEST(SurfaceProjection, NegativeGuessWeightsCountAsZero) {
  SurrogateBoundary s = sphere_surrogate();
  const double w[3] = {0.6, 0.3, 0.1};
  double p[3], n[3];
  patch_point(s, 17, w, p, n);
  Projection a, b;
  a.ifclo = b.ifclo = 17;
  a.w[0] = 6, a.w[1] = 3, a.w[2] = -4;
  b.w[0] = 6, b.w[1] = 3, b.w[2] = 0;
  a.run(s, p);
  b.run(s, p);
  EXPECT_EQ(a.ierro, 0);
  EXPECT_EQ(distance(a.ps, b.ps), 0.0);
  EXPECT_LE(distance(a.ps, p), 1e-12);
}

// Line projection: it never leaves its edge, and an end is reached exactly.
TEST(LineProjection, StaysOnItsEdge) {
  SurrogateBoundary s = SurrogateBoundary::from_file("cube.mesh", true);
  capture_stdout([&] { s.cadp3(); });
  ASSERT_EQ(s.ierro, 0);
  auto project = [&](int e, const double* po, double* w, double* ps, double* ts) {
    int ierro = -1, nedge = s.nline;
    kr_ginvp3evallin(&s.ndimn, &s.nnode, &s.nnoeh, &s.npoin, &nedge, s.coord.data(), s.bline.data(),
                     s.bliho.data(), &s.mark, s.emark.data(), po, &e, &w[0], &w[1], ps, ts, &ierro);
    return ierro;
  };
  for (int e = 1; e <= s.nline; ++e) {
    const double* a = s.x(s.line(1, e));
    const double* b = s.x(s.line(2, e));
    struct Case {
      double t;  // position along AB, beyond the ends outside [0, 1]
      double u;  // expected weight of A
    };
    for (const Case c : {Case{-0.7, 1}, Case{1.4, 0}, Case{0.25, 0.75}}) {
      double po[3], w[2] = {1, 1}, ps[3], ts[3];
      // Off the line by 0.01 at right angles to it.
      const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      double off[3] = {d[1] - d[2], d[2] - d[0], d[0] - d[1]};
      const double len = std::sqrt(off[0] * off[0] + off[1] * off[1] + off[2] * off[2]);
      for (int i = 0; i < 3; ++i) po[i] = a[i] + c.t * d[i] + 0.01 * off[i] / len;
      ASSERT_EQ(project(e, po, w, ps, ts), 0);
      if (c.u == 0 || c.u == 1) {
        EXPECT_EQ(w[0], c.u) << e;
        EXPECT_EQ(w[1], 1 - c.u) << e;
        EXPECT_EQ(distance(ps, c.u == 1 ? a : b), 0.0);
      } else {
        EXPECT_NEAR(w[0], c.u, 1e-12) << e;
      }
    }
  }
  double po[3] = {0, 0, 0}, w[2] = {3, 4}, ps[3] = {7, 7, 7}, ts[3];
  for (int e : {0, s.nline + 1}) {
    EXPECT_EQ(project(e, po, w, ps, ts), 1);
    EXPECT_EQ(w[0], 3.0);
    EXPECT_EQ(ps[0], 7.0);
  }
}

// A background without surrogate (no node table) fails at once and writes nothing.
TEST(SurfaceProjection, NoSurrogateNoProjection) {
  SurrogateBoundary s = sphere_surrogate();
  const int none = 0;
  Projection p;
  p.ifclo = 1;
  const double po[3] = {0, 0, 1};
  kr_ginvp3eval(&s.ndimn, &s.nnode, &none, &s.npoin, &s.nface, s.coord.data(), s.bface.data(),
                s.fsufa.data(), s.bfaho.data(), s.rface.data(), &s.mark, s.fmark.data(), po,
                &p.ifclo, &p.w[0], &p.w[1], &p.w[2], p.ps, p.ns, &p.ierro);
  EXPECT_EQ(p.ierro, 1);
  EXPECT_EQ(p.ps[0], 7.0);
  EXPECT_EQ(p.w[0], 1.0);
  int e = 1, nedge = s.nline, ierro = -1;
  double us = 0.5, vs = 0.5, ps[3] = {7, 7, 7}, ts[3];
  kr_ginvp3evallin(&s.ndimn, &s.nnode, &none, &s.npoin, &nedge, s.coord.data(), s.bline.data(),
                   s.bliho.data(), &s.mark, s.emark.data(), po, &e, &us, &vs, ps, ts, &ierro);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(ps[0], 7.0);
}

}  // namespace
}  // namespace dravik::test
