#include "core/dumps/volume_dumps.h"

#include "core/dumps/dump_frame.h"
#include "core/io/writer_frame.h"
#include "trellio/trellio.h"

namespace {

using namespace dravik::detail;

// Vertices, triangles with lfasu, tetrahedra with coltet (0 for a null coltet); the version is
// chosen from the counts the member names, and `progress` is its progress line.
// The lines tail(f) adds come after the tetrahedra; a bface row has `width` integers.
template <class Tail>
int write_volume(const char* name, int len, const char* progress, int vface, const int* ndimn,
                 int np, int ne, int nf, const double* coord, const int* intmat, const int* coltet,
                 const int* bface, const int* lfasu, Tail&& tail, int width = 4,
                 const int* refcrd = nullptr) {
  return dump(
      name, len, GetFilVer(np, ne, vface), 3,
      [&](const char* file) { say(progress, file, *ndimn, np, ne, nf); },
      [&](OutFile& f) {
        put_vertices(f, np, coord, 3, refcrd);
        put_elements(f, ZmfTriangles, nf, bface, width, 3, lfasu, 1);
        put_elements(f, ZmfTetrahedra, ne, intmat, 4, 4, coltet, 1);
        tail(f);
      });
}

int write_volume(const char* name, int len, const char* progress, int vface, const int* ndimn,
                 int np, int ne, int nf, const double* coord, const int* intmat, const int* coltet,
                 const int* bface, const int* lfasu) {
  return write_volume(name, len, progress, vface, ndimn, np, ne, nf, coord, intmat, coltet, bface,
                      lfasu, [](OutFile&) {});
}

constexpr const char* kP1 = "  %% Output %s Mesh ndimn=%d, mpoin=%d, melem=%d, mface=%d  \n";
constexpr const char* kP2 = "  %% Output %s Mesh  ndimn=%d, mpoin=%d, melem=%d, mface=%d \n";
constexpr const char* kP3 = "  %% Output %s Mesh  ndimn=%d, mpoin=%d, melem=%d, mface=%d  \n";
constexpr const char* kP4 = "  %% Output %s Mesh ndimn=%d, mpoin=%d, melem=%d, mface=%d\n";

// Face k of a tetrahedron (v1..v4), opposite vertex k.
constexpr int kFace[4][3] = {{1, 2, 3}, {2, 3, 0}, {3, 0, 1}, {0, 1, 2}};

}  // namespace

extern "C" {

int zmfwrtmsh2(const char* name, const int* ndimn, const int* mpoin, const int* melem,
               const int* mface, const double* coord, const int* intmat, const int* bface,
               const int* lfasu, int len) {
  return write_volume(name, len, kP2, *mface, ndimn, *mpoin, *melem, *mface, coord, intmat, nullptr,
                      bface, lfasu);
}

int zmfwrtmsh6(const char* name, const int* ndimn, const int* mpoin, const int* melem,
               const int* mface, const double* coord, const int* intmat, const int* coltet,
               const int* bface, const int* lfasu, int len) {
  return write_volume(name, len, kP1, 0, ndimn, *mpoin, *melem, *mface, coord, intmat, coltet,
                      bface, lfasu);
}

int zmfwrtmsh(const char* name, const int* ndimn, const int* mpoin, const int* melem,
              const int* mface, const double* coord, const int* intmat, const int* bface, int len) {
  return write_volume(name, len, kP1, *mface, ndimn, *mpoin, *melem, *mface, coord, intmat, nullptr,
                      bface, nullptr);
}

int zmfwrtmsh5(const char* name, const int* ndimn, const int* mpoin, const int* melem,
               const int* mface, const double* coord, const int* intmat, const int* coltet,
               const int* bface, int len) {
  return write_volume(name, len, kP1, 0, ndimn, *mpoin, *melem, *mface, coord, intmat, coltet,
                      bface, nullptr);
}

int zmfwrtmsh63(const char* name, const int* ndimn, const int* mpoin, const int* melem,
                const int* mface, const double* coord, const int* intmat, const int* coltet,
                const int* bface, const int* lfasu, int len) {
  return write_volume(
      name, len, kP1, 0, ndimn, *mpoin, *melem, *mface, coord, intmat, coltet, bface, lfasu,
      [](OutFile&) {}, 3);
}

int zmfwrtmsh3(const char* name, const int* ndimn, const int* mpoin, const int* melem,
               const int* mface, const double* coord, const int* refcrd, const int* intmat,
               const int* reftet, const int* bface, const int* lfasu, int len) {
  return write_volume(
      name, len, kP3, *mface, ndimn, *mpoin, *melem, *mface, coord, intmat, reftet, bface, lfasu,
      [](OutFile&) {}, 4, refcrd);
}

int zmfwrtmsh32(const char* name, const int* ndimn, const int* mpoin, const int* melem,
                const int* mface, const double* coord, const int* intmat, const int* bface,
                const int* lfasu, const int* nedge, const int* edge, int len) {
  return write_volume(
      name, len, kP2, *mface, ndimn, *mpoin, *melem, *mface, coord, intmat, nullptr, bface, lfasu,
      [&](OutFile& f) { put_elements(f, ZmfEdges, count_of(*nedge), edge, 2, 2, nullptr, 0); });
}

int zmfwrtmsh4(const char* name, const int* ndimn, const int* mpoin, const int* melem,
               const int* mface, const double* coord, const int* intmat, const int* bface,
               const int* lfasu, const double* gra, int len) {
  const int np = count_of(*mpoin);
  return write_volume(name, len, kP4, *mface, ndimn, np, *melem, *mface, coord, intmat, nullptr,
                      bface, lfasu, [&](OutFile& f) {
                        f.keyword(ZmfNormals, np);
                        if (np > 0)
                          f.block(ZmfNormals, np, ZmfDoubleVec, 3, addr(gra),
                                  addr(gra + 3 * (np - 1)));
                        f.keyword(ZmfNormalAtVertices, np);
                        for (int i = 1; i <= np; ++i) f.line(ZmfNormalAtVertices, i, i);
                      });
}

int zmfwrtmsh_cor(const char* name, const int* ndimn, const int* mpoin, const int* mpoi0,
                  const int* melem, const int* mface, const double* coord, const int* intmat,
                  const int* coltet, const int* bface, const int* lfasu, int len) {
  const int np = *mpoin, np0 = *mpoi0;
  return write_volume(name, len, kP2, *mface, ndimn, np, *melem, *mface, coord, intmat, coltet,
                      bface, lfasu, [&](OutFile& f) {
                        f.keyword(ZmfCorners, np > np0 ? np - np0 : 0);
                        for (int j = np0 + 1; j <= np; ++j) f.line(ZmfCorners, j);
                      });
}

int zmfwrtmshneg(const char* name, const int* ndimn, const int* mpoin, const int* melem,
                 const int* mface, const double* coord, const int* intmat, const double* velem,
                 const int* /*bface*/, int len) {
  const int np = count_of(*mpoin), ne = count_of(*melem);
  return dump(
      name, len, GetFilVer(np, ne, *mface), 3,
      [&](const char* file) { say(kP1, file, *ndimn, *mpoin, *melem, *mface); },
      [&](OutFile& f) {
        put_vertices(f, np, coord, 3, nullptr);
        f.keyword(ZmfTetrahedra, ne);
        // Not positive covers a volume that is not a number.
        for (int e = 0; e < ne; ++e)
          put_row(f, ZmfTetrahedra, intmat + 4 * e, 4, false, velem[e] > 0.0 ? 0 : 1);
      });
}

int zmfwrtmsh8(const char* name, const int* ndimn, const int* mpoin, const int* melem,
               const int* mface, const double* coord, const int* intmat, const int* esuel,
               const int* coltet, const int* /*bface*/, const int* lfasu, int len) {
  const int np = count_of(*mpoin), ne = count_of(*melem);
  // A face closes the coloured region when it is a boundary face or faces an uncoloured
  // tetrahedron; a neighbour entry of 0 names no triangle and is written with reference 0.
  auto closing = [&](int e) { return e <= 0 || coltet[e - 1] == 0; };
  int ntet = 0, nfac = 0;
  for (int i = 1; i <= ne; ++i) {
    if (coltet[i - 1] == 0) continue;
    ++ntet;
    for (int k = 0; k < 4; ++k) nfac += closing(esuel[4 * (i - 1) + k]);
  }
  return dump(
      name, len, GetFilVer(np, ne, 0), 3,
      [&](const char* file) { say(kP1, file, *ndimn, *mpoin, *melem, *mface); },
      [&](OutFile& f) {
        put_vertices(f, np, coord, 3, nullptr);
        f.keyword(ZmfTetrahedra, ntet);
        for (int i = 1; i <= ne; ++i)
          if (coltet[i - 1] != 0)
            put_row(f, ZmfTetrahedra, intmat + 4 * (i - 1), 4, false, coltet[i - 1]);
        say("nface %d \n", nfac);
        f.keyword(ZmfTriangles, nfac);
        for (int i = 1; i <= ne; ++i) {
          if (coltet[i - 1] == 0) continue;
          const int* v = intmat + 4 * (i - 1);
          for (int k = 0; k < 4; ++k) {
            const int e = esuel[4 * (i - 1) + k];
            if (!closing(e)) continue;
            const int ref = e < 0 ? lfasu[-e - 1] : e == 0 ? 0 : 10000;
            f.line(ZmfTriangles, v[kFace[k][0]], v[kFace[k][1]], v[kFace[k][2]], ref);
          }
        }
      });
}

int zmfwrtmshtopoitf(const char* name, const int* ndimn, const int* mpoin, const int* melem,
                     const int* mface, const int* idtopo, const double* coord, const int* topoid,
                     const int* intmat, const int* /*bface*/, const int* /*lfasu*/, int len) {
  const int np = count_of(*mpoin), ne = count_of(*melem);
  auto on = [&](const int* v, int k) {
    for (int j = 0; j < 3; ++j)
      if (topoid[v[kFace[k][j]] - 1] != *idtopo) return false;
    return true;
  };
  int nfac = 0;
  for (int i = 0; i < ne; ++i)
    if (intmat[4 * i] > 0)
      for (int k = 0; k < 4; ++k) nfac += on(intmat + 4 * i, k);
  return dump(
      name, len, GetFilVer(np, ne, *mface), 3,
      [&](const char* file) { say(kP4, file, *ndimn, *mpoin, *melem, *mface); },
      [&](OutFile& f) {
        put_vertices(f, np, coord, 3, nullptr);
        say(" nface %d \n", nfac);
        f.keyword(ZmfTriangles, nfac);
        for (int i = 0; i < ne; ++i) {
          const int* v = intmat + 4 * i;
          if (v[0] <= 0) continue;
          for (int k = 0; k < 4; ++k)
            if (on(v, k)) f.line(ZmfTriangles, v[kFace[k][0]], v[kFace[k][1]], v[kFace[k][2]], 1);
        }
      });
}

}  // extern "C"
