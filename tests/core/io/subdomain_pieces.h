// A kernel mesh cut into sub-domain pieces by zmfwrtmshsplit, and the file gather of a list of
// them: the fixtures of the sub-domain file tests and of the in-memory gather.
#pragma once

#include <algorithm>
#include <array>
#include <map>
#include <utility>
#include <vector>

#include "core/io/subdomain_files.h"
#include "host_jump.h"
#include "mesh_fixtures.h"
#include "trellio/trellio.h"

namespace dravik::test {

// Kernel neighbours by brute force: the other tetrahedron across a face, else minus the
// boundary triangle on it.
inline void link_split_faces(KernelMesh& m) {
  std::map<std::array<int, 3>, int> tri;
  for (int f = 1; f <= m.nface; ++f) {
    std::array<int, 3> k{m.face(1, f), m.face(2, f), m.face(3, f)};
    std::sort(k.begin(), k.end());
    tri[k] = f;
  }
  m.esuel.assign(4 * static_cast<size_t>(m.nelem), 0);
  const std::vector<int> nb = brute_neighbours(m);
  for (int e = 1; e <= m.nelem; ++e)
    for (int k = 1; k <= 4; ++k) {
      int n = nb[4 * (e - 1) + k - 1];
      if (n == 0) {
        std::array<int, 3> key;
        for (int j = 1, i = 0; j <= 4; ++j)
          if (j != k) key[i++] = m.tet(j, e);
        std::sort(key.begin(), key.end());
        n = -tri.at(key);
      }
      m.vois(k, e) = n;
    }
}

// A metric whose six components differ at every vertex, so that a slip of order shows.
inline std::vector<double> vertex_metric(const KernelMesh& m) {
  std::vector<double> met(6 * static_cast<size_t>(m.npoin));
  for (int v = 1; v <= m.npoin; ++v) {
    const double* x = m.xyz(v);
    const double row[6] = {10 + x[0], 0.1 * x[1], 0.2 * x[2], 20 + x[1], 0.3 * x[0], 30 + x[2]};
    std::copy(row, row + 6, met.begin() + 6 * (v - 1));
  }
  return met;
}

struct Split {
  KernelMesh m;
  std::vector<double> met;
  std::vector<int> colpoi, coltet, pmark, lpoin;
  int gidmax = 0;

  explicit Split(KernelMesh mesh) : m(std::move(mesh)) {
    link_split_faces(m);
    met = vertex_metric(m);
    colpoi.assign(m.npoin, 0);
    coltet.assign(m.nelem, 1);
    pmark.assign(m.npoin, 0);
    lpoin.assign(m.npoin, 0);
  }
  std::array<double, 3> centroid(int e) const {
    std::array<double, 3> c{0, 0, 0};
    for (int k = 1; k <= 4; ++k)
      for (int d = 0; d < 3; ++d) c[d] += 0.25 * m.xyz(m.tet(k, e))[d];
    return c;
  }
  // The pieces "split.<colour>" of the colours in coltet.
  int write(int itfref) {
    const int ndimn = 3, nboun = 0;
    return host_jump([&] {
      zmfwrtmshsplit(0, nullptr, "split", &gidmax, &itfref, &ndimn, &m.npoin, &m.nelem, &m.nface,
                     m.coord.data(), nullptr, colpoi.data(), met.data(), m.im(), m.ev(),
                     coltet.data(), m.bf(), nullptr, m.lfasu.data(), &m.mark, pmark.data(),
                     lpoin.data(), &nboun, nullptr, nullptr, 5);
    });
  }
};

// Two tetrahedra across the face (1,2,3), boundary reference 4.
inline KernelMesh two_tets() {
  KernelMesh m;
  m.add_point(0, 0, 0);
  m.add_point(1, 0, 0);
  m.add_point(0, 1, 0);
  m.add_point(0.2, 0.2, 1);
  m.add_point(0.3, 0.3, -1);
  m.add_tet(1, 2, 3, 4);
  m.add_tet(1, 2, 3, 5);
  add_boundary_faces(m, 4);
  return m;
}

// The two tetrahedra written as pieces split.1 and split.2, interface reference itfref; code
// receives what the writer ended with.
inline Split two_pieces(int itfref, int& code) {
  Split s(two_tets());
  s.coltet = {1, 2};
  code = s.write(itfref);
  return s;
}

// A metric file of n vertices holding one scalar field instead of a symmetric matrix; true when
// written.
inline bool write_scalar_metric(const char* file, int n) {
  const int64_t h = ZmfOpenMesh(file, ZmfWrite, 2, 3);
  if (h == 0) return false;
  int kind = ZmfSca;
  ZmfSetKwd(h, ZmfSolAtVertices, n, 1, &kind);
  for (int i = 0; i < n; ++i) {
    const double one = 1.0;
    ZmfSetLin(h, ZmfSolAtVertices, &one);
  }
  return ZmfCloseMesh(h) == 1;
}

// The file gather of the pieces "split.<i>" listed into "<out>.meshb" and "<out>.solb".
inline int gather(const std::vector<int>& list, int itfref, const char* out = "gath") {
  const int n = static_cast<int>(list.size()), gmax = 0;
  return host_jump([&] { zmfwrtmshgather("split", out, &n, list.data(), &gmax, &itfref, 5, 4); });
}

}  // namespace dravik::test
