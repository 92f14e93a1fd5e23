// Fixed-capacity chained hash table of five-integer entries, used one table at a time on the
// driver side to match triangle edges, element faces and edge vertices, and as one
// process-wide table reached by the kernel through the f77 entries. The capacity is fixed at
// creation (NbrObj + 1 entries): a full table reports failure, it never grows.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef struct DravikHashBucket {
  int Obj[5];
  struct DravikHashBucket* Nxt;
} DravikHashBucket;

typedef struct DravikHashTable {
  int MaxSiz; /* chain heads */
  int NbrObj; /* capacity asked for; NbrObj + 1 entries fit */
  int CurSiz;
  DravikHashBucket* Dat;
  DravikHashBucket** Head;
  DravikHashBucket* NxtFree;
} DravikHashTable;

typedef int (*DravikHashKey)(int* obj);
typedef int (*DravikHashCmp)(int* entry, int* obj);

/* The process-wide table of the kernel entries; null until f77newhashtable. */
extern DravikHashTable* DravikGloHashTab;

DravikHashTable* dravik_NewHashTable(int size, int nbrobj);
int dravik_FreeHashTable(DravikHashTable* tab);
int dravik_AddHashTabTriVoi(DravikHashTable* tab, int iTri, int is1, int is2, int iEdg);
int dravik_AddHashTabTetVoi(DravikHashTable* tab, int iTet, int is1, int is2, int is3, int iFac);
int dravik_AddHashTabEdgVoi(DravikHashTable* tab, int iEdg, int is1, int iVer);
/* Lookups return the entry's five integers (changeable through the pointer) or null. */
int* dravik_HashTabFindTriVoi(DravikHashTable* tab, int is1, int is2);
int* dravik_HashTabFindTetVoi(DravikHashTable* tab, int is1, int is2, int is3);
int* dravik_HashTabFindEdgVoi(DravikHashTable* tab, int is1);
/* Pairs (slot 1, slot 2) of the entries whose slot 5 is 0; the array belongs to the caller. */
int* dravik_HashTableRidges(DravikHashTable* tab, int* nmulc);
void dravik_HashTableStat(DravikHashTable* tab);
int dravik_AddHashTab(DravikHashTable* tab, int* obj, DravikHashKey key);
int* dravik_HashTabFind(DravikHashTable* tab, int* obj, DravikHashKey key, DravikHashCmp cmp);
int* dravik_FindRemHashTab(DravikHashTable* tab, int* obj, DravikHashKey key, DravikHashCmp cmp);
int dravik_RemHashTab(DravikHashTable* tab, int* obj, DravikHashKey key, DravikHashCmp cmp);
void dravik_GetRemHashTab(DravikHashTable* tab);
int key_int4(int* obj);
int cmp_int4(int* entry, int* obj);

void f77newhashtable(int* size, int* nbrobj, int* ierro);
void f77freehashtable(void);
void f77printhashtab(void);
void f77resethashtable(int* ierro);
void f77addhashtab(int* obj, int* ierro);
void f77remhashtab(int* obj, int* ierro);
void f77sizehashtab(int* size);
void f77findhashtab(int* obj, int* found, int* ierro);
void f77findremhashtab(int* obj, int* found, int* ierro);

#ifdef __cplusplus
}
#endif
