// Per-normal lists of boundary faces, used while a boundary layer is prepared: one singly
// linked list of signed integers per normal (positive face numbers, or negated entries), all
// drawing their cells from one pool sized at creation. The mesh record holds it in hshNrm2Fac.
#pragma once

#include "core/mesh/mesh_record.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct DravikNrmBucket {
  int Fac;
  struct DravikNrmBucket* Nxt;
} DravikNrmBucket;

struct DravikNormal2Face {
  int NbrNor;
  DravikNrmBucket** Head; /* NbrNor + 1 slots, indexed by the normal number */
  DravikNrmBucket* Dat;   /* mface + 1 cells */
  DravikNrmBucket* NxtFree;
};

void kr_ininor2fa(lint* izor, int* mlnor, int* mface, int* ierro);
void kr_freenor2fa(lint* izor);
void kr_hshadfa(lint* izor, int* iNor, int* ifa, int* ierro);
void kr_hshrefa(lint* izor, int* iNor, int* ierro);
void kr_hshgefa(lint* izor, int* iNor, int* mlist, int* nlist, int* list, int* ierro);
void kr_hshgepo(lint* izor, int* iNor, int* mlist, int* nlist, int* list, int* ierro);

#ifdef __cplusplus
}

namespace dravik::detail {
// Releases a structure (null accepted); the record's release uses it.
void free_normal_faces(DravikNormal2Face* n2f);
}  // namespace dravik::detail
#endif
