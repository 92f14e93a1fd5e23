#include "surface_fixture.h"

#include <algorithm>

#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/mesh/hash_ridges.h"

namespace dravik::test {

using kernel::tri_lnoed;

LinkedMesh::LinkedMesh(KernelMesh mesh, int heads) : m(std::move(mesh)) {
  build_with_hash(m);
  int npoi2 = 2 * m.npoin, nfac3 = 3 * m.nface, nridg = 0;
  std::vector<int> head(npoi2), link(nfac3);
  invoif(&nnode, &npoi2, &nfac3, &m.nface, m.bface.data(), m.fsufa.data(), head.data(), link.data(),
         &nridg);
  dravik_NullifyMesh(&rec);
  int size = heads, nbobj = 4 * m.nface + 10;
  gloinihashefr(&rec.imsh, &size, &nbobj);
  for (int f = 1; f <= m.nface; ++f)
    for (int k = 1; k <= 3; ++k) {
      const int g = m.link(k, f);
      int a = m.face(tri_lnoed[k - 1][0], f), b = m.face(tri_lnoed[k - 1][1], f);
      if (a > b) std::swap(a, b);
      const int typ = g < 0 ? 2 : (g == 0 || m.lfasu[f - 1] != m.lfasu[g - 1]) ? 1 : 0;
      int edge[4] = {a, b, typ, 0}, ierro = 0;
      glovaddhashefr(&rec.imsh, edge, &ierro);
      if (typ != 0) typed_.insert({a, b});
    }
  nboun = number_boundary_vertices(m, lpoib);
  bconi.assign(nconi * static_cast<size_t>(nboun), 0);
  for (int ip = 1; ip <= m.npoin; ++ip)
    if (int ib = lpoib[ip - 1]) {
      bconi[nconi * (ib - 1)] = ip;
      bconi[nconi * (ib - 1) + 3] = 2;
    }
  for (const auto& [a, b] : typed_) kind(a) = kind(b) = 1;
}

LinkedMesh::~LinkedMesh() { dravik_FreeMesh(&rec); }

std::set<std::pair<int, int>> LinkedMesh::typed_edges() const { return typed_; }

int LinkedMesh::type_of(int a, int b) {
  int lo = std::min(a, b), hi = std::max(a, b), fnd = 0, typ = 0;
  glofndhashefr(&rec.imsh, &lo, &hi, &fnd, &typ);
  return fnd ? typ : -1;
}

int LinkedMesh::edge_in(int f, int a, int b) {
  for (int k = 1; k <= 3; ++k) {
    const int c = m.face(tri_lnoed[k - 1][0], f), d = m.face(tri_lnoed[k - 1][1], f);
    if ((c == a && d == b) || (c == b && d == a)) return k;
  }
  return 0;
}

}  // namespace dravik::test
