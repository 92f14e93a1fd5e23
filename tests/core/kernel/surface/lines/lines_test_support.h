// Spline columns and points shared by the line tests.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/kernel/surface/lines/splines.h"

namespace dravik::test::lines {

constexpr int kNp = 13, kNd = 3;
using P3 = std::array<double, 3>;

inline double dist(const P3& a, const P3& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

inline std::array<double, 6> iso(double h) {
  return {1 / (h * h), 0, 0, 1 / (h * h), 0, 1 / (h * h)};
}

// A boundary line of the mesh: points with boundary records, metrics and a spline through
// them, room for new points; no background geometry.
struct MeshLine {
  static constexpr int kNconi = 6, kNconr = 5;
  int mpoin, mboun, npoin = 0, nboun = 0;
  std::vector<double> coord, bconr, met, metsrf, metlin, splin;
  std::vector<int> lpoib, bconi, base, lgerm, colpoi, gerbk, pmark, linep;
  MeshLine(const std::vector<P3>& pts, int room, double h)
      : mpoin(static_cast<int>(pts.size()) + room),
        mboun(mpoin),
        coord(3 * mpoin),
        bconr(kNconr * mpoin),
        met(6 * mpoin),
        metsrf(6 * mpoin),
        metlin(6 * mpoin),
        splin(kNp * pts.size()),
        lpoib(mpoin),
        bconi(kNconi * mpoin),
        base(mpoin, 9),
        lgerm(mpoin, 9),
        colpoi(mpoin, 9),
        gerbk(mpoin, 0),
        pmark(mpoin, 9) {
    for (const P3& x : pts) {
      const int ip = add_point(x, h);
      for (int c = 0; c < 3; ++c) splin[kNp * (ip - 1) + 10 + c] = x[c];
      linep.push_back(ip);
    }
    const int n = npoin;
    csplin(&kNd, &kNp, &n, splin.data());
    for (int ip = 1; ip <= n; ++ip) bconr[kNconr * (ip - 1) + 1] = splin[kNp * (ip - 1)];
  }
  // A point with its boundary record (normal +z) and the metric of size h.
  int add_point(const P3& x, double h) {
    const int ip = ++npoin, ib = ++nboun;
    std::copy(x.begin(), x.end(), coord.begin() + 3 * (ip - 1));
    const auto m = iso(h);
    for (auto* f : {&met, &metsrf, &metlin})
      std::copy(m.begin(), m.end(), f->begin() + 6 * (ip - 1));
    lpoib[ip - 1] = ib;
    bconi[kNconi * (ib - 1)] = ip;
    bconi[kNconi * (ib - 1) + 3] = 1;
    bconr[kNconr * (ib - 1) + 4] = 1;
    return ip;
  }
  P3 x(int ip) const { return {coord[3 * ip - 3], coord[3 * ip - 2], coord[3 * ip - 1]}; }
};

}  // namespace dravik::test::lines
