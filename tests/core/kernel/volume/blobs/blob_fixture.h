// A blob over a cube lattice with its kernel arrays, and the brute-force sets the blob
// routines are checked against.
#pragma once

#include <algorithm>
#include <set>
#include <vector>

#include "core/kernel/volume/blobs/blobs.h"
#include "topology_fixture.h"

namespace dravik::test::blob {

struct BlobCase {
  KernelMesh m;
  int meopt = 0, mpopt = 0, neopt = 0, npopt = 0;
  std::vector<int> leopt, lpopt, opmat, elgllc;

  BlobCase(KernelMesh mesh, int me, int mp) : m(std::move(mesh)), meopt(me), mpopt(mp) {
    leopt.assign(meopt, 0);
    lpopt.assign(mpopt, 0);
    opmat.assign(4 * meopt, 0);
    elgllc.assign(m.nelem, 0);
  }
  void seed(int ie) { initblob(&neopt, &npopt, leopt.data(), opmat.data(), &ie); }
  // extblobvolball; returns ierro.
  int grow(int nbext, int* nnew) {
    int ierro = -1;
    extblobvolball(&m.npoin, &m.nelem, &m.nnode, m.im(), m.ev(), m.pmark.data(), m.tmark.data(),
                   &m.mark, m.lpoib.data(), m.base.data(), &meopt, &mpopt, &neopt, &npopt,
                   leopt.data(), lpopt.data(), opmat.data(), elgllc.data(), nnew, &nbext, &ierro);
    return ierro;
  }
  std::set<int> tets() const { return {leopt.begin(), leopt.begin() + neopt}; }
  std::set<int> verts() const { return {lpopt.begin(), lpopt.begin() + npopt}; }
  bool interior(int ip) const { return m.lpoib[ip - 1] <= 0; }
  // Interior vertices of a set of tetrahedra, in set order then slot order.
  std::set<int> interior_of(const std::set<int>& ts) const {
    std::set<int> v;
    for (int t : ts)
      for (int j = 1; j <= 4; ++j)
        if (interior(m.tet(j, t))) v.insert(m.tet(j, t));
    return v;
  }
  // The tetrahedra holding any of the vertices, by a scan of all tetrahedra.
  std::set<int> balls(const std::set<int>& vs) const {
    std::set<int> t;
    for (int ie = 1; ie <= m.nelem; ++ie)
      for (int j = 1; j <= 4; ++j)
        if (vs.count(m.tet(j, ie))) t.insert(ie);
    return t;
  }
};

// Checks that every opmat slot names the moving vertex at that slot, -1 for the others.
inline int opmat_faults(const BlobCase& b) {
  int faults = 0;
  for (int k = 1; k <= b.neopt; ++k)
    for (int j = 1; j <= 4; ++j) {
      const int v = b.m.tet(j, b.leopt[k - 1]);
      const int* at = std::find(b.lpopt.data(), b.lpopt.data() + b.npopt, v);
      const int want = at == b.lpopt.data() + b.npopt ? -1 : int(at - b.lpopt.data()) + 1;
      if (b.opmat[4 * (k - 1) + j - 1] != want) ++faults;
    }
  return faults;
}

}  // namespace dravik::test::blob
