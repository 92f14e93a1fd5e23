#include "core/cad/cad_hash_table.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/cad_model/model.h"

namespace {

constexpr int kBlockSize = 100001;

int hash_object(const DravikHashCadTable* hsh, ego obj) {
  return static_cast<int>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(obj))) &
         (hsh->MaxSiz - 1);
}

int hash_edge(const DravikHashCadTable* hsh, const int* nod) {
  return (nod[0] + nod[1]) & (hsh->MaxSiz - 1);
}

// Chains n new buckets into the free list and the block at the front of MemBlk.
bool add_block(DravikHashCadTable* hsh, int n) {
  auto* blk = static_cast<DravikHashCadMemBucket*>(std::malloc(sizeof(DravikHashCadMemBucket)));
  auto* dat = static_cast<DravikHashCadBucket*>(std::calloc(n, sizeof(DravikHashCadBucket)));
  if (blk == nullptr || dat == nullptr) {
    std::free(blk);
    std::free(dat);
    return false;
  }
  for (int i = 0; i < n - 1; ++i) dat[i].Nxt = &dat[i + 1];
  dat[n - 1].Nxt = hsh->NxtFree;
  hsh->NxtFree = dat;
  blk->Dat = dat;
  blk->Nxt = hsh->MemBlk;
  hsh->MemBlk = blk;
  ++hsh->NbrMemBlk;
  return true;
}

// A free bucket pushed on chain `key` with CadObj and Obj set; null when memory is short.
DravikHashCadBucket* insert(DravikHashCadTable* hsh, int key, ego cadObj, const int* obj) {
  if (hsh->NxtFree == nullptr && !add_block(hsh, kBlockSize)) {
    std::fprintf(stderr, "  ## HASHTABLE FATAL ERROR: FULL HASH TABLE \n");
    return nullptr;
  }
  DravikHashCadBucket* b = hsh->NxtFree;
  hsh->NxtFree = b->Nxt;
  b->CadObj = cadObj;
  b->Obj[0] = obj[0];
  b->Obj[1] = obj[1];
  b->CadLnk = nullptr;
  b->Nxt = hsh->Head[key];
  hsh->Head[key] = b;
  ++hsh->CurSiz;
  return b;
}

// Range of an edge and its arc length over it; false when the edge cannot be read.
bool edge_extent(ego edge, double range[2], double* len) {
  ego geom = nullptr, *children = nullptr;
  int oclass = 0, mtype = 0, nchild = 0, *senses = nullptr;
  if (EG_getTopology(edge, &geom, &oclass, &mtype, range, &nchild, &children, &senses) != 0)
    return false;
  return EG_arcLength(edge, range[0], range[1], len) == 0;
}

bool equivalent_edges(ego stored, ego edge) {
  double rs[4] = {}, re[4] = {}, ls = 0, le = 0;
  if (!edge_extent(stored, rs, &ls) || !edge_extent(edge, re, &le)) return false;
  if (std::fabs(rs[0] - re[0]) <= 1e-6 && std::fabs(rs[1] - re[1]) <= 1e-6) return true;
  return std::fabs(ls - le) <= 1e-6 * ls;
}

// -1, 0 or 1 as x(1:n) comes before, with or after y(1:n) in lexicographic order.
template <class T>
int lexicographic(const T* x, const T* y, int n) {
  for (int c = 0; c < n; ++c) {
    if (x[c] < y[c]) return -1;
    if (x[c] > y[c]) return 1;
  }
  return 0;
}

}  // namespace

extern "C" {

DravikHashCadTable* dravik_newHashCadTable(int size, int nbrobj) {
  if (size <= 0) return nullptr;
  auto* hsh = static_cast<DravikHashCadTable*>(std::calloc(1, sizeof(DravikHashCadTable)));
  if (hsh == nullptr) return nullptr;
  hsh->MaxSiz = 1 << static_cast<int>(std::log(static_cast<double>(size)) / std::log(2.0));
  hsh->Head =
      static_cast<DravikHashCadBucket**>(std::calloc(hsh->MaxSiz, sizeof(DravikHashCadBucket*)));
  if (hsh->Head == nullptr || !add_block(hsh, nbrobj < 1 ? 1001 : nbrobj + 1)) {
    std::free(hsh->Head);
    std::free(hsh);
    return nullptr;
  }
  return hsh;
}

DravikHashCadTable* dravik_freeHashCadTable(DravikHashCadTable* hsh) {
  if (hsh == nullptr) return nullptr;
  for (int k = 0; k < hsh->MaxSiz; ++k)
    for (DravikHashCadBucket* b = hsh->Head[k]; b != nullptr; b = b->Nxt)
      for (CadLink* l = b->CadLnk; l != nullptr;) {
        CadLink* nxt = l->Nxt;
        std::free(l);
        l = nxt;
      }
  for (DravikHashCadMemBucket* m = hsh->MemBlk; m != nullptr;) {
    DravikHashCadMemBucket* nxt = m->Nxt;
    std::free(m->Dat);
    std::free(m);
    m = nxt;
  }
  std::free(hsh->Head);
  std::free(hsh);
  return nullptr;
}

DravikHashCadBucket* dravik_findAllHashCadTable(DravikHashCadTable* hsh, ego cadObj) {
  if (hsh == nullptr || cadObj == nullptr) return nullptr;
  for (DravikHashCadBucket* b = hsh->Head[hash_object(hsh, cadObj)]; b != nullptr; b = b->Nxt)
    if (b->CadObj == cadObj) return b;
  return nullptr;
}

int* dravik_findHashCadTable(DravikHashCadTable* hsh, ego cadObj) {
  DravikHashCadBucket* b = dravik_findAllHashCadTable(hsh, cadObj);
  return b == nullptr ? nullptr : b->Obj;
}

int dravik_addHashCadTable(DravikHashCadTable* hsh, ego cadObj, int* obj) {
  if (hsh == nullptr) return 0;
  if (dravik_findAllHashCadTable(hsh, cadObj) != nullptr) return 2;
  return insert(hsh, hash_object(hsh, cadObj), cadObj, obj) == nullptr ? 1 : 0;
}

int dravik_addLinkHashCadTable(DravikHashCadTable* hsh, ego cadObj, ego Lnk) {
  DravikHashCadBucket* b = dravik_findAllHashCadTable(hsh, cadObj);
  if (b == nullptr) return 0;
  auto* l = static_cast<CadLink*>(std::malloc(sizeof(CadLink)));
  if (l == nullptr) return 0;
  l->Obj = Lnk;
  l->Nxt = b->CadLnk;
  b->CadLnk = l;
  return 1;
}

int* dravik_findHashCadEdge(DravikHashCadTable* hsh, ego cadObj, int* nod, ego* fnd) {
  if (fnd != nullptr) *fnd = nullptr;
  if (hsh == nullptr || nod == nullptr) return nullptr;
  for (DravikHashCadBucket* b = hsh->Head[hash_edge(hsh, nod)]; b != nullptr; b = b->Nxt) {
    const bool same = (b->Obj[0] == nod[0] && b->Obj[1] == nod[1]) ||
                      (b->Obj[0] == nod[1] && b->Obj[1] == nod[0]);
    if (same && equivalent_edges(b->CadObj, cadObj)) {
      if (fnd != nullptr) *fnd = b->CadObj;
      return b->Obj;
    }
  }
  return nullptr;
}

int dravik_addHashCadEdge(DravikHashCadTable* hsh, ego cadObj, int* nod) {
  if (hsh == nullptr) return 0;
  ego fnd = nullptr;
  if (dravik_findHashCadEdge(hsh, cadObj, nod, &fnd) != nullptr) return 2;
  return insert(hsh, hash_edge(hsh, nod), cadObj, nod) == nullptr ? 1 : 0;
}

void dravik_statHashCadTable(DravikHashCadTable* hsh) {
  if (hsh == nullptr) return;
  long long nobj = 0, ncol = 0, nempty = 0, maxcol = 0, nmulti = 0;
  for (int k = 0; k < hsh->MaxSiz; ++k) {
    long long n = 0;
    for (const DravikHashCadBucket* b = hsh->Head[k]; b != nullptr; b = b->Nxt) ++n;
    if (n == 0) {
      ++nempty;
      continue;
    }
    nobj += n;
    ncol += n - 1;
    if (n - 1 > maxcol) maxcol = n - 1;
    if (n >= 2) ++nmulti;
  }
  std::printf("    Number of objects    %lld Table size %lld\n", nobj,
              static_cast<long long>(hsh->MaxSiz));
  std::printf("    Number of collisions %lld\n", ncol);
  std::printf("    Number of empty box  %lld\n", nempty);
  std::printf("    Maximum number of collisons for a key %lld\n", maxcol);
  // No chain with a collision: the mean is 0 rather than a division by zero.
  std::printf("    Mean    number of collisons for a key %2.2lf\n",
              nmulti > 0 ? static_cast<double>(ncol) / nmulti : 0.0);
}

int cmp_cadnodes(const void* a, const void* b) {
  return lexicographic(static_cast<const CadNodes*>(a)->xyz, static_cast<const CadNodes*>(b)->xyz,
                       3);
}

int cmp_cadedges(const void* a, const void* b) {
  return lexicographic(static_cast<const CadEdges*>(a)->nod, static_cast<const CadEdges*>(b)->nod,
                       2);
}

}  // extern "C"
