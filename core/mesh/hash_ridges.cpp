#include "core/mesh/hash_ridges.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/foundation/hash_chain.h"
#include "core/mesh/line_topology.h"

namespace {

using dravik::detail::pop_free;
using dravik::detail::push_free;

constexpr int kGrowthBuckets = 100000;

int head_of(const DravikHash3Table* tab, int p, int q) {
  const unsigned key = static_cast<unsigned>(q) + 4u * static_cast<unsigned>(p);
  return static_cast<int>(key & static_cast<unsigned>(tab->MaxSiz - 1));
}

DravikHash3Bucket* find_exact(const DravikHash3Table* tab, int p, int q) {
  for (DravikHash3Bucket* b = tab->Head[head_of(tab, p, q)]; b != nullptr; b = b->Nxt)
    if (b->Obj[0] == p && b->Obj[1] == q) return b;
  return nullptr;
}

void full_table_message() {
  std::fprintf(stderr, "  ## HASHTABLE FATAL ERROR: FULL HASH TABLE \n");
}

// Stores obj at the front of its chain; grows by one block when no bucket is free.
int insert(DravikHash3Table* tab, const int* obj) {
  if (tab->NxtFree == nullptr && dravik_newHash3MemBucket(tab, kGrowthBuckets) != 0) {
    full_table_message();
    return 1;
  }
  DravikHash3Bucket* b = pop_free(tab->NxtFree);
  for (int i = 0; i < 4; ++i) b->Obj[i] = obj[i];
  DravikHash3Bucket*& head = tab->Head[head_of(tab, obj[0], obj[1])];
  b->Nxt = head;
  head = b;
  ++tab->CurSiz;
  return 0;
}

// Visits the typed entries, heads in increasing order and each chain from its front, while fn
// returns true.
template <class Fn>
bool for_each_typed_entry(const DravikHash3Table* tab, Fn&& fn) {
  for (int h = 0; h < tab->MaxSiz; ++h)
    for (DravikHash3Bucket* b = tab->Head[h]; b != nullptr; b = b->Nxt)
      if (b->Obj[2] != 0 && !fn(b->Obj)) return false;
  return true;
}

int typed_count(const DravikHash3Table* tab) {
  int n = 0;
  for_each_typed_entry(tab, [&](const int*) { return ++n, true; });
  return n;
}

// Copies the typed entries into rows of `width` integers (p, q, then ref for width 3).
template <int width>
int* typed_rows(DravikHash3Table* tab, int* count) {
  *count = 0;
  if (tab == nullptr) return nullptr;
  const int n = typed_count(tab);
  if (n == 0) return nullptr;
  int* rows = static_cast<int*>(std::calloc(static_cast<std::size_t>(n) * width, sizeof(int)));
  if (rows == nullptr) return nullptr;
  int k = 0;
  for_each_typed_entry(tab, [&](const int* o) {
    int* r = rows + static_cast<std::size_t>(k++) * width;
    r[0] = o[0];
    r[1] = o[1];
    if (width == 3) r[2] = o[3];
    return true;
  });
  *count = n;
  return rows;
}

// Writes the typed edges as columns of `ld` integers; 2 when more than medge exist.
int extract_typed(DravikHash3Table* tab, int medge, int* nedge, int* inpoed, int ld, int* ledge,
                  int* letyp) {
  bool full = false;
  for_each_typed_entry(tab, [&](const int* o) {
    if (*nedge >= medge) {
      full = true;
      return false;
    }
    int* c = inpoed + static_cast<std::ptrdiff_t>(ld) * *nedge;
    c[0] = o[0];
    c[1] = o[1];
    for (int j = 2; j < ld; ++j) c[j] = 0;
    if (ledge != nullptr) ledge[*nedge] = o[3];
    if (letyp != nullptr) letyp[*nedge] = o[2];
    ++*nedge;
    return true;
  });
  return full ? 2 : 0;
}

DravikHash3Table* private_table(const lint* ihsh) {
  return ihsh == nullptr ? nullptr
                         : reinterpret_cast<DravikHash3Table*>(static_cast<intptr_t>(*ihsh));
}

DravikMesh* mesh_of(lint* izor) { return dravik_zor2Mesh(izor); }

DravikHash3Table* mesh_table(lint* izor) {
  DravikMesh* msh = mesh_of(izor);
  return msh == nullptr ? nullptr : msh->hshefr;
}

// Shared bodies of the mesh and private entries.
void find_type(DravikHash3Table* tab, int p, int q, int* fnd, int* typ) {
  DravikHash3Bucket* b = tab == nullptr ? nullptr : find_exact(tab, p, q);
  *fnd = b != nullptr;
  *typ = b != nullptr ? b->Obj[2] : 0;
}

// A missing table cannot take the edge: the caller hears of it (ierro 1).
void add_edge(DravikHash3Table* tab, int p, int q, int typ, int ref, int* ierro) {
  if (tab == nullptr) {
    *ierro = 1;
    return;
  }
  const int obj[4] = {p, q, typ, ref};
  *ierro = dravik_addHash3Table(tab, obj);
}

void remove_edge(DravikHash3Table* tab, int p, int q, int* old, int* ierro) {
  *ierro = 0;
  if (tab == nullptr) return;
  const int pair[2] = {p, q};
  *ierro = dravik_remHash3Table(tab, pair, old);
}

}  // namespace

extern "C" {

DravikHash3Table* dravik_newHash3Table(int size, int nbobj) {
  if (size <= 0) return nullptr;
  auto* tab = static_cast<DravikHash3Table*>(std::calloc(1, sizeof(DravikHash3Table)));
  if (tab == nullptr) return nullptr;
  tab->MaxAllocSiz = dravik::detail::pow2_floor(size);
  tab->Head = static_cast<DravikHash3Bucket**>(
      std::calloc(static_cast<std::size_t>(tab->MaxAllocSiz), sizeof(DravikHash3Bucket*)));
  if (tab->Head == nullptr) return dravik_freeHash3Table(tab);
  int a = 18;
  if (nbobj >= 1) {
    const int k = static_cast<int>(std::log(static_cast<double>(nbobj)));
    const double r = k / std::log(2.0);
    if (r >= 18) a = static_cast<int>(r);
  }
  tab->MaxSiz = tab->MaxAllocSiz < (1 << a) ? tab->MaxAllocSiz : (1 << a);
  if (dravik_newHash3MemBucket(tab, nbobj >= 1 ? nbobj : 1000) != 0)
    return dravik_freeHash3Table(tab);
  return tab;
}

int dravik_newHash3MemBucket(DravikHash3Table* tab, int n) {
  if (tab == nullptr || n < 0) return 1;
  const bool ok =
      dravik::detail::add_bucket_block<DravikHash3MemBucket>(tab, static_cast<std::size_t>(n) + 1);
  return ok ? 0 : 1;
}

DravikHash3Table* dravik_freeHash3Table(DravikHash3Table* tab) {
  if (tab == nullptr) return nullptr;
  dravik::detail::free_bucket_blocks(tab->MemBlk);
  std::free(tab->Head);
  std::free(tab);
  return nullptr;
}

DravikHash3Bucket* dravik_findHash3Table(DravikHash3Table* tab, const int* pair) {
  return tab == nullptr ? nullptr : find_exact(tab, pair[0], pair[1]);
}
DravikHash3Bucket* dravik_refHash3Table(DravikHash3Table* tab, const int* pair) {
  return dravik_findHash3Table(tab, pair);
}
DravikHash3Bucket* dravik_typHash3Table(DravikHash3Table* tab, const int* pair) {
  return dravik_findHash3Table(tab, pair);
}

int dravik_addHash3Table(DravikHash3Table* tab, const int* obj) {
  if (tab == nullptr) return 1;
  if (find_exact(tab, obj[0], obj[1]) != nullptr) return 2;
  return insert(tab, obj);
}

int dravik_addHash3TableNoCheck(DravikHash3Table* tab, const int* obj) {
  return tab == nullptr ? 1 : insert(tab, obj);
}

int dravik_remHash3Table(DravikHash3Table* tab, const int* pair, int* old) {
  if (tab == nullptr) return 1;
  for (DravikHash3Bucket** link = &tab->Head[head_of(tab, pair[0], pair[1])]; *link != nullptr;
       link = &(*link)->Nxt) {
    DravikHash3Bucket* b = *link;
    if (b->Obj[0] != pair[0] || b->Obj[1] != pair[1]) continue;
    *link = b->Nxt;
    if (old != nullptr)
      for (int i = 0; i < 4; ++i) old[i] = b->Obj[i];
    push_free(tab->NxtFree, b);
    --tab->CurSiz;
    return 0;
  }
  return 1;
}

kro_int3* dravik_efrHash3Table(DravikHash3Table* tab, int* count) {
  return reinterpret_cast<kro_int3*>(typed_rows<3>(tab, count));
}

kro_int4* dravik_efrHash4Table(DravikHash3Table* tab, int* count) {
  // The last two slots are zero; the callers fill them with the line topology.
  return reinterpret_cast<kro_int4*>(typed_rows<4>(tab, count));
}

int dravik_maxRefLine(DravikHash3Table* tab) {
  int ref = 0;
  if (tab != nullptr)
    for_each_typed_entry(tab, [&](const int* o) { return ref = o[3] > ref ? o[3] : ref, true; });
  return ref;
}

int dravik_cmpHash3Table(DravikHash3Table* tab, const int* lpoin) {
  if (tab == nullptr || lpoin == nullptr) return 0;
  kro_int4* keep = static_cast<kro_int4*>(
      std::malloc(static_cast<std::size_t>(tab->CurSiz > 0 ? tab->CurSiz : 1) * sizeof(kro_int4)));
  if (keep == nullptr) return 1;
  int n = 0;
  for (int h = 0; h < tab->MaxSiz; ++h) {
    for (DravikHash3Bucket* b = tab->Head[h]; b != nullptr;) {
      DravikHash3Bucket* nxt = b->Nxt;
      if (b->Obj[0] > 0 && b->Obj[1] > 0 && n < tab->CurSiz) {
        // The pair keeps its slots: lookups match it exactly as stored. An edge that lost an
        // end to the compaction is no edge any more and leaves the table, so that no edge is
        // ever written with vertex 0.
        const int p = lpoin[b->Obj[0] - 1], q = lpoin[b->Obj[1] - 1];
        if (p > 0 && q > 0) {
          keep[n][0] = p;
          keep[n][1] = q;
          keep[n][2] = b->Obj[2];
          keep[n][3] = b->Obj[3];
          ++n;
        }
      }
      push_free(tab->NxtFree, b);
      b = nxt;
    }
    tab->Head[h] = nullptr;
  }
  tab->CurSiz = 0;
  for (int i = 0; i < n; ++i) {
    if (insert(tab, keep[i]) != 0) std::printf("  ## ERROR: HASH TAB CANNOT ADD \n");
  }
  std::free(keep);
  return 0;
}

int dravik_setHash3Table(DravikHash3Table* tab, int* lpoin, int* lpoib) {
  if (tab == nullptr || lpoin == nullptr) return 1;
  for_each_typed_entry(tab, [&](const int* o) {
    for (int k = 0; k < 2; ++k) {
      // A compaction that mapped an end to 0 leaves it stored as 0: no vertex to mark.
      if (o[k] <= 0) continue;
      lpoin[o[k] - 1] = o[k];
      if (lpoib != nullptr) lpoib[o[k] - 1] = -1;
    }
    return true;
  });
  return 0;
}

int dravik_getDistLines(DravikHash3Table* tab, int npoin, int medge, int* nedge, int* inpoed,
                        int* ledge, int* letyp) {
  *nedge = 0;
  if (tab == nullptr || inpoed == nullptr || ledge == nullptr || letyp == nullptr) return 0;
  if (extract_typed(tab, medge, nedge, inpoed, 4, ledge, letyp) != 0) return 2;
  dravik_TopoLine(npoin, *nedge, inpoed);
  return 0;
}

int dravik_getDistLines0(DravikHash3Table* tab, int npoin, int medge, int* nedge, int* inpoed) {
  *nedge = 0;
  if (tab == nullptr || inpoed == nullptr) return 0;
  if (extract_typed(tab, medge, nedge, inpoed, 4, nullptr, nullptr) != 0) return 2;
  dravik_TopoLine(npoin, *nedge, inpoed);
  return 0;
}

int dravik_getLineEdges(DravikHash3Table* tab, int /*npoin*/, int medge, int* nedge, int* inpoed) {
  *nedge = 0;
  if (tab == nullptr || inpoed == nullptr) return 0;
  return extract_typed(tab, medge, nedge, inpoed, 2, nullptr, nullptr);
}

int dravik_getNbrDistLines(DravikHash3Table* tab, int* nedge) {
  *nedge = tab == nullptr ? 0 : typed_count(tab);
  return 0;
}

DravikHash3Table* dravik_zor2Hash3Table(lint* izor) { return mesh_table(izor); }

void gloinihashefr(lint* izor, int* size, int* nbobj) {
  DravikMesh* msh = mesh_of(izor);
  if (msh == nullptr) return;
  // A table already held is released, not lost.
  dravik_freeHash3Table(msh->hshefr);
  msh->hshefr = dravik_newHash3Table(*size, *nbobj);
}

void glofreehashefr(lint* izor) {
  DravikMesh* msh = mesh_of(izor);
  if (msh != nullptr) msh->hshefr = dravik_freeHash3Table(msh->hshefr);
}

void gloduplicatehashefr(lint* izor, lint* ihsh) {
  DravikMesh* msh = mesh_of(izor);
  *ihsh = 0;
  if (msh == nullptr) return;
  *ihsh = static_cast<lint>(reinterpret_cast<intptr_t>(msh->hshefr));
  msh->hshefr = nullptr;
}

void glofndhashefr(lint* izor, int* ipoi1, int* ipoi2, int* fnd, int* typ) {
  find_type(mesh_table(izor), *ipoi1, *ipoi2, fnd, typ);
}

void glofndrefefr(lint* izor, int* ipoi1, int* ipoi2, int* fnd, int* ref) {
  DravikHash3Table* tab = mesh_table(izor);
  const int pair[2] = {*ipoi1, *ipoi2};
  DravikHash3Bucket* b = dravik_refHash3Table(tab, pair);
  *fnd = b != nullptr;
  if (b != nullptr) *ref = b->Obj[3];
}

void glosetrefefr(lint* izor, int* ipoi1, int* ipoi2, int* fnd, int* ref) {
  const int pair[2] = {*ipoi1, *ipoi2};
  DravikHash3Bucket* b = dravik_refHash3Table(mesh_table(izor), pair);
  *fnd = b != nullptr;
  if (b != nullptr) b->Obj[3] = *ref;
}

void glotyphashefr(lint* izor, int* ipoi1, int* ipoi2, int* fnd, int* typ) {
  const int pair[2] = {*ipoi1, *ipoi2};
  DravikHash3Bucket* b = dravik_typHash3Table(mesh_table(izor), pair);
  *fnd = b != nullptr;
  if (b != nullptr) b->Obj[2] = *typ;
}

void glovfndhashefr(lint* izor, int* ipoi1, int* ipoi2, int* fnd, int* obj) {
  obj[0] = *ipoi1;
  obj[1] = *ipoi2;
  const int pair[2] = {*ipoi1, *ipoi2};
  DravikHash3Bucket* b = dravik_findHash3Table(mesh_table(izor), pair);
  *fnd = b != nullptr;
  if (b != nullptr)
    for (int i = 0; i < 4; ++i) obj[i] = b->Obj[i];
}

void glovupdhashefr(lint* izor, int* ipoi1, int* ipoi2, int* fnd, int* typ, int* ref) {
  const int pair[2] = {*ipoi1, *ipoi2};
  DravikHash3Bucket* b = dravik_findHash3Table(mesh_table(izor), pair);
  *fnd = b != nullptr;
  if (b == nullptr) return;
  b->Obj[2] = *typ;
  b->Obj[3] = *ref;
  if (*ref == 0 && *typ != 0)
    std::printf(" ****** glovupdhashefr : adding    %10d %10d  ref %d typ %d\n", *ipoi1, *ipoi2,
                *ref, *typ);
}

void gloaddhashefr(lint* izor, int* ipoi1, int* ipoi2, int* typ, int* ierro) {
  add_edge(mesh_table(izor), *ipoi1, *ipoi2, *typ, 0, ierro);
}

void glovaddhashefr(lint* izor, int* edge, int* ierro) {
  const int p = edge[0] < edge[1] ? edge[0] : edge[1];
  const int q = edge[0] < edge[1] ? edge[1] : edge[0];
  add_edge(mesh_table(izor), p, q, edge[2], edge[3], ierro);
}

void gloremhashefr(lint* izor, int* ipoi1, int* ipoi2, int* old, int* ierro) {
  remove_edge(mesh_table(izor), *ipoi1, *ipoi2, old, ierro);
}

void glosizhashefr(lint* izor, int* size) {
  DravikHash3Table* tab = mesh_table(izor);
  *size = tab == nullptr ? 0 : tab->CurSiz;
}

void glocmphashefr(lint* izor, int* lpoin, int* ierro) {
  *ierro = dravik_cmpHash3Table(mesh_table(izor), lpoin);
}

void glolpoinhashefr(lint* izor, int* lpoin, int* lpoib, int* ierro) {
  *ierro = dravik_setHash3Table(mesh_table(izor), lpoin, lpoib);
}

void glogetdlines(lint* izor, int* npoin, int* medge, int* nedge, int* inpoed, int* ledge,
                  int* letyp, int* ierro) {
  *ierro = dravik_getDistLines(mesh_table(izor), *npoin, *medge, nedge, inpoed, ledge, letyp);
}

void glogetedges(lint* izor, int* npoin, const int* medge, int* nedge, int* inpoed, int* ierro) {
  *ierro = dravik_getLineEdges(mesh_table(izor), *npoin, *medge, nedge, inpoed);
}

void glogetnbrdlines(lint* izor, int* nedge, int* ierro) {
  *ierro = dravik_getNbrDistLines(mesh_table(izor), nedge);
}

void glogetdlines0(lint* izor, int* npoin, int* medge, int* nedge, int* inpoed, int* ierro) {
  *ierro = dravik_getDistLines0(mesh_table(izor), *npoin, *medge, nedge, inpoed);
}

void uti_inihashefr(lint* ihsh, int* size, int* nbobj) {
  *ihsh = static_cast<lint>(reinterpret_cast<intptr_t>(dravik_newHash3Table(*size, *nbobj)));
}

void uti_freehashefr(lint* ihsh) {
  if (*ihsh == 0) return;
  dravik_freeHash3Table(private_table(ihsh));
  *ihsh = 0;
}

void uti_fndhashefr(lint* ihsh, int* ipoi1, int* ipoi2, int* fnd, int* typ) {
  find_type(private_table(ihsh), *ipoi1, *ipoi2, fnd, typ);
}

void uti_addhashefr(lint* ihsh, int* ipoi1, int* ipoi2, int* typ, int* ierro) {
  add_edge(private_table(ihsh), *ipoi1, *ipoi2, *typ, 0, ierro);
}

void uti_remhashefr(lint* ihsh, int* ipoi1, int* ipoi2, int* old, int* ierro) {
  remove_edge(private_table(ihsh), *ipoi1, *ipoi2, old, ierro);
}

void hshgetdlines(lint* ihsh, int* npoin, int* medge, int* nedge, int* inpoed, int* ledge,
                  int* letyp, int* ierro) {
  DravikHash3Table* tab = private_table(ihsh);
  if (tab == nullptr) {
    *nedge = 0;
    *ierro = 1;
    return;
  }
  *ierro = dravik_getDistLines(tab, *npoin, *medge, nedge, inpoed, ledge, letyp);
}

}  // extern "C"
