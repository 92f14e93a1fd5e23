// The shape of a boundary and its drift, on meshes built here whose true curves and surfaces
// are known: what each closed part encloses, and the room the chords leave against the circle
// or sphere the vertices lie on.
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
// tetrahedra.
struct Built {
  std::vector<double> coord;
  std::vector<int> bface, intmat;
  int npoin = 0, nface = 0, nelem = 0, nboun = 0;

  int add(const P& p) {
    coord.insert(coord.end(), p.begin(), p.end());
    return ++npoin;
  }
  void face(int a, int b, int c) {
    bface.insert(bface.end(), {a, b, c, 0});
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
  ReadOnly<Boundary> boundary() const { return {.bface = bface.data()}; }
  BoundaryShape shape() const { return measure_boundary_shape(mesh(), boundary()); }
};

// The plane annulus between the regular n-gons of radii r0 < r1 about the origin, turned by
// `turn` about the x axis; `flip` writes every other triangle the other way round.
Built annulus(int n, double r0, double r1, double turn = 0, bool flip = false) {
  Built b;
  auto at = [&](double r, int i) {
    const double a = 2 * kPi * i / n, y = r * std::sin(a);
    return P{r * std::cos(a), y * std::cos(turn), y * std::sin(turn)};
  };
  for (int i = 0; i < n; ++i) b.add(at(r0, i));
  for (int i = 0; i < n; ++i) b.add(at(r1, i));
  for (int i = 0; i < n; ++i) {
    const int a = i + 1, c = (i + 1) % n + 1, A = a + n, C = c + n;
    if (flip && i % 2) {
      b.face(a, C, A);
      b.face(a, c, C);
    } else {
      b.face(a, A, C);
      b.face(a, C, c);
    }
  }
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
  ASSERT_TRUE(d.part_off);
  EXPECT_NEAR(d.part_measure, polygon(n, 0.5), 1e-12);
  EXPECT_NEAR(d.part_change, 0.16 / 0.25 - 1, 1e-12);
  EXPECT_NEAR(std::hypot(d.part_at[0], d.part_at[1], d.part_at[2]), 0.5, 1e-12);
}

}  // namespace
}  // namespace dravik::detail
