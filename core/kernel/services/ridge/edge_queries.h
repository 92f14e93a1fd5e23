// Ridge queries: the type of a boundary edge in the mesh record's edge hash (0 ordinary,
// 1 ridge or free edge, 2 non-manifold edge), seen from the boundary-vertex records.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Type of boundary edge (ip1, ip2); 0 for an interior or surface-point end, or when absent. */
int isridge(int64_t* izor, const int* nconi, const int* npoin, const int* nboun, const int* lpoib,
            const int* bconi, const int* ip1, const int* ip2);
/* As isridge; ierro = 1 (with a message) when the edge should be in the hash and is not. */
int isridgedbg(int64_t* izor, const int* nconi, const int* npoin, const int* nboun,
               const int* lpoib, const int* bconi, const int* ip1, const int* ip2, int* ierro);
/* 1 when both ends are boundary vertices and the edge is in the hash, else 0. */
int issrfedge(int64_t* izor, const int* nconi, const int* npoin, const int* nboun, const int* lpoib,
              const int* bconi, const int* ip1, const int* ip2);
/* Walks the faces around vertex ip from ifa1, across edges at ip whose far face carries one of
   the stamps ipcomp(1:nipcmp) in fmark, until ifa2, a dead end or the start again; typ = the
   isridge type of the first non-zero edge met, else 0. Traces its walk on stdout. */
void findridge(int64_t* izor, const int* nnode, const int* nconi, const int* npoin,
               const int* nboun, const int* nface, const int* lpoib, const int* bconi,
               const int* bface, const int* fsufa, const int* lfasu, const int* mark,
               const int* fmark, const int* nipcmp, const int* ipcomp, const int* ip,
               const int* ifa1, const int* ifa2, int* typ);

#ifdef __cplusplus
}
#endif
