// The front generator on real and made-up fronts. Oracles: areas by the shoelace formula,
// orientation, every front edge an edge of the result (searched by brute force), the count of
// references, and Euler's formula for the triangulated square.
#include "core/kernel/generation/meshers/front_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/mesh_record.h"
#include "front_fixture.h"
#include "host_jump.h"

namespace dravik::test {
namespace {

struct Generated {
  int ierro = -1, imem = -1, code = -1, npoin = 0, nface = 0;
  std::vector<double> coord;
  std::vector<int> bface, lfasu;
  std::string out;

  double signed_area(int f) const {
    double s = 0;
    for (int j = 0; j < 3; ++j) {
      const int p = bface[4 * static_cast<std::size_t>(f) + j] - 1;
      const int q = bface[4 * static_cast<std::size_t>(f) + (j + 1) % 3] - 1;
      s += coord[3 * p] * coord[3 * q + 1] - coord[3 * q] * coord[3 * p + 1];
    }
    return 0.5 * s;
  }
  std::set<std::pair<int, int>> edges() const {
    std::set<std::pair<int, int>> e;
    for (int f = 0; f < nface; ++f)
      for (int j = 0; j < 3; ++j) {
        const int p = bface[4 * static_cast<std::size_t>(f) + j];
        const int q = bface[4 * static_cast<std::size_t>(f) + (j + 1) % 3];
        e.insert({std::min(p, q), std::max(p, q)});
      }
    return e;
  }
  std::set<int> references() const { return {lfasu.begin(), lfasu.begin() + nface}; }
  // The triangles not turned counter-clockwise.
  int turned_over() const {
    int n = 0;
    for (int f = 0; f < nface; ++f) n += signed_area(f) <= 0;
    return n;
  }
  double area() const {
    double a = 0;
    for (int f = 0; f < nface; ++f) a += signed_area(f);
    return a;
  }
};

// Meshes the front: its points become boundary points, its edges lines of type 1 in the
// record's hash.
Generated generate(const Front& fr, int keep_all = 0, int medge = 4000) {
  DravikMesh rec;
  dravik_NullifyMesh(&rec);
  int size = 256, nbobj = 256, ierro = 0;
  gloinihashefr(&rec.imsh, &size, &nbobj);
  for (const auto& e : fr.edges) {
    int edge[4] = {std::min(e[0], e[1]), std::max(e[0], e[1]), 1, 1};
    glovaddhashefr(&rec.imsh, edge, &ierro);
  }
  int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, nnmet = 6, imod = 0, nopt = 300;
  int npoin = fr.npoin(), nboun = npoin, nelem = 0, nface = 0, nsurf = 1;
  int mpoin = npoin + 64, mboun = mpoin, melem = 1, mface = 16 * npoin + 64;
  const auto mp = static_cast<std::size_t>(mpoin), mf = static_cast<std::size_t>(mface);
  std::vector<int> iopt(300, 0);
  std::vector<double> dopt(300, 0.0);
  iopt[DRAVIK_IOPT_KEEP_SUBDOMAINS - 1] = keep_all;
  std::vector<double> coord = fr.coord, bconr(5 * mp, 0.0), met(6 * mp, 0.0);
  coord.resize(3 * mp, 0.0);
  std::vector<int> lpoib(mp, 0), bconi(6 * mp, 0), base(mp, 0), lpoin(mp, 0), pmark(mp, 0);
  std::vector<int> colpoi(mp, 0);
  for (int ip = 1; ip <= npoin; ++ip) {
    lpoib[ip - 1] = ip;
    bconi[6 * (ip - 1)] = ip;
    bconi[6 * (ip - 1) + 3] = 1;
  }
  std::vector<int> bface(4 * mf, 0), fsufa(4 * mf, 0), lfasu(mf, 0), fmark(mf, 0);
  for (const auto& t : fr.tris) {
    bface[4 * static_cast<std::size_t>(nface)] = t[0];
    bface[4 * static_cast<std::size_t>(nface) + 1] = t[1];
    bface[4 * static_cast<std::size_t>(nface) + 2] = t[2];
    lfasu[static_cast<std::size_t>(nface++)] = 1;
  }
  if (nface > 0) {
    int npoi2 = 2 * npoin + 2, nfac3 = 3 * nface, nridg = 0;
    std::vector<int> head(static_cast<std::size_t>(npoi2)), link(static_cast<std::size_t>(nfac3));
    invoif(&nnode, &npoi2, &nfac3, &nface, bface.data(), fsufa.data(), head.data(), link.data(),
           &nridg);
  }
  std::vector<double> aface(mf, 0.0), qface(mf, 0.0);
  std::vector<int> intmat(4, 0), esuel(4, 0), tmark(mf, 0), coltet(4, 0);
  std::vector<double> velem(4, 0.0), qelem(4, 0.0), helem(4, 0.0);
  const auto me = static_cast<std::size_t>(medge);
  std::vector<int> inpoed(4 * me, 0), ledge(std::max(me, mf), 0), ledg1(me, 0), ledg2(me, 0),
      ledg3(me, 0);
  int mark = 0, iback = 0, zero = 0;
  int idum[8] = {};
  double ddum[8] = {};
  Generated g;
  g.out = capture_stdout([&] {
    g.code = host_jump([&] {
      kr_mshgenfr(&rec.imsh, &imod, &nopt, iopt.data(), dopt.data(), &ndimn, &nnode, &nconi, &nconr,
                  &nnmet, &mpoin, &melem, &mface, &mboun, &npoin, &nelem, &nface, &nboun,
                  coord.data(), intmat.data(), esuel.data(), bface.data(), lfasu.data(),
                  fsufa.data(), bconi.data(), bconr.data(), &nsurf, idum, idum, lpoib.data(),
                  base.data(), lpoin.data(), pmark.data(), tmark.data(), fmark.data(), &mark,
                  met.data(), ddum, ddum, ddum, &medge, inpoed.data(), ledge.data(), ledg1.data(),
                  ledg2.data(), ledg3.data(), ddum, ddum, colpoi.data(), coltet.data(),
                  velem.data(), qelem.data(), helem.data(), aface.data(), qface.data(), &iback,
                  &zero, &zero, &zero, &zero, idum, ddum, idum, idum, idum, ddum, idum, idum, idum,
                  idum, idum, idum, ddum, idum, idum, idum, idum, idum, idum, idum, idum, idum,
                  &zero, &zero, &zero, &zero, ddum, idum, idum, ddum, ddum, idum, idum, idum, idum,
                  idum, idum, ddum, idum, idum, idum, ddum, &g.ierro, &g.imem);
    });
  });
  dravik_FreeMesh(&rec);
  g.npoin = npoin;
  g.nface = nface;
  g.coord = coord;
  g.bface = bface;
  g.lfasu = lfasu;
  return g;
}

void expect_front_edges_present(const Generated& g, const Front& fr) {
  const auto e = g.edges();
  for (const auto& [p, q] : fr.edges)
    EXPECT_TRUE(e.count({std::min(p, q), std::max(p, q)})) << p << "-" << q;
}

TEST(MshGenFr, TheBoundaryOfSquareMeshBecomesATriangulatedSquare) {
  const Front fr = read_front("square.mesh", 40);
  ASSERT_EQ(fr.edges.size(), 40u);
  const Generated g = generate(fr);
  ASSERT_EQ(g.code, 0) << g.out;
  ASSERT_EQ(g.ierro, 0) << g.out;
  EXPECT_EQ(g.npoin, 40);
  // Euler for a disc with 40 boundary and no interior points: 40 - 2 triangles.
  EXPECT_EQ(g.nface, 38);
  double area = 0;
  for (int f = 0; f < g.nface; ++f) {
    EXPECT_GT(g.signed_area(f), 0) << f;
    area += g.signed_area(f);
  }
  EXPECT_NEAR(area, 1.0, 1e-12);
  expect_front_edges_present(g, fr);
  EXPECT_EQ(g.references().size(), 1u);
}

// [0, 4]^2 with the hole [1, 3]^2 and the island [1.5, 2.5]^2 inside it.
Front holed_square() {
  Front fr;
  add_loop(fr, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 4);
  add_loop(fr, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}, 2);
  add_loop(fr, {{1.5, 1.5}, {2.5, 1.5}, {2.5, 2.5}, {1.5, 2.5}}, 1);
  return fr;
}

TEST(MshGenFr, HolesAndIslandsFollowTheSubdomainOption) {
  const Front fr = holed_square();
  const struct {
    int keep_all;
    double area;
    std::size_t refs;
  } cases[] = {{0, 12.0, 1}, {1, 16.0, 3}};
  for (const auto& k : cases) {
    const Generated g = generate(fr, k.keep_all);
    ASSERT_EQ(g.ierro, 0) << g.out;
    double area = 0;
    for (int f = 0; f < g.nface; ++f) {
      EXPECT_GT(g.signed_area(f), 0) << f;
      area += g.signed_area(f);
    }
    EXPECT_NEAR(area, k.area, 1e-12) << k.keep_all;
    EXPECT_EQ(g.references().size(), k.refs) << k.keep_all;
    // The island goes with the hole by default: its four lines go with it.
    Front kept = fr;
    if (k.keep_all == 0) kept.edges.resize(kept.edges.size() - 4);
    expect_front_edges_present(g, kept);
    EXPECT_EQ(g.edges().count({25, 26}), k.keep_all == 1 ? 1u : 0u);
  }
}

// A front that bounds nothing would mesh to nothing: refused before any work, naming the
// first point where the lines do not close.
TEST(MshGenFr, AFrontThatDoesNotCloseIsRefused) {
  Front open;
  for (int i = 0; i <= 6; ++i)
    open.coord.insert(open.coord.end(), {0.5 * i, std::sin(0.5 * i), 0.0});
  for (int i = 1; i <= 6; ++i) open.edges.push_back({i, i + 1});
  Front forked = read_front("square.mesh", 40);
  forked.edges.push_back({1, 3});  // a third line at point 1
  Front bare = read_front("square.mesh", 40);
  bare.edges.clear();
  const struct {
    const Front& fr;
    const char* says;
  } cases[] = {
      {open, "  ## ERROR: MSHGENFR: THE FRONT IS NOT CLOSED AT POINT "},
      {forked, "  ## ERROR: MSHGENFR: THE FRONT IS NOT CLOSED AT POINT "},
      {bare, "  ## ERROR: MSHGENFR: THE FRONT HAS NO LINE EDGE"},
  };
  for (const auto& c : cases) {
    const Generated g = generate(c.fr);
    EXPECT_EQ(g.ierro, 4) << g.out;
    EXPECT_EQ(g.nface, 0);
    EXPECT_EQ(g.npoin, c.fr.npoin());
    EXPECT_NE(g.out.find(c.says), std::string::npos) << g.out;
  }
}

TEST(MshGenFr, LinesBeyondTheEdgeListAreAFailureNotASuccess) {
  // 40 lines read into medge / 2 = 30 slots.
  const Generated g = generate(read_front("square.mesh", 40), 0, 60);
  EXPECT_EQ(g.ierro, 2) << g.out;
}

TEST(MshGenFr, GivenTrianglesAreKept) {
  // square.mesh whole: its 248 triangles, its 40 boundary lines; there is no box, so no part of
  // the triangulation is outside.
  const Front fr = read_front("square.mesh", 145, true);
  ASSERT_EQ(fr.tris.size(), 248u);
  const Generated g = generate(fr);
  ASSERT_EQ(g.ierro, 0) << g.out;
  EXPECT_EQ(g.nface, 248);
  EXPECT_EQ(g.npoin, 145);
  double area = 0;
  for (int f = 0; f < g.nface; ++f) area += g.signed_area(f);
  EXPECT_NEAR(area, 1.0, 1e-12);
  expect_front_edges_present(g, fr);
  EXPECT_NE(g.out.find("  ### insertion on a existing surface mesh "), std::string::npos);
}

TEST(MshGenFr, AFrontAlongACurveOfManyPointsIsMeshed) {
  // 20 000 points on the unit circle: a filter of two cells a point runs out along the curve,
  // and the box corners end up joined to thousands of points.
  const int n = 20000;
  Front fr;
  for (int i = 0; i < n; ++i) {
    const double t = 2 * M_PI * i / n;
    fr.coord.insert(fr.coord.end(), {std::cos(t), std::sin(t), 0.0});
    fr.edges.push_back({i + 1, (i + 1) % n + 1});
  }
  const Generated g = generate(fr, 0, 4 * n);
  ASSERT_EQ(g.ierro, 0);
  EXPECT_EQ(g.nface, n - 2);
  double area = 0;
  int flipped = 0;
  for (int f = 0; f < g.nface; ++f) {
    flipped += g.signed_area(f) <= 0;
    area += g.signed_area(f);
  }
  EXPECT_EQ(flipped, 0);
  // The inscribed polygon.
  EXPECT_NEAR(area, 0.5 * n * std::sin(2 * M_PI / n), 1e-9);
}

// A front of closed loops from a file: "loop n" then n lines "u v" (comment lines start with #).
Front read_loops(const std::string& name) {
  Front fr;
  std::ifstream in(data_path(name));
  std::string word;
  while (in >> word) {
    if (word[0] == '#') {
      std::getline(in, word);
      continue;
    }
    int n = 0;
    in >> n;
    const int first = fr.npoin() + 1;
    for (int i = 0; i < n; ++i) {
      double u = 0, v = 0;
      in >> u >> v;
      fr.coord.insert(fr.coord.end(), {u, v, 0.0});
    }
    for (int p = first; p < first + n; ++p)
      fr.edges.push_back({p, p + 1 < first + n ? p + 1 : first});
  }
  return fr;
}

// The loops' areas by the shoelace formula, walking the front's own edges: the largest bounds
// the domain, the others are holes.
double domain_area(const Front& fr) {
  std::vector<double> loops;
  double s = 0;
  for (std::size_t i = 0; i < fr.edges.size(); ++i) {
    const int p = fr.edges[i][0] - 1, q = fr.edges[i][1] - 1;
    s += fr.coord[3 * p] * fr.coord[3 * q + 1] - fr.coord[3 * q] * fr.coord[3 * p + 1];
    if (q < p) loops.push_back(std::fabs(0.5 * s)), s = 0;  // the loop closed
  }
  std::sort(loops.rbegin(), loops.rend());
  double area = loops.empty() ? 0 : loops[0];
  for (std::size_t i = 1; i < loops.size(); ++i) area -= loops[i];
  return area;
}

// Square holes on grids of points, and two round holes, as the faces of CAD models give them:
// cocircular and collinear points made the Delaunay cavity of a point take one already in, or
// re-inserting an end of a missing line blocked. Every one is a plane domain bounded by valid
// loops, so it has a triangulation of its own points keeping every line: Euler's count, all
// triangles turned alike, the area of the loops.
TEST(MshGenFr, HoledFrontsOnGridsKeepEveryLine) {
  auto grid = [](int outer, int inner, bool summed) {
    Front fr;
    // Sides cut by summing the step (as a curve's parameters are), or at j / k exactly.
    auto loop = [&](const std::vector<std::array<double, 2>>& c, int k) {
      if (!summed) return add_loop(fr, c, k);
      const int first = fr.npoin() + 1;
      for (std::size_t i = 0; i < c.size(); ++i) {
        const auto &a = c[i], &b = c[(i + 1) % c.size()];
        double u = a[0], v = a[1];
        for (int j = 0; j < k; ++j, u += (b[0] - a[0]) / k, v += (b[1] - a[1]) / k)
          fr.coord.insert(fr.coord.end(), {u, v, 0.0});
      }
      for (int p = first; p <= fr.npoin(); ++p)
        fr.edges.push_back({p, p == fr.npoin() ? first : p + 1});
    };
    loop({{0, 1}, {0, 0}, {1, 0}, {1, 1}}, outer);
    loop({{0.75, 0.25}, {0.25, 0.25}, {0.25, 0.75}, {0.75, 0.75}}, inner);
    return fr;
  };
  const struct {
    const char* what;
    Front fr;
    int holes;
  } cases[] = {
      {"square hole, 6 and 3 a side", grid(6, 3, false), 1},
      {"square hole, 12 and 6 a side", grid(12, 6, false), 1},
      {"square hole, summed, 10 and 5 a side", grid(10, 5, true), 1},
      {"square hole, summed, 9 and 3 a side", grid(9, 3, true), 1},
      {"cube face", read_loops("front-square-hole-grid.txt"), 1},
      {"slab face", read_loops("front-slab-hole-grid.txt"), 1},
      {"two round holes", read_loops("front-two-round-holes.txt"), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Generated g = generate(c.fr);
    ASSERT_EQ(g.ierro, 0) << g.out;
    EXPECT_EQ(g.npoin, c.fr.npoin());
    EXPECT_EQ(g.nface, c.fr.npoin() - 2 + 2 * c.holes);
    EXPECT_EQ(g.turned_over(), 0);
    EXPECT_NEAR(g.area(), domain_area(c.fr), 1e-12);
    expect_front_edges_present(g, c.fr);
  }
}

}  // namespace
}  // namespace dravik::test
