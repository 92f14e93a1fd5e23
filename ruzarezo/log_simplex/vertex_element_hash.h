// A table from a vertex to the elements (with a type) that contain it, answering which elements
// contain all of 1 to 4 given vertices. Tuples of 8 elements come from large blocks that live
// as long as the table; a table is named by a 64-bit handle, the address of its record. A
// table has no lock: one table belongs to one thread at a time (queries write its buffers).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TplSct {
  signed char typ; /* -1 (255) marks the link slot of a block */
  signed char cpt;
  int idx;
  int tab[8];
  struct TplSct* nxt;
} TplSct;

typedef struct {
  char* typ;
  int IdxSiz, BlkSiz, NmbHsh, NmbTpl, BufSiz[4];
  int* buf[4];
  int64_t mem;
  TplSct** idx;
  TplSct* tpl;
  TplSct* IniBlk;
  int TypSiz; /* capacity of typ, kept at least the largest BufSiz */
} HshTabSct;

/* A failed allocation ends the run (memory). */
int64_t hsh_NewTable(void);
/* mem / NmbHsh, or 0 when nothing was added. */
int64_t hsh_FreeTable(int64_t HshIdx);
/* 1 when added; 0 when ChkFlg found it already there, or for a negative vertex. */
int hsh_AddItem(int64_t HshIdx, int typ, int VerIdx, int EleIdx, int ChkFlg);
int hsh_DeleteItem(int64_t HshIdx, int typ, int VerIdx, int EleIdx);
/* Number of elements of type typ (any type for 0) shared by the NmbVer (1 to 4) vertices; EleTab
   and TypTab (may be null) receive the table's buffers, valid until the next query. 0 with
   nothing written for NmbVer outside 1..4, a negative vertex or a null array. */
int hsh_GetItem(int64_t HshIdx, int typ, int NmbVer, int* VerTab, int** EleTab, char** TypTab);

int64_t hshnewtable_(void);
int64_t hshfreetable_(int64_t* HshIdx);
int hshadditem_(int64_t* HshIdx, int* typ, int* VerIdx, int* EleIdx, int* ChkFlg);
int hshdeleteitem_(int64_t* HshIdx, int* typ, int* VerIdx, int* EleIdx);
/* Copies min(TabSiz, found) elements and their types; returns that count. */
int hshgetitem_(int64_t* HshIdx, int* typ, int* NmbVer, int* VerTab, int* TabSiz, int* EleTab,
                int* TypTab);

#ifdef __cplusplus
}
#endif
