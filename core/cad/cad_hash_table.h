// A hash table keyed by CAD object handles: which mesh vertex stands for a CAD node, which faces
// meet at a CAD edge. Edges have a second key form, their two end-node numbers, under which
// two handles of one geometric edge (shared by two bodies, say) are found equivalent. Buckets
// come from large pooled blocks; entries are never removed.
#pragma once

#include "core/mesh/mesh_record.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct cadLinkObj_t {
  ego Obj;
  struct cadLinkObj_t* Nxt;
} CadLink;

typedef struct Dravik_HashCad_Bucket {
  ego CadObj;
  int Obj[2];
  CadLink* CadLnk;
  struct Dravik_HashCad_Bucket* Nxt;
} DravikHashCadBucket;

typedef struct DravikHashCad_Memory {
  DravikHashCadBucket* Dat;
  struct DravikHashCad_Memory* Nxt;
} DravikHashCadMemBucket;

typedef struct DravikHashCad_Table {
  int MaxSiz;
  int NbrMemBlk;
  int CurSiz;
  DravikHashCadMemBucket* MemBlk;
  DravikHashCadBucket** Head;
  DravikHashCadBucket* NxtFree;
} DravikHashCadTable;

typedef struct cadnodes_t {
  double xyz[3];
  int iBdy;
  int iNod;
  ego link;
} CadNodes;

typedef struct cadEdges_t {
  int nod[2];
  int iBdy;
  int iEdg;
  int sens;
} CadEdges;

/* A table of 2^floor(log2(size)) heads whose first block holds nbrobj + 1 buckets (1001 when
   nbrobj < 1); null when size <= 0 or memory is short. */
DravikHashCadTable* dravik_newHashCadTable(int size, int nbrobj);
/* Frees everything; returns null for the caller to store back. */
DravikHashCadTable* dravik_freeHashCadTable(DravikHashCadTable* hsh);
/* 0 inserted (empty link list), 2 already present, 1 memory short (after the fatal-table line);
   a null table inserts nothing and gives 0. */
int dravik_addHashCadTable(DravikHashCadTable* hsh, ego cadObj, int* obj);
int* dravik_findHashCadTable(DravikHashCadTable* hsh, ego cadObj);
DravikHashCadBucket* dravik_findAllHashCadTable(DravikHashCadTable* hsh, ego cadObj);
/* Links Lnk at the front of cadObj's link list: 1, or 0 (no table or object, absent entry,
   memory short). */
int dravik_addLinkHashCadTable(DravikHashCadTable* hsh, ego cadObj, ego Lnk);
/* Edge entries keyed by their end nodes nod(2): 2 when an equivalent edge is present. */
int dravik_addHashCadEdge(DravikHashCadTable* hsh, ego cadObj, int* nod);
/* The Obj pair of an edge equivalent to cadObj with end nodes nod (either order), its handle
   in fnd; null (fnd null) when none. */
int* dravik_findHashCadEdge(DravikHashCadTable* hsh, ego cadObj, int* nod, ego* fnd);
void dravik_statHashCadTable(DravikHashCadTable* hsh);

int cmp_cadnodes(const void* a, const void* b);
int cmp_cadedges(const void* a, const void* b);

#ifdef __cplusplus
}
#endif
