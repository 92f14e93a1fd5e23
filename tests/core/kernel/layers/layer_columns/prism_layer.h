// A prism layer for the boundary-layer swaps: a kN x kN square grid at z = 0 (layer 1) under a
// copy at z = kH (layer 2), each prism split into three tetrahedra so that the columns agree on
// their sides, with its colours, layer links and one boundary reference.
#pragma once

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "cavity_mesh.h"
#include "core/kernel/layers/layer_columns/layer_swap.h"
#include "topology_fixture.h"

namespace dravik::test::layer {

inline constexpr int ndimn = 3, nnode = 4, kN = 3;
inline constexpr double kH = 0.3;

// Bottom vertex (i, j) and the one above it.
inline int bottom(int i, int j) { return 1 + i + (kN + 1) * j; }
inline int above(int v) { return v + (kN + 1) * (kN + 1); }

// The layer: prism c over base triangle (i < j < k by number) as (i,j,k,k'), (i,j,j',k'),
// (i,i',j',k'); each side's diagonal runs from its lower-numbered bottom vertex up.
struct Layer {
  CavityMesh c;
  std::vector<int> blprv, blnxt;
  Layer() : c(build(), 0) {
    KernelMesh& k = c.m();
    const int nb = (kN + 1) * (kN + 1);
    blprv.assign(c.mpoin, 0);
    blnxt.assign(c.mpoin, 0);
    for (int v = 1; v <= nb; ++v) {
      c.colpoi[v - 1] = 1;
      c.colpoi[above(v) - 1] = 2;
      blnxt[v - 1] = above(v);
      blprv[above(v) - 1] = v;
    }
    // build() adds three tetrahedra per prism, in prism order.
    for (int ie = 1; ie <= k.nelem; ++ie) c.coltet[ie - 1] = 1 + (ie - 1) / 3;
  }
  static KernelMesh build() {
    KernelMesh m;
    for (int z = 0; z < 2; ++z)
      for (int j = 0; j <= kN; ++j)
        for (int i = 0; i <= kN; ++i) m.add_point(double(i) / kN, double(j) / kN, z * kH);
    for (int j = 0; j < kN; ++j)
      for (int i = 0; i < kN; ++i) {
        const int v00 = bottom(i, j), v10 = bottom(i + 1, j), v01 = bottom(i, j + 1),
                  v11 = bottom(i + 1, j + 1);
        for (std::array<int, 3> t : {std::array<int, 3>{v00, v10, v11}, {v00, v01, v11}}) {
          std::sort(t.begin(), t.end());
          const int a = t[0], b = t[1], d = t[2];
          m.add_tet(a, b, d, above(d));
          m.add_tet(a, b, above(b), above(d));
          m.add_tet(a, above(a), above(b), above(d));
        }
      }
    add_boundary_faces(m, 1);
    topo::build_topology(m);
    return m;
  }
  // The tetrahedra holding both p and q.
  std::set<int> holding(int p, int q) {
    KernelMesh& k = c.m();
    std::set<int> out;
    for (int ie = 1; ie <= k.nelem; ++ie) {
      bool hp = false, hq = false;
      for (int j = 1; j <= 4; ++j) {
        hp |= k.tet(j, ie) == p;
        hq |= k.tet(j, ie) == q;
      }
      if (hp && hq) out.insert(ie);
    }
    return out;
  }
  // swap44bl on edge (p, q) of ielem, its output left to the caller.
  int swap_raw(int& p, int& q, int ielem, int* ntet, int* ltet) {
    KernelMesh& k = c.m();
    int ierro = -1, zero = 0;
    swap44bl(&ndimn, &nnode, &k.npoin, &k.nface, &k.nelem, &zero, &zero, &zero, k.coord.data(),
             k.bface.data(), k.fsufa.data(), k.lfasu.data(), k.intmat.data(), k.esuel.data(),
             c.colpoi.data(), c.coltet.data(), &c.mark, c.fmark.data(), c.tmark.data(),
             c.velem.data(), c.qelem.data(), c.aface.data(), c.qface.data(), &c.nsurf,
             c.blref.data(), blprv.data(), blnxt.data(), &p, &q, &ielem, ntet, ltet, &ierro);
    return ierro;
  }
  // The same with its output captured (into *out when given).
  int swap(int& p, int& q, int ielem, int* ntet, int* ltet, std::string* out = nullptr) {
    int ierro = -1;
    const std::string o = capture_stdout([&] { ierro = swap_raw(p, q, ielem, ntet, ltet); });
    if (out != nullptr) *out = o;
    return ierro;
  }
  // Sum of V6 of the tetrahedra of each prism.
  std::vector<double> prism_volumes() {
    KernelMesh& k = c.m();
    std::vector<double> v(k.nelem / 3 + 1, 0.0);
    for (int ie = 1; ie <= k.nelem; ++ie) v[c.coltet[ie - 1]] += tet_volume6(k, ie);
    return v;
  }
};

// The side diagonals (a bottom, b' top, a < b along a grid line) with their kind: a shell of
// two tetrahedra of each prism beside it, inside or on the block's side.
struct Diagonal {
  int a, b;  // bottom ends, a < b
  bool boundary;
};
inline std::vector<Diagonal> side_diagonals() {
  std::vector<Diagonal> out;
  for (int j = 0; j <= kN; ++j)
    for (int i = 0; i < kN; ++i) out.push_back({bottom(i, j), bottom(i + 1, j), j == 0 || j == kN});
  for (int i = 0; i <= kN; ++i)
    for (int j = 0; j < kN; ++j) out.push_back({bottom(i, j), bottom(i, j + 1), i == 0 || i == kN});
  return out;
}

}  // namespace dravik::test::layer
