#include "core/foundation/int_map.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/foundation/exit.h"
#include "core/foundation/hash_chain.h"

namespace {

constexpr int kGrowthBuckets = 100000;

DravikHash2Bucket*& head_of(DravikHash2Table* tab, int key) {
  return tab->Head[static_cast<unsigned>(key) & static_cast<unsigned>(tab->MaxSiz - 1)];
}

StaticHash* set_of(const int64_t* ihsh) {
  return ihsh == nullptr ? nullptr : reinterpret_cast<StaticHash*>(static_cast<intptr_t>(*ihsh));
}

bool in_range(const StaticHash* hsh, int e) { return e >= 0 && e <= hsh->nbrEnt; }

}  // namespace

extern "C" {

int dravik_newHash2MemBucket(DravikHash2Table* tab, int n) {
  if (tab == nullptr || n < 0) return 1;
  const bool ok =
      dravik::detail::add_bucket_block<DravikHash2MemBucket>(tab, static_cast<std::size_t>(n) + 1);
  return ok ? 0 : 1;
}

DravikHash2Table* dravik_newHash2Table(int size, int nbrobj) {
  if (size <= 0) return nullptr;
  auto* tab = static_cast<DravikHash2Table*>(std::calloc(1, sizeof(DravikHash2Table)));
  if (tab == nullptr) return nullptr;
  tab->MaxSiz = dravik::detail::pow2_floor(size);
  tab->Head = static_cast<DravikHash2Bucket**>(
      std::calloc(static_cast<std::size_t>(tab->MaxSiz), sizeof(DravikHash2Bucket*)));
  if (tab->Head == nullptr || dravik_newHash2MemBucket(tab, nbrobj >= 1 ? nbrobj : 1000) != 0)
    return dravik_freeHash2Table(tab);
  return tab;
}

DravikHash2Table* dravik_freeHash2Table(DravikHash2Table* tab) {
  if (tab == nullptr) return nullptr;
  dravik::detail::free_bucket_blocks(tab->MemBlk);
  std::free(tab->Head);
  std::free(tab);
  return nullptr;
}

DravikHash2Bucket* dravik_findHash2Table(DravikHash2Table* tab, const int* obj) {
  if (tab == nullptr) return nullptr;
  for (DravikHash2Bucket* b = head_of(tab, obj[0]); b != nullptr; b = b->Nxt)
    if (b->Obj[0] == obj[0]) return b;
  return nullptr;
}

int dravik_addHash2Table(DravikHash2Table* tab, const int* obj) {
  // Without a table the pair cannot be kept: the caller hears of it.
  if (tab == nullptr) return 1;
  if (dravik_findHash2Table(tab, obj) != nullptr) return 2;
  if (tab->NxtFree == nullptr && dravik_newHash2MemBucket(tab, kGrowthBuckets) != 0) {
    std::fprintf(stderr, "  ## HASHTABLE FATAL ERROR: FULL HASH TABLE \n");
    return 1;
  }
  DravikHash2Bucket* b = dravik::detail::pop_free(tab->NxtFree);
  b->Obj[0] = obj[0];
  b->Obj[1] = obj[1];
  DravikHash2Bucket*& head = head_of(tab, obj[0]);
  b->Nxt = head;
  head = b;
  ++tab->CurSiz;
  return 0;
}

void dravik_statHash2Table(DravikHash2Table* tab) {
  if (tab == nullptr) return;
  dravik::detail::print_chain_stats<long long>(
      tab->MaxSiz, [&](long long h) { return dravik::detail::chain_length(tab->Head[h]); });
}

void INISTATICHASH(StaticHash* hsh, int nbrEnt) {
  hsh->Tag = 0;
  hsh->nbrEnt = nbrEnt;
  hsh->Bit = nullptr;
}

void FREESTATICHASH(StaticHash* hsh) {
  std::free(hsh->Bit);
  hsh->Bit = nullptr;
}

void ADDSTATICHASH1(StaticHash* hsh, int ient) {
  hsh->Bit[ient >> 3] |= static_cast<unsigned char>(1u << (ient & 7));
}

void TAGSTATICHASH(StaticHash* hsh) {
  std::fprintf(stderr,
               "  ## ERROR: STATICHASH: THE HASH STATIC TAB IS FULL: ALLOCATING STANDARD MARK FOR "
               "%d ENTITIES\n",
               hsh->nbrEnt);
  hsh->Bit =
      static_cast<unsigned char*>(std::calloc(static_cast<std::size_t>(hsh->nbrEnt / 8) + 1, 1));
  if (hsh->Bit == nullptr) {
    std::fprintf(stderr, "  ## ERROR: STATICHAS: FATAL ERROR: ALLOCATION FAILED ! => MUST EXIT\n");
    dravik::raise_exit(DRAVIK_EXIT_MEMORY);
  }
  for (int b = 0; b < STATIC_HASH_BUCKETS; ++b) {
    if ((hsh->Tag & (1 << b)) == 0) continue;
    for (int i = 1; i <= hsh->Tab[b][0]; ++i) ADDSTATICHASH1(hsh, hsh->Tab[b][i]);
  }
}

int ADDSTATICHASH0(StaticHash* hsh, int ient) {
  const int b = ient & (STATIC_HASH_BUCKETS - 1);
  if ((hsh->Tag & (1 << b)) == 0) {
    hsh->Tag |= 1 << b;
    hsh->Tab[b][0] = 1;
    hsh->Tab[b][1] = ient;
    return 0;
  }
  if (hsh->Tab[b][0] >= STATIC_HASH_ROOM) return 1;
  hsh->Tab[b][++hsh->Tab[b][0]] = ient;
  return 0;
}

int ADDSTATICHASH(StaticHash* hsh, int ient) {
  // Entities outside 0..nbrEnt have no place in the bit array the set may switch to.
  if (!in_range(hsh, ient)) return 1;
  if (hsh->Bit == nullptr && ADDSTATICHASH0(hsh, ient) == 0) return 0;
  if (hsh->Bit == nullptr) TAGSTATICHASH(hsh);
  ADDSTATICHASH1(hsh, ient);
  return 0;
}

int FNDSTATICHASH1(const StaticHash* hsh, int ient) {
  return (hsh->Bit[ient >> 3] >> (ient & 7)) & 1;
}

int FNDSTATICHASH0(const StaticHash* hsh, int ient) {
  const int b = ient & (STATIC_HASH_BUCKETS - 1);
  if ((hsh->Tag & (1 << b)) == 0) return 0;
  for (int i = hsh->Tab[b][0]; i >= 1; --i)
    if (hsh->Tab[b][i] == ient) return 1;
  return 0;
}

int FNDSTATICHASH(const StaticHash* hsh, int ient) {
  if (!in_range(hsh, ient)) return 0;
  return hsh->Bit != nullptr ? FNDSTATICHASH1(hsh, ient) : FNDSTATICHASH0(hsh, ient);
}

void uti_newstatichash(int64_t* ihsh) {
  auto* hsh = static_cast<StaticHash*>(std::malloc(sizeof(StaticHash)));
  if (hsh != nullptr) INISTATICHASH(hsh, 0);
  *ihsh = static_cast<int64_t>(reinterpret_cast<intptr_t>(hsh));
}

void uti_inistatichash(int64_t* ihsh, int* nbrEnt) {
  StaticHash* hsh = set_of(ihsh);
  if (hsh == nullptr) return;
  // A bit array of an earlier use is released, not lost.
  FREESTATICHASH(hsh);
  INISTATICHASH(hsh, *nbrEnt);
}

void uti_resstatichash(int64_t* ihsh) {
  StaticHash* hsh = set_of(ihsh);
  if (hsh != nullptr) FREESTATICHASH(hsh);
}

void uti_freestatichash(int64_t* ihsh) {
  StaticHash* hsh = set_of(ihsh);
  if (hsh == nullptr) return;
  FREESTATICHASH(hsh);
  std::free(hsh);
  *ihsh = 0;
}

void uti_addstatichash(int64_t* ihsh, int* ient, int* ierro) {
  StaticHash* hsh = set_of(ihsh);
  *ierro = hsh == nullptr ? 1 : ADDSTATICHASH(hsh, *ient);
}

void uti_findstatichash(int64_t* ihsh, int* ient, int* fnd) {
  StaticHash* hsh = set_of(ihsh);
  *fnd = hsh == nullptr ? 0 : FNDSTATICHASH(hsh, *ient);
}

}  // extern "C"
