#include "core/io/hybrid_merge_writer.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/io/writer_frame.h"
#include "core/mesh/hybrid.h"
#include "core/mesh/references.h"
#include "trellio/trellio.h"

namespace {

using dravik::detail::OutFile;
using dravik::detail::WriterName;

// The elements of the merged mesh counted as tetrahedra of the same room in the file, for the
// version rule of the mesh writers.
int tetrahedra_room(const DravikMesh& m, int ntet) {
  const long long ints = 5LL * ntet + 5LL * m.nequa + 6LL * m.nepyr + 7LL * m.nepri + 9LL * m.nehex;
  return static_cast<int>(std::min<long long>((ints + 4) / 5, INT_MAX));
}

// n rows of nv hybrid vertex numbers, each with reference ref(e).
template <class Row, class Ref>
void put_hybrid_rows(OutFile& f, int kwd, int n, int nv, const Row* rows, Ref ref) {
  if (n < 1) return;
  f.keyword(kwd, n);
  for (int e = 0; e < n; ++e) {
    const int* r = rows[e];
    switch (nv) {
      case 4:
        f.line(kwd, r[0], r[1], r[2], r[3], ref(e));
        break;
      case 5:
        f.line(kwd, r[0], r[1], r[2], r[3], r[4], ref(e));
        break;
      case 6:
        f.line(kwd, r[0], r[1], r[2], r[3], r[4], r[5], ref(e));
        break;
      default:
        f.line(kwd, r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], ref(e));
    }
  }
}

int write_merged(const char* outNam, const DravikMesh& m) {
  // Numbers first, so that an interface that no longer matches leaves no file behind.
  std::vector<int> num;
  const int nmerged = dravik::detail::merged_vertex_numbers(m, num);
  auto merged = [&](int v) { return num[v]; };
  auto free_vertex = [&](int v) { return num[v] > m.npohy; };
  int nlive = 0, nkept = 0;
  for (int e = 0; e < m.nelem; ++e) nlive += m.intmat[e][0] >= 1;
  for (int t = 0; t < m.nface; ++t) nkept += m.bface[t][0] >= 1 && m.lfasu[t] != m.refhy;
  const int ntet = m.netet + nlive, ntri = m.nfahy + nkept;

  const WriterName file(outNam, static_cast<int>(std::strlen(outNam)));
  OutFile f(
      dravik::detail::open_quietly(file, GetFilVer(nmerged, tetrahedra_room(m, ntet), ntri), 3));
  if (!f.is_open()) {
    std::printf(" file : %s not found, ignored for merge \n", outNam);
    return 0;
  }
  f.keyword(ZmfVertices, nmerged);
  for (int k = 0; k < m.npohy; ++k)
    f.line(ZmfVertices, m.coohy[k][0], m.coohy[k][1], m.coohy[k][2], 0);
  for (int v = 1; v <= m.npoin; ++v)
    if (free_vertex(v))
      f.line(ZmfVertices, m.coord[v - 1][0], m.coord[v - 1][1], m.coord[v - 1][2], 0);
  auto zero = [](int) { return 0; };
  put_hybrid_rows(f, ZmfQuadrilaterals, m.nequa, 4, m.quael, [&](int e) { return m.lqasu[e]; });
  put_hybrid_rows(f, ZmfPyramids, m.nepyr, 5, m.pyrel, zero);
  put_hybrid_rows(f, ZmfPrisms, m.nepri, 6, m.priel, zero);
  put_hybrid_rows(f, ZmfHexahedra, m.nehex, 8, m.hexel, zero);
  if (ntet > 0) {
    f.keyword(ZmfTetrahedra, ntet);
    for (int e = 0; e < m.netet; ++e) {
      const int* r = m.tetel[e];
      f.line(ZmfTetrahedra, r[0], r[1], r[2], r[3], r[4]);
    }
    for (int e = 0; e < m.nelem; ++e) {
      const int* r = m.intmat[e];
      if (r[0] < 1) continue;
      const int ref = m.coltet != nullptr ? dravik::detail::user_domain(m, m.coltet[e]) : 0;
      f.line(ZmfTetrahedra, merged(r[0]), merged(r[1]), merged(r[2]), merged(r[3]), ref);
    }
  }
  if (ntri > 0) {
    f.keyword(ZmfTriangles, ntri);
    for (int t = 0; t < m.nfahy; ++t) {
      const int* r = m.bfahy[t];
      f.line(ZmfTriangles, r[0], r[1], r[2], r[3]);
    }
    for (int t = 0; t < m.nface; ++t) {
      const int* r = m.bface[t];
      if (r[0] >= 1 && m.lfasu[t] != m.refhy)
        f.line(ZmfTriangles, merged(r[0]), merged(r[1]), merged(r[2]), m.lfasu[t]);
    }
  }
  return f.finish() == DRAVIK_WRITE_OK ? 1 : 0;
}

}  // namespace

extern "C" int dravik_HybridWrite(const char* outNam, DravikMesh* msh) {
  if (outNam == nullptr || msh == nullptr) return 0;
  int ok = 0;
  dravik::run_entry([&] { ok = write_merged(outNam, *msh); });
  return ok;
}
