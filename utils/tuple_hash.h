// A hash table from a typed key of a few integers to a short record of integers (the key
// first, then data). Keys and data live in pooled integer blocks and buckets come from
// blocks, so an insertion allocates only when a block runs out. Each entry may carry an
// integer list (UtiTuple), released with the entry.
#pragma once

#include <stdint.h>

#include "utils/tuple_list.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct UtiHybridHashBucket {
  int8_t Typ;    /* entry type, 1 to 127 */
  int8_t SizKey; /* key integers */
  int8_t SizDat; /* integers stored, key first */
  int* Dat;
  UtiTuple* Tup;
  struct UtiHybridHashBucket* Nxt;
} UtiHybridHashBucket;

typedef struct UtiHybridHashMemBucket {
  UtiHybridHashBucket* Buck;
  struct UtiHybridHashMemBucket* Nxt;
} UtiHybridHashMemBucket;

typedef struct UtiHybridHashMemData {
  int IdxDat;
  int NbrFreeDat;
  int* Data;
  struct UtiHybridHashMemData* Nxt;
} UtiHybridHashMemData;

struct UtiHybridHashTable {
  int MaxSiz; /* heads, a power of two */
  int NbrMemBlk;
  int CurSiz;
  int ncall_data;
  int ncall_buck;
  UtiHybridHashMemBucket* MemBlk;
  UtiHybridHashMemData* MemDat; /* current block first */
  UtiHybridHashBucket** Head;
  UtiHybridHashBucket* NxtFree;
};
typedef struct UtiHybridHashTable UtiHybridHashTable;

/* Steps of the operations: the key of a tuple (4 obj(1) + obj(2) + ... + obj(nkey), wrapping),
   the in-order comparison of two keys (1 equal), and one more block of n buckets or of n
   integers (1 done, 0 no memory). */
int key_obj(int nkey, const int* obj);
int equal_obj(int nkey, const int* obj1, const int* obj2);
int uti_NewHybridHashMemBucket(UtiHybridHashTable* hsh, int n);
int uti_NewHybridHashMemData(UtiHybridHashTable* hsh, int n);

UtiHybridHashTable* uti_NewHybridHashTable(int size, int nbrobj);
UtiHybridHashTable* uti_FreeHybridHashTable(UtiHybridHashTable* hsh);
/* Stores obj(1..n) keyed on obj(1..nkey); 1 <= nkey <= n <= 127 and 1 <= typ. */
UtiHybridHashBucket* uti_AddHybridHashTab(UtiHybridHashTable* hsh, int8_t typ, int n, int nkey,
                                          const int* obj);
/* Typ <= 0 accepts any type. The most recent of equal entries is found. */
UtiHybridHashBucket* uti_HybridHashTabFind(UtiHybridHashTable* hsh, int8_t Typ, int nkey,
                                           const int* obj);
int uti_HybridHashFreeTyp(UtiHybridHashTable* hsh, int8_t Typ);
void uti_HybridHashTableStat(UtiHybridHashTable* hsh);

/* Kernel-callable forms; p_hsh holds the table's address (0 for none). fnd_obj receives all
   the integers of the entry found, so it must hold as many as the table's entries carry. */
void utif_newhybridhashtable(int64_t* p_hsh, int* p_size, int* p_nbrobj, int* ierro);
void utif_freehybridhashtable(int64_t* p_hsh, int* ierro);
void utif_addhybridhashtab(int64_t* p_hsh, int* p_typ, int* p_n, int* p_nkey, int* obj, int* ierro);
void utif_hybridhashtabfind(int64_t* p_hsh, int* p_typ, int* p_n, int* p_nkey, int* obj, int* fnd,
                            int* fnd_obj, int* ierro);
void utif_isort3(int* p0, int* p1, int* p2);
void uti_iSort2(int* p0, int* p1);

#ifdef __cplusplus
}
#endif
