// Two small integer containers: DravikHash2Table maps an integer key to one integer value;
// StaticHash is a set of entities 0..nbrEnt that lives in a fixed in-record table of 32
// buckets and switches to a bit array when a bucket overflows.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct DravikHash2Bucket {
  int Obj[2]; /* key, value */
  struct DravikHash2Bucket* Nxt;
} DravikHash2Bucket;

typedef struct DravikHash2MemBucket {
  DravikHash2Bucket* Dat;
  struct DravikHash2MemBucket* Nxt;
} DravikHash2MemBucket;

typedef struct DravikHash2Table {
  int MaxSiz; /* a power of two */
  int NbrMemBlk;
  int CurSiz;
  DravikHash2MemBucket* MemBlk;
  DravikHash2Bucket** Head;
  DravikHash2Bucket* NxtFree;
} DravikHash2Table;

int dravik_newHash2MemBucket(DravikHash2Table* tab, int n);
DravikHash2Table* dravik_newHash2Table(int size, int nbrobj);
DravikHash2Table* dravik_freeHash2Table(DravikHash2Table* tab);
DravikHash2Bucket* dravik_findHash2Table(DravikHash2Table* tab, const int* obj);
/* 0 added, 1 no table or no memory, 2 key present (nothing changes). */
int dravik_addHash2Table(DravikHash2Table* tab, const int* obj);
void dravik_statHash2Table(DravikHash2Table* tab);

#define STATIC_HASH_BUCKETS 32
#define STATIC_HASH_ROOM 511

typedef struct StaticHash {
  int Tab[STATIC_HASH_BUCKETS][STATIC_HASH_ROOM + 1]; /* [b][0] count, then the entities */
  int Tag;                                            /* bit b: bucket b used since the start */
  int nbrEnt;                                         /* largest entity expected */
  unsigned char* Bit;                                 /* null while the buckets are in use */
} StaticHash;

/* Kernel-callable; ihsh holds the record's address (0 for none). Entities outside 0..nbrEnt
   are refused (ierro 1) and never found. */
void uti_newstatichash(int64_t* ihsh);
void uti_inistatichash(int64_t* ihsh, int* nbrEnt);
void uti_resstatichash(int64_t* ihsh);
void uti_freestatichash(int64_t* ihsh);
void uti_addstatichash(int64_t* ihsh, int* ient, int* ierro);
void uti_findstatichash(int64_t* ihsh, int* ient, int* fnd);

/* The operations behind them. */
void INISTATICHASH(StaticHash* hsh, int nbrEnt);
void FREESTATICHASH(StaticHash* hsh);
int ADDSTATICHASH(StaticHash* hsh, int ient);
int ADDSTATICHASH0(StaticHash* hsh, int ient);
void ADDSTATICHASH1(StaticHash* hsh, int ient);
void TAGSTATICHASH(StaticHash* hsh);
int FNDSTATICHASH(const StaticHash* hsh, int ient);
int FNDSTATICHASH0(const StaticHash* hsh, int ient);
int FNDSTATICHASH1(const StaticHash* hsh, int ient);

#ifdef __cplusplus
}
#endif
