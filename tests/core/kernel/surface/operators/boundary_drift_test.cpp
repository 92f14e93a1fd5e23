// The shape of a boundary and its drift, on meshes built here whose true curves and surfaces
// are known: what each part encloses, and the room the chords leave against the circle or
// sphere the vertices lie on.
#include "core/kernel/surface/operators/boundary_drift.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>
#include <vector>

#include "icosphere.h"

namespace dravik::detail {
namespace {

using P = std::array<double, 3>;
constexpr double kPi = std::numbers::pi;

// A mesh of boundary triangles alone (bface with 4 rows, the fourth unused), or with
// tetrahedra; each face with its reference (0 unless given).
struct Built {
  std::vector<double> coord;
  std::vector<int> bface, intmat, lfasu;
  int npoin = 0, nface = 0, nelem = 0, nboun = 0;

  int add(const P& p) {
    coord.insert(coord.end(), p.begin(), p.end());
    return ++npoin;
  }
  void face(int a, int b, int c, int ref = 0) {
    bface.insert(bface.end(), {a, b, c, 0});
    lfasu.push_back(ref);
    ++nface;
  }
  ReadOnly<VolumeMesh> mesh() const {
    return {.ndimn = 3,
            .nnode = 4,
            .npoin = &npoin,
            .nelem = &nelem,
            .nface = &nface,
            .nboun = &nboun,
            .coord = coord.data(),
            .intmat = intmat.data()};
  }
  ReadOnly<Boundary> boundary() const { return {.bface = bface.data(), .lfasu = lfasu.data()}; }
  BoundaryShape shape() const { return measure_boundary_shape(mesh(), boundary()); }
};

// The plane annulus between the regular n-gons of radii r0 < r1 about (x0, 0, 0), turned by
// `turn` about the x axis; `flip` writes every other triangle the other way round. Added to b.
void add_annulus(Built& b, int n, double r0, double r1, double turn = 0, bool flip = false,
                 double x0 = 0) {
  auto at = [&](double r, int i) {
    const double a = 2 * kPi * i / n, y = r * std::sin(a);
    return P{x0 + r * std::cos(a), y * std::cos(turn), y * std::sin(turn)};
  };
  const int first = b.npoin;
  for (int i = 0; i < n; ++i) b.add(at(r0, i));
  for (int i = 0; i < n; ++i) b.add(at(r1, i));
  for (int i = 0; i < n; ++i) {
    const int a = first + i + 1, c = first + (i + 1) % n + 1, A = a + n, C = c + n;
    if (flip && i % 2) {
      b.face(a, C, A);
      b.face(a, c, C);
    } else {
      b.face(a, A, C);
      b.face(a, C, c);
    }
  }
}

Built annulus(int n, double r0, double r1, double turn = 0, bool flip = false) {
  Built b;
  add_annulus(b, n, r0, r1, turn, flip);
  return b;
}

double polygon(int n, double r) { return n / 2.0 * r * r * std::sin(2 * kPi / n); }

// A loop's parts come in no fixed order: the one nearest the origin first.
std::vector<BoundaryPart> by_distance(std::vector<BoundaryPart> parts) {
  std::sort(parts.begin(), parts.end(), [](const BoundaryPart& a, const BoundaryPart& b) {
    return std::hypot(a.at[0], a.at[1], a.at[2]) < std::hypot(b.at[0], b.at[1], b.at[2]);
  });
  return parts;
}

TEST(BoundaryShape, PlaneLoopsEncloseTheirPolygonsAndTheirChordsTheCirclesRest) {
  struct Case {
    double turn;
    bool flip;
  };
  const int n = 48;
  const double r0 = 0.3, r1 = 1;
  for (const Case c : {Case{0, false}, Case{kPi / 5, false}, Case{0, true}}) {
    const BoundaryShape s = annulus(n, r0, r1, c.turn, c.flip).shape();
    ASSERT_TRUE(s.plane);
    EXPECT_NEAR(s.whole, polygon(n, r1) - polygon(n, r0), 1e-12);
    ASSERT_EQ(s.parts.size(), 2u);
    const auto parts = by_distance(s.parts);
    const double radius[2] = {r0, r1};
    for (int k = 0; k < 2; ++k) {
      const double r = radius[k];
      EXPECT_NEAR(parts[k].measure, polygon(n, r), 1e-12) << k;
      // Both loops enclose a convex disk: the circle holds more.
      const double rest = kPi * r * r - polygon(n, r);
      EXPECT_NEAR(parts[k].chords, rest, 0.01 * rest) << k << " " << c.turn << c.flip;
    }
    EXPECT_EQ(s.border.size(), 6u * 2 * n);
  }
}

// A border line runs smoothly through turns below its corners' (about 36.9 degrees): a loop
// of 16 or 12 segments is a circle drawn coarsely and has the circle's room; at 8 segments or
// a square its turns are corners, which the line keeps.
TEST(BoundaryShape, LoopsTurningBelowTheLinesCornersHaveTheRoomOfTheirCircles) {
  const double r0 = 0.3, r1 = 1;
  for (const int n : {16, 12, 8, 4}) {
    const BoundaryShape s = annulus(n, r0, r1).shape();
    ASSERT_EQ(s.parts.size(), 2u) << n;
    const auto parts = by_distance(s.parts);
    const bool round = 360.0 / n < 36.87;
    const double radius[2] = {r0, r1};
    for (int k = 0; k < 2; ++k) {
      const double r = radius[k], rest = kPi * r * r - polygon(n, r);
      EXPECT_EQ(parts[k].kind, PartKind::kLoop);
      if (round)
        EXPECT_NEAR(parts[k].chords, rest, 0.02 * rest) << n << " " << k;
      else
        EXPECT_EQ(parts[k].chords, 0.0) << n << " " << k;
    }
  }
}

// The subdivided icosahedron on the sphere of radius r about c, its faces outwards, or every
// third one turned inwards.
void icosphere(Built& b, const P& c, double r, int levels, bool scramble) {
  const dravik::test::Icosphere sphere = dravik::test::icosphere(levels);
  const auto& v = sphere.ver;
  const auto& f = sphere.tri;
  const int first = b.npoin;
  for (const P& p : v) b.add({c[0] + r * p[0], c[1] + r * p[1], c[2] + r * p[2]});
  for (size_t i = 0; i < f.size(); ++i) {
    const auto& [x, y, z] = f[i];
    if (scramble && i % 3 == 0)
      b.face(first + x + 1, first + z + 1, first + y + 1);
    else
      b.face(first + x + 1, first + y + 1, first + z + 1);
  }
}

// The volume of the polyhedron as tetrahedra from its centre.
double polyhedron(const Built& b, const P& c) {
  double six = 0;
  for (int f = 0; f < b.nface; ++f) {
    P p[3];
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 3; ++i) p[k][i] = b.coord[3 * (b.bface[4 * f + k] - 1) + i] - c[i];
    six += p[0][0] * (p[1][1] * p[2][2] - p[1][2] * p[2][1]) -
           p[0][1] * (p[1][0] * p[2][2] - p[1][2] * p[2][0]) +
           p[0][2] * (p[1][0] * p[2][1] - p[1][1] * p[2][0]);
  }
  return std::fabs(six) / 6;
}

TEST(BoundaryShape, ClosedSurfacesEncloseTheirVolumeAndTheirChordsTheBallsRest) {
  for (bool scramble : {false, true}) {
    const P c1{0, 0, 0}, c2{3, 0, 0};
    Built one, small, both;
    icosphere(one, c1, 1, 2, false);
    icosphere(small, c2, 0.5, 3, false);
    icosphere(both, c1, 1, 2, scramble);
    icosphere(both, c2, 0.5, 3, scramble);
    const double poly[2] = {polyhedron(one, c1), polyhedron(small, c2)};
    const BoundaryShape s = both.shape();
    ASSERT_FALSE(s.plane);
    EXPECT_EQ(s.whole, 0.0);
    ASSERT_EQ(s.parts.size(), 2u);
    const auto parts = by_distance(s.parts);
    const double ball[2] = {4 * kPi / 3, 4 * kPi / 3 * 0.125};
    for (int k = 0; k < 2; ++k) {
      EXPECT_NEAR(parts[k].measure, poly[k], 1e-12 * poly[k]) << k << scramble;
      const double rest = ball[k] - poly[k];
      EXPECT_NEAR(parts[k].chords, rest, 0.02 * rest) << k << scramble;
    }
    EXPECT_TRUE(s.border.empty());
    EXPECT_EQ(one.shape().parts.size(), 1u);
  }
}

// The zone of the unit sphere between the planes z = -h and z = h, as rings of n vertices, open
// at both: its rims are regular n-gons of radius sqrt(1 - h^2) about (0, 0, -h) and (0, 0, h).
// `flip` turns every third face.
Built zone(int n, int rings, double h, bool flip = false) {
  Built b;
  const double low = std::acos(-h), high = std::acos(h);
  for (int k = 0; k <= rings; ++k) {
    const double theta = low + (high - low) * k / rings;
    for (int i = 0; i < n; ++i) {
      const double phi = 2 * kPi * (i + 0.5 * k) / n;
      b.add({std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)});
    }
  }
  int count = 0;
  for (int k = 0; k < rings; ++k)
    for (int i = 0; i < n; ++i) {
      const int l0 = k * n + i + 1, l1 = k * n + (i + 1) % n + 1;
      const int u0 = l0 + n, u1 = l1 + n;
      for (const auto& [x, y, z] : {std::array{l0, l1, u0}, std::array{l1, u1, u0}}) {
        if (flip && count++ % 3 == 0)
          b.face(x, z, y);
        else
          b.face(x, y, z);
      }
    }
  return b;
}

// An open surface encloses what it makes closed over its border, and each loop of its border
// is a part of its own. The zone closed by its rims' polygons: tetrahedra from the upper rim's
// centre, where that fan has no volume, and the pyramid over the lower polygon; the room its
// facets leave against the sphere. Each rim: its polygon and the room of its circle.
TEST(BoundaryShape, OpenSurfacesEncloseWhatTheyCloseOverTheirBorderAndTheirLoopsAreParts) {
  const int n = 40, rings = 8;
  const double h = 0.6, rim = 0.8;
  const double closed = polyhedron(zone(n, rings, h), {0, 0, h}) + polygon(n, rim) * 2 * h / 3;
  const double smooth = kPi * (2 * h - 2 * h * h * h / 3);
  for (bool flip : {false, true}) {
    const BoundaryShape s = zone(n, rings, h, flip).shape();
    ASSERT_FALSE(s.plane);
    EXPECT_EQ(s.whole, 0.0);
    ASSERT_EQ(s.parts.size(), 3u) << flip;
    int open = 0, loops = 0;
    for (const BoundaryPart& p : s.parts) {
      if (p.kind == PartKind::kOpen) {
        ++open;
        EXPECT_NEAR(p.measure, closed, 1e-12 * closed) << flip;
        EXPECT_NEAR(p.chords, smooth - closed, 0.03 * (smooth - closed)) << flip;
      } else {
        ASSERT_EQ(p.kind, PartKind::kLoop);
        ++loops;
        EXPECT_NEAR(p.measure, polygon(n, rim), 1e-12) << flip;
        const double rest = kPi * rim * rim - polygon(n, rim);
        EXPECT_NEAR(p.chords, rest, 0.01 * rest) << flip;
        EXPECT_NEAR(std::fabs(p.at[2]), h, 1e-12);
      }
    }
    EXPECT_EQ(open, 1);
    EXPECT_EQ(loops, 2);
    EXPECT_EQ(s.border.size(), 6u * 2 * n);
  }
}

// A round plate of thickness t with a hole: the annuli between the circles about the z axis of
// radii hole[0] < r1 at z = 0 and hole[1] < r1 at z = t, and the walls between them, every
// circle of n segments; the circles at z = 0 turned by `low` and those at z = t by `high` (in
// segments). References: 1 the top, 2 the bottom, 3 the outer wall, 4 the hole's wall (its
// second half 5 when split).
Built holed_plate(int n, std::array<double, 2> hole, double r1, double t, double low, double high,
                  bool split = false) {
  Built b;
  auto ring = [&](double r, double z, double turn) {
    const int first = b.npoin;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * kPi * (i + turn) / n;
      b.add({r * std::cos(a), r * std::sin(a), z});
    }
    return first;
  };
  const int in0 = ring(hole[0], 0, low), out0 = ring(r1, 0, low), in1 = ring(hole[1], t, high),
            out1 = ring(r1, t, high);
  auto at = [&](int first, int i) { return first + i % n + 1; };
  for (int i = 0; i < n; ++i) {
    b.face(at(in1, i), at(out1, i), at(out1, i + 1), 1);
    b.face(at(in1, i), at(out1, i + 1), at(in1, i + 1), 1);
    b.face(at(in0, i), at(out0, i + 1), at(out0, i), 2);
    b.face(at(in0, i), at(in0, i + 1), at(out0, i + 1), 2);
  }
  // A wall from the circle turned less (behind) to the one turned more (ahead).
  const bool up = high >= low;
  auto wall = [&](int lower, int upper, int ref, int half_ref) {
    const int behind = up ? lower : upper, ahead = up ? upper : lower;
    for (int i = 0; i < n; ++i) {
      const int r = split && 2 * i >= n ? half_ref : ref;
      b.face(at(behind, i), at(behind, i + 1), at(ahead, i), r);
      b.face(at(behind, i + 1), at(ahead, i + 1), at(ahead, i), r);
    }
  };
  wall(out0, out1, 3, 3);
  wall(in0, in1, 4, 5);
  return b;
}

// A closed surface whose faces carry references is a part, and each loop where the faces of
// one reference meet others is one too, taken once: a plate's hole and outer edge give four
// circles (a face and a wall on each side of each), each enclosing its polygon with its
// circle's room, and named by the two references. A hole whose wall is split in two is still
// bounded by a circle around each face's hole (named by that face alone, the wall having two
// references there), and each half of the wall is bounded by a loop of its own. Without
// references there are no loops.
TEST(BoundaryShape, LoopsWhereReferencesMeetArePartsTakenOnce) {
  const int n = 32;
  const double r0 = 0.3, r1 = 1;
  struct Case {
    bool split;
    std::map<std::array<int, 2>, double> circles;  // the references of each: its radius
    int others;                                    // loops that bound a half of the wall
  };
  const std::vector<Case> cases = {
      {false, {{{1, 3}, r1}, {{2, 3}, r1}, {{1, 4}, r0}, {{2, 4}, r0}}, 0},
      {true, {{{1, 3}, r1}, {{2, 3}, r1}, {{1, 0}, r0}, {{2, 0}, r0}}, 2},
  };
  for (const Case& c : cases) {
    const BoundaryShape s = holed_plate(n, {r0, r0}, r1, 0.2, 0.5, 0, c.split).shape();
    int closed = 0, others = 0;
    std::map<std::array<int, 2>, int> seen;
    for (const BoundaryPart& p : s.parts) {
      if (p.kind == PartKind::kClosed) {
        ++closed;
        continue;
      }
      ASSERT_EQ(p.kind, PartKind::kSurfaceLoop);
      ++seen[p.surfaces];
      const auto circle = c.circles.find(p.surfaces);
      if (circle == c.circles.end()) {
        ++others;
        EXPECT_TRUE(c.split && (p.surfaces == std::array{4, 0} || p.surfaces == std::array{5, 0}))
            << p.surfaces[0] << " " << p.surfaces[1];
        continue;
      }
      const double r = circle->second, rest = kPi * r * r - polygon(n, r);
      EXPECT_NEAR(p.measure, polygon(n, r), 1e-12) << p.surfaces[0] << " " << p.surfaces[1];
      EXPECT_NEAR(p.chords, rest, 0.02 * rest) << p.surfaces[0] << " " << p.surfaces[1];
      EXPECT_NEAR(std::hypot(p.at[0], p.at[1]), r, 1e-12);
    }
    EXPECT_EQ(closed, 1) << c.split;
    EXPECT_EQ(others, c.others) << c.split;
    for (const auto& [refs, r] : c.circles) EXPECT_EQ(seen[refs], 1) << refs[0] << " " << refs[1];
  }
  Built plain = holed_plate(n, {r0, r0}, r1, 0.2, 0.5, 0);
  std::fill(plain.lfasu.begin(), plain.lfasu.end(), 1);
  EXPECT_EQ(plain.shape().parts.size(), 1u);
}

// A thin plate whose hole shrinks at the top by a tenth of its radius, remeshed with its
// circles turned: each new rim lies nearer the given rim on the other side of the plate than
// the given one on its own, yet counts for the given rim between the same surfaces. The top rim
// of the hole is named with its change; its bottom rim and the outer rims, only turned, are
// not. The plate as given is no drift.
TEST(BoundaryDrift, EachRimCountsForTheGivenRimBetweenTheSameSurfaces) {
  const int n = 24;
  const Built given = holed_plate(n, {0.3, 0.3}, 1, 0.01, 0.5, 0);
  const Built now = holed_plate(n, {0.3, 0.27}, 1, 0.01, 0, 0.5);
  const BoundaryShape g = given.shape();
  EXPECT_FALSE(measure_boundary_drift(g, given.mesh(), given.boundary(), nullptr, {}).off());
  const BoundaryDrift d = measure_boundary_drift(g, now.mesh(), now.boundary(), nullptr, {});
  std::map<std::array<int, 2>, double> named;
  for (const auto& p : d.parts_off) {
    if (p.kind != PartKind::kSurfaceLoop) continue;
    named[p.surfaces] = p.change;
    EXPECT_NEAR(p.measure, polygon(n, 0.3), 1e-12);
  }
  ASSERT_EQ(named.size(), 1u);
  EXPECT_NEAR(named[(std::array{1, 4})], 0.81 - 1, 1e-12);
}

// A hole that shrinks by a fifth of its radius: the whole grows by what the hole lost, and the
// hole, measured on its own, is the part that changed, with a point of it.
TEST(BoundaryDrift, AShrunkHoleIsThePartThatChanged) {
  const int n = 48;
  const Built given = annulus(n, 0.5, 1), same = annulus(n, 0.5, 1), shrunk = annulus(n, 0.4, 1);
  const BoundaryShape g = given.shape();
  const BoundaryDrift kept = measure_boundary_drift(g, same.mesh(), same.boundary(), nullptr, {});
  EXPECT_FALSE(kept.off());
  EXPECT_EQ(kept.whole_change, 0.0);
  const BoundaryDrift d = measure_boundary_drift(g, shrunk.mesh(), shrunk.boundary(), nullptr, {});
  ASSERT_TRUE(d.off());
  EXPECT_TRUE(d.plane);
  const double whole0 = polygon(n, 1) - polygon(n, 0.5), whole1 = polygon(n, 1) - polygon(n, 0.4);
  EXPECT_NEAR(d.whole_change, (whole1 - whole0) / whole0, 1e-12);
  EXPECT_TRUE(d.whole_off);
  ASSERT_EQ(d.parts_off.size(), 1u);
  const BoundaryDrift::PartChange& p = d.parts_off[0];
  EXPECT_EQ(p.kind, PartKind::kLoop);
  EXPECT_NEAR(p.measure, polygon(n, 0.5), 1e-12);
  EXPECT_NEAR(p.change, 0.16 / 0.25 - 1, 1e-12);
  EXPECT_NEAR(std::hypot(p.at[0], p.at[1], p.at[2]), 0.5, 1e-12);
}

// Two plates side by side whose holes both shrink: each hole is named, the one furthest beyond
// its allowance first; the outer loops, which kept their place, are not.
TEST(BoundaryDrift, EveryPartThatChangedIsNamedTheFurthestFirst) {
  const int n = 48;
  Built given, now;
  add_annulus(given, n, 0.5, 1);
  add_annulus(given, n, 0.5, 1, 0, false, 3);
  add_annulus(now, n, 0.45, 1);
  add_annulus(now, n, 0.3, 1, 0, false, 3);
  const BoundaryDrift d =
      measure_boundary_drift(given.shape(), now.mesh(), now.boundary(), nullptr, {});
  ASSERT_EQ(d.parts_off.size(), 2u);
  EXPECT_NEAR(d.parts_off[0].change, 0.09 / 0.25 - 1, 1e-12);
  EXPECT_GT(d.parts_off[0].at[0], 2);
  EXPECT_NEAR(d.parts_off[1].change, 0.2025 / 0.25 - 1, 1e-12);
  EXPECT_LT(d.parts_off[1].at[0], 2);
  for (const auto& p : d.parts_off) EXPECT_NEAR(p.measure, polygon(n, 0.5), 1e-12);
}

}  // namespace
}  // namespace dravik::detail
