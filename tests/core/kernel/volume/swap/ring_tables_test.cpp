// The stored triangulations of the swapped polygons: counts, the side tables against their
// definition, the choice of the 6-sided ones and the generation of the 7-sided ones.
#include "core/kernel/volume/swap/ring_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

namespace {

using namespace dravik::swap;
using Tri = std::array<int, 3>;
using Config = std::vector<Tri>;

Config stored(int c, int s) {
  Config t;
  for (int k = 1; k <= s; ++k)
    t.push_back({lctria(1, k, c, s), lctria(2, k, c, s), lctria(3, k, c, s)});
  return t;
}

std::set<std::set<int>> as_set(const Config& c) {
  std::set<std::set<int>> s;
  for (const Tri& t : c) s.insert({t[0], t[1], t[2]});
  return s;
}

bool is_side(int a, int b, int nside, int* side) {
  for (int i = 1; i <= nside; ++i)
    if ((a == i && b == i % nside + 1) || (b == i && a == i % nside + 1)) {
      *side = i;
      return true;
    }
  return false;
}

TEST(RingTables, ConfigurationCounts) {
  EXPECT_EQ(std::vector<int>(LNCOMB, LNCOMB + 5), (std::vector<int>{1, 2, 5, 9, 35}));
}

// LNTRIA and LTRISI follow from LCTRIA; every entry beyond the table is 0.
TEST(RingTables, SideTablesFollowFromTriangles) {
  for (int s = 1; s <= 5; ++s) {
    const int nside = s + 2;
    for (int c = 1; c <= kMaxConfigurations; ++c) {
      SCOPED_TRACE(testing::Message() << "sides " << nside << " configuration " << c);
      if (c > LNCOMB[s - 1]) {
        for (int t = 1; t <= kMaxTriangles; ++t)
          for (int k = 1; k <= 3; ++k) {
            EXPECT_EQ(lctria(k, t, c, s), 0);
            EXPECT_EQ(lntria(k, t, c, s), 0);
          }
        for (int i = 1; i <= kMaxSides; ++i) EXPECT_EQ(ltrisi(i, c, s), 0);
        continue;
      }
      const Config tris = stored(c, s);
      int trisi[kMaxSides + 1] = {};
      for (int t = 1; t <= s; ++t) {
        const Tri& tr = tris[t - 1];
        // The turning sense of the polygon: cyclically increasing.
        int descents = 0;
        for (int k = 0; k < 3; ++k) descents += tr[k] > tr[(k + 1) % 3];
        EXPECT_EQ(descents, 1);
        for (int k = 1; k <= 3; ++k) {
          const int a = tr[k % 3], b = tr[(k + 1) % 3];
          int side = 0, want = 0;
          if (is_side(a, b, nside, &side)) {
            want = side;
            trisi[side] = t;
          } else {
            for (int u = 1; u <= s; ++u) {
              const Tri& o = tris[u - 1];
              const bool has_a = std::count(o.begin(), o.end(), a) > 0;
              const bool has_b = std::count(o.begin(), o.end(), b) > 0;
              if (u != t && has_a && has_b) want = -u;
            }
          }
          EXPECT_EQ(lntria(k, t, c, s), want) << "triangle " << t << " vertex " << k;
        }
        for (int t2 = s + 1; t2 <= kMaxTriangles; ++t2) EXPECT_EQ(lctria(1, t2, c, s), 0);
      }
      for (int i = 1; i <= kMaxSides; ++i)
        EXPECT_EQ(ltrisi(i, c, s), i <= nside ? trisi[i] : 0) << "side " << i;
    }
  }
}

TEST(RingTables, NoTwoConfigurationsAlike) {
  for (int s = 1; s <= 5; ++s) {
    std::set<std::set<std::set<int>>> seen;
    for (int c = 1; c <= LNCOMB[s - 1]; ++c) EXPECT_TRUE(seen.insert(as_set(stored(c, s))).second);
  }
}

// Every triangulation of the polygon 1..n, as sets of triangles.
void triangulate(std::vector<int> poly, Config& cur, std::vector<Config>& out) {
  if (poly.size() < 3) {
    out.push_back(cur);
    return;
  }
  // The side (poly[0], poly.back()) belongs to one triangle with apex poly[k].
  const int n = static_cast<int>(poly.size());
  for (int k = 1; k < n - 1; ++k) {
    cur.push_back({poly[0], poly[k], poly[n - 1]});
    std::vector<Config> left;
    Config empty;
    triangulate(std::vector<int>(poly.begin(), poly.begin() + k + 1), empty, left);
    std::vector<Config> right;
    triangulate(std::vector<int>(poly.begin() + k, poly.end()), empty, right);
    for (const Config& l : left)
      for (const Config& r : right) {
        Config all = cur;
        all.insert(all.end(), l.begin(), l.end());
        all.insert(all.end(), r.begin(), r.end());
        out.push_back(all);
      }
    cur.pop_back();
  }
}

TEST(RingTables, SixSidedAreTheDiagonal14Or25OrInnerTriangle246) {
  std::vector<Config> all;
  Config cur;
  triangulate({1, 2, 3, 4, 5, 6}, cur, all);
  ASSERT_EQ(all.size(), 14u);
  std::set<std::set<std::set<int>>> want, got;
  for (const Config& c : all) {
    const auto s = as_set(c);
    bool keep = s.count({2, 4, 6}) > 0;
    for (const Tri& t : c) {
      const std::set<int> v(t.begin(), t.end());
      keep |= (v.count(1) && v.count(4)) || (v.count(2) && v.count(5));
    }
    if (keep) want.insert(s);
  }
  for (int c = 1; c <= 9; ++c) got.insert(as_set(stored(c, 4)));
  EXPECT_EQ(want.size(), 9u);
  EXPECT_EQ(got, want);
  // The 3- to 5-sided tables hold every triangulation.
  for (int n = 3; n <= 5; ++n) {
    std::vector<Config> every;
    std::vector<int> poly;
    for (int v = 1; v <= n; ++v) poly.push_back(v);
    triangulate(poly, cur, every);
    EXPECT_EQ(static_cast<int>(every.size()), LNCOMB[n - 3]);
  }
}

// Ear (i, i+1, i+2) with each 6-sided configuration laid on the hexagon (i, i+2, ..., i+6),
// repeats skipped: the 7-sided table in order.
TEST(RingTables, SevenSidedGenerateFromSixSided) {
  auto cyc = [](int v) { return (v - 1) % 7 + 1; };
  std::vector<Config> generated;
  std::set<std::set<std::set<int>>> seen;
  std::vector<int> per_ear;
  for (int i = 1; i <= 7; ++i) {
    const int hex[6] = {i, cyc(i + 2), cyc(i + 3), cyc(i + 4), cyc(i + 5), cyc(i + 6)};
    int count = 0;
    for (int c = 1; c <= 9; ++c) {
      Config conf;
      for (const Tri& t : stored(c, 4))
        conf.push_back({hex[t[0] - 1], hex[t[1] - 1], hex[t[2] - 1]});
      conf.push_back({i, cyc(i + 1), cyc(i + 2)});
      if (!seen.insert(as_set(conf)).second) continue;
      generated.push_back(conf);
      ++count;
    }
    per_ear.push_back(count);
  }
  EXPECT_EQ(per_ear, (std::vector<int>{9, 9, 5, 4, 4, 2, 2}));
  ASSERT_EQ(generated.size(), 35u);
  for (int c = 1; c <= 35; ++c) EXPECT_EQ(stored(c, 5), generated[c - 1]) << "configuration " << c;
}

}  // namespace
