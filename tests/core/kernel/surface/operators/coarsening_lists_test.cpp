// The lists of the global surface adaptation on hand-made surfaces: short edges against the
// 0.71 threshold, linked edges only, each once, and a full table that keeps what it found; the
// points proposed at their ends (surface points only, once, base from the shorter edge); every
// surface point of a front; the per-point state and fixed surfaces of the regeneration.
#include "core/kernel/surface/operators/coarsening_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "core/kernel/services/metric_algebra/edge_length.h"

namespace {

using dravik::test::capture_stdout;

constexpr int kEnd[3][2] = {{2, 3}, {3, 1}, {1, 2}};

// A triangulated surface with its face links found by brute force (0: free edge), identity
// metrics and a boundary record of a given kind per point.
struct Patch {
  int nnode = 4, nconi = 6;
  std::vector<double> coord, met;
  std::vector<int> bface, fsufa, lpoib, bconi, pmark, lhelp, lhel2, base, lfasu;
  int mark = 0;
  Patch(std::vector<std::array<double, 3>> pts, std::vector<std::array<int, 3>> tris,
        std::vector<int> kinds = {}) {
    const int np = static_cast<int>(pts.size());
    for (auto& p : pts) coord.insert(coord.end(), p.begin(), p.end());
    for (int i = 0; i < np; ++i) met.insert(met.end(), {1, 0, 0, 1, 0, 1});
    for (auto& t : tris) bface.insert(bface.end(), {t[0], t[1], t[2], 1});
    const int nf = static_cast<int>(tris.size());
    fsufa.assign(4 * nf, 0);
    for (int f = 1; f <= nf; ++f)
      for (int k = 1; k <= 3; ++k) {
        const int a = v(kEnd[k - 1][0], f), b = v(kEnd[k - 1][1], f);
        for (int g = 1; g <= nf; ++g) {
          if (g == f) continue;
          int n = 0;
          for (int j = 1; j <= 3; ++j) n += v(j, g) == a || v(j, g) == b;
          if (n == 2) fsufa[4 * (f - 1) + k - 1] = g;
        }
      }
    if (kinds.empty()) kinds.assign(np, 2);
    for (int i = 0; i < np; ++i) {
      lpoib.push_back(i + 1);
      bconi.insert(bconi.end(), {i + 1, 0, 0, kinds[i], 1, 0});
    }
    pmark.assign(np, 0);
    lhelp.assign(np, 0);
    lhel2.assign(np, 0);
    base.assign(np, 0);
    lfasu.assign(nf, 1);
  }
  int v(int j, int f) const { return bface[4 * (f - 1) + j - 1]; }
  int npoin() const { return static_cast<int>(coord.size() / 3); }
  int nface() const { return static_cast<int>(bface.size() / 4); }
  // (face, k) of the first face holding edge (a, b).
  std::pair<int, int> edge(int a, int b) const {
    for (int f = 1; f <= nface(); ++f)
      for (int k = 1; k <= 3; ++k) {
        const int p = v(kEnd[k - 1][0], f), q = v(kEnd[k - 1][1], f);
        if ((p == a && q == b) || (p == b && q == a)) return {f, k};
      }
    return {0, 0};
  }
  std::pair<int, int> ends(int f, int k) const {
    const int p = v(kEnd[k - 1][0], f), q = v(kEnd[k - 1][1], f);
    return {std::min(p, q), std::max(p, q)};
  }

  struct Short {
    int nesho = 0, nedge = 0, ierro = -1;
    std::vector<int> lesho;
    std::vector<double> vesho;
    std::string out;
  };
  Short shodge(double lnsho, int medge, std::vector<int> front = {}) {
    if (front.empty())
      for (int f = 1; f <= nface(); ++f) front.push_back(f);
    Short r;
    r.lesho.assign(2 * medge + 2, -7);
    r.vesho.assign(medge + 1, -7);
    std::vector<int> inpoed(2 * medge + 2, -7);
    const int ndimn = 3, np = npoin(), nf = nface(), nefro = static_cast<int>(front.size());
    int64_t izor = 0;
    r.out = capture_stdout([&] {
      shodge3_fa(&izor, &ndimn, &nnode, &np, &nf, coord.data(), lpoib.data(), met.data(),
                 bface.data(), fsufa.data(), &mark, pmark.data(), &nefro, front.data(), &lnsho,
                 &medge, &r.nedge, inpoed.data(), &r.nesho, r.lesho.data(), r.vesho.data(),
                 lhelp.data(), lhel2.data(), &r.ierro);
    });
    EXPECT_EQ(inpoed[2 * medge], -7);  // nothing past the table
    return r;
  }
  std::vector<int> prem(const std::vector<std::pair<int, int>>& pairs) {
    std::vector<int> edsho, lprem(npoin() + 1, 0);
    for (auto [f, k] : pairs) edsho.insert(edsho.end(), {f, k});
    const int np = npoin(), nb = np, nf = nface(), nesho = static_cast<int>(pairs.size());
    int nprem = -1;
    edge2prem_fa(&nnode, &nconi, &np, &nb, &nf, &nesho, lpoib.data(), bconi.data(), edsho.data(),
                 bface.data(), &mark, pmark.data(), base.data(), &nprem, lprem.data());
    lprem.resize(nprem);
    return lprem;
  }
};

// Two triangles across the edge (1, 2) of length len; their other edges are long and free.
Patch pair_across(double len) {
  return Patch({{0, 0, 0}, {len, 0, 0}, {0.3, 5, 0}, {0.3, -5, 0}}, {{1, 2, 3}, {2, 1, 4}});
}

// The boundary of a tetrahedron: six edges, every one linked.
Patch tetra(double s, std::vector<int> kinds = {}) {
  return Patch({{0, 0, 0}, {s, 0, 0}, {0, s, 0}, {0, 0, s}},
               {{2, 3, 4}, {1, 4, 3}, {1, 2, 4}, {1, 3, 2}}, std::move(kinds));
}

TEST(ShortFrontEdges, ThresholdIsStrictAndOnlyLinkedEdgesCount) {
  const struct {
    double len;
    int link;  // what the faces see across the edge: a face, free or non-manifold
    int nesho;
  } cases[] = {{0.71, 2, 0}, {0.7099, 2, 1}, {0.5, 0, 0}, {0.5, -1, 0}, {0.9, 2, 0}};
  for (const auto& c : cases) {
    Patch p = pair_across(c.len);
    const int law = 1;
    ASSERT_EQ(getlenedg3(&p.coord[0], &p.met[0], &p.coord[3], &p.met[6], &law), c.len);
    p.fsufa[4 * 0 + 2] = c.link;
    p.fsufa[4 * 1 + 2] = c.link > 0 ? 1 : c.link;
    const Patch::Short r = p.shodge(0.71, 10);
    EXPECT_EQ(r.ierro, 0);
    ASSERT_EQ(r.nesho, c.nesho) << c.len << " " << c.link;
    if (c.nesho == 1) {
      // The first face that holds it, and its length.
      EXPECT_EQ(r.lesho[0], 1);
      EXPECT_EQ(r.lesho[1], 3);
      EXPECT_EQ(r.vesho[0], c.len);
    }
  }
}

TEST(ShortFrontEdges, EachEdgeOnceAndAFullTableKeepsWhatItFound) {
  Patch p = tetra(0.1);
  std::set<std::pair<int, int>> all;
  for (int f = 1; f <= 4; ++f)
    for (int k = 1; k <= 3; ++k) all.insert(p.ends(f, k));
  ASSERT_EQ(all.size(), 6u);
  // Room for all: each edge once; dead faces and face 0 of the front are skipped.
  Patch::Short r = p.shodge(0.71, 6, {1, 0, 2, 3, 4, 2});
  EXPECT_EQ(r.ierro, 0);
  EXPECT_EQ(r.nedge, 6);
  ASSERT_EQ(r.nesho, 6);
  std::set<std::pair<int, int>> got;
  for (int i = 0; i < r.nesho; ++i) {
    got.insert(p.ends(r.lesho[2 * i], r.lesho[2 * i + 1]));
    const auto [a, b] = p.ends(r.lesho[2 * i], r.lesho[2 * i + 1]);
    double d2 = 0;
    for (int x = 0; x < 3; ++x)
      d2 += std::pow(p.coord[3 * (a - 1) + x] - p.coord[3 * (b - 1) + x], 2);
    EXPECT_NEAR(r.vesho[i], std::sqrt(d2), 1e-14);
  }
  EXPECT_EQ(got, all);
  EXPECT_EQ(r.out, "");
  // Room for three: the message with the capacity, and the three short edges found kept.
  r = p.shodge(0.71, 3);
  EXPECT_EQ(r.ierro, 1);
  EXPECT_EQ(r.nedge, 3);
  EXPECT_EQ(r.nesho, 3);
  EXPECT_EQ(r.out.rfind("  ## ERROR: SHODGE3_FA: INCREASE MEDGE ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find(" 3"), std::string::npos) << r.out;
  got.clear();
  for (int i = 0; i < r.nesho; ++i) got.insert(p.ends(r.lesho[2 * i], r.lesho[2 * i + 1]));
  EXPECT_EQ(got.size(), 3u);
  // Live faces only: a dead face adds nothing of its own.
  p.bface[0] = 0;
  r = p.shodge(0.71, 6, {1});
  EXPECT_EQ(r.nedge, 0);
}

TEST(PointsToCollapse, SurfacePointsOnceWithTheShorterEdgesFace) {
  // 1 a line point, 2 and 3 surface points, 4 a corner.
  Patch p = tetra(1.0, {1, 2, 2, 0});
  const auto line = p.edge(1, 4), mixed = p.edge(1, 2), shorter = p.edge(3, 4),
             longer = p.edge(2, 3);
  const struct {
    std::vector<std::pair<int, int>> edges;
    std::vector<int> points;
    std::vector<std::pair<int, int>> bases;  // (point, face)
  } cases[] = {
      {{line}, {}, {}},
      {{mixed}, {2}, {{2, mixed.first}}},
      {{shorter, longer}, {3, 2}, {{3, shorter.first}, {2, longer.first}}},
      {{longer, shorter}, {2, 3}, {{2, longer.first}, {3, longer.first}}},
  };
  for (const auto& c : cases) {
    std::fill(p.base.begin(), p.base.end(), 0);
    std::vector<int> got = p.prem(c.edges);
    std::vector<int> sorted_got = got, sorted_want = c.points;
    std::sort(sorted_got.begin(), sorted_got.end());
    std::sort(sorted_want.begin(), sorted_want.end());
    EXPECT_EQ(sorted_got, sorted_want);
    for (auto [ip, f] : c.bases) EXPECT_EQ(p.base[ip - 1], f) << ip;
  }
}

TEST(PointsToCollapse, EveryPointOfTheFrontAboveLinePoints) {
  // Kinds 0, 1, 2, 3: the surface and inter-process points are listed.
  Patch p = tetra(1.0, {0, 1, 2, 3});
  std::vector<int> lefro = {3, 0, 2}, lprem(5, 0);
  p.bface[4 * (4 - 1)] = 0;  // a dead face
  lefro.push_back(4);
  const int np = 4, nf = 4, nefro = static_cast<int>(lefro.size());
  int nprem = -1;
  const int mark0 = p.mark;
  lffro2prem(&p.nnode, &p.nconi, &np, &np, &nf, &nefro, p.coord.data(), p.met.data(),
             p.lpoib.data(), p.bconi.data(), lefro.data(), p.bface.data(), &p.mark, p.pmark.data(),
             p.base.data(), &nprem, lprem.data());
  EXPECT_EQ(p.mark, mark0 + 1);
  ASSERT_EQ(nprem, 2);
  std::vector<int> got(lprem.begin(), lprem.begin() + 2);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<int>{3, 4}));
  // Face 3 = (1, 2, 4) holds 4, face 2 = (1, 4, 3) holds 3 and 4: the first face that names it.
  EXPECT_EQ(p.base[3], 3);
  EXPECT_EQ(p.base[2], 2);
}

TEST(RegenerationState, SurfacesWithoutLiveFaceBecomeFixed) {
  // Faces of surfaces 1, 1, 2 (dead), 3; fxsurf of four surfaces as the pass sets them.
  Patch p = tetra(1.0);
  p.lfasu = {1, 1, 2, 3};
  p.bface[4 * 2] = -1;
  std::vector<int> fxsurf = {0, 0, 1, 0}, lgerm(4, 9), conpo(4, 9);
  std::fill(p.base.begin(), p.base.end(), 9);
  const int nsurf = 4, np = 4, nf = 4;
  kr_inicartsrf(&p.nnode, &nsurf, &np, &nf, p.bface.data(), p.lfasu.data(), lgerm.data(),
                p.base.data(), conpo.data(), fxsurf.data());
  EXPECT_EQ(fxsurf, (std::vector<int>{0, 1, 1, 1}));
  EXPECT_EQ(lgerm, std::vector<int>(4, 0));
  EXPECT_EQ(conpo, std::vector<int>(4, 0));
  // The last live face of each point: 1 (2,3,4), 2 (1,4,3), 4 (1,3,2).
  EXPECT_EQ(p.base, (std::vector<int>{4, 4, 4, 2}));
}

}  // namespace
