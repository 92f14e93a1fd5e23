#include "core/dumps/creation_dumps.h"

#include "core/dumps/dump_frame.h"
#include "core/foundation/table.h"
#include "core/io/writer_frame.h"
#include "trellio/trellio.h"

namespace {

using dravik::detail::OutFile;

// Integers and reals per octant of the point filter; entry 11 counts a leaf's points.
constexpr int kOctInts = 11, kOctReals = 6;

using dravik::detail::dump;

// The new vertices as corners, and their germ edges: one germ a vertex (germs 1) or up to four
// in rows of six (germs 6).
int write_germs(const dravik::detail::WriterName& name, int germs, const int* ndimn,
                const int* mpoin, const int* mpoi0, const int* melem, const int* mface,
                const double* coord, const int* lgerm, const int* intmat, const int* coltet,
                const int* bface, const int* lfasu, const int* isurf) {
  const int np = *mpoin, ne = *melem, nf = *mface, np0 = *mpoi0,
            dim = dravik::detail::dim_of(*ndimn);
  const int nnew = np > np0 ? np - np0 : 0;
  return dump(
      name, GetFilVer(np, ne, nf), dim,
      [&](const char* file) {
        dravik::detail::say("  %% Output %s Mesh  ndimn=%d, mpoin=%d, melem=%d, mface=%d \n", file,
                            *ndimn, np, ne, nf);
      },
      [&](OutFile& f) {
        dravik::detail::put_vertices(f, np, coord, dim, nullptr);
        auto tri = dravik::table<4>(bface);
        if (*isurf < 1) {
          dravik::detail::put_elements(f, ZmfTriangles, nf, bface, 4, 3, lfasu, 1);
        } else {
          int n = 0;
          for (int k = 1; k <= nf; ++k) n += lfasu[k - 1] == *isurf;
          f.keyword(ZmfTriangles, n);
          for (int k = 1; k <= nf; ++k)
            if (lfasu[k - 1] == *isurf)
              f.line(ZmfTriangles, tri(1, k), tri(2, k), tri(3, k), lfasu[k - 1]);
        }
        dravik::detail::put_elements(f, ZmfTetrahedra, ne, intmat, 4, 4, coltet, 1);
        f.keyword(ZmfCorners, nnew);
        for (int j = np0 + 1; j <= np; ++j) f.line(ZmfCorners, j);
        if (germs == 1) {
          f.keyword(ZmfEdges, nnew);
          for (int j = np0 + 1; j <= np; ++j) f.line(ZmfEdges, j, lgerm[j - 1], 0);
          return;
        }
        // Up to four germs a vertex, in rows of six.
        int n = 0;
        for (int j = 0; j < np; ++j)
          for (int k = 0; k < 4; ++k) n += lgerm[6 * j + k] != 0;
        f.keyword(ZmfEdges, n);
        for (int j = 0; j < np; ++j)
          for (int k = 0; k < 4; ++k)
            if (lgerm[6 * j + k] != 0) f.line(ZmfEdges, j + 1, lgerm[6 * j + k], k);
      });
}

// The cells of a point filter as hexahedra after the mesh vertices: those holding points, or
// the empty leaves (count 0; a split cell's count is negative).
int write_octree_cells(const char* name, int len, const int* ndimn, const int* mpoin,
                       const double* coord, const int* nocta, const double* rocta, const int* locta,
                       bool empty_cells) {
  const int np = *mpoin;
  auto li = dravik::table<kOctInts>(locta);
  auto box = dravik::table<kOctReals>(rocta);
  auto selected = [&](int c) { return empty_cells ? li(kOctInts, c) == 0 : li(kOctInts, c) > 0; };
  int ncell = 0;
  for (int c = 1; c <= *nocta; ++c) ncell += selected(c);
  return dump(
      name, len, GetFilVer(np, 0, 0), 3,
      [&](const char* file) {
        dravik::detail::say("  %% Output %s Mesh ndimn=%d, mpoin=%d nocta=%d\n", file, *ndimn, np,
                            *nocta);
      },
      [&](OutFile& f) {
        auto xyz = dravik::table<3>(coord);
        f.keyword(ZmfVertices, np + 8L * ncell);
        for (int i = 1; i <= np; ++i) f.line(ZmfVertices, xyz(1, i), xyz(2, i), xyz(3, i), 0);
        for (int c = 1; c <= *nocta; ++c) {
          if (!selected(c)) continue;
          for (int k = 0; k < 8; ++k) {
            // Corner order (x1,y1,z1) (x2,y1,z1) (x2,y2,z1) (x1,y2,z1), then the same at z2.
            const int bx = (k & 1) ^ ((k >> 1) & 1), by = (k >> 1) & 1, bz = k >> 2;
            f.line(ZmfVertices, box(1 + bx, c), box(3 + by, c), box(5 + bz, c), 0);
          }
        }
        f.keyword(ZmfHexahedra, ncell);
        for (int k = 0; k < ncell; ++k) {
          const int m = np + 8 * k;
          f.line(ZmfHexahedra, m + 1, m + 2, m + 3, m + 4, m + 5, m + 6, m + 7, m + 8, 0);
        }
        f.keyword(ZmfCorners, np);
        for (int i = 1; i <= np; ++i) f.line(ZmfCorners, i);
      });
}

}  // namespace

extern "C" {

int zmfwrtmsh_edg(const char* name, const int* ndimn, const int* mpoin, const int* mpoi0,
                  const int* melem, const int* mface, const double* coord, const int* lgerm,
                  const int* intmat, const int* coltet, const int* bface, const int* lfasu,
                  const int* isurf, int len) {
  return write_germs(dravik::detail::WriterName(name, len), 1, ndimn, mpoin, mpoi0, melem, mface,
                     coord, lgerm, intmat, coltet, bface, lfasu, isurf);
}

int zmfwrtmsh_edg_l(const char* name, const int* ndimn, const int* mpoin, const int* mpoi0,
                    const int* melem, const int* mface, const double* coord, const int* lgerm,
                    const int* intmat, const int* coltet, const int* bface, const int* lfasu,
                    const int* isurf, int len) {
  return write_germs(dravik::detail::WriterName(name, len), 6, ndimn, mpoin, mpoi0, melem, mface,
                     coord, lgerm, intmat, coltet, bface, lfasu, isurf);
}

int zmfwrtmsh_edg_ite(const char* name, const int* ite, const int* ndimn, const int* mpoin,
                      const int* mpoi0, const int* melem, const int* mface, const double* coord,
                      const int* lgerm, const int* intmat, const int* coltet, const int* bface,
                      const int* lfasu, const int* isurf, int len) {
  dravik::detail::WriterName file(name, len);
  file.append(".");
  file.append_number(*ite);
  file.append(".meshb");
  return write_germs(file, 1, ndimn, mpoin, mpoi0, melem, mface, coord, lgerm, intmat, coltet,
                     bface, lfasu, isurf);
}

int zmfwrtmshoct(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                 const int* nocta, const double* rocta, const int* locta, int len) {
  return write_octree_cells(name, len, ndimn, mpoin, coord, nocta, rocta, locta, false);
}

int zmfwrtmshocte(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                  const int* nocta, const double* rocta, const int* locta, int len) {
  return write_octree_cells(name, len, ndimn, mpoin, coord, nocta, rocta, locta, true);
}

}  // extern "C"
