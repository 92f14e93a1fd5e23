// The surface of the unit cube for the localisation benchmarks: m x m squares of two triangles
// a side, scaled by `factor` about the cube's centre; triangles as (three points from 1, the
// side's reference 1 to 6), oriented outward.
#pragma once

#include <array>
#include <map>
#include <vector>

namespace dravik::bench {

struct CubeGrid {
  std::vector<double> xyz;
  std::vector<int> tri;
};

inline CubeGrid cube_grid(int m, double factor) {
  CubeGrid s;
  std::map<std::array<long, 3>, int> key;
  auto point = [&](int a, int b, int axis, int side) {
    long k[3];
    k[axis] = side * m;
    k[(axis + 1) % 3] = a;
    k[(axis + 2) % 3] = b;
    const std::array<long, 3> id = {k[0], k[1], k[2]};
    auto it = key.find(id);
    if (it != key.end()) return it->second;
    for (int i = 0; i < 3; ++i) s.xyz.push_back(0.5 + factor * (double(k[i]) / m - 0.5));
    return key.emplace(id, static_cast<int>(s.xyz.size() / 3)).first->second;
  };
  for (int axis = 0; axis < 3; ++axis)
    for (int side = 0; side < 2; ++side)
      for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i) {
          const int a = point(i, j, axis, side), b = point(i + 1, j, axis, side),
                    c = point(i + 1, j + 1, axis, side), d = point(i, j + 1, axis, side);
          const int ref = 1 + 2 * axis + side;
          if (side == 1)
            s.tri.insert(s.tri.end(), {a, b, c, ref, a, c, d, ref});
          else
            s.tri.insert(s.tri.end(), {a, c, b, ref, a, d, c, ref});
        }
  return s;
}

}  // namespace dravik::bench
