// Edge collapse on tests/data/cube.mesh in kernel form: the removed vertex is the one the
// rules and a brute-force validity test pick, the database stays sound, a refusal leaves the
// mesh as it was, and the member-specific codes and degree control hold.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "edge_rig.h"
#include "host_jump.h"

namespace dravik::test {
namespace {

// Exact arithmetic on the coordinates as stored: a sum of doubles kept as a non-overlapping
// expansion, so that the sign of an orientation determinant is the true one.
class Exact {
 public:
  Exact() = default;
  explicit Exact(double x) { add(x); }
  void add(double b) {
    std::vector<double> h;
    double q = b;
    for (double e : terms_) {
      const double s = q + e, bv = s - q, av = s - bv, lo = (q - av) + (e - bv);
      if (lo != 0) h.push_back(lo);
      q = s;
    }
    if (q != 0) h.push_back(q);
    terms_ = h;
  }
  friend Exact operator-(const Exact& a, const Exact& b) {
    Exact r = a;
    for (double t : b.terms_) r.add(-t);
    return r;
  }
  friend Exact operator+(const Exact& a, const Exact& b) {
    Exact r = a;
    for (double t : b.terms_) r.add(t);
    return r;
  }
  friend Exact operator*(const Exact& a, const Exact& b) {
    Exact r;
    for (double x : a.terms_)
      for (double y : b.terms_) {
        const double p = x * y;
        r.add(std::fma(x, y, -p));
        r.add(p);
      }
    return r;
  }
  int sign() const { return terms_.empty() ? 0 : terms_.back() > 0 ? 1 : -1; }

 private:
  std::vector<double> terms_;  // increasing magnitude
};

// The exact sign of ((p1 - p0) x (p2 - p0)) . (p3 - p0). A rounded value far above its error
// (1e-8 of the product of the edge lengths) is taken as it is, to keep the test quick.
int exact_orientation(const double* p0, const double* p1, const double* p2, const double* p3) {
  double u[3], v[3], w[3];
  for (int x = 0; x < 3; ++x) u[x] = p1[x] - p0[x], v[x] = p2[x] - p0[x], w[x] = p3[x] - p0[x];
  const double d = (u[1] * v[2] - u[2] * v[1]) * w[0] + (u[2] * v[0] - u[0] * v[2]) * w[1] +
                   (u[0] * v[1] - u[1] * v[0]) * w[2];
  const double scale = std::sqrt((u[0] * u[0] + u[1] * u[1] + u[2] * u[2]) *
                                 (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) *
                                 (w[0] * w[0] + w[1] * w[1] + w[2] * w[2]));
  if (std::fabs(d) > 1e-8 * scale) return d > 0 ? 1 : -1;
  Exact a[3], b[3], c[3];
  for (int x = 0; x < 3; ++x) {
    a[x] = Exact(p1[x]) - Exact(p0[x]);
    b[x] = Exact(p2[x]) - Exact(p0[x]);
    c[x] = Exact(p3[x]) - Exact(p0[x]);
  }
  const Exact n0 = a[1] * b[2] - a[2] * b[1], n1 = a[2] * b[0] - a[0] * b[2],
              n2 = a[0] * b[1] - a[1] * b[0];
  return (n0 * c[0] + n1 * c[1] + n2 * c[2]).sign();
}

struct EdgeCollapse : ::testing::Test, Rig {
  void expect_sound() {
    EXPECT_EQ(faults(), "");
    EXPECT_NEAR(c.volume(), 1.0, 1e-12);
    EXPECT_GT(min_volume(), 0);
  }
  // The two boundary faces of a surface edge.
  std::vector<int> edge_faces(int a, int b) {
    std::vector<int> out;
    for (int f = 1; f <= k().nface; ++f) {
      if (k().face(1, f) <= 0) continue;
      int n = 0;
      for (int s = 1; s <= 3; ++s) n += k().face(s, f) == a || k().face(s, f) == b;
      if (n == 2) out.push_back(f);
    }
    return out;
  }
  int third(int f, int a, int b) {
    for (int s = 1; s <= 3; ++s)
      if (k().face(s, f) != a && k().face(s, f) != b) return k().face(s, f);
    return 0;
  }
  int& ref(int p) { return c.d.bconi[6 * (c.d.lpoib[p - 1] - 1) + 4]; }
};

// Both ends interior: try 1 removes ipoi2, try 2 ipoi1, as the brute-force validity of each
// merge decides; the shell disappears and nothing else changes count.
TEST_F(EdgeCollapse, InteriorEdgesRemoveTheEndTheValidityTestPicks) {
  auto interior = edges([&](int a, int b) { return kind(a) < 0 && kind(b) < 0; });
  ASSERT_GE(interior.size(), 8u);
  int accepted = 0;
  for (int i = 0; i < 40 && accepted < 6; ++i) {
    const auto e = interior[(i * 11) % interior.size()];
    const int a = e[0], b = e[1];
    if (c.lpoin[a - 1] != a || c.lpoin[b - 1] != b || shell(a, b).empty()) continue;
    const int member = i % 2 == 0 ? 0 : 3;
    const int removed = merge_valid(b, a) ? b : merge_valid(a, b) ? a : 0;
    const int kept = removed == b ? a : b;
    const auto live0 = live();
    const int nshell = static_cast<int>(shell(a, b).size());
    MeshSnapshot before(c);
    nefree = 0;
    const int ierro = collapse(member, a, b);
    if (removed == 0) {
      EXPECT_NE(ierro, 0);
      EXPECT_TRUE(MeshSnapshot(c) == before);
      continue;
    }
    ++accepted;
    ASSERT_EQ(ierro, 0) << "member " << member << " edge " << a << "-" << b;
    EXPECT_EQ(c.lpoin[removed - 1], kept);
    EXPECT_EQ(c.lpoin[kept - 1], kept);
    EXPECT_FALSE(used(removed));
    EXPECT_EQ(live(), (std::array<int, 3>{live0[0] - nshell, live0[1], live0[2] - 1}));
    if (member == 3) {
      EXPECT_EQ(nefree, nshell);
    }
    expect_sound();
  }
  EXPECT_GE(accepted, 4);
}

// The exact oracle itself: a flat tetrahedron whose rounded determinant is not zero.
TEST(ExactOrientation, SignsOfRoundedDeterminants) {
  const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
  EXPECT_EQ(exact_orientation(o, x, y, z), 1);
  EXPECT_EQ(exact_orientation(o, y, x, z), -1);
  // Three vertices on the diagonal are collinear whatever their rounding.
  const double p[3] = {0.1, 0.1, 0.1}, q[3] = {0.2, 0.2, 0.2}, r[3] = {0.1 + 0.2, 0.1 + 0.2, 0.3};
  EXPECT_EQ(exact_orientation(p, q, o, z), 0);
  // Off the plane z = 0 by far less than the rounding of the products above it.
  const double up[3] = {0.1, 0.7, 1e-300}, down[3] = {0.1, 0.7, -1e-300};
  EXPECT_EQ(exact_orientation(o, x, y, up), 1);
  EXPECT_EQ(exact_orientation(o, x, y, down), -1);
  EXPECT_EQ(exact_orientation(p, r, o, z), 0);
}

// Validity only (no quality tolerance, no height target): seeded random splits at edge midpoints
// and collapses of interior and boundary edges by merptoemet and merptovemet never leave a
// tetrahedron whose exact orientation is not positive. A midpoint is collinear with its edge's
// ends only up to rounding, so collapses next to it can make flat tetrahedra.
TEST(EdgeOperatorsValidityOnly, LeaveNoFlatOrInvertedTetrahedron) {
  for (unsigned seed : {4u, 40u, 53u, 20261215u}) {
    Rig g;
    std::mt19937 rng(seed);
    int accepted = 0;
    for (int trial = 0; trial < 400; ++trial) {
      // Removed tetrahedra keep rows of vertex 0: only edges between live vertices.
      auto all = g.edges(
          [&](int a, int b) { return a > 0 && g.c.lpoin[a - 1] == a && g.c.lpoin[b - 1] == b; });
      if (all.empty()) break;
      const auto e = all[rng() % all.size()];
      const int member = rng() % 2 == 0 ? 0 : 3;
      const int a = rng() % 2 ? e[0] : e[1], b = a == e[0] ? e[1] : e[0];
      const auto sh = g.shell(a, b);
      if (sh.empty()) continue;
      if (rng() % 3 == 0) {
        if (g.k().npoin + 1 >= g.c.mpoin) continue;
        g.place_mid(a, b);
        if (g.emet(a, b, sh.front()).ierro != 0) continue;
      } else if (g.collapse(member, a, b) != 0) {
        continue;
      }
      ++accepted;
      const KernelMesh& m = g.k();
      for (int ie = 1; ie <= m.nelem; ++ie) {
        if (m.tet(1, ie) <= 0) continue;
        const int* t = &m.intmat[4 * (ie - 1)];
        ASSERT_EQ(exact_orientation(m.xyz(t[0]), m.xyz(t[1]), m.xyz(t[2]), m.xyz(t[3])), 1)
            << "seed " << seed << ", after operation " << accepted << " on " << a << "-" << b
            << " (collapse member " << member << "): tetrahedron " << ie << " [" << t[0] << " "
            << t[1] << " " << t[2] << " " << t[3] << "]";
      }
    }
    EXPECT_GT(accepted, 40) << "seed " << seed;
    EXPECT_EQ(g.faults(), "") << "seed " << seed;
  }
}

// A split followed by the collapse of the new vertex onto an end gives back the live counts.
TEST_F(EdgeCollapse, SplitThenCollapseRestoresTheLiveCounts) {
  auto interior = edges([&](int a, int b) { return kind(a) < 0 && kind(b) < 0; });
  auto surface =
      edges([&](int a, int b) { return on_boundary(a, b) && kind(a) == 2 && kind(b) == 2; });
  for (const auto& e : {interior[interior.size() / 2], surface[surface.size() / 2]}) {
    const bool on_surface = kind(e[0]) >= 0;
    const auto live0 = live();
    place_mid(e[0], e[1]);
    ASSERT_EQ(emet(e[0], e[1], shell(e[0], e[1]).at(0)).ierro, 0);
    const int np = k().npoin;
    if (on_surface) {
      // Four triangles around the new point, two without the kept end: merptoemet keeps
      // such a vertex, the degree-controlled form (control off) does not.
      MeshSnapshot before(c);
      EXPECT_EQ(collapse(0, e[0], np), 1);
      EXPECT_TRUE(MeshSnapshot(c) == before);
    }
    ASSERT_EQ(collapse(on_surface ? 1 : 0, e[0], np), 0);
    EXPECT_EQ(c.lpoin[np - 1], e[0]);
    EXPECT_EQ(live(), (std::array<int, 3>{live0[0], live0[1], live0[2]}));
    expect_sound();
  }
}

// The boundary rules: a corner is never removed, a line point goes along its ridge, surface
// points of different surfaces are not merged, and a surviving face may not tilt over 10 degrees.
TEST_F(EdgeCollapse, BoundaryRules) {
  const int corner = vertex_at(0, 0, 0), line = vertex_at(0.25, 0, 0);
  ASSERT_EQ(kind(corner), 0);
  ASSERT_EQ(kind(line), 1);
  // Either order: the line point goes, the corner stays.
  for (int order = 0; order < 2; ++order) {
    Rig g;
    ASSERT_TRUE(g.merge_valid(line, corner));
    const int r = order ? g.collapse(0, corner, line) : g.collapse(0, line, corner);
    ASSERT_EQ(r, 0);
    EXPECT_EQ(g.c.lpoin[line - 1], corner);
    EXPECT_EQ(g.c.lpoin[corner - 1], corner);
    EXPECT_EQ(g.faults(), "");
    EXPECT_NEAR(g.c.volume(), 1.0, 1e-12);
  }
  // Two surface points of one face given different surfaces: refused, untouched.
  auto surface =
      edges([&](int a, int b) { return on_boundary(a, b) && kind(a) == 2 && kind(b) == 2; });
  {
    const auto e = surface[0];
    ref(e[0]) += 50;
    MeshSnapshot before(c);
    EXPECT_EQ(collapse(0, e[0], e[1]), 1);
    EXPECT_TRUE(MeshSnapshot(c) == before);
    EXPECT_EQ(collapse(2, e[0], e[1]), 8);
    EXPECT_TRUE(MeshSnapshot(c) == before);
    ref(e[0]) -= 50;
  }
  // A surface point p of the face z = 1 lifted off it by d: a try whose surviving faces turn by
  // more than 10 degrees fails, as the normals computed here say.
  for (double lift : {0.1, 0.002}) {
    Rig g;
    auto s2 = g.edges([&](int a, int b) {
      return g.on_boundary(a, b) && g.kind(a) == 2 && g.kind(b) == 2 && g.k().xyz(a)[2] == 1 &&
             g.k().xyz(b)[2] == 1;
    });
    ASSERT_FALSE(s2.empty());
    const int p = s2[s2.size() / 2][0], q = s2[s2.size() / 2][1];
    g.k().coord[3 * (p - 1) + 2] = 1 + lift;
    // Largest turn of the faces around `from` without `to` when from goes onto to.
    auto turn = [&](int from, int to) {
      double worst = 1;
      for (int f = 1; f <= g.k().nface; ++f) {
        int v[3], hf = 0, ht = 0;
        for (int s = 0; s < 3; ++s)
          v[s] = g.k().face(s + 1, f), hf |= v[s] == from, ht |= v[s] == to;
        if (!hf || ht) continue;
        auto normal = [&](const int* w, double* n) {
          const double *a = g.k().xyz(w[0]), *b = g.k().xyz(w[1]), *c3 = g.k().xyz(w[2]);
          double u[3], t[3];
          for (int x = 0; x < 3; ++x) u[x] = b[x] - a[x], t[x] = c3[x] - a[x];
          n[0] = u[1] * t[2] - u[2] * t[1], n[1] = u[2] * t[0] - u[0] * t[2],
          n[2] = u[0] * t[1] - u[1] * t[0];
          const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
          for (int x = 0; x < 3; ++x) n[x] /= l;
        };
        double n0[3], n1[3];
        normal(v, n0);
        for (int& w : v) w = w == from ? to : w;
        normal(v, n1);
        worst = std::min(worst, n0[0] * n1[0] + n0[1] * n1[1] + n0[2] * n1[2]);
      }
      return worst;
    };
    const double cos10 = std::cos(10 * M_PI / 180);
    const bool try1 = turn(q, p) >= cos10, try2 = turn(p, q) >= cos10;
    EXPECT_EQ(try1 || try2, lift < 0.05);
    MeshSnapshot before(g.c);
    const int r = g.collapse(0, p, q);
    if (!try1 && !try2) {
      EXPECT_EQ(r, 1);
      EXPECT_TRUE(MeshSnapshot(g.c) == before);
    } else {
      ASSERT_EQ(r, 0);
      EXPECT_EQ(g.c.lpoin[(try1 ? q : p) - 1], try1 ? p : q);
      EXPECT_GT(g.min_volume(), 0);
    }
  }
}

// merptovemet's codes, one case each where the cube has one.
TEST_F(EdgeCollapse, VolumeCollapseCodes) {
  auto interior = edges([&](int a, int b) { return kind(a) < 0 && kind(b) < 0; });
  auto mixed = edges([&](int a, int b) { return (kind(a) < 0) != (kind(b) < 0); });
  std::array<int, 2> ei = {0, 0};
  for (const auto& e : interior)
    if (merge_valid(e[0], e[1]) && merge_valid(e[1], e[0])) {
      ei = e;
      break;
    }
  ASSERT_GT(ei[0], 0);
  auto bdry_first = [&](std::array<int, 2> e) {
    return kind(e[0]) >= 0 ? e : std::array<int, 2>{e[1], e[0]};
  };
  const auto em = bdry_first(mixed[mixed.size() / 2]);
  struct Case {
    const char* what;
    std::array<int, 2> e;
    std::function<void(Rig&)> set;
    int code;
  };
  const Case cases[] = {
      {"removed point already merged", ei, [&](Rig& g) { g.c.lpoin[ei[1] - 1] = ei[0]; }, 1},
      {"both ends on the boundary",
       bdry_first(edges([&](int a, int b) { return kind(a) >= 0 && kind(b) >= 0; })[0]),
       [](Rig&) {}, 1},
      // Try 1 (the interior end) fails its cap, try 2 meets the boundary end.
      {"boundary end", em, [](Rig& g) { g.gqmax = 1; }, 2},
      {"layer points", ei,
       [&](Rig& g) {
         g.iblmet = 1;
         g.c.colpoi[ei[0] - 1] = g.c.colpoi[ei[1] - 1] = 2;
       },
       3},
      {"quality cap", ei, [](Rig& g) { g.gqmax = 1; }, 5},
      {"relative quality", ei, [](Rig& g) { g.tolqua = 1e-3; }, 6},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    Rig g;
    cs.set(g);
    MeshSnapshot before(g.c);
    EXPECT_EQ(g.collapse(3, cs.e[0], cs.e[1]), cs.code);
    EXPECT_TRUE(MeshSnapshot(g.c) == before);
  }
  // An edge neither of whose merges keeps every tetrahedron positive: code 4.
  for (const auto& e : interior) {
    if (merge_valid(e[0], e[1]) || merge_valid(e[1], e[0])) continue;
    MeshSnapshot before(c);
    EXPECT_EQ(collapse(3, e[0], e[1]), 4);
    EXPECT_TRUE(MeshSnapshot(c) == before);
    break;
  }
}

// The boundary-layer form numbers its refusals; merptoemet says 1 for all of them.
TEST_F(EdgeCollapse, BoundaryLayerCollapseCodes) {
  auto closed =
      edges([&](int a, int b) { return kind(a) >= 0 && kind(b) >= 0 && !on_boundary(a, b); });
  ASSERT_FALSE(closed.empty());
  const auto ec = closed[0];
  MeshSnapshot before(c);
  EXPECT_EQ(collapse(2, ec[0], ec[1]), 2);
  EXPECT_EQ(collapse(0, ec[0], ec[1]), 1);
  EXPECT_TRUE(MeshSnapshot(c) == before);
  // Line points of two different ridges joined by a face edge.
  auto lines = edges([&](int a, int b) {
    return on_boundary(a, b) && kind(a) == 1 && kind(b) == 1 &&
           c.d.bconi[6 * (c.d.lpoib[a - 1] - 1) + 4] != c.d.bconi[6 * (c.d.lpoib[b - 1] - 1) + 4];
  });
  if (!lines.empty()) {
    EXPECT_EQ(collapse(2, lines[0][0], lines[0][1]), 4);
    EXPECT_EQ(collapse(0, lines[0][0], lines[0][1]), 1);
  }
  // A germ that does not hold the edge fails the shell walk.
  auto surface =
      edges([&](int a, int b) { return on_boundary(a, b) && kind(a) == 2 && kind(b) == 2; });
  const auto es = surface[surface.size() / 2];
  int stranger = 0;
  for (int e = 1; e <= k().nelem && !stranger; ++e) {
    bool has = false;
    for (int s = 1; s <= 4; ++s) has |= k().tet(s, e) == es[0] || k().tet(s, e) == es[1];
    if (!has) stranger = e;
  }
  capture_stdout([&] { EXPECT_EQ(collapse(2, es[0], es[1], stranger), 100); });
  EXPECT_TRUE(MeshSnapshot(c) == before);
  // Layer colours: only colour 0 and ilay3 may go.
  c.colpoi[es[0] - 1] = c.colpoi[es[1] - 1] = 4;
  ilay3 = 3;
  EXPECT_EQ(collapse(2, es[0], es[1]), 1);
  EXPECT_TRUE(MeshSnapshot(c) == before);
  ilay3 = 4;
  EXPECT_EQ(collapse(2, es[0], es[1]), 0);
  EXPECT_EQ(c.lpoin[es[1] - 1], es[0]);
  expect_sound();
}

// Surface-degree control: a kept surface point ends with 5 to 10 triangles, the third vertex of a
// vanishing triangle must keep more than 5; with true degrees degfr stays the brute-force count.
TEST_F(EdgeCollapse, DegreeControl) {
  // A surface edge inside a cube face whose four vertices are all surface points.
  auto surface =
      edges([&](int a, int b) { return on_boundary(a, b) && kind(a) == 2 && kind(b) == 2; });
  std::array<int, 2> e = {0, 0};
  int t1 = 0, t2 = 0;
  for (const auto& s : surface) {
    const auto f = edge_faces(s[0], s[1]);
    const int a = third(f[0], s[0], s[1]), b = third(f[1], s[0], s[1]);
    if (kind(a) == 2 && kind(b) == 2 && merge_valid(s[1], s[0])) {
      e = s, t1 = a, t2 = b;
      break;
    }
  }
  ASSERT_GT(e[0], 0);
  struct Case {
    int sum, third_degree;
    bool accepted;
  };
  const Case cases[] = {{14, 6, true}, {15, 6, false}, {9, 6, true},
                        {8, 6, false}, {12, 5, false}, {12, 6, true}};
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.sum * 100 + cs.third_degree);
    Rig g;
    g.ideg = 1;
    for (int p = 1; p <= g.k().npoin; ++p) g.degfr[p - 1] = g.degree(p);
    g.degfr[e[0] - 1] = cs.sum / 2;
    g.degfr[e[1] - 1] = cs.sum - cs.sum / 2;
    g.degfr[t1 - 1] = g.degfr[t2 - 1] = cs.third_degree;
    const auto degfr0 = g.degfr;
    MeshSnapshot before(g.c);
    const int r = g.collapse(1, e[0], e[1]);
    if (!cs.accepted) {
      EXPECT_EQ(r, 1);
      EXPECT_TRUE(MeshSnapshot(g.c) == before);
      EXPECT_EQ(g.degfr, degfr0);
      continue;
    }
    ASSERT_EQ(r, 0);
    EXPECT_EQ(g.c.lpoin[e[1] - 1], e[0]);
    EXPECT_EQ(g.degfr[e[0] - 1], cs.sum - 4);
    EXPECT_EQ(g.degfr[e[1] - 1], 0);
    EXPECT_EQ(g.degfr[t1 - 1], cs.third_degree - 1);
    EXPECT_EQ(g.degfr[t2 - 1], cs.third_degree - 1);
  }
  // With the true degrees the kept counts stay those of the surface.
  Rig g;
  g.ideg = 1;
  for (int p = 1; p <= g.k().npoin; ++p) g.degfr[p - 1] = g.degree(p);
  const int newdeg = g.degfr[e[0] - 1] + g.degfr[e[1] - 1] - 4;
  if (newdeg > 4 && newdeg <= 10 && g.degfr[t1 - 1] > 5 && g.degfr[t2 - 1] > 5) {
    ASSERT_EQ(g.collapse(1, e[0], e[1]), 0);
    for (int p : {e[0], t1, t2}) EXPECT_EQ(g.degfr[p - 1], g.degree(p)) << p;
    EXPECT_EQ(g.faults(), "");
  }
}

// Through the cavity operator: the ball of the removed end is the cavity the kept end is put
// back into; the removed end then points at the kept one, and the whole database (edge hash
// included) is sound.
TEST_F(EdgeCollapse, CavityCollapseMergesTheRemovedPointOntoTheKeptOne) {
  auto interior = edges([&](int a, int b) { return kind(a) < 0 && kind(b) < 0; });
  auto both = edges([&](int a, int b) { return kind(a) >= 0 && kind(b) >= 0; });
  {
    MeshSnapshot before(c);
    EXPECT_EQ(collapse_cav(both[0][0], both[0][1]), 1);
    EXPECT_TRUE(MeshSnapshot(c) == before);
  }
  int done = 0;
  for (size_t i = 0; i < interior.size() && done < 3; i += 13) {
    const int a = interior[i][0], b = interior[i][1];
    if (c.lpoin[a - 1] != a || c.lpoin[b - 1] != b || shell(a, b).empty()) continue;
    if (collapse_cav(a, b) != 0) continue;
    ++done;
    const int removed = used(b) ? a : b, kept = removed == b ? a : b;
    EXPECT_FALSE(used(removed));
    EXPECT_EQ(c.lpoin[removed - 1], kept);
    EXPECT_EQ(c.check(), "");
    EXPECT_NEAR(c.volume(), 1.0, 1e-12);
  }
  EXPECT_GE(done, 1);
}

// What the commit cannot rebuild is refused with the tests; a neighbour that does not name its
// tetrahedron back, found during the commit, ends the run with code 8.
TEST_F(EdgeCollapse, BrokenNeighboursAreRefusedOrEndTheRun) {
  auto interior = edges([&](int a, int b) {
    return kind(a) < 0 && kind(b) < 0 && merge_valid(b, a) && merge_valid(a, b);
  });
  ASSERT_FALSE(interior.empty());
  const int a = interior[0][0], b = interior[0][1];
  for (int member : {0, 3}) {
    SCOPED_TRACE(member);
    Rig g;
    const int t = g.shell(a, b).at(0);
    // The shell tetrahedron's face opposite the removed end (which the ball walk of that end
    // does not cross) loses its neighbour.
    for (int i = 1; i <= 4; ++i)
      if (g.k().tet(i, t) == b) g.k().vois(i, t) = 0;
    MeshSnapshot before(g.c);
    int r = -1, code = 0;
    capture_stdout([&] { code = host_jump([&] { r = g.collapse(member, a, b, t); }); });
    // merptovemet's closing check runs whatever the outcome, and finds the hole.
    EXPECT_EQ(code, member == 3 ? 8 : 0);
    if (member == 0) {
      EXPECT_EQ(r, 1);
    }
    EXPECT_TRUE(MeshSnapshot(g.c) == before);
  }
  for (int member : {0, 3}) {
    Rig g;
    const int t = g.shell(a, b).at(0);
    int n = 0;
    for (int i = 1; i <= 4; ++i)
      if (g.k().tet(i, t) == b) n = g.k().vois(i, t);
    ASSERT_GT(n, 0);
    for (int j = 1; j <= 4; ++j)
      if (g.k().vois(j, n) == t) g.k().vois(j, n) = n;
    int code = 0;
    capture_stdout([&] { code = host_jump([&] { g.collapse(member, a, b, t); }); });
    EXPECT_EQ(code, 8) << member;
  }
}

}  // namespace
}  // namespace dravik::test
