// The hash of mesh edges shared by the whole engine: each entry is an edge (p, q), stored
// smaller vertex first, with an edge type (0 plain, non-zero ridge or line edge) and a line
// reference. The mesh record owns one in `hshefr`; kernel passes may hold private ones through
// an 8-byte handle. Buckets come from blocks; a full table grows by a block, never rehashes.
#pragma once

#include "core/mesh/mesh_record.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct DravikHash3Bucket {
  int Obj[4]; /* p, q, type, reference */
  struct DravikHash3Bucket* Nxt;
} DravikHash3Bucket;

typedef struct DravikHash3MemBucket {
  DravikHash3Bucket* Dat;
  struct DravikHash3MemBucket* Nxt;
} DravikHash3MemBucket;

struct DravikHash3Table {
  int MaxSiz;      /* heads in use, a power of two */
  int MaxAllocSiz; /* heads allocated */
  int NbrMemBlk;
  int CurSiz;
  DravikHash3MemBucket* MemBlk; /* most recent block first */
  DravikHash3Bucket** Head;
  DravikHash3Bucket* NxtFree;
};

/* Driver side. Lookups return the stored bucket (its Obj may be changed) or null. */
DravikHash3Table* dravik_newHash3Table(int size, int nbobj);
int dravik_newHash3MemBucket(DravikHash3Table* tab, int n);
DravikHash3Table* dravik_freeHash3Table(DravikHash3Table* tab);
DravikHash3Bucket* dravik_findHash3Table(DravikHash3Table* tab, const int* pair);
DravikHash3Bucket* dravik_refHash3Table(DravikHash3Table* tab, const int* pair);
DravikHash3Bucket* dravik_typHash3Table(DravikHash3Table* tab, const int* pair);
int dravik_addHash3Table(DravikHash3Table* tab, const int* obj);
int dravik_addHash3TableNoCheck(DravikHash3Table* tab, const int* obj);
int dravik_remHash3Table(DravikHash3Table* tab, const int* pair, int* old);
kro_int3* dravik_efrHash3Table(DravikHash3Table* tab, int* count);
kro_int4* dravik_efrHash4Table(DravikHash3Table* tab, int* count);
int dravik_maxRefLine(DravikHash3Table* tab);
int dravik_cmpHash3Table(DravikHash3Table* tab, const int* lpoin);
int dravik_setHash3Table(DravikHash3Table* tab, int* lpoin, int* lpoib);
int dravik_getDistLines(DravikHash3Table* tab, int npoin, int medge, int* nedge, int* inpoed,
                        int* ledge, int* letyp);
int dravik_getLineEdges(DravikHash3Table* tab, int npoin, int medge, int* nedge, int* inpoed);
int dravik_getNbrDistLines(DravikHash3Table* tab, int* nedge);
int dravik_getDistLines0(DravikHash3Table* tab, int npoin, int medge, int* nedge, int* inpoed);
DravikHash3Table* dravik_zor2Hash3Table(lint* izor);

/* Kernel-callable entries on the mesh's own table (izor: the mesh handle). */
void gloinihashefr(lint* izor, int* size, int* nbobj);
void glofreehashefr(lint* izor);
void gloduplicatehashefr(lint* izor, lint* ihsh);
void glofndhashefr(lint* izor, int* ipoi1, int* ipoi2, int* fnd, int* typ);
void glofndrefefr(lint* izor, int* ipoi1, int* ipoi2, int* fnd, int* ref);
void glosetrefefr(lint* izor, int* ipoi1, int* ipoi2, int* fnd, int* ref);
void glotyphashefr(lint* izor, int* ipoi1, int* ipoi2, int* fnd, int* typ);
void glovfndhashefr(lint* izor, int* ipoi1, int* ipoi2, int* fnd, int* obj);
void glovupdhashefr(lint* izor, int* ipoi1, int* ipoi2, int* fnd, int* typ, int* ref);
void gloaddhashefr(lint* izor, int* ipoi1, int* ipoi2, int* typ, int* ierro);
void glovaddhashefr(lint* izor, int* edge, int* ierro);
void gloremhashefr(lint* izor, int* ipoi1, int* ipoi2, int* old, int* ierro);
void glosizhashefr(lint* izor, int* size);
void glocmphashefr(lint* izor, int* lpoin, int* ierro);
void glolpoinhashefr(lint* izor, int* lpoin, int* lpoib, int* ierro);
void glogetdlines(lint* izor, int* npoin, int* medge, int* nedge, int* inpoed, int* ledge,
                  int* letyp, int* ierro);
void glogetedges(lint* izor, int* npoin, const int* medge, int* nedge, int* inpoed, int* ierro);
void glogetnbrdlines(lint* izor, int* nedge, int* ierro);
void glogetdlines0(lint* izor, int* npoin, int* medge, int* nedge, int* inpoed, int* ierro);

/* Kernel-callable entries on a private table (ihsh holds its address, 0 for none). */
void uti_inihashefr(lint* ihsh, int* size, int* nbobj);
void uti_freehashefr(lint* ihsh);
void uti_fndhashefr(lint* ihsh, int* ipoi1, int* ipoi2, int* fnd, int* typ);
void uti_addhashefr(lint* ihsh, int* ipoi1, int* ipoi2, int* typ, int* ierro);
/* old(4): the removed entry (ends, type, reference). */
void uti_remhashefr(lint* ihsh, int* ipoi1, int* ipoi2, int* old, int* ierro);
void hshgetdlines(lint* ihsh, int* npoin, int* medge, int* nedge, int* inpoed, int* ledge,
                  int* letyp, int* ierro);

#ifdef __cplusplus
}
#endif
