// Meshes in the kernel's layout for the domain-splitting routines, with brute-force element
// rows around vertices and a log unit read back.
#pragma once

#include <fstream>
#include <queue>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/generation/domain_split/domain_split.h"
#include "tests/pintaro/fixture.h"

namespace split_test {

struct KMesh {
  int nnode = 4, nelem = 0, npoin = 0;
  std::vector<int> intmat, esuel;  // nnode per element, column-major
  std::vector<int> esup1, esup2;   // elements around each vertex, increasing element order
  std::vector<double> coord;
  int vert(int k, int e) const { return intmat[nnode * (e - 1) + k - 1]; }
  int nb(int k, int e) const { return esuel[nnode * (e - 1) + k - 1]; }
};

inline void build_rows(KMesh& m) {
  std::vector<std::vector<int>> rows(m.npoin + 1);
  for (int e = 1; e <= m.nelem; e++)
    for (int k = 1; k <= m.nnode; k++) rows[m.vert(k, e)].push_back(e);
  m.esup2.assign(1, 0);
  m.esup1.clear();
  for (int p = 1; p <= m.npoin; p++) {
    m.esup1.insert(m.esup1.end(), rows[p].begin(), rows[p].end());
    m.esup2.push_back(static_cast<int>(m.esup1.size()));
  }
}

// The lattice of the partitioning tests in the kernel's layout.
inline KMesh lattice(int nx, int ny, int nz) {
  const pintaro_test::Mesh p = pintaro_test::lattice(nx, ny, nz);
  KMesh m;
  m.nelem = p.nelt, m.npoin = p.nver;
  m.intmat.assign(p.elt.begin() + 4, p.elt.end());
  m.esuel.assign(p.voi.begin() + 4, p.voi.end());
  m.coord.assign(p.crd.begin() + 3, p.crd.end());
  build_rows(m);
  return m;
}

// n elements (e, e+1, e+2, e+3): each shares three vertices with the next.
inline KMesh strip(int n) {
  KMesh m;
  m.nelem = n, m.npoin = n + 3;
  for (int e = 1; e <= n; e++) m.intmat.insert(m.intmat.end(), {e, e + 1, e + 2, e + 3});
  m.esuel.assign(4 * n, 0);
  m.coord.assign(3 * m.npoin, 0.0);
  build_rows(m);
  return m;
}

// Pieces of sub-domain d over the positive neighbour entries, by breadth-first search.
inline int pieces(const KMesh& m, const std::vector<int>& dom, int d) {
  std::vector<char> seen(m.nelem + 1, 0);
  int n = 0;
  for (int s = 1; s <= m.nelem; s++) {
    if (dom[s - 1] != d || seen[s]) continue;
    n++;
    std::queue<int> q;
    q.push(s);
    seen[s] = 1;
    while (!q.empty()) {
      const int e = q.front();
      q.pop();
      for (int k = 1; k <= m.nnode; k++) {
        const int f = m.nb(k, e);
        if (f > 0 && dom[f - 1] == d && !seen[f]) seen[f] = 1, q.push(f);
      }
    }
  }
  return n;
}

// Runs fn with unit io open on a fresh file; returns what the unit received.
template <class Fn>
std::string with_unit(int io, Fn&& fn) {
  const std::string name = dravik::test::temp_dir() + "/unit.log";
  dravik::test::capture_stdout(
      [&] { opensubdio(&io, name.c_str(), static_cast<int>(name.size())); });
  fn();
  closesubdio(&io);
  std::ifstream in(name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace split_test
