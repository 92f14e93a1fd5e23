// The icosahedron subdivided `levels` times, its vertices on the unit sphere about the origin and
// its triangles turned outwards: a faceted sphere whose facets and volume are known.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace dravik::test {

struct Icosphere {
  std::vector<std::array<double, 3>> ver;
  std::vector<std::array<int, 3>> tri;  // 0-based vertex numbers
};

inline Icosphere icosphere(int levels) {
  using P = std::array<double, 3>;
  const double t = (1 + std::sqrt(5.0)) / 2;
  Icosphere s{{{-1, t, 0},
               {1, t, 0},
               {-1, -t, 0},
               {1, -t, 0},
               {0, -1, t},
               {0, 1, t},
               {0, -1, -t},
               {0, 1, -t},
               {t, 0, -1},
               {t, 0, 1},
               {-t, 0, -1},
               {-t, 0, 1}},
              {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
               {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
               {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}}};
  auto unit = [](P p) {
    const double l = std::hypot(p[0], p[1], p[2]);
    return P{p[0] / l, p[1] / l, p[2] / l};
  };
  for (P& p : s.ver) p = unit(p);
  for (int l = 0; l < levels; ++l) {
    std::map<std::pair<int, int>, int> mid;
    auto middle = [&](int a, int b) {
      const auto key = std::minmax(a, b);
      const auto it = mid.find(key);
      if (it != mid.end()) return it->second;
      const P& u = s.ver[a];
      const P& w = s.ver[b];
      s.ver.push_back(unit({u[0] + w[0], u[1] + w[1], u[2] + w[2]}));
      return mid[key] = static_cast<int>(s.ver.size()) - 1;
    };
    std::vector<std::array<int, 3>> g;
    for (const auto& [a, b, c] : s.tri) {
      const int ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
      g.insert(g.end(), {{a, ab, ca}, {b, bc, ab}, {c, ca, bc}, {ab, bc, ca}});
    }
    s.tri.swap(g);
  }
  return s;
}

}  // namespace dravik::test
