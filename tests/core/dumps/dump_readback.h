// A dump read back through trellio: every keyword it holds, in file order, with its lines as
// numbers; and the keywords of a text file in the order they are written, duplicates included.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "trellio/record.h"
#include "trellio/trellio.h"

namespace dump_test {

// Reals and integers of one line of each keyword the dumps write.
struct Layout {
  int kwd, reals, ints;
};
inline const std::vector<Layout>& layouts() {
  static const std::vector<Layout> l = {
      {ZmfVertices, 3, 1},       {ZmfEdges, 0, 3},           {ZmfTriangles, 0, 4},
      {ZmfQuadrilaterals, 0, 5}, {ZmfTetrahedra, 0, 5},      {ZmfPyramids, 0, 6},
      {ZmfPrisms, 0, 7},         {ZmfCorners, 0, 1},         {ZmfRequiredVertices, 0, 1},
      {ZmfNormals, 3, 0},        {ZmfNormalAtVertices, 0, 2}};
  return l;
}

using Rows = std::vector<std::vector<double>>;

struct Back {
  bool opened = false;
  int ver = 0, dim = 0;
  std::vector<int> order;  // keywords by position in the file
  std::map<int, Rows> rows;
  bool has(int kwd) const { return rows.count(kwd) != 0; }
  const Rows& of(int kwd) const {
    static const Rows none;
    auto it = rows.find(kwd);
    return it == rows.end() ? none : it->second;
  }
};

inline Back read_back(const std::string& path) {
  Back b;
  const int64_t h = ZmfOpenMesh(path.c_str(), ZmfRead, &b.ver, &b.dim);
  if (h == 0) return b;
  b.opened = true;
  const auto* msh = reinterpret_cast<const ZmfMshSct*>(h);
  std::vector<std::pair<int64_t, int>> at;
  for (const Layout& l : layouts()) {
    if (msh->KwdTab[l.kwd].typ == 0) continue;
    at.push_back({msh->KwdTab[l.kwd].pos, l.kwd});
    Rows& rows = b.rows[l.kwd];
    const int64_t n = ZmfStatKwd(h, l.kwd);
    if (n > 0) ZmfGotoKwd(h, l.kwd);
    for (int64_t i = 0; i < n; ++i) {
      double r[3] = {};
      int v[8] = {};
      int ok = 0;
      if (l.kwd == ZmfVertices)
        ok = ZmfGetLin(h, l.kwd, &r[0], &r[1], &r[2], &v[0]);
      else if (l.kwd == ZmfNormals)
        ok = ZmfGetLin(h, l.kwd, &r[0], &r[1], &r[2]);
      else if (l.ints == 1)
        ok = ZmfGetLin(h, l.kwd, &v[0]);
      else if (l.ints == 2)
        ok = ZmfGetLin(h, l.kwd, &v[0], &v[1]);
      else if (l.ints == 3)
        ok = ZmfGetLin(h, l.kwd, &v[0], &v[1], &v[2]);
      else if (l.ints == 4)
        ok = ZmfGetLin(h, l.kwd, &v[0], &v[1], &v[2], &v[3]);
      else if (l.ints == 5)
        ok = ZmfGetLin(h, l.kwd, &v[0], &v[1], &v[2], &v[3], &v[4]);
      else if (l.ints == 6)
        ok = ZmfGetLin(h, l.kwd, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
      else
        ok = ZmfGetLin(h, l.kwd, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]);
      if (ok != 1) break;
      std::vector<double> row(r, r + l.reals);
      row.insert(row.end(), v, v + l.ints);
      rows.push_back(row);
    }
  }
  std::sort(at.begin(), at.end());
  for (const auto& p : at) b.order.push_back(p.second);
  ZmfCloseMesh(h);
  return b;
}

// The keyword names of a text mesh file, in order, each with the count line that follows it.
inline std::vector<std::pair<std::string, long>> text_sections(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::pair<std::string, long>> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ss(line);
    std::string word;
    if (!(ss >> word) || !std::isalpha(static_cast<unsigned char>(word[0]))) continue;
    std::string count;
    long n = -1;
    if (ss >> count)
      n = std::atol(count.c_str());
    else if (word != "End" && std::getline(in, count))
      n = std::atol(count.c_str());
    out.push_back({word, n});
  }
  return out;
}

}  // namespace dump_test
