#include "core/foundation/hash_faces.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/foundation/hash_chain.h"

DravikHashTable* DravikGloHashTab = nullptr;

namespace {

using dravik::detail::pop_free;
using dravik::detail::push_free;

// Keys are sums of vertex numbers; a negative one still lands on a valid head.
DravikHashBucket*& head_of(DravikHashTable* tab, int key) {
  int h = key % tab->MaxSiz;
  if (h < 0) h += tab->MaxSiz;
  return tab->Head[h];
}

void reset(DravikHashTable* tab) {
  const std::size_t n = static_cast<std::size_t>(tab->NbrObj) + 1;
  std::memset(static_cast<void*>(tab->Dat), 0, n * sizeof(DravikHashBucket));
  std::memset(static_cast<void*>(tab->Head), 0,
              (static_cast<std::size_t>(tab->MaxSiz) + 1) * sizeof(DravikHashBucket*));
  tab->NxtFree = nullptr;
  dravik::detail::chain_onto_free_list(tab->Dat, n, tab->NxtFree);
  tab->CurSiz = 0;
}

int add(DravikHashTable* tab, int key, const int (&obj)[5]) {
  if (tab == nullptr) return 1;
  DravikHashBucket* b = pop_free(tab->NxtFree);
  if (b == nullptr) {
    std::fprintf(stderr, "  ## HASHTABLE FATAL ERROR: FULL HASH TABLE \n");
    std::fprintf(stderr, "     MAX NBR OF FACES %lld CURRENT SIZE %lld \n",
                 static_cast<long long>(tab->NbrObj), static_cast<long long>(tab->CurSiz));
    return 1;
  }
  std::memcpy(b->Obj, obj, sizeof obj);
  DravikHashBucket*& head = head_of(tab, key);
  b->Nxt = head;
  head = b;
  ++tab->CurSiz;
  return 0;
}

template <class Match>
int* find(DravikHashTable* tab, int key, Match&& match) {
  if (tab == nullptr) return nullptr;
  for (DravikHashBucket* b = head_of(tab, key); b != nullptr; b = b->Nxt)
    if (match(b->Obj)) return b->Obj;
  return nullptr;
}

bool same_pair(const int* o, int a, int b) {
  return (o[0] == a && o[1] == b) || (o[0] == b && o[1] == a);
}

// The same three vertices in any of the six orders.
bool same_triple(const int* o, int a, int b, int c) {
  int sorted_o[3] = {o[0], o[1], o[2]}, sorted_q[3] = {a, b, c};
  dravik::detail::sort3(&sorted_o[0], &sorted_o[1], &sorted_o[2]);
  dravik::detail::sort3(&sorted_q[0], &sorted_q[1], &sorted_q[2]);
  return sorted_o[0] == sorted_q[0] && sorted_o[1] == sorted_q[1] && sorted_o[2] == sorted_q[2];
}

// Unlinks the first entry of obj's chain that cmp accepts; null when none.
DravikHashBucket* unlink(DravikHashTable* tab, int* obj, DravikHashKey key, DravikHashCmp cmp) {
  for (DravikHashBucket** link = &head_of(tab, key(obj)); *link != nullptr; link = &(*link)->Nxt) {
    DravikHashBucket* b = *link;
    if (cmp(b->Obj, obj) != 1) continue;
    *link = b->Nxt;
    push_free(tab->NxtFree, b);
    --tab->CurSiz;
    return b;
  }
  return nullptr;
}

void copy_found(const int* entry, int* found, int* ierro) {
  for (int i = 0; i < 5; ++i) found[i] = entry != nullptr ? entry[i] : 0;
  *ierro = entry != nullptr ? 0 : 1;
}

}  // namespace

extern "C" {

DravikHashTable* dravik_NewHashTable(int size, int nbrobj) {
  if (size <= 0 || nbrobj <= 0) return nullptr;
  auto* tab = static_cast<DravikHashTable*>(std::calloc(1, sizeof(DravikHashTable)));
  if (tab == nullptr) return nullptr;
  tab->MaxSiz = size;
  tab->NbrObj = nbrobj;
  tab->Dat = static_cast<DravikHashBucket*>(
      std::malloc((static_cast<std::size_t>(nbrobj) + 1) * sizeof(DravikHashBucket)));
  tab->Head = static_cast<DravikHashBucket**>(
      std::malloc((static_cast<std::size_t>(size) + 1) * sizeof(DravikHashBucket*)));
  if (tab->Dat == nullptr || tab->Head == nullptr) {
    dravik_FreeHashTable(tab);
    return nullptr;
  }
  reset(tab);
  return tab;
}

int dravik_FreeHashTable(DravikHashTable* tab) {
  if (tab != nullptr) {
    std::free(tab->Dat);
    std::free(tab->Head);
    std::free(tab);
  }
  return 1;
}

int dravik_AddHashTabTriVoi(DravikHashTable* tab, int iTri, int is1, int is2, int iEdg) {
  return add(tab, is1 + is2, {is1, is2, iTri, iEdg, 0});
}

int dravik_AddHashTabTetVoi(DravikHashTable* tab, int iTet, int is1, int is2, int is3, int iFac) {
  return add(tab, is1 + is2 + is3, {is1, is2, is3, iFac, iTet});
}

int dravik_AddHashTabEdgVoi(DravikHashTable* tab, int iEdg, int is1, int iVer) {
  return add(tab, is1, {is1, 0, iEdg, iVer, 0});
}

int* dravik_HashTabFindTriVoi(DravikHashTable* tab, int is1, int is2) {
  return find(tab, is1 + is2, [&](const int* o) { return same_pair(o, is1, is2); });
}

int* dravik_HashTabFindTetVoi(DravikHashTable* tab, int is1, int is2, int is3) {
  return find(tab, is1 + is2 + is3, [&](const int* o) { return same_triple(o, is1, is2, is3); });
}

int* dravik_HashTabFindEdgVoi(DravikHashTable* tab, int is1) {
  return find(tab, is1, [&](const int* o) { return o[0] == is1; });
}

int* dravik_HashTableRidges(DravikHashTable* tab, int* nmulc) {
  *nmulc = 0;
  if (tab == nullptr) return nullptr;
  std::size_t room = 10000;
  int* pairs = static_cast<int*>(std::malloc(2 * room * sizeof(int)));
  if (pairs == nullptr) return nullptr;
  for (int h = 0; h < tab->MaxSiz; ++h) {
    for (DravikHashBucket* b = tab->Head[h]; b != nullptr; b = b->Nxt) {
      if (b->Obj[4] != 0) continue;
      if (static_cast<std::size_t>(*nmulc) == room) {
        int* more = static_cast<int*>(std::realloc(pairs, 4 * room * sizeof(int)));
        if (more == nullptr) {
          std::free(pairs);
          *nmulc = 0;
          return nullptr;
        }
        pairs = more;
        room *= 2;
      }
      pairs[2 * *nmulc] = b->Obj[0];
      pairs[2 * *nmulc + 1] = b->Obj[1];
      ++*nmulc;
    }
  }
  return pairs;
}

void dravik_HashTableStat(DravikHashTable* tab) {
  if (tab == nullptr) return;
  dravik::detail::print_chain_stats<long long>(
      tab->MaxSiz, [&](long long h) { return dravik::detail::chain_length(tab->Head[h]); });
}

int dravik_AddHashTab(DravikHashTable* tab, int* obj, DravikHashKey key) {
  if (tab == nullptr || obj == nullptr) return 1;
  return add(tab, key(obj), {obj[0], obj[1], obj[2], obj[3], obj[4]});
}

int* dravik_HashTabFind(DravikHashTable* tab, int* obj, DravikHashKey key, DravikHashCmp cmp) {
  if (obj == nullptr) return nullptr;
  return find(tab, key(obj), [&](int* o) { return cmp(o, obj) == 1; });
}

int* dravik_FindRemHashTab(DravikHashTable* tab, int* obj, DravikHashKey key, DravikHashCmp cmp) {
  if (tab == nullptr || obj == nullptr) return nullptr;
  DravikHashBucket* b = unlink(tab, obj, key, cmp);
  return b != nullptr ? b->Obj : nullptr;
}

int dravik_RemHashTab(DravikHashTable* tab, int* obj, DravikHashKey key, DravikHashCmp cmp) {
  if (obj == nullptr) return 2;
  if (tab == nullptr) return 1;
  if (head_of(tab, key(obj)) == nullptr) return 2;
  DravikHashBucket* b = unlink(tab, obj, key, cmp);
  if (b == nullptr) return 1;
  std::memset(b->Obj, 0, sizeof b->Obj);
  return 0;
}

void dravik_GetRemHashTab(DravikHashTable* tab) {
  if (tab == nullptr) return;
  for (int h = 0; h < tab->MaxSiz; ++h)
    for (DravikHashBucket* b = tab->Head[h]; b != nullptr; b = b->Nxt)
      std::printf("  %8d %8d %8d from face %10d from %3d  \n", b->Obj[0], b->Obj[1], b->Obj[2],
                  b->Obj[4], b->Obj[3]);
}

int key_int4(int* obj) {
  return static_cast<int>(static_cast<unsigned>(obj[0]) + static_cast<unsigned>(obj[1]) +
                          static_cast<unsigned>(obj[2]));
}

int cmp_int4(int* entry, int* obj) {
  return entry[0] == obj[0] && entry[1] == obj[1] && entry[2] == obj[2] ? 1 : 0;
}

void f77newhashtable(int* size, int* nbrobj, int* ierro) {
  // A table still held is released rather than lost.
  dravik_FreeHashTable(DravikGloHashTab);
  DravikGloHashTab = dravik_NewHashTable(*size, *nbrobj);
  *ierro = DravikGloHashTab != nullptr ? 0 : 1;
}

void f77freehashtable(void) {
  dravik_FreeHashTable(DravikGloHashTab);
  DravikGloHashTab = nullptr;
}

void f77printhashtab(void) { dravik_GetRemHashTab(DravikGloHashTab); }

void f77resethashtable(int* ierro) {
  if (DravikGloHashTab == nullptr) {
    *ierro = 1;
    return;
  }
  reset(DravikGloHashTab);
  *ierro = 0;
}

void f77addhashtab(int* obj, int* ierro) {
  *ierro = dravik_AddHashTab(DravikGloHashTab, obj, key_int4);
}

void f77remhashtab(int* obj, int* ierro) {
  *ierro = dravik_RemHashTab(DravikGloHashTab, obj, key_int4, cmp_int4);
}

void f77sizehashtab(int* size) {
  *size = DravikGloHashTab != nullptr ? DravikGloHashTab->CurSiz : 0;
}

void f77findhashtab(int* obj, int* found, int* ierro) {
  copy_found(dravik_HashTabFind(DravikGloHashTab, obj, key_int4, cmp_int4), found, ierro);
}

void f77findremhashtab(int* obj, int* found, int* ierro) {
  copy_found(dravik_FindRemHashTab(DravikGloHashTab, obj, key_int4, cmp_int4), found, ierro);
}

}  // extern "C"
