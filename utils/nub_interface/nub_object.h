// The viewer-format mesh object: one mesh of any element kind and degree, the solution lists of
// each kind, and the reference hash. Every array is 1-based with slot 0 allocated and unused;
// connectivity rows hold vertex numbers from 1, high-order rows in the library's node order
// (entity_types.h). The object owns its arrays, except the value arrays a caller attaches.
// One object belongs to one thread at a time.
#pragma once

#include <stddef.h>

#include "utils/nub_interface/nub_status.h"
#include "utils/tuple_hash.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One field of a solution on one entity kind. Values of entity e (from 1), node k (from 0) and
   component c at ((e * NbrNod) + k) * width + c, width 1, Dim, 3|6 or 4|9 for field types 1 to
   4 in 2D|3D. */
typedef struct nub_solution {
  int nubAlloc; /* 1: Sol is the library's; 0: a caller's array, never released here */
  int Dim;
  int NbrSol; /* entities carrying values */
  int SolTyp; /* 1 scalar, 2 vector, 3 symmetric matrix, 4 full matrix */
  char Nam[2048];
  double* Sol;
  int Ite;
  int Deg; /* 0 for one value per entity */
  int NbrNod;
  double Tim;
  struct nub_solution* nxt;
} nub_solution;

/* Counts are the entities in use, capacities (Max) what the arrays were sized for. Each
   connectivity array holds the kind's node count of ints per entity, entity i at row i. */
typedef struct nub_object {
  int Dim;
  int NbrVerMax, NbrCrnMax, NbrEdgMax, NbrTriMax, NbrQuaMax, NbrTetMax, NbrPyrMax, NbrPriMax,
      NbrHexMax;
  int NbrVer, NbrCrn, NbrEdg, NbrTri, NbrQua, NbrTet, NbrPyr, NbrPri, NbrHex;
  int NbrP2EdgMax, NbrP2TriMax, NbrQ2QuaMax, NbrP2TetMax, NbrQ2HexMax, NbrP2PyrMax, NbrP2PriMax;
  int NbrP2Edg, NbrP2Tri, NbrQ2Qua, NbrP2Tet, NbrQ2Hex, NbrP2Pyr, NbrP2Pri;
  int NbrP3EdgMax, NbrP3TriMax, NbrQ3QuaMax, NbrP3TetMax, NbrQ3HexMax, NbrP3PyrMax, NbrP3PriMax;
  int NbrP3Edg, NbrP3Tri, NbrQ3Qua, NbrP3Tet, NbrQ3Hex, NbrP3Pyr, NbrP3Pri;
  int NbrP4EdgMax, NbrP4TriMax, NbrQ4QuaMax, NbrP4TetMax, NbrQ4HexMax, NbrP4PyrMax, NbrP4PriMax;
  int NbrP4Edg, NbrP4Tri, NbrQ4Qua, NbrP4Tet, NbrQ4Hex, NbrP4Pyr, NbrP4Pri;
  int NbrNorMax, NbrNor;
  float (*Crd_f)[3];
  float (*Nor_f)[3];
  double (*Crd)[3];
  int* CrdRef;
  nub_solution* CrdSol;
  int* Crn;
  int* CrnRef;
  nub_solution* CrnSol;
  int *Edg, *EdgRef;
  nub_solution* EdgSol;
  int *Tri, *TriRef;
  nub_solution* TriSol;
  int *Qua, *QuaRef;
  nub_solution* QuaSol;
  int *Tet, *TetRef;
  nub_solution* TetSol;
  int *Pyr, *PyrRef;
  nub_solution* PyrSol;
  int *Pri, *PriRef;
  nub_solution* PriSol;
  int *Hex, *HexRef;
  nub_solution* HexSol;
  int *P2Edg, *P2EdgRef;
  nub_solution* P2EdgSol;
  int *P3Edg, *P3EdgRef;
  nub_solution* P3EdgSol;
  int *P4Edg, *P4EdgRef;
  nub_solution* P4EdgSol;
  int *P2Tri, *P2TriRef;
  nub_solution* P2TriSol;
  int *P3Tri, *P3TriRef;
  nub_solution* P3TriSol;
  int *P4Tri, *P4TriRef;
  nub_solution* P4TriSol;
  int *Q2Qua, *Q2QuaRef;
  nub_solution* Q2QuaSol;
  int *Q3Qua, *Q3QuaRef;
  nub_solution* Q3QuaSol;
  int *Q4Qua, *Q4QuaRef;
  nub_solution* Q4QuaSol;
  int *P2Tet, *P2TetRef;
  nub_solution* P2TetSol;
  int *P3Tet, *P3TetRef;
  nub_solution* P3TetSol;
  int *P4Tet, *P4TetRef;
  nub_solution* P4TetSol;
  int *Q2Hex, *Q2HexRef;
  nub_solution* Q2HexSol;
  int *Q3Hex, *Q3HexRef;
  nub_solution* Q3HexSol;
  int *Q4Hex, *Q4HexRef;
  nub_solution* Q4HexSol;
  int *P2Pyr, *P2PyrRef;
  nub_solution* P2PyrSol;
  int *P3Pyr, *P3PyrRef;
  nub_solution* P3PyrSol;
  int *P4Pyr, *P4PyrRef;
  nub_solution* P4PyrSol;
  int *P2Pri, *P2PriRef;
  nub_solution* P2PriSol;
  int *P3Pri, *P3PriRef;
  nub_solution* P3PriSol;
  int *P4Pri, *P4PriRef;
  nub_solution* P4PriSol;
  int NbrRdgMax, NbrCorMax, NbrRdg, NbrCor;
  int *Rdg, *Cor;
  int MaxRefTyp[256];
  UtiHybridHashTable* HshRef;
} NubObject;

/* Creation and release. */
int nub_NewInterface(NubObject** handle);
int nub_FreeInterface(NubObject** handle);
/* Releases every array and list and the hash (counts stay); 1 for a null object. */
int nub_FreeObject(NubObject* Obj);
/* A fresh block of size bytes in place of old (contents not kept); null on failure. */
void* nub_reallocate(size_t size, void* old);
nub_solution* nub_allocsol(void);
nub_solution* nub_addsol(nub_solution* head);
void nub_freesol(nub_solution* head);

#ifdef __cplusplus
}
#endif
