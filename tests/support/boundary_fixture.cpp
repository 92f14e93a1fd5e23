#include "boundary_fixture.h"

#include <algorithm>
#include <set>

#include "capture.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/mesh/hash_ridges.h"
#include "trellio/trellio.h"

namespace dravik::test {

using kernel::tri_lnoed;

BoundaryMesh::BoundaryMesh(KernelMesh mesh, int nbobj) : m(std::move(mesh)) {
  // Triangles turned outward, as their tetrahedra see them.
  if (m.nelem > 0) build_with_hash(m);
  m.fsufa.assign(4 * static_cast<size_t>(m.nface), 0);
  int npoi2 = 2 * m.npoin, nfac3 = 3 * m.nface, nridg = 0;
  std::vector<int> head(npoi2), link(nfac3);
  invoif(&nnode, &npoi2, &nfac3, &m.nface, m.bface.data(), m.fsufa.data(), head.data(), link.data(),
         &nridg);
  dravik_NullifyMesh(&rec);
  int size = 4096, blk = nbobj > 0 ? nbobj : 4 * m.nface + 10;
  gloinihashefr(&rec.imsh, &size, &blk);
  nboun = number_boundary_vertices(m, lpoib);
  mboun = nboun;
  bconi.assign(nconi * static_cast<size_t>(nboun), 0);
  bconr.assign(nconr * static_cast<size_t>(nboun), 0.0);
  rface.assign(3 * static_cast<size_t>(m.nface), 0.0);
  pmark.assign(m.npoin, 0);
  for (int f = m.nface; f >= 1; --f)
    for (int j = 1; j <= 3; ++j) {
      const int ip = m.face(j, f);
      con(1, ip) = ip;
      con(4, ip) = 2;
      con(5, ip) = m.lfasu[f - 1];
    }
}

BoundaryMesh::~BoundaryMesh() { dravik_FreeMesh(&rec); }

int BoundaryMesh::type_of(int a, int b) {
  int lo = std::min(a, b), hi = std::max(a, b), fnd = 0, typ = 0;
  glofndhashefr(&rec.imsh, &lo, &hi, &fnd, &typ);
  return fnd ? typ : -1;
}

int BoundaryMesh::hash_size() {
  int n = 0;
  glosizhashefr(&rec.imsh, &n);
  return n;
}

std::vector<std::pair<int, int>> BoundaryMesh::surface_edges() const {
  std::set<std::pair<int, int>> edges;
  for (int f = 1; f <= m.nface; ++f)
    for (int j = 0; j < 3; ++j) {
      const int a = m.face(tri_lnoed[j][0], f), b = m.face(tri_lnoed[j][1], f);
      edges.insert({std::min(a, b), std::max(a, b)});
    }
  return {edges.begin(), edges.end()};
}

int BoundaryMesh::vertex_at(double x, double y, double z) const {
  for (int ip = 1; ip <= m.npoin; ++ip) {
    const double* p = m.xyz(ip);
    if (p[0] == x && p[1] == y && p[2] == z) return ip;
  }
  return 0;
}

std::vector<int> BoundaryMesh::faces_at(int ip) const {
  std::vector<int> fs;
  for (int f = 1; f <= m.nface; ++f)
    for (int k = 1; k <= 3; ++k)
      if (m.face(k, f) == ip) fs.push_back(f);
  return fs;
}

std::vector<std::array<int, 2>> read_file_edges(const std::string& file) {
  std::vector<std::array<int, 2>> edges;
  int ver = 0, dim = 0;
  const int64_t h = ZmfOpenMesh(data_path(file).c_str(), ZmfRead, &ver, &dim);
  if (!h) return edges;
  edges.resize(static_cast<size_t>(ZmfStatKwd(h, ZmfEdges)));
  ZmfGotoKwd(h, ZmfEdges);
  for (auto& e : edges) {
    int ref = 0;
    ZmfGetLin(h, ZmfEdges, &e[0], &e[1], &ref);
  }
  ZmfCloseMesh(h);
  return edges;
}

}  // namespace dravik::test
