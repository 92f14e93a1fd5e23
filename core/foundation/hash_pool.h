// The kernel's pool of up to five tuple hashes. A table stores only the column number of each
// tuple; the tuples stay in the caller's array, which must not change while they are indexed.
// Tuples match when they hold the same vertices in any order.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef struct DravikGenBucket {
  int Obj; /* column of the tuple in the caller's array */
  struct DravikGenBucket* Nxt;
} DravikGenBucket;

typedef struct DravikGenHashTable {
  int MaxSiz;
  int NbrObj;
  int SizObj;
  DravikGenBucket* Dat;
  DravikGenBucket** Head;
  DravikGenBucket* NxtFree;
} DravikGenHashTable;

#define DRAVIK_GEN_HASH_SLOTS 5
extern DravikGenHashTable* DravikGloGenHashTab[DRAVIK_GEN_HASH_SLOTS];

int cmp_gen(int sizobj, const int* obj1, const int* obj2);
int allochash(int* idxHash, int* psize, int* psizobj, int* pnbrobj);
void freehash(int* idxHash);
void addhash(int* idxHash, int* idxobj, int* obj, int* ierro);
void findhash(int* idxHash, int* obj, int* idxfnd, int* nnode, int* objects, int* ierro);

#ifdef __cplusplus
}
#endif
