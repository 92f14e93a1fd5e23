// The ridges and corners of the kit run after the merge. The layer loop moves each wall vertex
// up its column and the merge puts new vertices where it stood: the floor of the wall is made
// of new vertices, and the old numbers stand at the top of the layers. A ridge or a corner the
// record names by an old number is where the wall was: it goes to the floor, and a ridge that
// leaves the wall runs down the column to it.
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/layer_kit_run/kit_run.h"
#include "core/mesh/hash_ridges.h"

namespace {

uint64_t pair_key(int a, int b) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(std::min(a, b))) << 32) |
         static_cast<uint32_t>(std::max(a, b));
}

struct PositionHash {
  size_t operator()(const std::array<uint64_t, 3>& p) const {
    return std::hash<uint64_t>()(p[0] ^ (p[1] * 0x9e3779b97f4a7c15ULL) ^ (p[2] << 1));
  }
};

std::array<uint64_t, 3> position_bits(const double* x) {
  std::array<uint64_t, 3> b;
  memcpy(b.data(), x, sizeof b);
  return b;
}

// Per vertex that rose, its column from the floor up: the vertices the merge made where it
// stood, in order, then itself. Vertices the merge placed elsewhere keep no column.
std::unordered_map<int, std::vector<int>> columns_of(const dravik::detail::WallColumns& track,
                                                     int npoin, const KroBloom& k) {
  std::unordered_map<std::array<uint64_t, 3>, int, PositionHash> made;
  for (int v = npoin + 1; v <= k.npoin; ++v) made.emplace(position_bits(k.Crd[v]), v);
  std::unordered_map<int, std::vector<int>> columns;
  const size_t nwall = track.vertex.size();
  const size_t moments = nwall > 0 ? track.positions.size() / (3 * nwall) : 0;
  std::vector<int> column;
  for (size_t w = 0; w < nwall; ++w) {
    column.clear();
    const double* last = nullptr;
    bool found = true;
    for (size_t t = 0; t < moments && found; ++t) {
      const double* x = &track.positions[3 * (t * nwall + w)];
      if (last != nullptr && memcmp(x, last, 3 * sizeof(double)) == 0) continue;
      // The position reached last is the vertex itself; the ones below it are new.
      if (last != nullptr) {
        const auto it = made.find(position_bits(last));
        found = it != made.end();
        if (found) column.push_back(it->second);
      }
      last = x;
    }
    if (!found || column.empty()) continue;
    column.push_back(track.vertex[w]);
    columns.emplace(track.vertex[w], column);
  }
  return columns;
}

}  // namespace

namespace dravik::detail {

void carry_ridges_to_columns(const WallColumns& track, int npoin, const KroBloom& k,
                             DravikMesh& msh) {
  if (k.Crd == nullptr || k.Tfr == nullptr || k.ibcibf == nullptr) return;
  const auto columns = columns_of(track, npoin, k);
  if (columns.empty()) return;
  auto floor_of = [&](int v) {
    const auto it = columns.find(v);
    return it == columns.end() ? v : it->second.front();
  };
  std::unordered_set<uint64_t> wall_edges;
  for (int f = 1; f <= k.nface; ++f)
    if (k.ibcibf[f] == -1)
      for (int j = 0; j < 3; ++j) wall_edges.insert(pair_key(k.Tfr[f][j], k.Tfr[f][(j + 1) % 3]));

  DravikHash3Table* tab = msh.hshefr;
  int n = 0;
  kro_int3* rows = dravik_efrHash3Table(tab, &n);
  std::vector<std::array<int, 4>> carried;
  auto add = [&](int a, int b, const int* old) {
    carried.push_back({std::min(a, b), std::max(a, b), old[2], old[3]});
  };
  for (int e = 0; e < n; ++e) {
    const int a = rows[e][0], b = rows[e][1];
    if (!columns.count(a) && !columns.count(b)) continue;
    int old[4] = {0, 0, 0, 0};
    if (dravik_remHash3Table(tab, rows[e], old) != 0) continue;
    const int fa = floor_of(a), fb = floor_of(b);
    if (wall_edges.count(pair_key(fa, fb))) {
      add(fa, fb, old);
      continue;
    }
    add(a, b, old);
    for (int end : {a, b}) {
      const auto it = columns.find(end);
      if (it == columns.end()) continue;
      for (size_t i = 1; i < it->second.size(); ++i) add(it->second[i - 1], it->second[i], old);
    }
  }
  free(rows);
  for (const auto& obj : carried) dravik_addHash3Table(tab, obj.data());

  for (int ib = 0; ib < msh.nboun && msh.bconi != nullptr; ++ib)
    msh.bconi[ib][0] = floor_of(msh.bconi[ib][0]);
}

}  // namespace dravik::detail
