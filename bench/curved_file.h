// A plane mesh the host writes, straight or curved ("-pk 2"): vertices, triangles with their
// mid-edge nodes (0 for a straight one), border edges likewise; and the metric length of an
// edge along its curve (a straight edge through its middle, whose metric is the log-Euclidean
// mean of its ends).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/kernel/base/highorder/p2_edge_length.h"
#include "core/kernel/base/highorder/small_matrices.h"
#include "trellio/trellio.h"

namespace dravik::bench {

struct PlaneMesh {
  std::vector<std::array<double, 3>> ver;
  // Triangles: vertices, then the nodes of (1,2), (2,3), (3,1) (0 for a straight one); border
  // edges: ends, then the node. The reference last (entry 6) in both.
  std::vector<std::array<int, 7>> tri, edg;
};

// The rows of keyword kwd of the open file h: n integers, then the reference in entry 6.
inline std::vector<std::array<int, 7>> int_rows(int64_t h, int kwd, int n) {
  std::vector<std::array<int, 7>> out;
  const int64_t count = ZmfStatKwd(h, kwd);
  if (count <= 0 || !ZmfGotoKwd(h, kwd)) return out;
  out.resize(count);
  for (auto& r : out) {
    r.fill(0);
    if (n == 2)
      ZmfGetLin(h, kwd, &r[0], &r[1], &r[6]);
    else if (n == 3)
      ZmfGetLin(h, kwd, &r[0], &r[1], &r[2], &r[6]);
    else
      ZmfGetLin(h, kwd, &r[0], &r[1], &r[2], &r[3], &r[4], &r[5], &r[6]);
  }
  return out;
}

inline PlaneMesh read_plane_mesh(const std::string& path) {
  PlaneMesh m;
  int ver = 0, dim = 0;
  const int64_t h = ZmfOpenMesh(path.c_str(), ZmfRead, &ver, &dim);
  if (h == 0) return m;
  const int64_t nv = ZmfStatKwd(h, ZmfVertices);
  m.ver.resize(nv);
  if (nv > 0 && ZmfGotoKwd(h, ZmfVertices))
    for (auto& v : m.ver) {
      int ref = 0;
      v = {0, 0, 0};
      if (dim == 2)
        ZmfGetLin(h, ZmfVertices, &v[0], &v[1], &ref);
      else
        ZmfGetLin(h, ZmfVertices, &v[0], &v[1], &v[2], &ref);
    }
  m.tri = int_rows(h, ZmfTriangles, 3);
  if (m.tri.empty()) m.tri = int_rows(h, ZmfTrianglesP2, 6);
  m.edg = int_rows(h, ZmfEdges, 2);
  if (m.edg.empty()) m.edg = int_rows(h, ZmfEdgesP2, 3);
  ZmfCloseMesh(h);
  return m;
}

// The length of the edge a -> b through node n (0: straight) in the plane metrics met (m11 m12
// m22 ...: rows of 6 in file order) of the points of m.
inline double metric_length(const PlaneMesh& m, const std::vector<std::array<double, 6>>& met,
                            int a, int n, int b) {
  const int nquad = 10;
  const double* ma = met[a - 1].data();
  const double* mb = met[b - 1].data();
  if (n > 0)
    return quadra_lenp2_loglag(m.ver[a - 1].data(), m.ver[n - 1].data(), m.ver[b - 1].data(), ma,
                               met[n - 1].data(), mb, &nquad);
  double la[3], lb[3], lm[3], mm[3];
  logmet2d(ma, la);
  logmet2d(mb, lb);
  for (int k = 0; k < 3; ++k) lm[k] = 0.5 * (la[k] + lb[k]);
  kr_matexp_2d(lm, mm);
  const std::array<double, 3> mid = {0.5 * (m.ver[a - 1][0] + m.ver[b - 1][0]),
                                     0.5 * (m.ver[a - 1][1] + m.ver[b - 1][1]), 0};
  return quadra_lenp2_loglag(m.ver[a - 1].data(), mid.data(), m.ver[b - 1].data(), ma, mm, mb,
                             &nquad);
}

}  // namespace dravik::bench
