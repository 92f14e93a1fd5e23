// One prism column between layer 1 and layer 2: base a, b, c (points 1..3, colour 1) under
// tops a', b', c' (points 4..6, colour 2), split into base (a, b, c, c'), middle (a, b, c', b')
// and top (a, a', b', c') tetrahedra, each turned positive, with neighbours matched by shared
// faces. Point 7 stands apart for links that leave the column.
#pragma once

#include <algorithm>
#include <array>
#include <vector>

namespace dravik::test {

struct PrismColumn {
  int npoin = 7, nelem = 3, nnode = 4;
  std::vector<double> coord = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1, 5, 5, 5};
  std::vector<int> intmat = {1, 2, 3, 6, 1, 2, 6, 5, 1, 4, 5, 6};
  std::vector<int> esuel = std::vector<int>(12, 0);
  std::vector<int> colpoi = {1, 1, 1, 2, 2, 2, 0};
  std::vector<int> blnxt = {4, 5, 6, 0, 0, 0, 0}, blprv = {0, 0, 0, 1, 2, 3, 0};
  std::vector<int> coltet = std::vector<int>(3, 0);

  PrismColumn() {
    for (int t = 0; t < 3; ++t) {
      int* v = &intmat[4 * t];
      if (six_volume(v) < 0) std::swap(v[0], v[1]);
    }
    for (int t = 0; t < 3; ++t)
      for (int j = 0; j < 4; ++j)
        for (int s = 0; s < 3; ++s)
          if (s != t && shares_face_without(t, j, s)) esuel[4 * t + j] = s + 1;
  }
  // Local index in tetrahedron t (1-based) of point p.
  int local(int t, int p) const {
    for (int j = 0; j < 4; ++j)
      if (intmat[4 * (t - 1) + j] == p) return j + 1;
    return 0;
  }

 private:
  double six_volume(const int* v) const {
    auto x = [&](int k, int i) { return coord[3 * (v[k] - 1) + i]; };
    double u[3], w[3], z[3];
    for (int i = 0; i < 3; ++i)
      u[i] = x(1, i) - x(0, i), w[i] = x(2, i) - x(0, i), z[i] = x(3, i) - x(0, i);
    return (u[1] * w[2] - u[2] * w[1]) * z[0] + (u[2] * w[0] - u[0] * w[2]) * z[1] +
           (u[0] * w[1] - u[1] * w[0]) * z[2];
  }
  // Tetrahedron s holds the three vertices of t other than its j-th.
  bool shares_face_without(int t, int j, int s) const {
    for (int k = 0; k < 4; ++k) {
      if (k == j) continue;
      const int p = intmat[4 * t + k];
      if (std::find(&intmat[4 * s], &intmat[4 * s] + 4, p) == &intmat[4 * s] + 4) return false;
    }
    return true;
  }
};

}  // namespace dravik::test
