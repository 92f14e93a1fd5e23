// Surface sliver removal: short edges collapsed by rank, caps moved onto their edge with the
// face across split there, and the two alternated on a closed surface until nothing changes.
#include "core/kernel/surface/operators/slivers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/volume/cavity/triangle_angles.h"
#include "mesh_fixtures.h"

namespace {

using dravik::test::capture_stdout;

// A triangle surface as the mesh input holds it before the volume: bface(4, f) is the
// reference of face f. Room for `spare` more faces.
struct Surface {
  int npoin = 0, nface = 0, mface = 0;
  std::vector<double> coord;
  std::vector<int> bface;

  int& v(int s, int f) { return bface[4 * (f - 1) + s - 1]; }
  double* x(int ip) { return &coord[3 * (ip - 1)]; }
  int add_point(double a, double b, double c) {
    coord.insert(coord.end(), {a, b, c});
    return ++npoin;
  }
  int add_face(int a, int b, int c, int ref) {
    bface.insert(bface.end(), {a, b, c, ref});
    return ++nface;
  }
  void reserve(int spare) {
    mface = nface + spare;
    bface.resize(4 * static_cast<size_t>(mface), -9);
  }
  std::vector<std::array<int, 4>> live() const {
    std::vector<std::array<int, 4>> out;
    for (int f = 0; f < nface; ++f)
      if (bface[4 * f] > 0)
        out.push_back({bface[4 * f], bface[4 * f + 1], bface[4 * f + 2], bface[4 * f + 3]});
    return out;
  }
};

// The boundary of make_cube(n), references 1..6 in slot 4.
Surface cube_surface(int n) {
  const dravik::test::KernelMesh m = dravik::test::make_cube(n);
  Surface s;
  s.npoin = m.npoin;
  s.coord = m.coord;
  for (int f = 1; f <= m.nface; ++f)
    s.add_face(m.bface[4 * (f - 1)], m.bface[4 * (f - 1) + 1], m.bface[4 * (f - 1) + 2],
               m.lfasu[f - 1]);
  s.mface = s.nface;
  return s;
}

struct Counts {
  int nremp = -1, nrem = -1;
  double minl = -1;
};

Counts sliver0(Surface& s, double eps, std::vector<int>* lpoin_out = nullptr) {
  Counts c;
  int64_t izor = 0;
  int ndimn = 3, nnode = 4;
  std::vector<int> lpoin(s.npoin + 1, -5), lpsur(s.npoin + 1), lsurf(3 * (s.npoin + 1));
  kr_remsrfsliver0(&izor, &ndimn, &nnode, &s.npoin, &s.nface, s.coord.data(), s.bface.data(),
                   lpoin.data(), lpsur.data(), lsurf.data(), &eps, &c.nremp, &c.nrem, &c.minl);
  if (lpoin_out) *lpoin_out = std::vector<int>(lpoin.begin(), lpoin.begin() + s.npoin);
  return c;
}

Counts sliver1(Surface& s, double eps) {
  Counts c;
  int64_t izor = 0;
  int ndimn = 3, nnode = 4;
  std::vector<int> lpoin(s.npoin, -5), fsufa(4 * static_cast<size_t>(s.mface), 0);
  kr_remsrfsliver1(&izor, &ndimn, &nnode, &s.npoin, &s.mface, &s.nface, s.coord.data(),
                   s.bface.data(), fsufa.data(), lpoin.data(), &eps, &c.nremp, &c.nrem);
  return c;
}

// The two routines alternated as the mesh input does, until a sweep changes nothing.
int alternate(Surface& s, double eps) {
  sliver0(s, eps);
  for (int sweep = 1; sweep <= 20; ++sweep) {
    const Counts a = sliver1(s, eps), b = sliver0(s, eps);
    if (a.nremp + a.nrem + b.nremp + b.nrem == 0) return sweep;
  }
  return -1;
}

double dist2(Surface& s, int p, int q) {
  double d = 0;
  for (int i = 0; i < 3; ++i) d += (s.x(p)[i] - s.x(q)[i]) * (s.x(p)[i] - s.x(q)[i]);
  return d;
}

// Signed volume enclosed by the live faces (outward normals).
double enclosed_volume(Surface& s) {
  double v = 0;
  for (const auto& f : s.live()) {
    const double *a = s.x(f[0]), *b = s.x(f[1]), *c = s.x(f[2]);
    v += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
         a[2] * (b[0] * c[1] - b[1] * c[0]);
  }
  return v / 6;
}

// Every edge of the live faces is met once in each direction: closed and consistently oriented.
std::string closure_defects(const Surface& s) {
  std::map<std::pair<int, int>, int> directed;
  for (const auto& f : s.live())
    for (int k = 0; k < 3; ++k) ++directed[{f[k], f[(k + 1) % 3]}];
  std::string bad;
  for (const auto& [e, n] : directed) {
    auto back = directed.find({e.second, e.first});
    if (n != 1 || back == directed.end() || back->second != 1)
      bad += std::to_string(e.first) + "-" + std::to_string(e.second) + " ";
  }
  return bad;
}

// The open-edge count of the topology area on the live faces, packed.
int open_edges(const Surface& s) {
  std::vector<int> bface;
  for (const auto& f : s.live()) bface.insert(bface.end(), f.begin(), f.end());
  int nface = static_cast<int>(bface.size() / 4), nnode = 4, ndimn = 3;
  int npoi2 = 2 * s.npoin + 2, nfac3 = 3 * nface, nridg = 0, nopen = -1;
  std::vector<int> fsufa(4 * static_cast<size_t>(nface)), head(npoi2), link(nfac3 + 1),
      lfasu(nface, 1);
  invoif(&nnode, &npoi2, &nfac3, &nface, bface.data(), fsufa.data(), head.data(), link.data(),
         &nridg);
  chkopen(&ndimn, &nnode, &nface, bface.data(), fsufa.data(), lfasu.data(), &nopen);
  return nopen;
}

double largest_angle(Surface& s) {
  double worst = 0;
  for (const auto& f : s.live()) {
    double angle[3];
    int ierro = 0;
    trisli(&s.npoin, s.coord.data(), f.data(), angle, &ierro);
    if (ierro != 0) return 1000;
    worst = std::max({worst, angle[0], angle[1], angle[2]});
  }
  return worst;
}

double shortest_edge(Surface& s) {
  double d = 1e30;
  for (const auto& f : s.live())
    for (int k = 0; k < 3; ++k) d = std::min(d, std::sqrt(dist2(s, f[k], f[(k + 1) % 3])));
  return d;
}

// The vertex of the cube surface at (x, y, z).
int point_at(Surface& s, double x, double y, double z) {
  for (int ip = 1; ip <= s.npoin; ++ip)
    if (s.x(ip)[0] == x && s.x(ip)[1] == y && s.x(ip)[2] == z) return ip;
  return 0;
}

// ---- kr_remsrfsliver0 ----------------------------------------------------------------------

TEST(RemSrfSliver0, RankListAndMergeHelpers) {
  std::vector<int> lpoin = {1, 2, 3, 4};
  int npoin = 4, a = 2, b = 1, c = 1, d = 4, last = 0;
  kr_remmerge(&npoin, lpoin.data(), &a, &b);  // 2 into 1
  kr_remmerge(&npoin, lpoin.data(), &c, &d);  // then 1 into 4
  EXPECT_EQ(lpoin, (std::vector<int>{-4, -1, 3, 4}));
  for (auto [ip, want] : {std::pair{1, 4}, {2, 4}, {3, 3}, {4, 4}}) {
    kr_remlist(&npoin, lpoin.data(), nullptr, &ip, &last);
    EXPECT_EQ(last, want) << ip;
  }
}

// Two triangles on the short edge (1, 2) and two more around point 2.
Surface short_edge_strip(int ref_right) {
  Surface s;
  s.add_point(0, 0, 0);
  s.add_point(1e-4, 0, 0);
  s.add_point(0.5, 1, 0);
  s.add_point(0.5, -1, 0);
  s.add_point(1, 0, 0);
  s.add_face(1, 2, 3, 1);
  s.add_face(2, 1, 4, 1);
  s.add_face(2, 5, 3, ref_right);
  s.add_face(2, 4, 5, ref_right);
  s.mface = s.nface;
  return s;
}

TEST(RemSrfSliver0, TheLowerRankGoesIntoTheHigherAndOnEqualRanksTheSecondIntoTheFirst) {
  struct Case {
    int ref_right;  // 2: point 2 meets references 1 and 2, point 1 only reference 1
    std::vector<int> lpoin, bface;
  };
  const Case cases[] = {
      {1, {1, -1, 3, 4, 5}, {0, 2, 3, 1, 0, 1, 4, 1, 1, 5, 3, 1, 1, 4, 5, 1}},
      {2, {-2, 2, 3, 4, 5}, {0, 2, 3, 1, 0, 1, 4, 1, 2, 5, 3, 2, 2, 4, 5, 2}},
  };
  for (const Case& k : cases) {
    Surface s = short_edge_strip(k.ref_right);
    std::vector<int> lpoin;
    const Counts c = sliver0(s, 1e-3, &lpoin);
    EXPECT_EQ(c.nremp, 1);
    EXPECT_EQ(c.nrem, 2);
    EXPECT_NEAR(c.minl, 1e-8, 1e-20);
    EXPECT_EQ(lpoin, k.lpoin) << k.ref_right;
    EXPECT_EQ(s.bface, k.bface) << k.ref_right;
  }
}

TEST(RemSrfSliver0, TwoShortEdgesMergeOnlyAlongTheFirstPairInAPass) {
  Surface s;
  s.add_point(0, 0, 0);
  s.add_point(1e-4, 0, 0);
  s.add_point(0, 1e-4, 0);
  s.add_face(1, 2, 3, 1);
  std::vector<int> lpoin;
  const Counts c = sliver0(s, 1e-3, &lpoin);
  EXPECT_EQ(c.nremp, 1);
  EXPECT_EQ(c.nrem, 1);
  EXPECT_EQ(lpoin, (std::vector<int>{1, -1, 3}));
  EXPECT_EQ(s.v(1, 1), 0);
}

TEST(RemSrfSliver0, ASurfacePointGoesIntoACornerOfAClosedSurface) {
  Surface s = cube_surface(2);
  const int corner = point_at(s, 0, 0, 0), centre = point_at(s, 0.5, 0.5, 0);
  ASSERT_GT(corner, 0);
  ASSERT_GT(centre, 0);
  // The centre of the side z = 0 slides, inside its star, next to the corner.
  s.x(centre)[0] = s.x(centre)[1] = 1e-4;
  const double volume = enclosed_volume(s);
  const auto before = s.live();
  std::vector<int> lpoin;
  const Counts c = sliver0(s, 1e-3, &lpoin);
  EXPECT_EQ(c.nremp, 1);
  EXPECT_EQ(c.nrem, 2);
  EXPECT_EQ(lpoin[centre - 1], -corner);
  EXPECT_EQ(static_cast<int>(s.live().size()), static_cast<int>(before.size()) - 2);
  for (const auto& f : s.live())
    for (int k = 0; k < 3; ++k) ASSERT_NE(f[k], centre);
  EXPECT_EQ(closure_defects(s), "");
  EXPECT_NEAR(enclosed_volume(s), volume, 1e-12);
}

TEST(RemSrfSliver0, NoShortEdgeChangesNothingButGivesTheSmallestLength) {
  Surface s = cube_surface(2);
  const std::vector<int> bface0 = s.bface;
  std::vector<int> lpoin;
  const Counts c = sliver0(s, 0.1, &lpoin);
  EXPECT_EQ(c.nremp, 0);
  EXPECT_EQ(c.nrem, 0);
  EXPECT_DOUBLE_EQ(c.minl, 0.25);
  EXPECT_EQ(s.bface, bface0);
  for (int ip = 1; ip <= s.npoin; ++ip) ASSERT_EQ(lpoin[ip - 1], ip);
  Surface empty;
  EXPECT_EQ(sliver0(empty, 0.1).minl, 1e30);
}

// ---- kr_remsrfsliver1 ----------------------------------------------------------------------

// The cap (1, 2, 3), vertex 3 a hair above the middle of (1, 2), and the face across.
Surface cap_pair(double height) {
  Surface s;
  s.add_point(0, 0, 0);
  s.add_point(1, 0, 0);
  s.add_point(0.5, height, 0);
  s.add_point(0.5, -1, 0);
  s.add_face(1, 2, 3, 4);
  s.add_face(2, 1, 4, 5);
  return s;
}

TEST(RemSrfSliver1, ACapMovesOntoItsEdgeAndTheFaceAcrossIsSplitThere) {
  Surface s = cap_pair(1e-5);
  s.reserve(2);
  const Counts c = sliver1(s, 1e-3);
  EXPECT_EQ(c.nremp, 1);
  EXPECT_EQ(c.nrem, 2);
  EXPECT_EQ(s.nface, 4);
  EXPECT_EQ(s.x(3)[0], 0.5);
  EXPECT_EQ(s.x(3)[1], 0);
  // The two halves keep the orientation and the reference of the face they replace.
  EXPECT_EQ(s.bface, (std::vector<int>{0, 2, 3, 4, 0, 1, 4, 5, 3, 1, 4, 5, 2, 3, 4, 5}));
}

TEST(RemSrfSliver1, AnAngleAbove179IsACapEvenWithoutTolerance) {
  for (double h : {0.004, 0.0045}) {  // angles at vertex 3: about 179.08 and 178.97
    Surface s = cap_pair(h);
    s.reserve(2);
    const Counts c = sliver1(s, 0);
    const bool cap = h < 0.0044;
    EXPECT_EQ(c.nremp, cap ? 1 : 0) << h;
    EXPECT_EQ(s.nface, cap ? 4 : 2) << h;
    EXPECT_EQ(s.x(3)[1], cap ? 0 : h) << h;
  }
}

TEST(RemSrfSliver1, TwoCapsSharingAVertexAreHandledOneCallAtATime) {
  // Caps (1, 2, 3) and (2, 5, 6) share vertex 2; each has its face across.
  Surface s = cap_pair(1e-5);
  s.add_point(2, 0, 0);
  s.add_point(1.25, 1e-5, 0);
  s.add_point(1.25, 1, 0);
  s.add_face(2, 5, 6, 4);
  s.add_face(5, 2, 7, 4);
  s.reserve(8);
  const Counts first = sliver1(s, 1e-3);
  EXPECT_EQ(first.nremp, 1);
  EXPECT_EQ(s.x(6)[1], 1e-5);
  const Counts second = sliver1(s, 1e-3);
  EXPECT_EQ(second.nremp, 1);
  EXPECT_EQ(s.x(6)[1], 0);
  EXPECT_EQ(sliver1(s, 1e-3).nremp, 0);
}

TEST(RemSrfSliver1, DegenerateFacesAreDeletedAndCounted) {
  Surface s = cap_pair(0.5);
  s.add_face(1, 1, 2, 3);
  s.reserve(0);
  const Counts c = sliver1(s, 1e-3);
  EXPECT_EQ(c.nremp, 0);
  EXPECT_EQ(c.nrem, 1);
  EXPECT_EQ(s.v(1, 3), 0);
  EXPECT_EQ(s.nface, 3);
}

// Runs fn as a host does: the code it jumps back with, or 0.
int jump_code(const std::function<void()>& fn) {
  volatile int code = setjmp(ex_buf__);
  if (code == 0) fn();
  return code;
}

TEST(RemSrfSliver1, AFullFaceArrayEndsTheRunWithTheMemoryCodeAndWritesNothingBeyond) {
  for (int spare : {0, 1}) {
    // The face array is exactly mface long: a write past it is caught by the sanitizer build.
    Surface s = cap_pair(1e-5);
    s.reserve(spare);
    s.bface.shrink_to_fit();
    // The work arrays live here, not in a frame the exit jumps over.
    std::vector<int> lpoin(s.npoin), fsufa(4 * static_cast<size_t>(s.mface));
    int64_t izor = 0;
    int ndimn = 3, nnode = 4, nremp = -1, nrem = -1, code = -1;
    const double eps = 1e-3;
    std::string out = capture_stdout([&] {
      code = jump_code([&] {
        kr_remsrfsliver1(&izor, &ndimn, &nnode, &s.npoin, &s.mface, &s.nface, s.coord.data(),
                         s.bface.data(), fsufa.data(), lpoin.data(), &eps, &nremp, &nrem);
      });
    });
    EXPECT_EQ(code, DRAVIK_EXIT_MEMORY) << spare;
    char line[80];
    std::snprintf(line, sizeof line, "  ## ERROR: KR_REMSRFSLIVER1: INCREASE MFACE %12d\n",
                  s.mface);
    EXPECT_EQ(out, line);
    EXPECT_EQ(s.nface, 2) << spare;
    EXPECT_EQ(dravik::detail::entry_depth(), 0);
  }
  // Inside an entry point the exit reaches the caller as the code.
  Surface s = cap_pair(1e-5);
  s.reserve(1);
  int code = -1;
  capture_stdout([&] { code = dravik::catch_exit([&] { sliver1(s, 1e-3); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_MEMORY);
  EXPECT_EQ(s.nface, 2);
}

// ---- the two alternated on a closed surface ------------------------------------------------

// The boundary of make_cube(2) with a needle on the side z = 0 (its centre slid next to the
// midpoint of an edge) and a cap on the side y = 0 (its centre slid a hair off a diagonal edge
// of its star).
Surface needle_and_cap() {
  Surface s = cube_surface(2);
  const int needle = point_at(s, 0.5, 0.5, 0);
  s.x(needle)[0] = 0.5 + 1e-4;
  s.x(needle)[1] = 1 - 1e-4;
  const int cap = point_at(s, 0.5, 0, 0.5);
  // Among the faces of the cap's centre, one whose opposite edge is a diagonal of the side.
  for (int f = 1; f <= s.nface; ++f) {
    int k = 0;
    while (k < 3 && s.v(k + 1, f) != cap) ++k;
    if (k == 3) continue;
    const int a = s.v((k + 1) % 3 + 1, f), b = s.v((k + 2) % 3 + 1, f);
    if (s.x(a)[0] == s.x(b)[0] || s.x(a)[2] == s.x(b)[2]) continue;
    for (int i = 0; i < 3; ++i) {
      const double mid = 0.5 * (s.x(a)[i] + s.x(b)[i]);
      s.x(cap)[i] = mid + 1e-5 * (s.x(cap)[i] - mid);
    }
    break;
  }
  s.reserve(s.nface);
  return s;
}

TEST(SurfaceSlivers, NeedleAndCapAreGoneWhenTheAlternationSettles) {
  Surface s = needle_and_cap();
  const double eps = 1e-3;
  ASSERT_LT(shortest_edge(s), eps);
  ASSERT_GT(largest_angle(s), 179);
  ASSERT_EQ(closure_defects(s), "");
  ASSERT_NEAR(enclosed_volume(s), 1, 1e-12);

  const int sweeps = alternate(s, eps);
  EXPECT_GT(sweeps, 0);
  EXPECT_GT(shortest_edge(s), eps);
  EXPECT_LE(largest_angle(s), 179);
  EXPECT_EQ(open_edges(s), 0);
  EXPECT_EQ(closure_defects(s), "");
  EXPECT_NEAR(enclosed_volume(s), 1, 1e-9);
  // Euler characteristic of a sphere on the vertices still in use.
  std::vector<char> used(s.npoin + 1, 0);
  const auto faces = s.live();
  for (const auto& f : faces) used[f[0]] = used[f[1]] = used[f[2]] = 1;
  const int nv = static_cast<int>(std::count(used.begin(), used.end(), 1));
  const int nf = static_cast<int>(faces.size());
  EXPECT_EQ(nv - nf * 3 / 2 + nf, 2);
}

TEST(SurfaceSlivers, ACleanSurfaceSettlesAtOnce) {
  Surface s = cube_surface(2);
  s.reserve(4);
  const std::vector<int> bface0 = s.bface;
  const std::vector<double> coord0 = s.coord;
  EXPECT_EQ(alternate(s, 1e-3), 1);
  EXPECT_EQ(s.bface, bface0);
  EXPECT_EQ(s.coord, coord0);
}

}  // namespace
