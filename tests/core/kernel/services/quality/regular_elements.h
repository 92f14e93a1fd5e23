// Unit-edge regular elements and the small arrays the measures take.
#pragma once

#include <cmath>
#include <vector>

namespace dravik::test {

// The regular tetrahedron of unit edges, positively oriented, coord(3,4).
inline std::vector<double> regular_tet(double scale = 1.0) {
  const double s3 = std::sqrt(3.0);
  std::vector<double> c = {0, 0, 0, 1, 0, 0, 0.5, s3 / 2, 0, 0.5, s3 / 6, std::sqrt(2.0 / 3.0)};
  for (double& x : c) x *= scale;
  return c;
}

// The equilateral triangle of unit edges in the plane z = 0, coord(3,3).
inline std::vector<double> equilateral_triangle(double scale = 1.0) {
  std::vector<double> c = {0, 0, 0, 1, 0, 0, 0.5, std::sqrt(3.0) / 2, 0};
  for (double& x : c) x *= scale;
  return c;
}

// n copies of the packed metric m.
inline std::vector<double> metrics(int n, std::vector<double> m = {1, 0, 0, 1, 0, 1}) {
  std::vector<double> out;
  for (int i = 0; i < n; ++i) out.insert(out.end(), m.begin(), m.end());
  return out;
}

}  // namespace dravik::test
