#include "core/kernel/services/meshdb/surface_folds.h"

#include <algorithm>
#include <cstdlib>

#include "core/kernel/services/quality/element_geometry.h"
#include "core/mesh/surface_topology.h"

namespace dravik::detail {

namespace {

// cos(kFoldAngle), from its series: the angle is far below where the next term counts.
constexpr double kFoldCosine = 1 - 0.5 * kFoldAngle * kFoldAngle;

class FoldSearch {
 public:
  FoldSearch(const SurfaceRows& s, const int* links) : s_(s), links_(links) {}

  SurfaceFolds run() {
    SurfaceFolds f;
    for (int t = 1; t <= s_.ntri; ++t) {
      if (!usable(t)) continue;
      for (int j = 1; j <= 3; ++j) {
        const int u = across(t, j);
        // Each edge once, from the first of its two triangles.
        if (u <= t) continue;
        if (!folds(t, j, u)) continue;
        if (f.nfold++ == 0) {
          f.tri[0] = t, f.tri[1] = u;
          f.edge[0] = v(t, j % 3 + 1), f.edge[1] = v(t, (j + 1) % 3 + 1);
        }
      }
    }
    double normal[3];
    f.plane = in_one_plane(normal);
    if (f.nfold > 0 && f.plane) turned_over(normal, f.turned);
    return f;
  }

 private:
  int v(int t, int k) const { return s_.rows[static_cast<size_t>(s_.stride) * (t - 1) + k - 1]; }
  const double* at(int p) const {
    const int r = s_.map != nullptr ? s_.map[p - 1] : p;
    return s_.xyz + 3 * static_cast<size_t>(r - 1);
  }
  bool usable(int t) const {
    const int a = v(t, 1), b = v(t, 2), c = v(t, 3);
    auto in = [&](int p) { return p >= 1 && p <= s_.npoin; };
    return in(a) && in(b) && in(c) && a != b && b != c && a != c;
  }
  // The usable triangle across the edge opposite vertex j of t, else 0.
  int across(int t, int j) const {
    const int u = links_[4 * static_cast<size_t>(t - 1) + j - 1];
    return u >= 1 && u <= s_.ntri && usable(u) ? u : 0;
  }
  // The position (1..3) of vertex p in u, 0 when it has none.
  int place(int u, int p) const {
    for (int k = 1; k <= 3; ++k)
      if (v(u, k) == p) return k;
    return 0;
  }
  // The far vertex of u from the edge (a, b), 0 when u does not hold that edge.
  int far_vertex(int u, int a, int b) const {
    if (place(u, a) == 0 || place(u, b) == 0) return 0;
    for (int k = 1; k <= 3; ++k)
      if (v(u, k) != a && v(u, k) != b) return v(u, k);
    return 0;
  }
  // The two half-planes of the edge opposite vertex j of t, through its far vertices in t and
  // u, meet at less than kFoldAngle.
  bool folds(int t, int j, int u) const {
    const int a = v(t, j % 3 + 1), b = v(t, (j + 1) % 3 + 1), c = v(t, j);
    const int d = far_vertex(u, a, b);
    if (d == 0) return false;
    double e[3], x[3], y[3], n1[3], n2[3];
    diff3(at(b), at(a), e);
    diff3(at(c), at(a), x);
    diff3(at(d), at(a), y);
    cross3(e, x, n1);
    cross3(e, y, n2);
    const double l = std::sqrt(dot3(n1, n1) * dot3(n2, n2));
    return l > 0 && dot3(n1, n2) > kFoldCosine * l;
  }
  // u runs the edge it shares with t the way t runs it: one of them is listed turned.
  bool same_way(int t, int j, int u) const {
    const int a = v(t, j % 3 + 1), b = v(t, (j + 1) % 3 + 1);
    const int k = place(u, a);
    return k != 0 && v(u, k % 3 + 1) == b;
  }
  bool in_one_plane(double* normal) const {
    live_.clear();
    for (int t = 1; t <= s_.ntri; ++t)
      if (usable(t)) live_.push_back(t);
    return points_in_one_plane(
        3 * static_cast<int>(live_.size()), [&](int i) { return at(v(live_[i / 3], i % 3 + 1)); },
        normal);
  }
  // Each part (triangles joined by edges of two) turned one way, from its first triangle; the
  // triangles that then face against the normal less often than not are turned over.
  void turned_over(const double* normal, std::vector<int>& turned) const {
    std::vector<int> part(static_cast<size_t>(s_.ntri) + 1, 0), sign(part.size(), 0), queue;
    struct Tally {
      int count[2] = {0, 0};
      double area[2] = {0, 0};
    };
    std::vector<Tally> tally(1);
    for (int first : live_) {
      if (part[first] != 0) continue;
      const int id = static_cast<int>(tally.size());
      tally.emplace_back();
      part[first] = id, sign[first] = 1;
      queue.assign(1, first);
      for (size_t q = 0; q < queue.size(); ++q) {
        const int t = queue[q];
        for (int j = 1; j <= 3; ++j) {
          const int u = across(t, j);
          if (u == 0 || part[u] != 0) continue;
          part[u] = id, sign[u] = same_way(t, j, u) ? -sign[t] : sign[t];
          queue.push_back(u);
        }
      }
    }
    auto facing = [&](int t) {
      double e[3], x[3], n[3];
      diff3(at(v(t, 2)), at(v(t, 1)), e);
      diff3(at(v(t, 3)), at(v(t, 1)), x);
      cross3(e, x, n);
      return sign[t] * dot3(n, normal);
    };
    for (int t : live_) {
      const double a = facing(t);
      Tally& g = tally[part[t]];
      ++g.count[a < 0];
      g.area[a < 0] += std::fabs(a);
    }
    for (int t : live_) {
      const Tally& g = tally[part[t]];
      // The side fewer triangles face, or at a tie the smaller.
      const int against =
          g.count[1] != g.count[0] ? g.count[1] < g.count[0] : g.area[1] < g.area[0];
      if ((facing(t) < 0) == (against == 1)) turned.push_back(t);
    }
  }

  const SurfaceRows& s_;
  const int* links_;
  mutable std::vector<int> live_;
};

}  // namespace

SurfaceFolds find_surface_folds(const SurfaceRows& s, const int* links) {
  if (s.ntri < 1 || s.rows == nullptr || s.xyz == nullptr || links == nullptr) return {};
  return FoldSearch(s, links).run();
}

SurfaceFolds find_surface_folds(const SurfaceRows& s) {
  if (s.ntri < 1 || s.rows == nullptr || s.xyz == nullptr) return {};
  // The topology routine takes rows of four and reads the deleted mark in the first column.
  std::vector<int> rows(4 * static_cast<size_t>(s.ntri)), links(rows.size());
  for (int t = 0; t < s.ntri; ++t) {
    for (int k = 0; k < 3; ++k) rows[4 * t + k] = s.rows[static_cast<size_t>(s.stride) * t + k];
    rows[4 * t + 3] = 0;
  }
  int nopen = 0, nmulti = 0, *open = nullptr, *multi = nullptr;
  dravik_TopoSurf2(s.npoin, s.ntri, rows.data(), links.data(), &nopen, &open, &nmulti, &multi, 0,
                   nullptr, nullptr, nullptr);
  std::free(open);
  std::free(multi);
  SurfaceRows four = s;
  four.rows = rows.data(), four.stride = 4;
  return find_surface_folds(four, links.data());
}

}  // namespace dravik::detail
