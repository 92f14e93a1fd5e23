// Mesh files of a partitioning (each element's part as its reference) and the faces between
// parts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/foundation/exit.h"
#include "pintaro/internal.h"
#include "trellio/trellio.h"

using namespace dravik::pintaro;

namespace {

// Face i of a tetrahedron (opposite local vertex i), local vertices from 0, outward.
constexpr int kFaceVertices[4][3] = {{3, 2, 1}, {2, 3, 0}, {1, 0, 3}, {0, 1, 2}};

constexpr size_t kMaxFileName = 511;

int64_t row(int i) { return 4 * static_cast<int64_t>(i); }

// The writer of one file: a file that fails halfway is dropped, never left in part.
struct MeshWriter {
  int64_t h = 0;
  bool ok = true;
  ~MeshWriter() {
    if (h) ZmfAbortMesh(h);
  }
  template <class... A>
  void line(int kwd, A... a) {
    ok = ok && ZmfSetLin(h, kwd, a...) == 1;
  }
  bool begin(int kwd, int n) {
    ok = ok && ZmfSetKwd(h, kwd, static_cast<int64_t>(n)) == 1;
    return ok;
  }
};

void write_mesh(const std::string& name, int Imprim, int Dim, int NbrVer, const double* Crd,
                const int* VerRef, int NbrTet, const int* Tet, const int* TetRef, int NbrTri,
                const int* Tri, const int* TriRef, int NbrEfr, const int* Efr, const int* EfrRef,
                int NbrRid, const int* Rid) {
  MeshWriter w;
  w.h = ZmfOpenMesh(name.c_str(), ZmfWrite, 3, Dim);
  if (!w.h) fail(DRAVIK_EXIT_IO, "  ## ERROR: Cannot open mesh file %s ! \n", name.c_str());
  if (Imprim > 0) printf("  %%%% %s OPENED\n", name.c_str());
  auto ref = [](const int* r, int i) { return r ? r[i] : 0; };
  if (NbrVer > 0 && Crd && w.begin(ZmfVertices, NbrVer))
    for (int v = 1; v <= NbrVer; v++) {
      const double* x = Crd + 3 * static_cast<int64_t>(v);
      if (Dim == 2)
        w.line(ZmfVertices, x[0], x[1], ref(VerRef, v));
      else
        w.line(ZmfVertices, x[0], x[1], x[2], ref(VerRef, v));
    }
  if (Dim != 2 && NbrTet > 0 && Tet && w.begin(ZmfTetrahedra, NbrTet))
    for (int e = 1; e <= NbrTet; e++) {
      const int* t = Tet + row(e);
      w.line(ZmfTetrahedra, t[0], t[1], t[2], t[3], ref(TetRef, e));
    }
  if (NbrTri > 0 && Tri && w.begin(ZmfTriangles, NbrTri))
    for (int e = 1; e <= NbrTri; e++) {
      const int* t = Tri + row(e);
      w.line(ZmfTriangles, t[0], t[1], t[2], ref(TriRef, e));
    }
  if (NbrEfr > 0 && Efr && w.begin(ZmfEdges, NbrEfr))
    for (int e = 1; e <= NbrEfr; e++) {
      const int* t = Efr + 3 * static_cast<int64_t>(e);
      w.line(ZmfEdges, t[0], t[1], ref(EfrRef, e));
    }
  if (NbrRid > 0 && Rid && w.begin(ZmfRidges, NbrRid))
    for (int e = 1; e <= NbrRid; e++) w.line(ZmfRidges, Rid[e]);
  const bool closed = w.ok && ZmfCloseMesh(w.h) == 1;
  if (!w.ok || !closed) {
    if (!closed && w.ok) w.h = 0;  // a failed close leaves nothing to drop
    fail(DRAVIK_EXIT_IO, "  ## ERROR: Cannot close mesh file %s ! \n", name.c_str());
  }
  w.h = 0;
}

// Rotates a triangle so that its smallest vertex comes first, keeping its orientation.
void smallest_first(int* v) {
  while (v[0] > v[1] || v[0] > v[2]) {
    const int a = v[0];
    v[0] = v[1], v[1] = v[2], v[2] = a;
  }
}

}  // namespace

extern "C" {

void Geo_WriteMeshFromArray(const char* FilNam, int Bin, int Imprim, int Dim, int NbrVer,
                            const double* Crd, const int* VerRef, int NbrTet, const int* Tet,
                            const int* TetRef, int NbrTri, const int* Tri, const int* TriRef,
                            int NbrEfr, const int* Efr, const int* EfrRef, int NbrRid,
                            const int* Rid) {
  const char* ext = Bin == 1 ? ".meshb" : ".mesh";
  if (!FilNam || strlen(FilNam) + strlen(ext) > kMaxFileName)
    fail(DRAVIK_EXIT_IO,
         "  ## ERROR: mesh file name too long or missing (at most %zu characters)\n", kMaxFileName);
  dravik::run_entry([&] {
    write_mesh(std::string(FilNam) + ext, Imprim, Dim, NbrVer, Crd, VerRef, NbrTet, Tet, TetRef,
               NbrTri, Tri, TriRef, NbrEfr, Efr, EfrRef, NbrRid, Rid);
  });
}

void Pnt_WriteMeshPartitions(const char* InpNam, int, int Lvl, int Imprim, int Dim, int NbrNod,
                             int NbrVer, const double* Crd, int NbrElt, const int* Elt,
                             const int* EltVoi, const int* EltPar) {
  char name[kMaxFileName + 1];
  const int len = Lvl > 0
                      ? snprintf(name, sizeof name, "%s.%lld", InpNam, static_cast<long long>(Lvl))
                      : snprintf(name, sizeof name, "%s", InpNam);
  // The extension must fit as well.
  if (len < 0 || static_cast<size_t>(len) + strlen(".meshb") > kMaxFileName)
    fail(DRAVIK_EXIT_IO, "  ## ERROR: partition file name longer than %zu characters: %s\n",
         kMaxFileName, InpNam);
  if (is_triangle(Dim, NbrNod)) {
    Geo_WriteMeshFromArray(name, 1, Imprim, Dim, NbrVer, Crd, nullptr, 0, nullptr, nullptr, NbrElt,
                           Elt, EltPar, 0, nullptr, nullptr, 0, nullptr);
    return;
  }
  int nfac = 0, *fac = nullptr, *ref = nullptr;
  Pnt_SetBoundaryFaces(NbrElt, Elt, EltVoi, EltPar, &nfac, &fac, &ref);
  dravik::run_entry(
      [&] {
        Geo_WriteMeshFromArray(name, 1, Imprim, Dim, NbrVer, Crd, nullptr, NbrElt, Elt, EltPar,
                               nfac, fac, ref, 0, nullptr, nullptr, 0, nullptr);
      },
      [&] { free(fac), free(ref); });
  free(fac);
  free(ref);
}

void Pnt_SetBoundaryFaces(int NbrElt, const int* Elt, const int* EltVoi, const int* EltRef,
                          int* NbrFac, int** Fac, int** FacRef) {
  int n = 0;
  for (int e = 1; e <= NbrElt; e++)
    for (int i = 0; i < 4; i++) n += EltVoi[row(e) + i] <= 0;
  int* fac = alloc_n<int>(4 * (static_cast<size_t>(n) + 1));
  int* ref = alloc_n<int>(static_cast<size_t>(n) + 1);
  int f = 0;
  for (int e = 1; e <= NbrElt; e++)
    for (int i = 0; i < 4; i++) {
      if (EltVoi[row(e) + i] > 0) continue;
      ++f;
      for (int k = 0; k < 3; k++) fac[row(f) + k] = Elt[row(e) + kFaceVertices[i][k]];
      fac[row(f) + 3] = 0;
      ref[f] = EltRef[e];
    }
  *NbrFac = n;
  *Fac = fac;
  *FacRef = ref;
}

void Pnt_SetInterfacesFacesMesh(int NbrVer, const double* Crd, int NbrElt, const int* Elt,
                                const int* EltVoi, const int* EltRef, int* NbrFac, int** Fac,
                                int** FacRef, int* NbrVfr, double** CrdVfr, int** VfrRef) {
  int* num = static_cast<int*>(alloc_zero(static_cast<size_t>(NbrVer) + 1, sizeof(int)));
  auto interface = [&](int e, int i) {
    const int f = EltVoi[row(e) + i];
    return f > 0 && e < f && EltRef[e] != EltRef[f];
  };
  int nf = 0, nv = 0;
  for (int e = 1; e <= NbrElt; e++)
    for (int i = 0; i < 4; i++) {
      if (!interface(e, i)) continue;
      nf++;
      for (int k = 0; k < 3; k++) {
        const int v = Elt[row(e) + kFaceVertices[i][k]];
        if (!num[v]) num[v] = 1, nv++;
      }
    }
  printf("  Count %lld interface vertices and %lld interface faces\n", static_cast<long long>(nv),
         static_cast<long long>(nf));
  memset(num, 0, sizeof(int) * (static_cast<size_t>(NbrVer) + 1));
  int* fac = alloc_n<int>(4 * (static_cast<size_t>(nf) + 1));
  int* fref = alloc_n<int>(static_cast<size_t>(nf) + 1);
  double* crd = alloc_n<double>(3 * (static_cast<size_t>(nv) + 1));
  int* vref = alloc_n<int>(static_cast<size_t>(nv) + 1);
  int f = 0, v = 0;
  for (int e = 1; e <= NbrElt; e++)
    for (int i = 0; i < 4; i++) {
      if (!interface(e, i)) continue;
      ++f;
      int* t = fac + row(f);
      for (int k = 0; k < 3; k++) {
        const int old = Elt[row(e) + kFaceVertices[i][k]];
        if (!num[old]) {
          num[old] = ++v;
          vref[v] = old;
          for (int d = 0; d < 3; d++)
            crd[3 * static_cast<int64_t>(v) + d] = Crd[3 * static_cast<int64_t>(old) + d];
        }
        t[k] = num[old];
      }
      t[3] = 0;
      smallest_first(t);
      fref[f] = EltRef[e];
    }
  free(num);
  *NbrFac = nf;
  *Fac = fac;
  *FacRef = fref;
  *NbrVfr = nv;
  *CrdVfr = crd;
  *VfrRef = vref;
}

}  // extern "C"
