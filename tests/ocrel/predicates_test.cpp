// Geometric predicates of the octree: containment, intersections and distances, against hand
// cases and against exact oracles on random input; the statistics counters, from one thread
// and from several.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "fixture.h"

namespace {

using namespace ocrel_test;

constexpr double kEps = 1e-7;

std::array<int, 10> counters() {
  std::array<int, 10> c;
  std::memcpy(c.data(), CptRej, sizeof CptRej);
  return c;
}

std::array<int, 10> since(const std::array<int, 10>& before) {
  std::array<int, 10> d = counters();
  for (int i = 0; i < 10; i++) d[i] -= before[i];
  return d;
}

TEST(OcrelPredicates, ProjectionsAndPlaneDistancesKeepTheirSigns) {
  const double p[3] = {1, 2, 3}, q[3] = {0, 0, 1}, n[3] = {0, 0, 1}, t[3] = {1, 0, 0};
  double img[3];
  EXPECT_DOUBLE_EQ(PrjVerPla(p, q, n, img), -2.0);  // (Q - P).n
  EXPECT_EQ(img[0], 1);
  EXPECT_EQ(img[1], 2);
  EXPECT_EQ(img[2], 1);
  EXPECT_DOUBLE_EQ(DisVerPla(p, q, n), 2.0);  // (P - Q).n
  PrjVerLin(p, q, t, img);
  EXPECT_EQ(img[0], 1);
  EXPECT_EQ(img[1], 0);
  EXPECT_EQ(img[2], 1);
  // The image may overwrite the point it comes from.
  double same[3] = {1, 2, 3};
  PrjVerLin(same, q, t, same);
  EXPECT_EQ(same[1], 0);
}

TEST(OcrelPredicates, APointOnASharedFaceIsInBothBoxes) {
  const double lo1[3] = {0, 0, 0}, hi1[3] = {1, 1, 1}, lo2[3] = {1, 0, 0}, hi2[3] = {2, 1, 1};
  struct Case {
    double p[3];
    int in1, in2;
  } cases[] = {{{1, 0.5, 0.5}, 1, 1},         {{1, 1, 1}, 1, 1},
               {{0.5, 0.5, 0.5}, 1, 0},       {{1.5, 0, 1}, 0, 1},
               {{1 + 1e-16, 0.5, 0.5}, 1, 1}, {{2, 1, 1.0000001}, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(VerInsOct(c.p, lo1, hi1), c.in1) << c.p[0] << " " << c.p[1] << " " << c.p[2];
    EXPECT_EQ(VerInsOct(c.p, lo2, hi2), c.in2) << c.p[0] << " " << c.p[1] << " " << c.p[2];
  }
  auto box = std::make_unique<Box>(V3{1, 0, 0}, V3{2, 1, 1});
  VerSct v{0, {1, 0.5, 0.5}};
  EXPECT_EQ(VerInsHex(&v, &box->hex), 1);
}

TEST(OcrelPredicates, BoxOverlapPerAxis) {
  const double omin[3] = {0, 0, 0}, omax[3] = {1, 1, 1}, e = 0.01;
  struct Case {
    double qmin[3], qmax[3];
    int meet;
  } cases[] = {
      {{0.2, 0.2, 0.2}, {0.3, 0.3, 0.3}, 1},    // inside
      {{-1, -1, -1}, {2, 2, 2}, 1},             // around
      {{1.005, 0, 0}, {2, 1, 1}, 1},            // within eps beyond the face
      {{1.02, 0, 0}, {2, 1, 1}, 0},             // beyond eps
      {{-2, 0.5, 0.5}, {-0.005, 0.6, 0.6}, 1},  // its max within eps below
      {{0.5, 2, 0.5}, {0.6, 3, 0.6}, 0},        // apart on y only
      {{0, 0, 0}, {1, 1, 1}, 1},                // the same box
  };
  for (const Case& c : cases) EXPECT_EQ(BoxIntBox(c.qmin, c.qmax, omin, omax, e), c.meet);
  // Without tolerance, a query equal to the octant meets it on no axis (all tests strict).
  EXPECT_EQ(BoxIntBox(omin, omax, omin, omax, 0), 0);
}

TEST(OcrelPredicates, ZeroLengthSegmentProjectsOnItsPoint) {
  Seg s({0.5, 0.5, 0.5}, {0.5, 0.5, 0.5});
  EXPECT_EQ(s.e.siz, 0);
  EXPECT_EQ(s.e.tng[0], 0);
  EXPECT_EQ(s.e.tng[1], 0);
  EXPECT_EQ(s.e.tng[2], 0);
  const double p[3] = {1, 2, 0.5};
  double img[3];
  PrjVerLin(p, s.v[0].crd, s.e.tng, img);
  EXPECT_EQ(img[0], 0.5);
  EXPECT_EQ(img[1], 0.5);
  EXPECT_DOUBLE_EQ(DisVerEdg(p, &s.e), 0.25 + 2.25);
  VerSct at{0, {0.5, 0.5, 0.5}}, off{0, {0.5, 0.5, 0.6}};
  EXPECT_EQ(VerInsEdg(&s.e, &at, kEps), 1);
  EXPECT_EQ(VerInsEdg(&s.e, &off, kEps), 0);
}

TEST(OcrelPredicates, VertexOnSegment) {
  Seg s({0, 0, 0}, {1, 0, 0});
  struct Case {
    double p[3];
    int in;
  } cases[] = {{{0.5, 0, 0}, 1},        {{0.5, 0.5e-7, 0}, 1}, {{0.5, 2e-7, 0}, 0},
               {{1 + 0.5e-7, 0, 0}, 1}, {{1 + 2e-7, 0, 0}, 0}, {{-0.5e-7, 0, 0}, 1},
               {{0, 0, 0}, 1}};
  for (const Case& c : cases) {
    VerSct v{0, {c.p[0], c.p[1], c.p[2]}};
    EXPECT_EQ(VerInsEdg(&s.e, &v, kEps), c.in) << c.p[0] << " " << c.p[1];
  }
}

TEST(OcrelPredicates, VertexOnTriangle) {
  Tri t({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  EXPECT_DOUBLE_EQ(GetTriSrf(&t.t), 0.5);
  EXPECT_EQ(t.t.nrm[2], -1);  // (P2-P0)x(P1-P0)
  struct Case {
    double p[3];
    int in;
  } cases[] = {
      {{1.0 / 3, 1.0 / 3, 0}, 1},  // centroid
      {{0.2, 0.2, 0.5e-7}, 1},     // off the plane within eps
      {{0.2, 0.2, 2e-7}, 0},       // beyond
      {{0.5, 0.5, 0}, 1},          // on the long side
      {{0.5, -0.5e-7, 0}, 1},      // just outside a side, within eps
      {{0.6, 0.6, 0}, 0},          // outside
      {{-0.2, -0.2, 0}, 0},        // beyond a vertex
      {{1 + 0.5e-7, 0, 0}, 1},     // at a vertex
  };
  for (const Case& c : cases) {
    VerSct v{0, {c.p[0], c.p[1], c.p[2]}};
    EXPECT_EQ(VerInsTri(&t.t, &v, kEps), c.in) << c.p[0] << " " << c.p[1] << " " << c.p[2];
  }
}

TEST(OcrelPredicates, TinyTriangleKeepsItsRawNormal) {
  const double tiny = 1e-160;
  Tri t({0, 0, 0}, {tiny, 0, 0}, {0, tiny, 0});
  EXPECT_EQ(t.t.nrm[2], -(tiny * tiny));
  Tri u({0, 0, 0}, {1e-75, 0, 0}, {0, 1e-75, 0});
  EXPECT_EQ(u.t.nrm[2], -1);
}

TEST(OcrelPredicates, CollinearSegments) {
  struct Case {
    V3 a0, a1, b0, b1;
    int meet;
    double at;  // x of the reported point
  } cases[] = {
      {{0, 0, 0}, {1, 0, 0}, {0.5, 0, 0}, {2, 0, 0}, 1, 1},      // end 1 of the first in the second
      {{0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {0.5, 0, 0}, 1, 0},     // end 0 of the first in it
      {{0, 0, 0}, {1, 0, 0}, {0.2, 0, 0}, {0.4, 0, 0}, 1, 0.2},  // the second inside the first
      {{0, 0, 0}, {1, 0, 0}, {1 + 1e-3, 0, 0}, {2, 0, 0}, 0, 0},  // gap beyond eps
      {{0, 0, 0}, {1, 0, 0}, {1 + 5e-8, 0, 0}, {2, 0, 0}, 1, 1},  // gap within eps
  };
  for (const Case& c : cases) {
    Seg a(c.a0, c.a1), b(c.b0, c.b1);
    VerSct out{};
    EXPECT_EQ(EdgIntEdg(&a.e, &b.e, &out, kEps), c.meet) << c.b0[0];
    if (c.meet) {
      EXPECT_EQ(out.crd[0], c.at) << c.b0[0];
    }
  }
  // Crossing segments meet at their crossing point.
  Seg a({0, 0, 0}, {1, 1, 0}), b({0, 1, 0}, {1, 0, 0});
  VerSct out{};
  EXPECT_EQ(EdgIntEdg(&a.e, &b.e, &out, kEps), 1);
  EXPECT_NEAR(out.crd[0], 0.5, 1e-15);
  EXPECT_NEAR(out.crd[1], 0.5, 1e-15);
  Seg c({0, 0, 0}, {1, 1, 0}), d({0, 1, 0}, {0.4, 0.6, 0});  // stops short
  EXPECT_EQ(EdgIntEdg(&c.e, &d.e, &out, kEps), 0);
}

TEST(OcrelPredicates, SegmentInAFacePlane) {
  auto box = std::make_unique<Box>(V3{0, 0, 0}, V3{1, 1, 1});
  VerSct out{};
  // In the plane x = 0 of face 0, from outside the face across its side y = 1 (corners 4, 7).
  Seg across({0, 1.5, 0.5}, {0, 0.5, 0.5});
  EXPECT_EQ(EdgIntQad(&box->hex, 0, &across.e, &out, kEps), 1);
  EXPECT_EQ(out.crd[0], 0);
  EXPECT_NEAR(out.crd[1], 1, 1e-15);
  EXPECT_NEAR(out.crd[2], 0.5, 1e-15);
  EXPECT_EQ(EdgIntHex(&across.e, &box->hex, kEps), 1);
  // Across the whole face, both ends outside the box: found at the first side, y = 0.
  Seg through({0, 1.5, 0.5}, {0, -0.5, 0.5});
  EXPECT_EQ(EdgIntQad(&box->hex, 0, &through.e, &out, kEps), 1);
  EXPECT_NEAR(out.crd[1], 0, 1e-15);
  EXPECT_EQ(EdgIntHex(&through.e, &box->hex, kEps), 1);
  // In the same plane, wholly outside the face.
  Seg outside({0, 1.5, 0.5}, {0, 2.5, 0.5});
  EXPECT_EQ(EdgIntQad(&box->hex, 0, &outside.e, &out, kEps), 0);
  EXPECT_EQ(EdgIntHex(&outside.e, &box->hex, kEps), 0);
  EXPECT_EQ(EdgIntQad(&box->hex, 6, &across.e, &out, kEps), 0);  // no such face
}

TEST(OcrelPredicates, CrossingPointOnAFaceIsInTheBoxDespiteRounding) {
  // Segments through the box whose crossing with the face x = 0.1 is computed with rounding:
  // the crossing point must never fall out of the box across that face.
  auto box = std::make_unique<Box>(V3{0.1, 0.1, 0.1}, V3{0.7, 0.7, 0.7});
  std::mt19937_64 rng(7);
  int misses = 0;
  for (int i = 0; i < 2000; i++) {
    const V3 a = add(random_point(rng, 0.2, 0.6), V3{-0.5, 0, 0});  // x < 0.1
    V3 b = random_point(rng, 0.2, 0.6);                             // inside
    b[0] = 0.1 + (0.1 - a[0]) * 0.37;
    Seg s(a, b);
    VerSct out{};
    misses += EdgIntQad(&box->hex, 0, &s.e, &out, kEps) != 1;
  }
  EXPECT_EQ(misses, 0);
}

TEST(OcrelPredicates, PlaneWithinEpsOfACornerIsNotRejected) {
  auto box = std::make_unique<Box>(V3{0, 0, 0}, V3{1, 1, 1});
  for (double delta : {0.5 * kEps, 4 * kEps}) {
    const double k = 3 + delta * std::sqrt(3.0);  // plane x + y + z = k, at delta from (1,1,1)
    Tri t({k, 0, 0}, {0, k, 0}, {0, 0, k});
    const auto before = counters();
    const int meet = TriIntHex(&t.t, &box->hex, kEps);
    const auto d = since(before);
    if (delta < kEps) {
      EXPECT_EQ(meet, 1);
      EXPECT_EQ(d[3], 0);
      EXPECT_EQ(d[4], 1);  // through a box edge at the corner
    } else {
      EXPECT_EQ(meet, 0);
      EXPECT_EQ(d[3], 1);
    }
  }
}

TEST(OcrelPredicates, CountersOfEachOutcome) {
  auto box = std::make_unique<Box>(V3{0, 0, 0}, V3{1, 1, 1});
  struct Case {
    const char* what;
    V3 a, b, c;
    int meet;
    std::array<int, 10> delta;
  } cases[] = {
      {"vertex inside", {0.5, 0.5, 0.5}, {3, 0, 0}, {0, 3, 0}, 1, {1, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
      {"all above x1", {2, 0, 0}, {3, 1, 0}, {2, 0, 1}, 0, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"plane apart", {4, 0, 0}, {0, 4, 0}, {0, 0, 4}, 0, {1, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
      // A large triangle in z = 0.5: its edges miss the faces (18 face tests), the first box
      // edge along z that reaches it is edge 8.
      {"cuts through",
       {-10, -10, 0.5},
       {10, -10, 0.5},
       {0, 10, 0.5},
       1,
       {1, 0, 0, 0, 1, 0, 18, 9, 0, 0}},
      // A thin triangle through the box whose first edge crosses face 0.
      {"edge through",
       {2, 0.6, 0.5},
       {-1, 0.5, 0.5},
       {2, 0.5, 0.5},
       1,
       {1, 0, 0, 0, 0, 1, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Tri t(c.a, c.b, c.c);
    const auto before = counters();
    EXPECT_EQ(TriIntHex(&t.t, &box->hex, kEps), c.meet) << c.what;
    EXPECT_EQ(since(before), c.delta) << c.what;
  }
  Seg through({-1, 0.5, 0.5}, {2, 0.5, 0.5}), miss({-1, 2, 2}, {2, 3, 2});
  auto before = counters();
  EXPECT_EQ(EdgIntHex(&through.e, &box->hex, kEps), 1);
  EXPECT_EQ(since(before)[6], 1);
  before = counters();
  EXPECT_EQ(EdgIntHex(&miss.e, &box->hex, kEps), 0);
  EXPECT_EQ(since(before)[6], 6);
}

TEST(OcrelPredicates, CountersAddUpAcrossThreads) {
  auto box = std::make_unique<Box>(V3{0, 0, 0}, V3{1, 1, 1});
  Tri t({-10, -10, 0.5}, {10, -10, 0.5}, {0, 10, 0.5});
  const int threads = 8, calls = 20000;
  const auto before = counters();
  std::vector<std::thread> pool;
  for (int k = 0; k < threads; k++)
    pool.emplace_back([&] {
      for (int i = 0; i < calls; i++) TriIntHex(&t.t, &box->hex, kEps);
    });
  for (auto& th : pool) th.join();
  const auto d = since(before);
  const int n = threads * calls;
  EXPECT_EQ(d[0], n);
  EXPECT_EQ(d[4], n);
  EXPECT_EQ(d[6], 18 * n);
  EXPECT_EQ(d[7], 9 * n);
}

// A point in the box grown by its own size on every side.
V3 around(std::mt19937_64& rng, const V3& mn, const V3& mx) {
  const V3 u = random_point(rng, -1, 2);
  return {mn[0] + u[0] * (mx[0] - mn[0]), mn[1] + u[1] * (mx[1] - mn[1]),
          mn[2] + u[2] * (mx[2] - mn[2])};
}

// Random segments (2 points) or triangles (3) around random boxes, against the separating axes
// away from the cases that merely touch; both answers must be well represented.
void agree_with_separating_axes(std::uint64_t seed, int points) {
  std::mt19937_64 rng(seed);
  int checked = 0, meet = 0;
  for (int i = 0; i < 20000; i++) {
    const V3 mn = random_point(rng, -1, 1);
    const V3 mx = add(mn, random_point(rng, 0.05, 1));
    const V3 a = around(rng, mn, mx), b = around(rng, mn, mx),
             c = add(a, mul(0.5, sub(around(rng, mn, mx), a)));
    const double gap = points == 2 ? sat_gap({a, b}, {sub(b, a)}, mn, mx)
                                   : sat_gap({a, b, c}, {sub(b, a), sub(c, b), sub(a, c)}, mn, mx);
    if (std::fabs(gap) < 1e-6) continue;
    auto box = std::make_unique<Box>(mn, mx);
    int got;
    if (points == 2) {
      Seg s(a, b);
      got = EdgIntHex(&s.e, &box->hex, kEps);
    } else {
      Tri t(a, b, c);
      got = TriIntHex(&t.t, &box->hex, kEps);
    }
    EXPECT_EQ(got, gap < 0) << "case " << i << " gap " << gap;
    checked++;
    meet += got;
  }
  EXPECT_GT(checked, 19000);
  EXPECT_GT(meet, 3000);
  EXPECT_LT(meet, checked - 3000);
}

TEST(OcrelPredicates, TriangleBoxAgreesWithSeparatingAxes) { agree_with_separating_axes(11, 3); }

TEST(OcrelPredicates, SegmentBoxAgreesWithSeparatingAxes) { agree_with_separating_axes(12, 2); }

// A one-triangle item source for DisVerTri.
struct OneTriangle {
  double crd[9];
  int tri[3] = {1, 2, 3};
  std::unique_ptr<MshSct> msh = std::make_unique<MshSct>();
  OneTriangle(const V3& a, const V3& b, const V3& c) {
    for (int i = 0; i < 3; i++) crd[i] = a[i], crd[3 + i] = b[i], crd[6 + i] = c[i];
    msh->NmbVer = 3;
    msh->NmbTri = 1;
    msh->VerCrd = reinterpret_cast<const char*>(crd);
    msh->VerSiz = 3 * sizeof(double);
    msh->TriIdx = reinterpret_cast<const char*>(tri);
    msh->TriSiz = 3 * sizeof(int);
  }
};

TEST(OcrelPredicates, DistancesToSegmentsAndTrianglesAgreeWithClosestPoints) {
  std::mt19937_64 rng(13);
  for (int i = 0; i < 20000; i++) {
    const V3 a = random_point(rng), b = random_point(rng), c = random_point(rng);
    const V3 p = random_point(rng, -0.5, 1.5);
    Seg s(a, b);
    const double de = d2(p, closest_on_segment(p, a, b));
    EXPECT_NEAR(DisVerEdg(p.data(), &s.e), de, 1e-9) << "segment case " << i;
    OneTriangle t(a, b, c);
    const double dt = d2(p, closest_on_triangle(p, a, b, c));
    EXPECT_NEAR(DisVerTri(t.msh.get(), p.data(), 1), dt, 1e-9) << "triangle case " << i;
  }
}

TEST(OcrelPredicates, TriangleDistanceBeyondAVertex) {
  // Beyond the acute vertex (1, 0, 0): the vertex itself is nearest.
  OneTriangle acute({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  const double p[3] = {2, -0.5, 0.3};
  EXPECT_DOUBLE_EQ(DisVerTri(acute.msh.get(), p, 1), 1 + 0.25 + 0.09);
  // Outside both sides at the obtuse vertex (0, 0, 0) but nearer to a point inside the side
  // along x than to the vertex.
  OneTriangle obtuse({0, 0, 0}, {1, 0, 0}, {-1, 0.2, 0});
  const double q[3] = {0.9, -0.3, 0};
  EXPECT_NEAR(DisVerTri(obtuse.msh.get(), q, 1), 0.09, 1e-15);
}

}  // namespace
