// Curved element keywords read back through trellio: each line of a keyword as its N integers
// (vertices, extra nodes, reference), and whether the file declares a keyword at all.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "trellio/record.h"
#include "trellio/trellio.h"

namespace high_order_test {

template <std::size_t N>
using Line = std::array<int, N>;

template <std::size_t N, std::size_t... I>
bool get_line(int64_t h, int kwd, Line<N>& v, std::index_sequence<I...>) {
  return ZmfGetLin(h, kwd, &v[I]...) == 1;
}

template <std::size_t N>
std::vector<Line<N>> lines_of(const std::string& path, int kwd) {
  std::vector<Line<N>> out;
  int ver = 0, dim = 0;
  const int64_t h = ZmfOpenMesh(path.c_str(), ZmfRead, &ver, &dim);
  if (h == 0) return out;
  const int64_t n = ZmfStatKwd(h, kwd);
  if (n > 0 && ZmfGotoKwd(h, kwd))
    for (int64_t i = 0; i < n; ++i) {
      Line<N> v{};
      if (!get_line<N>(h, kwd, v, std::make_index_sequence<N>{})) break;
      out.push_back(v);
    }
  ZmfCloseMesh(h);
  return out;
}

inline bool declares(const std::string& path, int kwd) {
  int ver = 0, dim = 0;
  const int64_t h = ZmfOpenMesh(path.c_str(), ZmfRead, &ver, &dim);
  if (h == 0) return false;
  const bool d = reinterpret_cast<const ZmfMshSct*>(h)->KwdTab[kwd].typ != 0;
  ZmfCloseMesh(h);
  return d;
}

}  // namespace high_order_test
