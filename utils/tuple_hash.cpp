#include "utils/tuple_hash.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/foundation/hash_chain.h"

namespace {

using dravik::detail::pop_free;
using dravik::detail::push_free;

constexpr long long kGrowthUnit = 100000;

UtiHybridHashBucket*& head_of(UtiHybridHashTable* hsh, int nkey, const int* obj) {
  return hsh
      ->Head[static_cast<unsigned>(key_obj(nkey, obj)) & static_cast<unsigned>(hsh->MaxSiz - 1)];
}

// One block of n buckets (no list attached), chained onto the free list.
bool new_bucket_block(UtiHybridHashTable* hsh, long long n) {
  auto* blk = static_cast<UtiHybridHashMemBucket*>(std::malloc(sizeof(UtiHybridHashMemBucket)));
  if (blk == nullptr) return false;
  blk->Buck = static_cast<UtiHybridHashBucket*>(
      std::calloc(static_cast<std::size_t>(n), sizeof(UtiHybridHashBucket)));
  if (blk->Buck == nullptr) {
    std::free(blk);
    return false;
  }
  dravik::detail::chain_onto_free_list(blk->Buck, static_cast<std::size_t>(n), hsh->NxtFree);
  blk->Nxt = hsh->MemBlk;
  hsh->MemBlk = blk;
  ++hsh->NbrMemBlk;
  return true;
}

// A new current block of `alloc` integers of which `usable` may be handed out.
bool new_data_block(UtiHybridHashTable* hsh, long long alloc, long long usable) {
  auto* blk = static_cast<UtiHybridHashMemData*>(std::malloc(sizeof(UtiHybridHashMemData)));
  if (blk == nullptr) return false;
  blk->Data = static_cast<int*>(std::calloc(static_cast<std::size_t>(alloc), sizeof(int)));
  if (blk->Data == nullptr) {
    std::free(blk);
    return false;
  }
  blk->IdxDat = 0;
  blk->NbrFreeDat = static_cast<int>(usable);
  blk->Nxt = hsh->MemDat;
  hsh->MemDat = blk;
  return true;
}

void growth_failure(int ncall) {
  std::fprintf(stderr, "  ## HASHTABLE FATAL ERROR: FULL HASH TABLE NCALL %d SIZE %lld \n", ncall,
               static_cast<long long>(ncall) * kGrowthUnit);
}

template <class Fn>
void for_each_bucket(UtiHybridHashTable* hsh, Fn&& fn) {
  for (int h = 0; h < hsh->MaxSiz; ++h)
    for (UtiHybridHashBucket* b = hsh->Head[h]; b != nullptr; b = b->Nxt) fn(b);
}

UtiHybridHashTable* table_of(const int64_t* p_hsh) {
  return p_hsh == nullptr ? nullptr
                          : reinterpret_cast<UtiHybridHashTable*>(static_cast<intptr_t>(*p_hsh));
}

}  // namespace

extern "C" {

int key_obj(int nkey, const int* obj) {
  unsigned key = 4u * static_cast<unsigned>(obj[0]);
  for (int i = 1; i < nkey; ++i) key += static_cast<unsigned>(obj[i]);
  return static_cast<int>(key);
}

int equal_obj(int nkey, const int* obj1, const int* obj2) {
  for (int i = 0; i < nkey; ++i)
    if (obj1[i] != obj2[i]) return 0;
  return 1;
}

int uti_NewHybridHashMemBucket(UtiHybridHashTable* hsh, int n) {
  return hsh != nullptr && n > 0 && new_bucket_block(hsh, n) ? 1 : 0;
}

int uti_NewHybridHashMemData(UtiHybridHashTable* hsh, int n) {
  return hsh != nullptr && n > 0 && new_data_block(hsh, n, n) ? 1 : 0;
}

UtiHybridHashTable* uti_NewHybridHashTable(int size, int nbrobj) {
  if (size <= 0) return nullptr;
  auto* hsh = static_cast<UtiHybridHashTable*>(std::calloc(1, sizeof(UtiHybridHashTable)));
  if (hsh == nullptr) return nullptr;
  hsh->MaxSiz = dravik::detail::pow2_floor(size);
  hsh->ncall_data = 1;
  hsh->ncall_buck = 1;
  hsh->Head = static_cast<UtiHybridHashBucket**>(
      std::calloc(static_cast<std::size_t>(hsh->MaxSiz), sizeof(UtiHybridHashBucket*)));
  const long long n = nbrobj >= 1 ? nbrobj : 1000;
  if (hsh->Head == nullptr || !new_bucket_block(hsh, n + 1) || !new_data_block(hsh, n + 1, n))
    return uti_FreeHybridHashTable(hsh);
  return hsh;
}

UtiHybridHashTable* uti_FreeHybridHashTable(UtiHybridHashTable* hsh) {
  if (hsh == nullptr) return nullptr;
  if (hsh->Head != nullptr)
    for_each_bucket(hsh, [](UtiHybridHashBucket* b) { b->Tup = uti_FreeTuple(b->Tup); });
  for (UtiHybridHashMemBucket* blk = hsh->MemBlk; blk != nullptr;) {
    UtiHybridHashMemBucket* nxt = blk->Nxt;
    std::free(blk->Buck);
    std::free(blk);
    blk = nxt;
  }
  for (UtiHybridHashMemData* blk = hsh->MemDat; blk != nullptr;) {
    UtiHybridHashMemData* nxt = blk->Nxt;
    std::free(blk->Data);
    std::free(blk);
    blk = nxt;
  }
  std::free(hsh->Head);
  std::free(hsh);
  return nullptr;
}

UtiHybridHashBucket* uti_AddHybridHashTab(UtiHybridHashTable* hsh, int8_t typ, int n, int nkey,
                                          const int* obj) {
  // Sizes are kept in 8 bits: anything outside them cannot be stored faithfully.
  if (hsh == nullptr || obj == nullptr || nkey < 1 || n < nkey || n > 127) return nullptr;
  if (hsh->NxtFree == nullptr) {
    hsh->ncall_buck *= 2;
    if (!new_bucket_block(hsh, hsh->ncall_buck * kGrowthUnit + 1)) {
      growth_failure(hsh->ncall_buck);
      return nullptr;
    }
  }
  if (hsh->MemDat->NbrFreeDat < n) {
    hsh->ncall_data *= 2;
    const long long usable = hsh->ncall_data * kGrowthUnit;
    if (!new_data_block(hsh, usable, usable)) {
      growth_failure(hsh->ncall_data);
      return nullptr;
    }
  }
  UtiHybridHashMemData* dat = hsh->MemDat;
  UtiHybridHashBucket* b = pop_free(hsh->NxtFree);
  b->Typ = typ;
  b->SizDat = static_cast<int8_t>(n);
  b->SizKey = static_cast<int8_t>(nkey);
  b->Tup = nullptr;
  b->Dat = dat->Data + dat->IdxDat;
  std::memcpy(b->Dat, obj, static_cast<std::size_t>(n) * sizeof(int));
  dat->IdxDat += n;
  dat->NbrFreeDat -= n;
  UtiHybridHashBucket*& head = head_of(hsh, nkey, obj);
  b->Nxt = head;
  head = b;
  ++hsh->CurSiz;
  return b;
}

UtiHybridHashBucket* uti_HybridHashTabFind(UtiHybridHashTable* hsh, int8_t Typ, int nkey,
                                           const int* obj) {
  if (hsh == nullptr || obj == nullptr || nkey < 1) return nullptr;
  for (UtiHybridHashBucket* b = head_of(hsh, nkey, obj); b != nullptr; b = b->Nxt)
    if ((Typ <= 0 || b->Typ == Typ) && b->SizKey == nkey && equal_obj(nkey, b->Dat, obj) == 1)
      return b;
  return nullptr;
}

int uti_HybridHashFreeTyp(UtiHybridHashTable* hsh, int8_t Typ) {
  if (hsh == nullptr) return 0;
  int removed = 0;
  for (int h = 0; h < hsh->MaxSiz; ++h) {
    for (UtiHybridHashBucket** link = &hsh->Head[h]; *link != nullptr;) {
      UtiHybridHashBucket* b = *link;
      if (b->Typ != Typ) {
        link = &b->Nxt;
        continue;
      }
      *link = b->Nxt;
      b->Tup = uti_FreeTuple(b->Tup);
      push_free(hsh->NxtFree, b);
      ++removed;
    }
  }
  return removed;
}

void uti_HybridHashTableStat(UtiHybridHashTable* hsh) {
  if (hsh == nullptr) return;
  dravik::detail::print_chain_stats<int>(
      hsh->MaxSiz, [&](long long h) { return dravik::detail::chain_length(hsh->Head[h]); });
}

void utif_newhybridhashtable(int64_t* p_hsh, int* p_size, int* p_nbrobj, int* ierro) {
  UtiHybridHashTable* hsh = uti_NewHybridHashTable(*p_size, *p_nbrobj);
  *p_hsh = static_cast<int64_t>(reinterpret_cast<intptr_t>(hsh));
  *ierro = 0;
  if (hsh == nullptr) {
    std::printf("  ## ERROR: UTIF_NEWHYBRIDHASHTABLE FAILS SIZE = %d  NBROBJ = %d\n", *p_size,
                *p_nbrobj);
    *ierro = 1;
  }
}

void utif_freehybridhashtable(int64_t* p_hsh, int* ierro) {
  UtiHybridHashTable* hsh = table_of(p_hsh);
  if (hsh == nullptr) {
    *ierro = 1;
    return;
  }
  uti_FreeHybridHashTable(hsh);
  *p_hsh = 0;
}

void utif_addhybridhashtab(int64_t* p_hsh, int* p_typ, int* p_n, int* p_nkey, int* obj,
                           int* ierro) {
  UtiHybridHashTable* hsh = table_of(p_hsh);
  const bool typ_ok = *p_typ >= -128 && *p_typ <= 127;
  *ierro = (hsh != nullptr && typ_ok &&
            uti_AddHybridHashTab(hsh, static_cast<int8_t>(*p_typ), *p_n, *p_nkey, obj) != nullptr)
               ? 0
               : 1;
}

void utif_hybridhashtabfind(int64_t* p_hsh, int* p_typ, int* /*p_n*/, int* p_nkey, int* obj,
                            int* fnd, int* fnd_obj, int* ierro) {
  UtiHybridHashTable* hsh = table_of(p_hsh);
  if (hsh == nullptr) {
    *ierro = 1;
    return;
  }
  *ierro = 0;
  // No entry carries a type beyond 8 bits; a negative type accepts any, like 0.
  UtiHybridHashBucket* b =
      *p_typ > 127
          ? nullptr
          : uti_HybridHashTabFind(hsh, static_cast<int8_t>(*p_typ < 0 ? 0 : *p_typ), *p_nkey, obj);
  *fnd = b != nullptr;
  if (b != nullptr) std::memcpy(fnd_obj, b->Dat, static_cast<std::size_t>(b->SizDat) * sizeof(int));
}

void uti_iSort2(int* p0, int* p1) { dravik::detail::sort2(p0, p1); }
void utif_isort3(int* p0, int* p1, int* p2) { dravik::detail::sort3(p0, p1, p2); }

}  // extern "C"
