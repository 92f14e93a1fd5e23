// Kernel-side readers of mesh files, on the line access of the mesh-file library.
//
// Counts are checked against the caller's before any array is written; vertex numbers read
// from the file are checked against the vertex count, and a failed line read ends the
// read with ok = 0, as does a coordinate that is not a finite number. Version-4 files are read
// through 64-bit integers narrowed with a check.
#include "core/io/mesh_readers.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/foundation/table.h"
#include "trellio/trellio.h"

namespace {

// The first `len` characters of a caller's name, refused when the reader's buffer of
// `cap` characters could not hold them.
bool take_name(const char* name, int len, int cap, std::string& out) {
  if (!name || len < 0 || len >= cap) return false;
  out.assign(name, strnlen(name, static_cast<size_t>(len)));
  return true;
}

// An open file, closed on every way out.
struct File {
  int64_t h = 0;
  int ver = 0, dim = 0;
  explicit File(const std::string& name) { h = ZmfOpenMesh(name.c_str(), ZmfRead, &ver, &dim); }
  ~File() {
    if (h) ZmfCloseMesh(h);
  }
  int count(int kwd) const {
    const int64_t n = ZmfStatKwd(h, kwd);
    return n > INT32_MAX ? -1 : static_cast<int>(n);
  }
};

bool fits_int(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

bool read_vertices(File& f, int nv, double* coord) {
  auto xyz = dravik::table(coord, 3);
  if (nv > 0 && !ZmfGotoKwd(f.h, ZmfVertices)) return false;
  for (int i = 1; i <= nv; ++i) {
    int ok;
    if (f.ver == 1) {
      float x[3];
      int r;
      ok = ZmfGetLin(f.h, ZmfVertices, &x[0], &x[1], &x[2], &r);
      for (int k = 0; k < 3; ++k) xyz(k + 1, i) = x[k];
    } else {
      double x[3];
      int64_t r64;
      int r;
      ok = f.ver >= 4 ? ZmfGetLin(f.h, ZmfVertices, &x[0], &x[1], &x[2], &r64)
                      : ZmfGetLin(f.h, ZmfVertices, &x[0], &x[1], &x[2], &r);
      for (int k = 0; k < 3; ++k) xyz(k + 1, i) = x[k];
    }
    // Text refuses a non-finite value already; binary hands back the bits as stored.
    if (!ok || !std::isfinite(xyz(1, i)) || !std::isfinite(xyz(2, i)) || !std::isfinite(xyz(3, i)))
      return false;
  }
  return true;
}

// Reads `n` lines of `nidx` vertex numbers and a reference: the numbers into column i of
// `idx` (leading dimension `ld`), the reference into ref(i) when `ref` is given.
bool read_elements(File& f, int kwd, int n, int nidx, int nv, int* idx, int ld, int* ref) {
  auto col = dravik::table(idx, ld);
  if (n > 0 && !ZmfGotoKwd(f.h, kwd)) return false;
  for (int i = 1; i <= n; ++i) {
    int64_t v[5] = {0, 0, 0, 0, 0};
    int ok;
    if (f.ver >= 4) {
      ok = nidx == 4 ? ZmfGetLin(f.h, kwd, &v[0], &v[1], &v[2], &v[3], &v[4])
                     : ZmfGetLin(f.h, kwd, &v[0], &v[1], &v[2], &v[3]);
    } else {
      int w[5] = {0, 0, 0, 0, 0};
      ok = nidx == 4 ? ZmfGetLin(f.h, kwd, &w[0], &w[1], &w[2], &w[3], &w[4])
                     : ZmfGetLin(f.h, kwd, &w[0], &w[1], &w[2], &w[3]);
      for (int k = 0; k < 5; ++k) v[k] = w[k];
    }
    if (!ok || (ref && !fits_int(v[nidx]))) return false;
    for (int k = 0; k < nidx; ++k) {
      if (v[k] < 1 || v[k] > nv) return false;
      col(k + 1, i) = static_cast<int>(v[k]);
    }
    if (ref) ref[i - 1] = static_cast<int>(v[nidx]);
  }
  return true;
}

}  // namespace

extern "C" {

void xmple_zmfmeshsize(const char* name, int* NbrVer, int* NbrTet, int* NbrTri, int* ok, int len) {
  *ok = 0;
  std::string fil;
  if (!take_name(name, len, 512, fil)) return;
  File f(fil);
  if (!f.h) return;
  if (f.dim != 3) {
    std::fprintf(stderr, "  ## ERROR: ZMFREADMESH: WRONG DIMENSION NUMBER. IGNORED, %d\n", f.dim);
    return;
  }
  const int nv = f.count(ZmfVertices), ne = f.count(ZmfTetrahedra), nf = f.count(ZmfTriangles);
  if (nv < 0 || ne < 0 || nf < 0) return;
  *NbrVer = nv;
  *NbrTet = ne;
  *NbrTri = nf;
  *ok = 1;
}

void xmple_zmfreadmesh(const char* name, int* ndimn, int* mpoin, int* melem, int* mface,
                       double* coord, int* intmat, int* bface, int* lfasu, int* ok, int len) {
  (void)ndimn;
  *ok = 0;
  std::string fil;
  if (!take_name(name, len, 512, fil)) return;
  File f(fil);
  if (!f.h) return;
  if (f.dim != 3) {
    std::fprintf(stderr, "  ## ERROR: ZMFREADMESH: WRONG DIMENSION NUMBER. IGNORED\n");
    return;
  }
  const int nv = f.count(ZmfVertices), ne = f.count(ZmfTetrahedra), nf = f.count(ZmfTriangles);
  if (nv != *mpoin) {
    std::printf("  ## ERROR: ZMFREADMESH: WRONG NUMBER OF POINTS %d %d\n", nv, *mpoin);
    return;
  }
  if (ne != *melem) {
    std::printf("  ## ERROR: ZMFREADMESH: WRONG NUMBER OF TETRAHEDRA %d %d\n", ne, *melem);
    return;
  }
  if (nf != *mface) {
    std::printf("  ## ERROR: ZMFREADMESH: WRONG NUMBER OF TRIANGLE %d %d\n", nf, *mface);
    return;
  }
  if (!read_vertices(f, nv, coord)) return;
  if (!read_elements(f, ZmfTetrahedra, ne, 4, nv, intmat, 4, nullptr)) return;
  if (!read_elements(f, ZmfTriangles, nf, 3, nv, bface, 4, lfasu)) return;
  *ok = 1;
}

void zmfreadbacksurf(const char* name, int* ndimn, int* mpoin, int* mface, double* coord,
                     int* bface, int* lfasu, int* ok, int len) {
  (void)ndimn;
  *ok = 0;
  std::string fil;
  if (!take_name(name, len, 2056, fil)) return;
  File f(fil);
  if (!f.h) return;
  if (f.dim != 3) {
    std::fprintf(stderr, "  ## ERROR: ZMFREADBACKSURF: WRONG DIMENSION NUMBER. IGNORED\n");
    return;
  }
  const int nv = f.count(ZmfVertices), nf = f.count(ZmfTriangles);
  if (nv != *mpoin) {
    std::printf("  ## ERROR: ZMFREADBACKSURF: WRONG NUMBER OF POINTS %d %d\n", nv, *mpoin);
    return;
  }
  if (nf != *mface) {
    std::printf("  ## ERROR: ZMFREADBACKSURF: WRONG NUMBER OF TRIANGLE %d %d\n", nf, *mface);
    return;
  }
  if (!read_vertices(f, nv, coord)) return;
  if (!read_elements(f, ZmfTriangles, nf, 3, nv, bface, 4, lfasu)) return;
  *ok = 1;
}

}  // extern "C"
