// A hybrid mesh file read back as written, and the signed volume of a tetrahedron: what the
// layer-kit run tests measure their output by.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "trellio/trellio.h"

namespace layer_kit_readback {

// The vertices and the elements of each kind, each row its vertices then its reference (a
// pyramid's base first, its apex fifth), and the corners.
struct Hybrid {
  bool ok = false;
  std::vector<std::array<double, 3>> ver;
  std::vector<std::vector<int>> tet, pyr, pri, tri, quad, edges;
  std::vector<int> corners;
};

inline Hybrid read_hybrid(const std::string& path) {
  Hybrid h;
  int ver = 0, dim = 0;
  const int64_t f = ZmfOpenMesh(path.c_str(), ZmfRead, &ver, &dim);
  if (f == 0) return h;
  const int64_t nv = ZmfStatKwd(f, ZmfVertices);
  if (nv > 0 && ZmfGotoKwd(f, ZmfVertices))
    for (int64_t i = 0; i < nv; ++i) {
      double x[3];
      int r;
      ZmfGetLin(f, ZmfVertices, &x[0], &x[1], &x[2], &r);
      h.ver.push_back({x[0], x[1], x[2]});
    }
  auto rows = [&](int kwd, int nv2, std::vector<std::vector<int>>& out) {
    const int64_t n = ZmfStatKwd(f, kwd);
    if (n <= 0 || !ZmfGotoKwd(f, kwd)) return;
    for (int64_t i = 0; i < n; ++i) {
      std::vector<int> v(nv2 + 1);
      if (nv2 == 1) ZmfGetLin(f, kwd, &v[0]);
      if (nv2 == 2) ZmfGetLin(f, kwd, &v[0], &v[1], &v[2]);
      if (nv2 == 3) ZmfGetLin(f, kwd, &v[0], &v[1], &v[2], &v[3]);
      if (nv2 == 4) ZmfGetLin(f, kwd, &v[0], &v[1], &v[2], &v[3], &v[4]);
      if (nv2 == 5) ZmfGetLin(f, kwd, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
      if (nv2 == 6) ZmfGetLin(f, kwd, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]);
      out.push_back(v);
    }
  };
  rows(ZmfTetrahedra, 4, h.tet);
  rows(ZmfPyramids, 5, h.pyr);
  rows(ZmfPrisms, 6, h.pri);
  rows(ZmfTriangles, 3, h.tri);
  rows(ZmfQuadrilaterals, 4, h.quad);
  rows(ZmfEdges, 2, h.edges);
  std::vector<std::vector<int>> corners;
  rows(ZmfCorners, 1, corners);
  for (const auto& c : corners) h.corners.push_back(c[0]);
  ZmfCloseMesh(f);
  h.ok = true;
  return h;
}

inline double volume6(const std::array<double, 3>& a, const std::array<double, 3>& b,
                      const std::array<double, 3>& c, const std::array<double, 3>& d) {
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double w[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
  return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
         u[2] * (v[0] * w[1] - v[1] * w[0]);
}

}  // namespace layer_kit_readback
