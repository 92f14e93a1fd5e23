#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "utils/nub_interface/entity_types.h"
#include "utils/nub_interface/face_skin.h"
#include "utils/nub_interface/nub_interface.h"
#include "utils/nub_interface/object_kinds.h"

namespace {

namespace nub = dravik::detail::nub;

// Entry type of the per-kind entries (key: the type code; list: its distinct references).
constexpr int kKindEntry = 39;

// The hash is created on first use, with one head per entity of the object (removing a kind
// walks every head, so a fixed large head count would dominate small meshes); entries grow
// through the table's own pools.
UtiHybridHashTable* reference_hash(NubObject* o) {
  if (o->HshRef == nullptr) {
    long long n = 0;
    for (int c = 1; c <= 31; ++c) {
      nub::KindSlot s;
      if (nub::kind_slot(o, c, &s)) n += *s.count;
    }
    const int heads = static_cast<int>(std::min<long long>(std::max<long long>(n, 1024), 1 << 24));
    o->HshRef = uti_NewHybridHashTable(heads, 4096);
  }
  return o->HshRef;
}

// (Re)builds the entries of one kind.
void hash_kind(NubObject* o, int typ, int count, const int* ref) {
  UtiHybridHashTable* h = reference_hash(o);
  UtiHybridHashBucket* kind = uti_HybridHashTabFind(h, kKindEntry, 1, &typ);
  if (kind != nullptr) {
    kind->Tup = uti_FreeTuple(kind->Tup);
    uti_HybridHashFreeTyp(h, static_cast<int8_t>(typ));
  } else {
    kind = uti_AddHybridHashTab(h, kKindEntry, 1, 1, &typ);
  }
  for (int i = 1; i <= count; ++i) {
    UtiHybridHashBucket* b = uti_HybridHashTabFind(h, static_cast<int8_t>(typ), 1, &ref[i]);
    if (b == nullptr) {
      b = uti_AddHybridHashTab(h, static_cast<int8_t>(typ), 1, 1, &ref[i]);
      kind->Tup = uti_AddTuple(ref[i], kind->Tup);
    }
    b->Tup = uti_AddTuple(i, b->Tup);
  }
}

// The list of an entry as a new ascending array.
int* sorted_list(UtiTuple* t, int* n) {
  int* a = uti_GetTupleArray(t, n);
  if (a != nullptr) std::sort(a, a + *n);
  return a;
}

int* kind_refs(NubObject* o, int typ) {
  nub::KindSlot s;
  return nub::kind_slot(o, typ, &s) ? *s.ref : nullptr;
}

// A sub-mesh of the entities of list (n of them) of a kind of w vertices: those with every
// vertex in 1..NbrVer and reference ref (others are not taken).
void build_submesh(NubObject* o, const int* rows, const int* refs, int count, int w, int ref,
                   const double* scaling, int* list, int n, int* nbrVer, int* nbrEnt, float* crd,
                   unsigned* index) {
  std::vector<int> number(static_cast<size_t>(o->NbrVer) + 1, -1);
  int nv = 0, j = 0;
  for (int i = 0; i < n; ++i) {
    const int e = list[i];
    if (e < 1 || e > count) continue;  // a hash built before the kind shrank
    const int* v = rows + static_cast<size_t>(e) * w;
    bool inside = refs[e] == ref;
    for (int m = 0; m < w; ++m) inside = inside && v[m] >= 1 && v[m] <= o->NbrVer;
    if (!inside) continue;
    list[j] = e;
    for (int m = 0; m < w; ++m) {
      if (number[v[m]] < 0) {
        number[v[m]] = nv;
        for (int d = 0; d < 3; ++d) {
          const double x = o->Crd != nullptr ? o->Crd[v[m]][d] : o->Crd_f[v[m]][d];
          crd[3 * nv + d] = static_cast<float>((x - scaling[d]) * scaling[3]);
        }
        ++nv;
      }
      index[static_cast<size_t>(w) * j + m] = static_cast<unsigned>(number[v[m]]);
    }
    ++j;
  }
  *nbrVer = nv;
  *nbrEnt = j;
}

// The common start of the sub-mesh operations: outputs emptied, arguments tested.
bool submesh_start(NubObject* Obj, const double* scaling, int* nbrVer, int* nbrEnt, float** pcrd,
                   unsigned** pindex, int** plink, NubIntStatus* status) {
  *nbrVer = *nbrEnt = 0;
  *pcrd = nullptr;
  *pindex = nullptr;
  *plink = nullptr;
  if (!nub::object_and_status(Obj, status)) return false;
  if (scaling == nullptr) {
    nub_writestatus(status, "NULL (scaling)   parameter on input\n");
    return false;
  }
  return true;
}

// Triangles (code 4) and edges (code 3) from the hash as last built.
int hashed_submesh(NubObject* Obj, int typ, int w, int ref, double* scaling, int* nbrVer,
                   int* nbrEnt, float** pcrd, unsigned** pindex, int** plink,
                   NubIntStatus* status) {
  if (!submesh_start(Obj, scaling, nbrVer, nbrEnt, pcrd, pindex, plink, status)) return 2;
  nub::KindSlot s;
  nub::kind_slot(Obj, typ, &s);
  if (*s.count <= 0 || *s.rows == nullptr || *s.ref == nullptr) return 0;
  int n = 0;
  nub_GetEntititesFromReference(Obj, ref, typ, &n, plink, status);
  if (n == 0 && typ == 4) return 2;
  *pcrd = static_cast<float*>(std::malloc(sizeof(float) * 3 * (Obj->NbrVer + 1)));
  *pindex = static_cast<unsigned*>(std::malloc(sizeof(unsigned) * w * (*s.count + 1)));
  build_submesh(Obj, *s.rows, *s.ref, *s.count, w, ref, scaling, *plink, n, nbrVer, nbrEnt, *pcrd,
                *pindex);
  return 0;
}

}  // namespace

extern "C" {

int* nub_GetReferenceArray(NubObject* Obj, int Typ, NubIntStatus* status) {
  if (!nub::object_and_status(Obj, status)) return nullptr;
  if (Typ == 0) return nullptr;
  nub::KindSlot s;
  if (Typ == 5 || Typ > 31 || Typ < 0 || !nub::kind_slot(Obj, Typ, &s)) {
    nub_writestatus(status, " nub_GetReferenceArray is undefined for Typ %d !\n", Typ);
    return nullptr;
  }
  return *s.ref;
}

int nub_HashEntitybyReference(NubObject* Obj, int Typ, NubIntStatus* status) {
  if (!nub::object_and_status(Obj, status)) return 2;
  reference_hash(Obj);
  const int first = Typ != 0 ? Typ : 0, last = Typ != 0 ? Typ : nub_GetNumberOfTypes();
  for (int c = first; c <= last; ++c) {
    int count = 0;
    nub_GetNumberOfEntities(Obj, c, &count, status);
    if (Typ == 0 && count <= 0) continue;
    const int* ref = kind_refs(Obj, c);
    if (ref != nullptr) hash_kind(Obj, c, count, ref);
  }
  return 0;
}

int nub_GetNumberOfEntitiesReferences(NubObject* Obj, int Typ, int* nbrRef, int** lstRef,
                                      NubIntStatus* status) {
  *nbrRef = 0;
  *lstRef = nullptr;
  if (!nub::object_and_status(Obj, status)) return 2;
  if (Typ != 0) {
    int count = 0;
    nub_GetNumberOfEntities(Obj, Typ, &count, status);
    if (count < 1) return 0;
  }
  nub_HashEntitybyReference(Obj, Typ, status);
  if (Typ == 0) return 0;
  UtiHybridHashBucket* kind = uti_HybridHashTabFind(Obj->HshRef, kKindEntry, 1, &Typ);
  if (kind != nullptr) *lstRef = sorted_list(kind->Tup, nbrRef);
  return 0;
}

int nub_GetEntititesFromReference(NubObject* Obj, int ref, int typ, int* nbrEnt, int** lstEnt,
                                  NubIntStatus* status) {
  *lstEnt = nullptr;
  *nbrEnt = 0;
  int count = 0;
  nub_GetNumberOfEntities(Obj, typ, &count, status);
  if (count <= 0 || typ < 1 || typ > 31) return 0;
  UtiHybridHashBucket* b = uti_HybridHashTabFind(Obj->HshRef, static_cast<int8_t>(typ), 1, &ref);
  if (b != nullptr) *lstEnt = sorted_list(b->Tup, nbrEnt);
  return 0;
}

int nub_GetMaxReferenceId(NubObject* Obj, int Typ, int* maxRef, NubIntStatus* status) {
  *maxRef = 0;
  if (!nub::object_and_status(Obj, status)) return 2;
  const int first = Typ != 0 ? Typ : 0, last = Typ != 0 ? Typ : nub_GetNumberOfTypes();
  for (int c = first; c <= last; ++c) {
    int count = 0;
    nub_GetNumberOfEntities(Obj, c, &count, status);
    const int* ref = count >= 1 ? kind_refs(Obj, c) : nullptr;
    if (ref == nullptr) continue;
    *maxRef = std::max(*maxRef, *std::max_element(ref + 1, ref + count + 1));
  }
  return 0;
}

int nub_cmp_idx(const void* a, const void* b) {
  const int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

int nub_GetSubMeshTriangles(NubObject* Obj, int ref, double* scaling, int* nbrVer, int* nbrEnt,
                            float** pcrd, unsigned** pindex, int** plink, NubIntStatus* status) {
  return hashed_submesh(Obj, 4, 3, ref, scaling, nbrVer, nbrEnt, pcrd, pindex, plink, status);
}

int nub_GetSubMeshEdges(NubObject* Obj, int ref, double* scaling, int* nbrVer, int* nbrEnt,
                        float** pcrd, unsigned** pindex, int** plink, NubIntStatus* status) {
  return hashed_submesh(Obj, 3, 2, ref, scaling, nbrVer, nbrEnt, pcrd, pindex, plink, status);
}

int nub_GetSubMeshQuadrilaterals(NubObject* Obj, int ref, double* scaling, int* nbrVer, int* nbrEnt,
                                 float** pcrd, unsigned** pindex, int** plink,
                                 NubIntStatus* status) {
  if (!submesh_start(Obj, scaling, nbrVer, nbrEnt, pcrd, pindex, plink, status)) return 2;
  if (Obj->NbrQua <= 0 || Obj->Qua == nullptr || Obj->QuaRef == nullptr) return 0;
  *pcrd = static_cast<float*>(std::malloc(sizeof(float) * 3 * (Obj->NbrVer + 1)));
  *pindex = static_cast<unsigned*>(std::malloc(sizeof(unsigned) * 4 * (Obj->NbrQua + 1)));
  *plink = static_cast<int*>(std::malloc(sizeof(int) * (Obj->NbrQua + 1)));
  for (int q = 1; q <= Obj->NbrQua; ++q) (*plink)[q - 1] = q;
  build_submesh(Obj, Obj->Qua, Obj->QuaRef, Obj->NbrQua, 4, ref, scaling, *plink, Obj->NbrQua,
                nbrVer, nbrEnt, *pcrd, *pindex);
  return 0;
}

int nub_GetSubMeshTetrahedra(NubObject* Obj, int ref, double* scaling, int* nbrVer, int* nbrEnt,
                             float** pcrd, unsigned** pindex, int** plink, NubIntStatus* status) {
  (void)ref;  // no tetrahedral sub-mesh is produced: always the empty answer
  if (!submesh_start(Obj, scaling, nbrVer, nbrEnt, pcrd, pindex, plink, status)) return 2;
  return 2;
}

int nub_FreeSubMesh(float** pcrd, unsigned** pindex) {
  if (pcrd != nullptr) {
    std::free(*pcrd);
    *pcrd = nullptr;
  }
  if (pindex != nullptr) {
    std::free(*pindex);
    *pindex = nullptr;
  }
  return 0;
}

int nub_SetSurfaceMeshPointers(NubObject* Obj, int nbrVer, int nbrTri, int nbrQua, double* crd,
                               int* tri, int* triid, int* qua, int* quaid, NubIntStatus* status) {
  if (!nub::object_and_status(Obj, status)) return 2;
  // The arrays replaced are released unless the caller hands the same ones back.
  const auto replace = [](auto** slot, auto* fresh) {
    if (*slot != fresh) std::free(*slot);
    *slot = fresh;
  };
  if (nbrVer > 0 && crd != nullptr) {
    Obj->NbrVer = nbrVer;
    replace(&Obj->Crd, reinterpret_cast<double(*)[3]>(crd));
    replace(&Obj->CrdRef, static_cast<int*>(nullptr));
    nub_freesol(Obj->CrdSol);
    Obj->CrdSol = nullptr;
  }
  if (nbrTri > 0 && tri != nullptr && triid != nullptr) {
    Obj->NbrTri = nbrTri;
    replace(&Obj->Tri, tri);
    replace(&Obj->TriRef, triid);
    nub_freesol(Obj->TriSol);
    Obj->TriSol = nullptr;
  }
  if (nbrQua > 0 && qua != nullptr && quaid != nullptr) {
    Obj->NbrQua = nbrQua;
    replace(&Obj->Qua, qua);
    replace(&Obj->QuaRef, quaid);
    nub_freesol(Obj->QuaSol);
    Obj->QuaSol = nullptr;
  }
  return 0;
}

int nub_SplitFromTetRef(NubObject* Obj, NubIntStatus* status) {
  if (!nub::object_and_status(Obj, status)) return 2;
  int nref = 0, *refs = nullptr;
  nub_GetNumberOfEntitiesReferences(Obj, 7, &nref, &refs, status);
  std::vector<int> mark(static_cast<size_t>(Obj->NbrVer) + 1, 0);
  nub::EntityFaces f;
  for (int r = 0; r < nref; ++r) {
    int ntet = 0, *tets = nullptr;
    nub_GetEntititesFromReference(Obj, refs[r], 7, &ntet, &tets, status);
    std::printf("  reference %10d %10d tets. \n", refs[r], ntet);
    // Tetrahedra with a vertex outside 1..NbrVer are not taken.
    int taken = 0;
    for (int i = 0; i < ntet; ++i) {
      if (tets[i] < 1 || tets[i] > Obj->NbrTet) continue;
      const int* v = Obj->Tet + 4 * static_cast<size_t>(tets[i]);
      bool inside = true;
      for (int m = 0; m < 4; ++m) inside = inside && v[m] >= 1 && v[m] <= Obj->NbrVer;
      if (inside) tets[taken++] = tets[i];
    }
    nub::FaceTable faces(taken, false);
    int nv = 0;
    for (int i = 0; i < taken; ++i) {
      const int* v = Obj->Tet + 4 * static_cast<size_t>(tets[i]);
      for (int m = 0; m < 4; ++m)
        if (mark[v[m]] != r + 1) {
          mark[v[m]] = r + 1;
          ++nv;
        }
      faces.count_entity(Obj, 7, tets[i], &f, status);
    }
    int boundary = 0;
    for (int i = 0; i < taken; ++i) boundary += faces.count_once(Obj, 7, tets[i], &f, status);
    faces.print_stat();
    std::printf("  Number of Vertex         %d \n", nv);
    std::printf("  Number of boundary faces %d \n", boundary);
    std::free(tets);
  }
  std::free(refs);
  return 0;
}

}  // extern "C"
