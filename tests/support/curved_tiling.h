// A piece of a smooth wall tiled with triangles whose vertices lie exactly on it: rows along a
// parameter t, each holding vertices along a parameter s, every other row shifted by half a
// step when staggered (so that a thin triangle's far vertex sits at the middle of its long edge,
// where a curved wall is farthest from the chord), and each vertex moved within its cell by a
// fixed pseudo-random share of the steps. The wall maps (s, t) to a point; triangles turn from
// +s to +t, so that their normals point along X_s x X_t.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "mesh_fixtures.h"

namespace dravik::test {

struct Tiling {
  const char* name;
  double along;   // step along s
  double across;  // step along t (between rows)
  bool stagger;
  double jitter;  // share of a step each vertex moves by, at most half of it each way
};

struct TiledWall {
  KernelMesh m;
  std::vector<std::array<double, 2>> st;  // the parameters of each vertex
};

using WallMap = std::function<std::array<double, 3>(double s, double t)>;

// The rows of |t| <= half_t and the columns of |s| <= half_s (about), all of reference ref.
inline TiledWall tile_wall(const WallMap& wall, double half_s, double half_t, const Tiling& tl,
                           int ref = 1) {
  TiledWall w;
  const int ni = static_cast<int>(std::ceil(half_t / tl.across));
  const int nj = static_cast<int>(std::ceil(half_s / tl.along));
  uint32_t seed = 12345u;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24) - 0.5;
  };
  const int ncol = 2 * nj + 1;
  auto id = [&](int i, int j) { return (i + ni) * ncol + (j + nj) + 1; };
  for (int i = -ni; i <= ni; ++i) {
    const double shift = tl.stagger && (i & 1) != 0 ? 0.5 * tl.along : 0.0;
    for (int j = -nj; j <= nj; ++j) {
      double s = j * tl.along + shift, t = i * tl.across;
      const double ds = tl.jitter * tl.along * next(), dt = tl.jitter * tl.across * next();
      // The patch's own border stays where it is, so that the rows keep their order.
      if (i != -ni && i != ni && j != -nj && j != nj) s += ds, t += dt;
      const auto x = wall(s, t);
      w.m.add_point(x[0], x[1], x[2]);
      w.st.push_back({s, t});
    }
  }
  for (int i = -ni; i < ni; ++i) {
    const bool down = tl.stagger && (i & 1) != 0;
    for (int j = -nj; j < nj; ++j) {
      const int a0 = id(i, j), a1 = id(i, j + 1), b0 = id(i + 1, j), b1 = id(i + 1, j + 1);
      if (down) {  // the next row half a step back: b1 lies between a0 and a1
        w.m.add_face(a0, a1, b1, ref);
        w.m.add_face(a0, b1, b0, ref);
      } else {  // level, or the next row half a step on: b0 lies between a0 and a1
        w.m.add_face(a0, a1, b0, ref);
        w.m.add_face(a1, b1, b0, ref);
      }
    }
  }
  return w;
}

// A cylinder of radius r about the x axis: s the arc, t = x.
inline WallMap cylinder_wall(double r) {
  return [r](double s, double t) {
    const double a = s / r;
    return std::array<double, 3>{t, r * std::cos(a), r * std::sin(a)};
  };
}

// A sphere of radius r about the origin near its equator: s the arc of longitude, t of
// latitude.
inline WallMap sphere_wall(double r) {
  return [r](double s, double t) {
    const double p = s / r, q = t / r;
    return std::array<double, 3>{r * std::cos(q) * std::cos(p), r * std::cos(q) * std::sin(p),
                                 r * std::sin(q)};
  };
}

}  // namespace dravik::test
