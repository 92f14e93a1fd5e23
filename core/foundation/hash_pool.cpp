#include "core/foundation/hash_pool.h"

#include <cstdio>
#include <cstdlib>

#include "core/foundation/hash_chain.h"

DravikGenHashTable* DravikGloGenHashTab[DRAVIK_GEN_HASH_SLOTS] = {};

namespace {

DravikGenHashTable* slot_table(const int* idxHash) {
  if (idxHash == nullptr || *idxHash < 0 || *idxHash >= DRAVIK_GEN_HASH_SLOTS) return nullptr;
  return DravikGloGenHashTab[*idxHash];
}

DravikGenBucket*& head_of(DravikGenHashTable* tab, const int* obj) {
  unsigned key = 0;
  for (int i = 0; i < tab->SizObj; ++i) key += static_cast<unsigned>(obj[i]);
  int h = static_cast<int>(key) % tab->MaxSiz;
  if (h < 0) h += tab->MaxSiz;
  return tab->Head[h];
}

void release(DravikGenHashTable* tab) {
  if (tab == nullptr) return;
  std::free(tab->Dat);
  std::free(tab->Head);
  std::free(tab);
}

}  // namespace

extern "C" {

int cmp_gen(int sizobj, const int* obj1, const int* obj2) {
  for (int i = 0; i < sizobj; ++i) {
    bool found = false;
    for (int j = 0; j < sizobj && !found; ++j) found = obj1[i] == obj2[j];
    if (!found) return 0;
  }
  return 1;
}

int allochash(int* idxHash, int* psize, int* psizobj, int* pnbrobj) {
  *idxHash = -1;
  if (*psize <= 0 || *pnbrobj <= 0 || *psizobj <= 0) return -1;
  int slot = 0;
  while (slot < DRAVIK_GEN_HASH_SLOTS && DravikGloGenHashTab[slot] != nullptr) ++slot;
  if (slot == DRAVIK_GEN_HASH_SLOTS) {
    std::printf("  ## ERROR: ALLOCHASH: NO MORE FREE HASH TABLES AVAILABLE\n");
    return -1;
  }
  auto* tab = static_cast<DravikGenHashTable*>(std::calloc(1, sizeof(DravikGenHashTable)));
  if (tab == nullptr) return -1;
  const std::size_t nb = static_cast<std::size_t>(*pnbrobj) + 1;
  tab->MaxSiz = *psize;
  tab->SizObj = *psizobj;
  tab->NbrObj = *pnbrobj;
  tab->Dat = static_cast<DravikGenBucket*>(std::calloc(nb, sizeof(DravikGenBucket)));
  tab->Head = static_cast<DravikGenBucket**>(
      std::calloc(static_cast<std::size_t>(*psize) + 1, sizeof(DravikGenBucket*)));
  if (tab->Dat == nullptr || tab->Head == nullptr) {
    release(tab);
    return -1;
  }
  dravik::detail::chain_onto_free_list(tab->Dat, nb, tab->NxtFree);
  DravikGloGenHashTab[slot] = tab;
  *idxHash = slot;
  std::printf("   hashtab %d: allocated %4.2f Mo \n", slot + 1,
              (16.0 * tab->NbrObj + 8.0 * tab->MaxSiz + 24.0) / 1048576.0);
  return slot;
}

void freehash(int* idxHash) {
  if (*idxHash < 0 || *idxHash >= DRAVIK_GEN_HASH_SLOTS) return;
  release(DravikGloGenHashTab[*idxHash]);
  DravikGloGenHashTab[*idxHash] = nullptr;
  *idxHash = -1;
}

void addhash(int* idxHash, int* idxobj, int* obj, int* ierro) {
  *ierro = 1;
  DravikGenHashTable* tab = slot_table(idxHash);
  if (tab == nullptr) return;
  DravikGenBucket*& head = head_of(tab, obj);
  DravikGenBucket* b = dravik::detail::pop_free(tab->NxtFree);
  if (b == nullptr) {
    std::fprintf(stderr, "## GENHASHTABLE FATAL ERROR: FULL HASH TABLE %d \n", *idxHash);
    return;
  }
  b->Obj = *idxobj;
  b->Nxt = head;
  head = b;
  *ierro = 0;
}

void findhash(int* idxHash, int* obj, int* idxfnd, int* nnode, int* objects, int* ierro) {
  *ierro = 1;
  *idxfnd = 0;
  DravikGenHashTable* tab = slot_table(idxHash);
  if (tab == nullptr) return;
  for (DravikGenBucket* b = head_of(tab, obj); b != nullptr; b = b->Nxt) {
    const int* column = objects + static_cast<std::ptrdiff_t>(*nnode) * (b->Obj - 1);
    if (cmp_gen(tab->SizObj, column, obj) == 1) {
      *idxfnd = b->Obj;
      break;
    }
  }
  *ierro = 0;
}

}  // extern "C"
