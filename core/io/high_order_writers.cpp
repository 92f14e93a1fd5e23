#include "core/io/high_order_writers.h"

#include <cstddef>

#include "core/io/writer_frame.h"
#include "trellio/trellio.h"

namespace dravik::detail {

int triangle_nodes_of_degree(int deg) {
  switch (deg) {
    case 1:
      return 0;
    case 2:
      return 3;
    case 3:
      return 7;
    case 4:
      return 12;
  }
  return 0;
}

int segment_nodes_of_degree(int deg) { return deg >= 1 && deg <= 4 ? deg - 1 : 0; }

void put_high_order_elements(OutFile& f, int kwd, int n, const int* rows, int ld, int nv,
                             const int* extra, int nx, const int* ref) {
  if (n <= 0) {
    f.keyword(kwd, 0);
    return;
  }
  // One row of the file a line: the vertices, the extra nodes, the reference.
  const int w = nv + nx + 1;
  Scratch<int> line(static_cast<std::size_t>(w) * n, "high-order elements");
  for (std::ptrdiff_t k = 0; k < n; ++k) {
    int* r = line.data() + w * k;
    for (int j = 0; j < nv; ++j) r[j] = rows[ld * k + j];
    for (int j = 0; j < nx; ++j) r[nv + j] = extra[nx * k + j];
    r[w - 1] = ref != nullptr ? ref[k] : 0;
  }
  put_elements(f, kwd, n, line.data(), w, w - 1, line.data() + w - 1, w);
}

void line_references(DravikHash3Table* tab, int nline, const int* bline, int* ledge) {
  for (std::ptrdiff_t c = 0; c < nline; ++c) {
    const int a = bline[4 * c], b = bline[4 * c + 1];
    const int pair[2] = {a < b ? a : b, a < b ? b : a};
    const DravikHash3Bucket* e = dravik_refHash3Table(tab, pair);
    ledge[c] = e != nullptr ? e->Obj[3] : 0;
  }
}

}  // namespace dravik::detail

namespace {

using dravik::detail::dim_of;
using dravik::detail::guarded;
using dravik::detail::OutFile;
using dravik::detail::put_high_order_elements;
using dravik::detail::put_vertices;
using dravik::detail::say_progress;
using dravik::detail::write_sections;
using dravik::detail::WriterName;

struct DegreeKeywords {
  int triangles, edges;
};

DegreeKeywords keywords_of(int deg) {
  switch (deg) {
    case 1:
      return {ZmfTriangles, ZmfEdges};
    case 2:
      return {ZmfTrianglesP2, ZmfEdgesP2};
    case 3:
      return {ZmfTrianglesP3, ZmfEdgesP3};
    case 4:
      return {ZmfTrianglesP4, ZmfEdgesP4};
  }
  return {0, 0};
}

}  // namespace

extern "C" {

int zmfwrtmshho(const char* name, const int* ndimn, const int* deg, const int* npoin,
                const int* nline, const int* nface, const double* coord, const int* bline,
                const int* bliho, const int* ledge, const int* bface, const int* bfaho,
                const int* lfasu, int len) {
  return guarded([&] {
    const WriterName file(name, len);
    const int np = *npoin, nl = *nline > 0 ? *nline : 0, nf = *nface > 0 ? *nface : 0;
    say_progress("  %% Output %s Mesh ndimn=%d, mpoin=%d, mface=%d  \n", file.c_str(), *ndimn, np,
                 *nface);
    const int dim = dim_of(*ndimn);
    return write_sections(file, GetFilVer(np, 0, *nface), dim, [&](OutFile& f) {
      put_vertices(f, np, coord, dim, nullptr);
      const DegreeKeywords k = keywords_of(*deg);
      if (k.triangles == 0) return;
      put_high_order_elements(f, k.triangles, nf, bface, 4, 3, bfaho,
                              triangle_nodes_of_degree(*deg), lfasu);
      put_high_order_elements(f, k.edges, nl, bline, 4, 2, bliho, segment_nodes_of_degree(*deg),
                              ledge);
    });
  });
}

int zmfwrtmshp2(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                const double* coord, const int* bface, const int* bfaho, const int* lfasu,
                int len) {
  return guarded([&] {
    const WriterName file(name, len);
    say_progress("  %% Output %s Mesh ndimn=%d, mpoin=%d,  mface=%d  \n", file.c_str(), *ndimn,
                 *mpoin, *mface);
    const int dim = dim_of(*ndimn), nf = *mface > 0 ? *mface : 0;
    // Each triangle's own row of three nodes: rows that share entries would tie the mid nodes
    // of neighbouring triangles together.
    return write_sections(file, 2, dim, [&](OutFile& f) {
      put_vertices(f, *mpoin, coord, dim, nullptr);
      put_high_order_elements(f, ZmfTrianglesP2, nf, bface, 4, 3, bfaho, 3, lfasu);
    });
  });
}

}  // extern "C"
