#include "core/dumps/background_dumps.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/dumps/dump_frame.h"
#include "core/foundation/table.h"
#include "core/io/writer_frame.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/mesh_record.h"
#include "trellio/trellio.h"

namespace {

using namespace dravik::detail;

// Boundary number of vertex v, 0 when it has none.
int row_of(const int* lpoib, int v, int nboun) {
  if (v < 1) return 0;
  const int b = lpoib[v - 1];
  return b >= 1 && b <= nboun ? b : 0;
}

// The boundary rows as vertices (reference: the line or surface of the row, 0 for a corner)
// and the live faces in boundary numbers with their references.
struct BoundarySurface {
  int nb, nt = 0;
  Scratch<double> xyz;
  Scratch<int> ref, tri;
  BoundarySurface(int nboun, int nface, const int* bconi, const int* lpoib, const double* coord,
                  const int* bface, const int* lfasu)
      : nb(nboun),
        xyz(3 * static_cast<size_t>(nboun) + 1, "surface vertices"),
        ref(static_cast<size_t>(nboun) + 1, "surface vertices"),
        tri(4 * static_cast<size_t>(nface) + 1, "surface triangles") {
    const auto bc = dravik::table<6>(bconi, nboun);
    const auto bf = dravik::table<4>(bface, nface);
    const auto x = dravik::table<3>(coord);
    for (int b = 1; b <= nb; ++b) {
      for (int k = 0; k < 3; ++k) xyz[3 * (b - 1) + k] = x(k + 1, bc(1, b));
      ref[b - 1] = bc(4, b) == 0 ? 0 : bc(5, b);
    }
    for (int f = 1; f <= nface; ++f) {
      int* t = &tri[4 * static_cast<size_t>(nt)];
      bool live = bf(1, f) > 0;
      for (int k = 0; live && k < 3; ++k) live = (t[k] = row_of(lpoib, bf(k + 1, f), nb)) > 0;
      if (!live) continue;
      t[3] = lfasu[f - 1];
      ++nt;
    }
  }
  void put(OutFile& f) const {
    put_vertices(f, nb, xyz.data(), 3, ref.data());
    put_elements(f, ZmfTriangles, nt, tri.data(), 4, 3, tri.data() + 3, 4);
  }
};

}  // namespace

extern "C" {

int zmfwrtsurf(const char* name, const int* /*ndimn*/, const int* nboun, const int* nface,
               const int* bconi, const int* lpoib, const double* coord, const int* bface,
               const int* lfasu, const int* /*nline*/, const int* /*dlin1*/, const int* /*dlin2*/,
               int len) {
  const WriterName file(name, len);
  std::fflush(stdout);
  return guarded([&] {
    const BoundarySurface surf(count_of(*nboun), count_of(*nface), bconi, lpoib, coord, bface,
                               lfasu);
    return write_sections(file, GetFilVer(surf.nb, 0, surf.nt), 3,
                          [&](OutFile& f) { surf.put(f); });
  });
}

int zmfwrtbaksurf(int64_t* izor, const char* name, const int* ndimn, const int* nboun,
                  const int* nface, const int* bconi, const double* bconr, const int* lpoib,
                  const double* coord, const int* bface, const int* lfasu, int len) {
  const WriterName file(name, len);
  const int nb = *nboun > 0 ? *nboun : 0, nf = *nface > 0 ? *nface : 0;
  say("  %% Output %s Mesh ndimn=%d, mpoin=%d\n", file.c_str(), *ndimn, nb);
  return guarded([&] {
    const auto bc = dravik::table<6>(bconi, nb);
    const BoundarySurface surf(nb, nf, bconi, lpoib, coord, bface, lfasu);
    Scratch<double> nor(3 * static_cast<size_t>(nb) + 1, "baksurf normals");
    Scratch<int> pair(2 * static_cast<size_t>(nb) + 1, "baksurf normals");
    int ncorner = 0;
    for (int b = 1; b <= nb; ++b) {
      for (int k = 0; k < 3; ++k) nor[3 * (b - 1) + k] = bconr[5 * (b - 1) + 2 + k];
      pair[2 * (b - 1)] = pair[2 * (b - 1) + 1] = b;
      ncorner += bc(4, b) == 0;
    }
    int ne = 0;
    std::unique_ptr<kro_int3, decltype(&std::free)> edges(nullptr, &std::free);
    if (DravikMesh* msh = dravik_zor2Mesh(izor)) {
      int n = 0;
      edges.reset(dravik_efrHash3Table(msh->hshefr, &n));
      for (int e = 0; e < n && edges != nullptr; ++e) {
        int* r = edges.get()[e];
        const int p = row_of(lpoib, r[0], nb), q = row_of(lpoib, r[1], nb);
        if (p == 0 || q == 0) continue;
        int* o = edges.get()[ne++];
        o[0] = p;
        o[1] = q;
        o[2] = r[2];
      }
    }
    return write_sections(file, GetFilVer(nb, 0, surf.nt), 3, [&](OutFile& f) {
      surf.put(f);
      if (edges != nullptr)
        put_elements(f, ZmfEdges, ne, &edges.get()[0][0], 3, 2, &edges.get()[0][2], 3);
      f.keyword(ZmfNormals, nb);
      if (nb > 0)
        f.block(ZmfNormals, nb, ZmfDoubleVec, 3, addr(nor.data()), addr(&nor[3 * (nb - 1)]));
      f.keyword(ZmfNormalAtVertices, nb);
      if (nb > 0)
        f.block(ZmfNormalAtVertices, nb, ZmfIntVec, 2, addr(pair.data()),
                addr(&pair[2 * (nb - 1)]));
      if (ncorner > 0) {
        Scratch<int> corners(static_cast<size_t>(ncorner), "baksurf corners");
        int k = 0;
        for (int b = 1; b <= nb; ++b)
          if (bc(4, b) == 0) corners[k++] = b;
        put_vertex_list(f, ZmfCorners, ncorner, corners.data());
      }
    });
  });
}

int zmfwrtbakmet(const char* name, const int* ndimn, const int* mpoin, const int* mboun,
                 const int* bconi, const double* met, int len) {
  const WriterName file(name, len);
  const int nb = *mboun > 0 ? *mboun : 0;
  say("  %% Output %s Mesh ndimn=%d, netot=%d, mpoin=%d\n", file.c_str(), *ndimn, 1, nb);
  return guarded([&] {
    Scratch<double> rows(6 * static_cast<size_t>(nb) + 1, "bakmet");
    for (int b = 1; b <= nb; ++b) {
      const int v = bconi[6 * (b - 1)];
      // A row naming no vertex of the metric table gets the unit metric.
      const bool known = v >= 1 && v <= *mpoin;
      for (int k = 0; k < 6; ++k)
        rows[6 * (b - 1) + k] = known ? met[6 * static_cast<size_t>(v - 1) + k]
                                      : (k == 0 || k == 3 || k == 5 ? 1.0 : 0.0);
    }
    return write_sections(file, GetFilVerSol(nb, 6), 3,
                          [&](OutFile& f) { put_metric(f, nb, rows.data(), 3); });
  });
}

}  // extern "C"
