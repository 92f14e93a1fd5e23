// Small meshes in the partitioning library's layout (four ints per element, 1-based, slot 0
// unused) and the brute-force answers its tests compare with.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <queue>
#include <random>
#include <vector>

namespace pintaro_test {

struct Mesh {
  int dim = 3, nnod = 4, nver = 0, nelt = 0;
  std::vector<double> crd{0, 0, 0};  // 3 per vertex, from vertex 1
  std::vector<int> elt{0, 0, 0, 0};  // 4 per element, from element 1
  std::vector<int> voi{0, 0, 0, 0};
  int* e(int i) { return &elt[4 * i]; }
  int* v(int i) { return &voi[4 * i]; }
  const int* e(int i) const { return &elt[4 * i]; }
  const int* v(int i) const { return &voi[4 * i]; }
  int add_vertex(double x, double y, double z) {
    crd.insert(crd.end(), {x, y, z});
    return ++nver;
  }
  int add_element(int a, int b, int c, int d) {
    elt.insert(elt.end(), {a, b, c, d});
    voi.insert(voi.end(), {0, 0, 0, 0});
    return ++nelt;
  }
};

// Face neighbours of tetrahedra (opposite local vertex i), 0 on the boundary.
inline void link_tetrahedra(Mesh& m) {
  std::map<std::array<int, 3>, std::pair<int, int>> seen;
  for (int t = 1; t <= m.nelt; t++)
    for (int i = 0; i < 4; i++) {
      std::array<int, 3> f;
      for (int k = 0, j = 0; k < 4; k++)
        if (k != i) f[j++] = m.e(t)[k];
      std::sort(f.begin(), f.end());
      auto [it, fresh] = seen.try_emplace(f, t, i);
      if (!fresh) {
        m.v(t)[i] = it->second.first;
        m.v(it->second.first)[it->second.second] = t;
      }
    }
}

// The box of nx x ny x nz unit cells, six tetrahedra each, numbered cell by cell.
inline Mesh lattice(int nx, int ny, int nz) {
  Mesh m;
  auto id = [&](int i, int j, int k) { return 1 + i + (nx + 1) * (j + (ny + 1) * k); };
  for (int k = 0; k <= nz; k++)
    for (int j = 0; j <= ny; j++)
      for (int i = 0; i <= nx; i++) m.add_vertex(i, j, k);
  // The six monotone paths from a cell's low corner to its high corner.
  static const int kPaths[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2},
                                   {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (int k = 0; k < nz; k++)
    for (int j = 0; j < ny; j++)
      for (int i = 0; i < nx; i++)
        for (const auto& p : kPaths) {
          int c[3] = {i, j, k}, v[4];
          v[0] = id(c[0], c[1], c[2]);
          for (int s = 0; s < 3; s++) {
            c[p[s]]++;
            v[s + 1] = id(c[0], c[1], c[2]);
          }
          m.add_element(v[0], v[1], v[2], v[3]);
        }
  link_tetrahedra(m);
  return m;
}

// A chain of n elements, each the face neighbour of the next (entries 0 and 1).
inline Mesh chain(int n) {
  Mesh m;
  for (int i = 1; i <= n; i++) m.add_element(1, 2, 3, 4);
  for (int i = 1; i <= n; i++) {
    m.v(i)[0] = i > 1 ? i - 1 : 0;
    m.v(i)[1] = i < n ? i + 1 : 0;
  }
  return m;
}

// Number of face-connected pieces of the elements of part p, by breadth-first search over
// the positive neighbour entries.
inline int pieces(const Mesh& m, const std::vector<int>& part, int p) {
  const int nf = m.nnod == 3 || m.dim == 2 ? 3 : 4;
  std::vector<char> seen(m.nelt + 1, 0);
  int n = 0;
  for (int s = 1; s <= m.nelt; s++) {
    if (part[s] != p || seen[s]) continue;
    n++;
    std::queue<int> q;
    q.push(s);
    seen[s] = 1;
    while (!q.empty()) {
      const int e = q.front();
      q.pop();
      for (int i = 0; i < nf; i++) {
        const int f = m.voi[4 * e + i];
        if (f > 0 && part[f] == p && !seen[f]) seen[f] = 1, q.push(f);
      }
    }
  }
  return n;
}

}  // namespace pintaro_test
