// A mesh file read back keyword by keyword through trellio: which keywords it declares (empty
// ones included), in file order, and the lines of each as numbers (reals first, then integers).
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "trellio/record.h"
#include "trellio/trellio.h"

namespace section_test {

using Row = std::vector<double>;
using Rows = std::vector<Row>;

struct Sections {
  bool opened = false;
  int ver = 0, dim = 0;
  std::vector<int> order;  // declared keywords by position in the file
  std::map<int, Rows> rows;
  bool declared(int kwd) const { return rows.count(kwd) != 0; }
  const Rows& of(int kwd) const {
    static const Rows none;
    auto it = rows.find(kwd);
    return it == rows.end() ? none : it->second;
  }
};

// Integers in one line of each element or list keyword read here.
inline const std::vector<std::pair<int, int>>& int_layouts() {
  static const std::vector<std::pair<int, int>> l = {
      {ZmfEdges, 3},      {ZmfTriangles, 4}, {ZmfQuadrilaterals, 5}, {ZmfTetrahedra, 5},
      {ZmfPyramids, 6},   {ZmfPrisms, 7},    {ZmfHexahedra, 9},      {ZmfTrianglesP2, 7},
      {ZmfCorners, 1},    {ZmfRequiredVertices, 1}};
  return l;
}

inline bool get_ints(int64_t h, int kwd, int n, int* v) {
  switch (n) {
    case 1: return ZmfGetLin(h, kwd, &v[0]) == 1;
    case 3: return ZmfGetLin(h, kwd, &v[0], &v[1], &v[2]) == 1;
    case 4: return ZmfGetLin(h, kwd, &v[0], &v[1], &v[2], &v[3]) == 1;
    case 5: return ZmfGetLin(h, kwd, &v[0], &v[1], &v[2], &v[3], &v[4]) == 1;
    case 6: return ZmfGetLin(h, kwd, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) == 1;
    case 7: return ZmfGetLin(h, kwd, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]) == 1;
    case 9:
      return ZmfGetLin(h, kwd, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]) ==
             1;
  }
  return false;
}

inline Sections read_sections(const std::string& path) {
  Sections s;
  const int64_t h = ZmfOpenMesh(path.c_str(), ZmfRead, &s.ver, &s.dim);
  if (h == 0) return s;
  s.opened = true;
  const auto* msh = reinterpret_cast<const ZmfMshSct*>(h);
  std::vector<std::pair<int64_t, int>> at;
  auto declare = [&](int kwd) {
    if (msh->KwdTab[kwd].typ == 0) return false;
    at.push_back({msh->KwdTab[kwd].pos, kwd});
    s.rows[kwd];
    return true;
  };
  if (declare(ZmfVertices)) {
    const int64_t n = ZmfStatKwd(h, ZmfVertices);
    if (n > 0) ZmfGotoKwd(h, ZmfVertices);
    for (int64_t i = 0; i < n; ++i) {
      double x[3] = {};
      int r = 0;
      const int ok = s.dim == 2 ? ZmfGetLin(h, ZmfVertices, &x[0], &x[1], &r)
                                : ZmfGetLin(h, ZmfVertices, &x[0], &x[1], &x[2], &r);
      if (ok != 1) break;
      Row row(x, x + s.dim);
      row.push_back(r);
      s.rows[ZmfVertices].push_back(row);
    }
  }
  for (const auto& [kwd, nint] : int_layouts()) {
    if (!declare(kwd)) continue;
    const int64_t n = ZmfStatKwd(h, kwd);
    if (n > 0) ZmfGotoKwd(h, kwd);
    for (int64_t i = 0; i < n; ++i) {
      int v[9] = {};
      if (!get_ints(h, kwd, nint, v)) break;
      s.rows[kwd].push_back(Row(v, v + nint));
    }
  }
  std::sort(at.begin(), at.end());
  for (const auto& p : at) s.order.push_back(p.second);
  ZmfCloseMesh(h);
  return s;
}

}  // namespace section_test
