// Spline columns and points shared by the line tests.
#pragma once

#include <array>
#include <cmath>

namespace dravik::test::lines {

constexpr int kNp = 13, kNd = 3;
using P3 = std::array<double, 3>;

inline double dist(const P3& a, const P3& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

}  // namespace dravik::test::lines
